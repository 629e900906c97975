/*
 * Declares the pre-level window and the transition used for both of its directions. The window
 * raises events for the player's choices and changes its power-up display through the
 * SelectPowerUp and UnSelectPowerUp calls that come back. Init supplies the level and profile that
 * the later calls work on.
 */
#pragma once
// Match3StartMenu: the window before an offline level: title, goals, pre-game power-ups, the
// extra-moves video, close and play, framed by two characters that slide in and out
// (Match3StartTransition). It shows state and reports choices; energy, payments and the start
// of the level are its listeners' business. Play raises PlayClicked and the window stays open
// until ConfirmPlay; the close that follows raises PlayConfirmed, or CloseBtnClicked after the
// close button or the back key (never both).

#include "core/ui/ui_widget.h"
#include "economy/ad_receiver_window.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/quest_view_generator.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

#include <optional>
#include <vector>

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Match3::View::Drawn {

// One class serves both directions: _transitionAction decides which animation OnApply plays, and
// the window holds one component for each.
class Match3StartTransition : public Core::Modules::GUI::UiTransition {
public:
    enum class TransitionAction { _open = 0, _close = 1 };

    TransitionAction _transitionAction = TransitionAction::_open;
    Platform::Ref<Platform::UI::RectTransform> _menuBody;
    Platform::Ref<Platform::UI::Image> _durnavImage;
    Platform::Ref<Platform::UI::Image> _kelvraCharacter;
    // Seconds for one scale step of the body; a full unfold or fold takes two of them, 0.8
    // seconds.
    float _tweenTime = 0.4f;
    // Seconds for one character's slide; its 0.1 second fade comes on top.
    float _charInDuration = 0.3f;

protected:
    void OnApply() override;

private:
    void PlayOpen();
    void PlayClose();
    // Members rather than locals, so that a new OnApply can kill what the last one started.
    Platform::Sequence _a, _b, _c;
};

class Match3StartMenu : public Economy::AdReceiverWindow, public View::IMatch3StartMenu {
public:
    Platform::Event<> PlayClicked;
    Platform::Event<const Profile::PowerUpData&> PowerUpSelected;
    Platform::Event<const Profile::PowerUpData&> PowerUpReleased;

    // Layout.
    Platform::Ref<Platform::SceneObject> _questTemplate;
    Platform::Ref<Platform::SceneObject> _powerUpButtonsParent;
    Platform::Ref<Platform::SceneObject> _powerUpParentHeader;
    Platform::Ref<Platform::SceneObject> _questParent;
    Platform::Ref<Platform::UI::RectTransform> _mainBody;
    Platform::Ref<Platform::UI::Image> _header;
    // Init picks one of the three sprites per level, random before hard before normal.
    std::shared_ptr<Platform::UI::UiSprite> _normalLevelHeader, _hardLevelHeader, _randomLevelHeader;
    Platform::Ref<Platform::UI::TextLabel> _levelNo;
    Platform::Ref<Platform::UI::Image> _Bg;
    std::shared_ptr<Platform::UI::UiSprite> _normalLevelBg, _hardLevelBg, _randomLevelBg;
    Platform::Ref<Platform::UI::Button> _closeBtn;
    std::vector<Platform::Ref<PowerUpButton>> _powerUpButtons;
    Platform::Ref<Platform::UI::Button> _playButton;
    // Tried in order by Init; the first group that starts a tutorial wins, so the order sets the
    // priority.
    std::vector<Platform::Ref<PowerUpTutorialGroup>> _powerUpTutorialGroups;
    Platform::Ref<Match3StartTransition> _startTransition;
    Platform::Ref<Match3StartTransition> _endTransition;
    std::vector<CharacterImageSet> _characterImages;
    Platform::Ref<Platform::UI::Button> _seeAdsBtn;

    // The window with its layout under `parent`, inactive until opened.
    static Match3StartMenu& Build(Platform::SceneObject& parent, const std::vector<Profile::PowerUpData>& preGamePowerUps,
                                  const std::vector<std::pair<Profile::PowerUpData, std::int32_t>>& tutorials);

    using Core::Modules::GUI::Window::Init;
    // Can be called again for another level: it replaces the goal icons, selection, tutorial and
    // subscriptions of the last call. The profile may be null, but is otherwise kept by pointer.
    void Init(const BoardData& boardData, Profile::PlayerProfileV3* profile, bool randomLevel);
    void Open() override;
    void Close() override;
    void OnBackBtnPressed() override;
    void RewardConfirmed() override;
    void VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) override;

    // Finishes the tutorial groups and closes as a confirmed play, whatever was clicked before.
    void ConfirmPlay() override;
    void HideBody(WindowCompletion onHidden) override;
    void ShowBody() override;
    // Keeps at most one power-up selected, raising PowerUpReleased for a different earlier one
    // before storing the new one.
    void SelectPowerUp(const Profile::PowerUpData& data) override;
    void UnSelectPowerUp(const Profile::PowerUpData& data) override;
    void OnCloseBtnClicked();
    // Has no guard against a second click: the event is raised again for each click until the
    // window closes.
    void OnPlayClicked() { PlayClicked.Raise(); }

    const QuestIconMap& QuestItems() const { return _questItemsToShow; }
    const std::optional<Profile::PowerUpData>& ActiveTutorial() const { return _activeTutData; }
    const std::optional<Profile::PowerUpData>& SelectedPowerUp() const { return _selectedPreGamePowerUp; }
    bool SeeAdsShown() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnClosed() override;

private:
    void RefreshAdsButton(std::int32_t lastMatch3LevelWon);
    void SetUpPowerUpButtons(const BoardData& boardData);
    void DropPowerUpButtons();
    PowerUpButton* ButtonOf(const Profile::PowerUpData& data) const;
    std::int32_t Stock(const Profile::PowerUpData& data) const;

    bool _isAdAvailable = false;
    CharacterArt _defaults;  // defaultKelvra, defaultDurnav
    // Set while a tutorial guides the player; it hides the video button and makes the back key do
    // nothing.
    std::optional<Profile::PowerUpData> _activeTutData;
    std::optional<Profile::PowerUpData> _selectedPreGamePowerUp;
    // True from a close click or back key until OnClosed, which uses it to choose the event and
    // then clears it.
    bool _closeBtnClicked = false;
    PuzzleQuestData _data;
    QuestViewGenerator _viewGenerator;
    QuestIconMap _questItemsToShow;
    // Not owned; taken from the profile in Init and null without one.
    Economy::Wallet* _wallet = nullptr;
    Profile::PlayerProfileV3* _profile = nullptr;
    Platform::ConnectionBag _buttons;
    // Kept apart from _buttons because these last from Init to OnClosed, not from enable to
    // disable.
    Platform::ConnectionBag _powerUpConnections;
    // The running HideBody or ShowBody animation, at most one at a time.
    Platform::Sequence _body;
};

}  // namespace Quillmoor::Match3::View::Drawn
