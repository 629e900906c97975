/*
 * Declares a window that stands between the hub and the icon widgets. The hub passes profile,
 * challenge, video and chat state in and opens or closes the layer, and the private Apply methods
 * exist to carry that state over to the icons. Clicks travel the other way, out through the public
 * events, so the layer need not know what the hub does with them. The widget references are filled
 * by BuildSceneUiController, while the plain pointers start null and belong to whoever supplies
 * them.
 */
#pragma once
// SceneUiController: the home screen's icon layer. It carries every icon, the currency header and
// the random-level tutorial overlay; shows each icon by the player's last won level,
// connectivity, the challenge, the offers and the video's availability (gates asked afresh each
// time); ignores taps during the room photo and the tutorials; and turns each button's click into
// one event of its own for the hub.

#include <cstdint>
#include <string>

#include "economy/ad_receiver_window.h"
#include "home_design/challenge_module.h"
#include "home_ui/standin_chat_application_service.h"
#include "home_ui/daily_reward/daily_reward_ui.h"
#include "home_ui/icons/event_button.h"
#include "home_ui/icons/icon_buttons.h"
#include "home_ui/icons/random_level_tutorial.h"
#include "home_ui/icons/top_panel.h"
#include "home_ui/social/temp_instagram_loader.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Economy {
// Only pointers to these types appear below, so a forward declaration is enough. A source file
// that reads through the pointers must include the full headers itself.
class EnergyModule;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
struct GameData;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign::Ui_Menus {

class SceneUiController : public Economy::AdReceiverWindow {
public:
    // Two separate progress gates: online play and chat wait two levels longer than the
    // leaderboard and profile. IsMatch3ProgressionGatedButtonVisible takes such a threshold as its
    // second argument.
    static constexpr std::int32_t Match3LevelForLeaderBoardAndProfileButtons = 5;
    static constexpr std::int32_t Match3LevelForMultiplayerAndChatButtons = 7;

    Platform::Event<> DailyRewardBtnPressed, SettingBtnPressed, ShopBtnPressed, ShopOfferBtnPressed,
        Mach3BtnPressed, LevelsBtnPressed, GemBtnPressed, SocialBtnPressed;
    // The text is passed by reference, so a listener that needs it after the event has been raised
    // must keep its own copy.
    Platform::Event<const std::string&> NoInternetConnection;
    Platform::Event<> InstaActionDone, InstaFailedToOpenApp, EventSwitchBtnClicked, EventTimeFinished,
        LeaderBoardBtnPressed, OnlineMultiplayerBtnPressed, ProfileBtnPressed, ChatBtnPressed;
    Platform::Event<std::int32_t> VideoAdSuccessful;

    // ---- set in the scene ----
    Platform::Ref<SpecialOfferButton> _specialOfferButton;
    Platform::Ref<DailyRewardButton> _dailyRewardBtn;
    Platform::Ref<SettingButton> _settingBtn;
    Platform::Ref<LeaderBoardButton> _leaderBoardBtn;
    Platform::Ref<OnlineMultiplayerButton> _onlineMultiplayerBtn;
    Platform::Ref<ProfileButton> _profileBtn;
    Platform::Ref<ChatButton> _chatBtn;
    Platform::Ref<Match3Button> _mach3Btn;
    Platform::Ref<TopPanel> _topPanel;
    Platform::Ref<SocialButton> _socialButton;
    Platform::Ref<ShopButtonInUiCanvas> _shopBtn;
    Platform::Ref<LevelsButton> _levelsBtn;
    Platform::Ref<EventButton> _eventButton;
    Platform::Ref<SeeAdsBtn> _seeAdsBtn;
    Platform::Ref<TempInstagramLoader> instagramLoader;
    // Held by value, not as a component reference. BuildRandomLevelTutorial writes the overlay's
    // references straight into it and therefore needs an existing controller.
    RandomLevelTutorial randomTutorial;  // its overlay's refs are set in the scene too

