/*
 * Splits the work between a window and two strip selectors that share one base class. A press and
 * a release leave two x positions in the selector, and the release then hands over to the virtual
 * DoAlignWidget, so the challenge strip can answer the same gesture in its own way. Both selectors
 * and the window raise events, and the window's set nearly mirrors the selectors', with payloads
 * that differ in places. Game state is held through plain pointers that own nothing, so it has to
 * outlive the window and its strips.
 */
#pragma once
// The stage list: a career tab with the normal rooms in order, divided into chapters, and a
// challenge tab with the rooms of the challenge events. Each tab is a strip of stage cards that
// the player swipes; a swipe of 150 screen units or more moves one card and the strip snaps so
// the chosen card is centred. The hub creates the window with the stage records, refreshes it
// with the game state and the challenge data, opens it on a tab and relays its events.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/stage_selection/stage_widget.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"
#include "profile/game_data.h"
#include "profile/game_state.h"

// The chapter pictures: records without a namespace.
struct ChapterImage {
    std::int32_t ChapterIndex = 0;
    std::string sprite;  // art path of the divider's picture
};
struct ChapterImageCollection {
    std::vector<ChapterImage> ChapterImages;
    // The built-in record "GameSetting/ChapterImages"; empty when it is missing.
    static std::shared_ptr<ChapterImageCollection> LoadBuiltIn();
};

namespace Quillmoor::HomeDesign {
class ChallengeModule;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

// Press and release arrive as separate calls, so the start of a swipe has to live in the object
// between them. The virtual methods are the points where the two tabs differ; the gesture handling
// is shared.
class StageSelectorBase : public Platform::Component,
                          public Platform::UI::IPointerDownHandler,
                          public Platform::UI::IPointerUpHandler {
public:
    // Measured on the pointer positions stored in initPos and finalPos. A press at x 400 released
    // at 250 covers 150 and counts as a swipe; released at 251 it covers 149 and falls short.
    static constexpr float SwipeThreshold = 150;

    // Handlers receive a reference to the record, not a copy, so one that needs the stage after it
    // returns should copy it.
    Platform::Event<const Profile::StageData&> EnterButtonClicked;
    Platform::Event<const Profile::StageData&> ReOpenEventConfirmed;
    Platform::Event<> NotEnoughGem;
    Platform::Event<> CurrentLevelCompleted;
    Platform::Event<const std::string&> DownloadChallenge;

    Platform::Ref<Platform::UI::RectTransform> _stagesParent;
    // On the 720 unit wide canvas a centred card of 560 leaves 80 units on either side, where the
    // neighbouring cards can show.
    Platform::Vector2 _stageWidgetTemplateSize{560, 860};
    float _tweenTime = 0.3f;
    // Only x is kept, so vertical movement has no say in a swipe.
    float initPos = 0, finalPos = 0;

    void OnPointerDown(Platform::UI::PointerEventData& e) override { initPos = e.position.x; }
    // finalPos must be stored before DoAlignWidget is called, because that method takes no
    // positions and the two fields are its only record of the gesture. The empty callback means
    // nobody waits for the snap.
    void OnPointerUp(Platform::UI::PointerEventData& e) override {
        finalPos = e.position.x;
        DoAlignWidget({});
    }
    // Does the same as the pointer pair above from a bare x, for callers without pointer event
    // data. Call it before DraggingStopped, or the swipe is measured from an older initPos.
    void DraggingStarted(float x) { initPos = x; }
    void DraggingStopped(float x) {
        finalPos = x;
        DoAlignWidget({});
    }
    // Reached from both OnPointerUp and DraggingStopped, so an override covers either way of
    // ending a swipe.
    virtual void DoAlignWidget(std::function<void()> onDone);
    virtual void Init(const std::vector<Profile::StageData>& stages,
                      Core::AssetStreaming::AssetLoader* loader, const Profile::GameData* gameData);
    virtual void SetState(const Profile::GameState* state);
    virtual void OnCurrentLevelCompleted() { CurrentLevelCompleted.Raise(); }
    void ResetPos(std::function<void()> onDone);
    void NextWidget();
    void GoToWidget(int index);
    void LevelCompleted(const std::string& stageTitle);

    const std::vector<Platform::Ref<StageWidget>>& Widgets() const { return _stageWidgets; }
    int WidgetIndex() const { return _widgetIndex; }
    int ActiveLevelWidgetIndex() const { return _activeLevelWidgetIndex; }
    int LastChapterIndex() const { return _lastChapterIndex; }
    // Where the last snap moves the strip.
    Platform::Vector2 StripTarget() const { return _stripTarget; }

protected:
    void OnDestroy() override;
    StageWidget& CreateWidget();
    void Relayout();
    void SizeStrip(int slots);
    void AlignTo(int index, std::function<void()> onDone);

    std::vector<Platform::Ref<StageWidget>> _stageWidgets;
    int _lastChapterIndex = 0;
    // Null until a state is set, and not owned here.
    const Profile::GameState* _state = nullptr;
    // Kept apart from _activeLevelWidgetIndex, so the strip's position and the active level can be
    // different cards. Both start at 0, which is not a valid index while _stageWidgets is empty.
    int _widgetIndex = 0;
    int _activeLevelWidgetIndex = 0;
    Core::AssetStreaming::AssetLoader* _assetLoader = nullptr;
    float _halfWidth = 0;
    // Holds the records by value, so the selector has its own copies.
    std::vector<Profile::StageData> _stageDataList;
    Platform::ConnectionBag _widgetRelays;
    Platform::Tween _snap;
    Platform::Vector2 _stripTarget{};
};

// Keeps the base class's DoAlignWidget and changes only how the strip is set up and how it takes
// state.
class NormalStageSelector : public StageSelectorBase {
public:
    std::shared_ptr<ChapterImageCollection> _chapterImages;

