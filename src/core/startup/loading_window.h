#pragma once
// The loading scene's window: progress bar and status line (a download line while remote content
// downloads), then the start button; on a first run the intro dialogue of two characters, the
// stage selector and the display-name panel.

#include "core/audio/audio_player.h"
#include "core/di/context.h"
#include "core/startup/startup_scene_parts.h"
#include "core/ui/window.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::HomeDesign::GUI {

class LoadingWindow : public Core::Modules::GUI::Window {
public:
    static constexpr std::string_view PreparingText = "در حال آماده‌سازی بازی…";
    static constexpr Platform::Vector2 RightCharRestPos{-200, 250};
    static constexpr Platform::Vector2 LeftCharRestPos{200, 250};
    static constexpr Platform::Vector2 RightCharHiddenPos{-250, -261};
    static constexpr Platform::Vector2 LeftCharHiddenPos{250, -261};

    LoadingWindow() = default;
    LoadingWindow(const LoadingWindow&) = delete;
    ~LoadingWindow() override;

    Platform::Event<> StageSelectorEnter;
    Platform::Event<> NameSelectionPanelShown;

    Platform::Ref<Platform::UI::Slider> loadProgress;
    Platform::Ref<Platform::UI::TextLabel> moduleName;
    Platform::Ref<Platform::UI::Button> loadButton;
    Platform::Ref<Platform::UI::Button> downloadContentButton;
    Platform::Ref<Platform::UI::TextLabel> downloadInfo;
    Platform::Ref<Platform::UI::Image> _leftCharacter, _rightCharacter, _kelvraBigImage, _Logo, _ringLightAndCamera;
    Platform::Ref<Controllers::LoadingMenuTransition> _transition;
    Platform::Ref<Platform::UI::Image> _dialoguePanel;
    Platform::Ref<Platform::UI::Button> _dialoguePanelEventTrigger;
    Platform::Ref<Platform::UI::Image> _tutorialCharacterRight, _tutorialCharacterLeft;
    Platform::Ref<Platform::UI::Image> _tutorialDialogueBoxRight, _tutorialDialogueBoxLeft;
    Platform::Ref<Platform::UI::Image> _tutorialLevelSelector;
    Platform::Ref<Platform::UI::Image> Nameselection;
    std::shared_ptr<Platform::UI::UiSprite> _charNextSpriteRight, _charNextSpriteLeft;
    Platform::Ref<Platform::UI::RectTransform> _dialogueRight, _dialogueLeft;
    Platform::Ref<Platform::UI::Button> _startGame;
    Platform::Ref<Controllers::AlertBox> _alertBox;
    Platform::Ref<Platform::UI::InputField> playerNameToShow;

    float _tweenTime = 0.4f;
    float _charInDuration = 0.3f;
    float _charStaggerDelay = 0.3f;

    // Called by the loading start-up.
    void SetProgressValue(float progress);
    void SetProgressInfo(const std::string& name);
    void SetAudioPlayer(Core::Modules::Audio::AudioPlayer* audioPlayer);
    void DeactivateStartButton();
    void ActiveStartButton();
    void SetStartButtonInteractable(bool interactable);
    void OnStartButtonClicked(std::function<void()> callback);
    // storedName: the profile's "PlayerDisplayName".
    void BindPlayerNameFieldFromProfile(const std::string& storedName);
    // localDisplayName: the profile's trimmed display name (empty when none).
    void ConfigureFirstTimeNameSelection(const std::string& localDisplayName);
    void ShowTutorialDialogue();
    void ShowNameSelectionResume();
    Platform::Task<void> CommitPlayerDisplayNameAsync(Core::DI::IContext* context);
    void Init() override;

    // Player controls.
    void NextDialogue();
    void OnStageSelectorClicked();
    void OnNameConfirmClicked();

    void OnDownloadButtonClicked(std::function<void()> callback);
    void ActiveDownloadButton();
    void DeactivateDownloadButton();
    void SetDownloadInfo(const std::string& info);

    // Read-outs.
    int dialogueIndex() const { return _dialogueIndex; }
    // A dialogue animation is still running (a tap now would cut it short).
    bool dialogueAnimating() const { return _tutorialDialogueSequence.IsValid() && _tutorialDialogueSequence.IsActive() && !_tutorialDialogueSequence.IsComplete(); }
    bool dialogueInputLocked() const { return _tutorialDialogueInputLocked; }
    bool nameSelectionShown() const { return _nameSelectionShown; }
    bool nameSelectionConfirmed() const { return _nameSelectionConfirmInvoked; }
    bool isFirstTimeLogin = false;
    bool startButtonVisible() const;
    bool startButtonInteractable() const;
    std::string statusText() const;
    const std::string& loadingStatus() const { return _loadingStatus; }
    Platform::UI::Button* confirmButton() const { return _nameSelectionEnterButton.Get(); }

    // The two status lines shown while remote content downloads.
    static std::string DownloadStatusText(std::int64_t downloaded, std::int64_t total);

    // The window's prototype "Ui/Windows/LoadingWindow".
    static void BuildPrototype(Platform::SceneObject& root);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void TrackNameField();
    void DetachNameField();
    void AttachConfirmButton();
    void RefreshConfirmButton();
    void StopDialogueTweens();
    void ShowStageSelector();
    void ShowNameSelection();
    void BeginNameFlow();
    bool IsFirstTimeNameSelectionDue() const;
    Platform::UI::Image* FindNameSelection();
    std::string ReadField();
    void PlayClip(std::string_view clip);
    static void SetShown(Platform::Component* c, bool shown);
    static Platform::Task<void> CommitRoutine(Platform::Ref<LoadingWindow> self, Core::DI::IContext* context);

    int _dialogueIndex = 0;
    bool _leftCharacterEntered = false;
    Platform::Sequence _tutorialDialogueSequence;
    bool _tutorialDialogueInputLocked = false;
    double _tutorialNextClickAllowedTime = 0;
    Platform::Tween _unlockCall;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    Platform::Ref<Platform::UI::Image> _resolvedNameSelection;
    Platform::Ref<Platform::UI::Button> _nameSelectionEnterButton;
    bool _nameSelectionShown = false;
    bool _nameSelectionConfirmInvoked = false;
    std::string _playerNameLiveDraft;
    Platform::Ref<Platform::UI::TextLabel> _downloadStatus;
    std::string _loadingStatus = std::string(PreparingText);

    std::vector<Platform::ScopedConnection> _startListeners;
    std::vector<Platform::ScopedConnection> _downloadListeners;
    Platform::ScopedConnection _fieldChanged, _fieldEnded, _confirmClick, _startGameClick, _panelTap;
};

}  // namespace Quillmoor::HomeDesign::GUI