    // ---- from the hub ----
    void Init() override;
    virtual void SetProfile(Profile::PlayerProfileV3* profile, const Profile::GameData* data);
    virtual void UpdateData(Economy::EnergyModule* energyModule, bool isChallengeAvailable, bool randomMatch3Level);
    virtual void SetChallengeInfo(const ChallengeEventData* challenge);
    void SetIfItsAChallengeLevel(bool isChallenge);
    // A two-argument Open declared here hides the base class's overloads of the same name. The
    // using line below brings them back; without it, calls to those overloads on a
    // SceneUiController would not compile.
    virtual void Open(std::int32_t lastMatch3Level, std::int32_t instaAdded);
    using Window::Open;
    void Close() override;
    void OpenWithIconEnterAnimation(std::int32_t lastMatch3Level, std::int32_t instaAdded);
    void CloseForMatch3Gameplay();
    void RefreshConnectivityGatedButtons();
    void SetOnlineMultiplayerButtonVisible(bool visible);
    void RefreshOnlineMultiplayerButton();
    void HideProgressionGatedButtons(bool preserveLeaderBoardTransition);
    virtual void ActivateShopOfferButton(bool isActive);
    void SetTutorialState(bool state, int step);
    void StartRandomLevelTutorial();
    void ShowAnimatedArrow();
    void HideAnimatedArrow();
    void BindChatService(IChatApplicationService* chatService);
    void VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) override;
    void RewardConfirmed() override;
    void OnAdPlaybackFailed();

    // ---- queries ----
    bool IsUiOpen() const { return _isOpen; }
    bool IsVisibleForWalletFeedback() const;
    // Static, like the level gates below, so other screens can ask the same question without
    // holding a layer. No answer here can depend on the fields of an instance.
    static bool IsConnectivityOnline();
    static bool IsMatch3ProgressionGatedButtonVisible(std::int32_t lastMatch3Level, std::int32_t minMatch3LevelWon);
    static bool IsLeaderBoardButtonVisible(std::int32_t lastMatch3Level);
    static bool IsProfileButtonVisible(std::int32_t lastMatch3Level);
    static bool IsMultiplayerAndChatButtonVisible(std::int32_t lastMatch3Level);
    bool ShouldBlockSceneUiInput() const;
    static bool IsMatch3ButtonAllowedDuringTutorial(int step);
    bool CanOpenMatch3() const;

    // For the hub's tests and the developer views.
    IChatApplicationService* chatService() const { return _chat; }
    bool challengeAvailable() const { return _isChallengeAvailable; }
    const ChallengeEventData* challengeInfo() const { return _challenge; }
    std::int32_t lastLevelWon() const { return _lastLevelWon; }
    std::int32_t instagramDone() const { return _instagram; }
    bool tutorialActive() const { return _isTutorialActive; }
    int tutorialStep() const { return _tutorialStep; }

    // ---- click handlers ----
    virtual void OnSettingBtnPressed();
    virtual void OnLeaderBoardBtnPressed();
    virtual void OnOnlineMultiplayerBtnPressed();
    virtual void OnProfileBtnPressed();
    virtual void OnChatBtnPressed();
    virtual void OnShopBtnClicked();
    virtual void OnShopOfferBtnClicked();
    virtual void OnMach3BtnPressed();
    virtual void OnLevelsBtnPressed();

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnOpened() override;
    void OnClosed() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyOpenVisibility(std::int32_t lastMatch3Level, std::int32_t instaAdded);
    void ApplyFromProfile();
    std::int32_t ProfileLevel() const;
    std::int32_t InstagramFlag() const;
    bool HasGameState() const;
    bool InstagramGiftVisible(std::int32_t level, std::int32_t instaAdded) const;
    // Blocked by photo mode or a tutorial on screen.
    bool Guarded() const;
    void ShowGated(UiWidget* icon, bool visible);
    void ApplyLeaderProfileChat(std::int32_t level);
    void ApplyOnlineMode(std::int32_t level);
    void OnTopBtnClickedOpenTheShop();
    void OnSocialBtnClicked();
    void OnSpecialOffers();

    bool _isOpen = false;
    bool _isChallengeAvailable = false;
    bool _isTutorialActive = false;
    // Starts below zero, so that step 0 can be told apart from no step having been set.
    int _tutorialStep = -1;
    // Read-only and borrowed. The class declares no destructor and keeps plain pointers here and
    // for the profile, chat and challenge, so their suppliers must keep the objects alive while
    // the layer uses them.
    const Profile::GameData* _gameData = nullptr;
    bool _isOfferButtonActive = false;
    Profile::PlayerProfileV3* _profile = nullptr;
    bool _isRandomMatch3Level = false;
    bool _isVideoAvailable = false;

    IChatApplicationService* _chat = nullptr;
    const ChallengeEventData* _challenge = nullptr;
    // Both start at 0, so a reading of 0 before the first update looks the same as a player who
    // has won no level.
    std::int32_t _lastLevelWon = 0, _instagram = 0;
    Platform::ConnectionBag _listening;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