    void Init(const std::vector<Profile::StageData>& stages, Core::AssetStreaming::AssetLoader* loader,
              const Profile::GameData* gameData) override;
    void SetState(const Profile::GameState* state) override;
    // Dividers have their own list, so an index into it is not a widget index.
    const std::vector<Platform::Ref<Platform::SceneObject>>& Dividers() const { return _dividers; }

private:
    std::vector<Platform::Ref<Platform::SceneObject>> _dividers;
};

class ChallengeStageSelector : public StageSelectorBase {
public:
    void DoAlignWidget(std::function<void()> onDone) override;
    void Init(const std::vector<Profile::StageData>& stages, Core::AssetStreaming::AssetLoader* loader,
              const Profile::GameData* gameData) override;
    void SetState(const Profile::GameState* state) override;
    // Brings in the profile and the challenge module, which the SetState signature shared with the
    // career strip has no room for.
    void SetChallengeState(Profile::PlayerProfileV3* profile, ChallengeModule* module);
    void SetScrollSize();
    int ActiveCount() const { return _activeCount; }

private:
    int _activeCount = 0;
};

class LevelSelectionCanvas : public Core::Modules::GUI::Window {
public:
    Platform::Event<const Profile::StageData&> EnterButtonClicked;
    // Carries no stage, unlike the selector's event of the same name, so a relay has to drop the
    // argument.
    Platform::Event<> ReOpenEventConfirmed;
    Platform::Event<> CloseBtnClicked;
    Platform::Event<> CurrentLevelCompleted;
    Platform::Event<const std::string&> DownloadChallenge;
    // The difference runs the other way here: the selector's event is empty and this one carries a
    // string, so a relay has to supply it.
    Platform::Event<const std::string&> NotEnoughGem;

    Platform::Ref<Platform::UI::Button> _closeBtn, _switchBtn;
    Platform::Ref<Platform::UI::TextLabel> _careerText, _challengeText;
    Platform::Ref<NormalStageSelector> _careerSelector;
    Platform::Ref<ChallengeStageSelector> _challengeSelector;
    Platform::Ref<Platform::UI::CanvasGroup> _alphaGroup;

    // Declaring Init here would hide the base window's overloads of that name; the using
    // declaration that follows keeps them callable.
    virtual void Init(const std::vector<Profile::StageData>& stages,
                      Core::AssetStreaming::AssetLoader* loader, const Profile::GameData* gameData);
    using Window::Init;
    virtual void SetState(Profile::GameState* state);
    virtual void SetChallengeData(Profile::PlayerProfileV3* profile, ChallengeModule* challenges);
    void Open(const std::string& menuOption);
    // Opening through the base class goes through the overload above, so there is one opening path
    // to maintain.
    void Open() override { Open(std::string()); }
    void Close() override;
    void ForceClose();
    void OnSwitchMode();
    virtual void OnEnterButtonClicked(const Profile::StageData& stage);
    virtual void OnCloseBtnClicked();
    void OnBackBtnPressed() override;
    void LevelCompleted(const std::string& stageTitle);
    void NextWidget();

    bool CareerOn() const { return _careerOn; }
    bool SwitchStatus() const { return _switchStatus; }
    std::size_t stageCount() const { return _stageCount; }

    // The window drawn in code for the 720 × 1280 canvas, inactive, under `root`.
    static LevelSelectionCanvas& Build(Platform::SceneObject& root);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void UpdateSwitch();
    void ShowStrips();
    // Typed as the shared base, so callers can drive either strip alike and virtual calls still
    // reach the challenge strip's overrides.
    StageSelectorBase* Current() const;

    bool _careerOn = true;
    // A read-only view, although SetState accepts a mutable pointer.
    const Profile::GameState* _cashedState = nullptr;
    bool _switchStatus = false;
    std::size_t _stageCount = 0;
    Platform::ConnectionBag _relays;
    Platform::Tween _fade;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
