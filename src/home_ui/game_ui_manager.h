#pragma once
// GameUiManager: the root window of the home scene and the one place every home window is reached
// through. Set-up fetches each modal window once and listens to its events; the hub keeps the
// back-key window stack, routes the message box by its tag, dims the screen behind windows and
// raises its own events to the home game, the stage and the puzzle controller.
//
// Sections of game_ui_manager.cpp: set-up and wiring; data from the owners; the home return and
// the dark backdrop; back key and window stack; message box routing; the handlers whose bodies
// come with the level, online and social routing. The dialogue, tutorial, icon replay and
// photo-mode routing is game_ui_manager_dialogue_routing.cpp; the shop, offers, rewarded videos,
// reward screens and the coins-low notice are game_ui_manager_shop_routing.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup/startup_scene_parts.h"
#include "core/ui/window.h"
#include "core/ui/window_stack.h"
#include "economy/ad_receiver_window.h"
#include "economy/energy/energy_windows.h"
#include "home_design/challenge_module.h"
#include "home_design/dialogue/dlg_manager.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_design/ui/home_ui_neighbours.h"
#include "home_design/ui/home_windows.h"
#include "home_ui/chat_application_service.h"
#include "home_ui/online_overlay_host.h"
#include "home_ui/windows/blueprint_controller.h"
#include "home_ui/windows/coins_animator.h"
#include "home_ui/windows/exit_game.h"
#include "home_ui/windows/game_ui_background.h"
#include "home_ui/windows/home_window_shells.h"
#include "home_ui/windows/neighbour_window_shells.h"
#include "match3/puzzle/level_windows.h"
#include "match3_view/energy_window_bindings.h"
#include "match3_view/windows/match3_game_ui.h"
#include "match3_view/windows/match3_out_of_moves.h"
#include "match3_view/windows/match3_start_menu.h"
#include "match3_view/windows/match3_win.h"
#include "match3_view/windows/pause_menu.h"
#include "match3_view/windows/online_match3_menu.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/pre_match3_animated_view.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;

class GameUiManager : public Window,
                      public HomeUiHub,
                      public Match3::View::GameUiManager,
                      public Match3::View::Drawn::CoverHost {
public:
    static constexpr std::string_view PrototypeName = "GameUiManager";
    static constexpr float DarkBgAlpha = 0.55f;
    static constexpr float DarkBgFadeSeconds = 0.2f;
    static constexpr std::string_view NullProfileError =
        "❌ ارور خطرناک: پروفایلی که از طرف کنترلر به GameUiManager.SetProfile فرستاده شده کاملاً خالی (null) "
        "است! "
        "مشکل در لود دیتای بازیکن است.";
    static constexpr std::string_view ProfileSetText = "✅ پروفایل با موفقیت به GameUiManager داده شد.";

    GameUiManager();
    GameUiManager(const GameUiManager& o);
    ~GameUiManager() override;

    // ---- set in the scene ----
    std::vector<Platform::Ref<Platform::UI::Image>> _darkBackground;
    Platform::Ref<Platform::SceneObject> _loadingIcon;
    Platform::Ref<Platform::SceneObject> _onlineMatch3RootPrefab;

    // ---- the modal windows, fetched once by Init (optional ones may stay empty) ----
    Platform::Ref<HomeDesign::DlgUiController> DlgUiController;
    Platform::Ref<Ui_Menus::SceneUiController> SceneUiController;
    Platform::Ref<HomeDesign::LevelSelectionCanvas> LevelSelection;
    Platform::Ref<HomeDesign::HomeEditorCanvas> HomeEditorCanvas;
    Platform::Ref<Ui_Menus::SettingMenu> SettingMenu;
    Platform::Ref<Ui_Menus::ShopMenu> ShopMenu;
    Platform::Ref<Match3::View::Drawn::Match3StartMenu> Match3StartMenu;
    Platform::Ref<Match3::View::Drawn::OnlineMatch3Menu> OnlineMatch3Menu;
    Platform::Ref<Match3::View::Drawn::PowerUpPurchase> PowerUpPurchase;
    Platform::Ref<Match3::View::Drawn::Match3GameUi> Match3GameUi;
    Platform::Ref<Match3::View::Drawn::Match3OutOfMoves> Match3OutOfMoves;
    Platform::Ref<GameUiBackground> UiBackground;
    Platform::Ref<Match3::View::Drawn::Match3Win> Match3Win;
    Platform::Ref<Match3::View::Drawn::PauseMenu> PauseMenu;
    Platform::Ref<Ui_Menus::BlueprintController> BlueprintController;
    Platform::Ref<Match3::View::Drawn::HomeLevelWinning> HomeLevelWinning;
    Platform::Ref<Match3::View::Drawn::PreMatch3AnimatedView> PreMatch3;
    Platform::Ref<Controllers::AlertBox> AlertBox;
    Platform::Ref<Economy::EnergyReduction> EnergyReduction;
    Platform::Ref<Economy::NoEnergy> NoEnergy;
    Platform::Ref<Match3::View::Drawn::ExitConfirmAfterMove> ExitConfirmAfterMove;
    Platform::Ref<Ui_Menus::CoinsAnimator> CoinsAnimator;
    Platform::Ref<Ui_Menus::ExitGame> ExitGame;
    Platform::Ref<Ui_Menus::SocialMenu> SocialMenu;
    Platform::Ref<Ui_Menus::RateUsMenu> RateUsMenu;
    Platform::Ref<Ui_Menus::LeaderBoardMenu> LeaderBoardMenu;
    Platform::Ref<Ui_Menus::MyProfileMenu> MyProfileMenu;
    Platform::Ref<Ui_Menus::PublicProfileMenu> PublicProfileMenu;
    Platform::Ref<Ui_Menus::EventPopUp> EventPopUp;
    Platform::Ref<DailyRewardUI> DailyReward;
    Platform::Ref<Ui_Menus::PurchaseSuccessScreen> PurchaseSuccessScreen;
    Platform::Ref<Ui_Menus::ShopOffersScreen> ShopOffersScreen;

    // Same value as the hub's own flag, for the icon layer.
    static bool IsSceneUiIconReplaySuppressed() { return SuppressedFlag(); }
    bool eventPopUpShown = false;

    // ---- the window framework ----
    void Init() override;
    virtual void OnPreMatch3Started();

    // ---- from the owners ----
    void SetData(const Profile::GameData* gameData, const std::vector<Profile::StageData>& stageDataList,
                 Core::Modules::Audio::AudioPlayer* audioPlayer,
                 Core::AssetStreaming::AssetLoader* loader) override;
    void SetProfile(Profile::PlayerProfileV3* profile) override;
    void SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                  Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                  const std::vector<SocialActionData>* socialData, bool randomMatch3Level) override;
    void SetSoundSetting(bool music, bool sfx);
    void SetBlueprintImage(std::shared_ptr<Platform::UI::UiSprite> sprite) override;
    void BindGameplayCamera(Platform::Camera* camera) override;

    // ---- home return and backdrop ----
    void OpenSceneUiController() override;
    void OpenHomeEditorCanvas() override;
    void OpenDarkBg(std::int32_t index) override;
    void CloseDarkBg(std::int32_t index) override;
    void SuppressSceneUiIconReplay() override;

    // ---- back key, window stack and message box ----
    void PushTopMostWindow(Window& window);
    void PopTopMostWindow() override;
    void CloseTopMostWindow();
    void OpenAlertBox(std::int32_t index) override;
    void ResetAlertBoxSortingOrder();
    void AlertBox_Closed(const std::string& tag);
    void AlertBox_OKBtnClicked(const std::string& tag);
    void ExitGame_ResumeGame();
    std::size_t openWindowCount() const { return _openWindows.size(); }
    Window* TopMostWindow() const { return _openWindows.Top(); }

    // ---- HomeUiHub ----
    Controllers::AlertBox* GetAlertBox() const override { return AlertBox.Get(); }
    HomeDesign::DlgUiController* GetDlgUiController() const override { return DlgUiController.Get(); }
    LevelSelectionCanvas* GetLevelSelection() const override { return LevelSelection.Get(); }
    HomeDesign::HomeEditorCanvas* GetHomeEditorCanvas() const override { return HomeEditorCanvas.Get(); }
    Window* FindWindow(std::string_view propertyName) const override;
    // Every window property in set-up order, with its name (empty entries for missing windows).
    std::vector<std::pair<std::string_view, Window*>> Windows() const;

    // ---- the puzzle controller's view (level routing fills these) ----
    void CloseHomeLayers() override;
    void OpenMach3StartMenu(const Match3::BoardData& board, bool isRandomLevel) override;
    void StartMatch3Game(const Match3::PuzzleQuestData& quest) override;
    void OpenMatch3Game(const Match3::BoardData& board, bool isRandomLevel, std::int32_t extraMoves) override;
    void OpenMatch3OutOfMoves() override;
    void OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                       bool isRandomLevel, std::uint32_t gemsForVideo,
                       Profile::PlayerProfileV3* profile) override;
    void OpenNoEnergy() override;
    void OpenExitConfirmation() override;
    void OpenShopMenu(const std::string& source) override;
    void ConfirmCloseMatch3Game() override;
    void EndMatch3GameplayUi(bool closeHud) override;
    void PreloadVideoAd(Match3::View::EAdZone zone) override;

    // ---- level routing (game_ui_manager_level_routing.cpp) ----
    void OpenLevelSelection(const std::string& menuOption) override;
    void HomeLevelCompleted(const std::string& option, const std::string& stageTitle) override;
    void ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone) override;
    void OpenPauseMenu();
    void OpenPowerUpPurchase(const Profile::PowerUpData& powerUp, bool inGame);
    Platform::Camera* ResolveMatch3GameplayCamera(Platform::Camera* camera) const;
    std::shared_ptr<Platform::UI::UiSprite> CaptureGameplayBackgroundForTransition() override;
    std::shared_ptr<Platform::UI::UiSprite> ApplyRandomBackgroundSprite() override;
    bool isPreMatch3CloseDeferred() const { return _deferPreMatch3CloseUntilRendered; }

    // ---- state for the routing of the later handlers ----
    bool isMatch3Open() const { return _isMatch3Open; }
    void SetMatch3Open(bool open) { _isMatch3Open = open; }
    bool isOnlineMatch3UiActive() const { return _onlineMatch3UiActive; }
    void SetOnlineMatch3UiActive(bool active) { _onlineMatch3UiActive = active; }
    const ChallengeEventData* activeChallengeEvent() const { return _activeChallengeEvent.get(); }
    const SocialActionData* instagramConfig() const {
        return _instagramConfig ? &*_instagramConfig : nullptr;
    }
    bool eventAnnouncementRunning() const { return _eventAnnouncementRunning; }
    IChatApplicationService& chatService() const { return *_chatService; }
    // Replaces the chat service (tests); the hub owns and disposes it.
    void UseChatService(std::unique_ptr<IChatApplicationService> service);
    Profile::PlayerProfileV3* profile() const { return _profile; }
    std::size_t subscriptionCount() const { return _subscriptions.Size(); }
    // Property names in the order Init fetched them.
    const std::vector<std::string>& fetchOrder() const { return _fetchOrder; }

    // ---- shop, offers, rewarded videos and reward screens (game_ui_manager_shop_routing.cpp) ----
    static constexpr std::string_view RewardTitle = "جایزه";
    static constexpr std::string_view PrizeTitle = "خرید موفق";
    static constexpr std::string_view NoShopDataText = "مشکل در برقراری ارتباط با اینترنت";
    static constexpr std::string_view NoActiveOfferText = "پیشنهاد ویژه ای موجود نیست!";
    static constexpr std::string_view GlobalInsufficientCoinsName = "Out of Source (Global)";
    void AdRewardReceived(std::int32_t sessionId) override;
    void ClearActiveAdReceiver() override;
    void ShowVideoAdUnavailable(const std::string& message) override;
    void ShowInsufficientCoins() override;
    void ShowPurchaseFailed(const std::string& message) override;
    void EnsureShopOffersInitialized();

    // ---- the playing stage's calls (game_ui_manager_meta_routing.cpp) ----
    void CloseSceneUiController() override;
    void StartRandomLevelTutorial() override;
    void RefreshConnectivityGatedButtons() override;
    void SetIfItsAChallengeLevel(bool isChallenge) override;
    void CloseCoinsAnimator() override;
    bool HasMyProfileMenu() const override { return MyProfileMenu.Get() != nullptr; }
    void MyProfileSaveFailed(const std::string& message) override;
    void MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile) override;
    void CheckForShopOffers();
    Economy::AdReceiverWindow* activeReceiver() const { return _activeReceiver.Get(); }
    Platform::UI::TextLabel* globalInsufficientCoinsOverlay() const { return _globalInsufficientCoinsOverlay.Get(); }

    // ---- social actions, Instagram gift and rate-us (game_ui_manager_social_routing.cpp) ----
    static constexpr std::string_view DefaultInstagramAlertFormat =
        "یه هدیه خوشگل برات داریم!\nفقط با فالو کردن اینستاگرام {0}، {1} الماس رایگان بگیر و ادامه بازی رو "
        "جذاب‌تر کن.";
    void OpenSocialMenu();
    void OpenRateUsMenu() override;
    std::string GetInstagramAlertMessage() const;
    bool isSocialMenuOpen() const { return _isSocialMenuOpen; }

    // The challenge announcement has ended (its dialogue "EventDlg" finished).
    void OnEventAnnouncementEnded();

    // ---- handlers (names as wired by Init) ----
    void NoEnergy_Closed();
    void SceneUiController_GemBtnPressed();
    void SceneUiController_LevelsBtnPressed();
    void SceneUiControllerShopBtnPressed();
    void SceneUiControllerOnShopOfferBtnPressed();
    void SceneUiController_Mach3BtnPressed();
    void SettingMenu_Opened();
    void SceneUiControllerOnDailyRewardBtnPressed();
    void SceneUiController_SocialBtnPressed();
    void SceneUiController_EventSwitchBtnClicked();
    void AddReceiverWindow_SeeAdsBtnClicked(Economy::AdReceiverWindow& window);
    void LeaderBoardMenu_Opened();
    void SceneUiController_OnlineMultiplayerBtnPressed();
    void MyProfileMenu_Opened();
    void SceneUiController_ChatBtnPressed();
    void SceneUiController_InstaActionDone();
    void SceneUiController_InstaFailedToOpenApp();
    void NoInternetConnectionAvailable(const std::string& message);
    void SceneUiController_VideoAdSuccessful(std::int32_t amount);
    void DialogueBlockFinished(const std::string& blockName);
    void DialogueBlockStarted(const std::string& blockName);
    void SettingMenu_Closed();
    void LeaderBoardMenu_Closed();
    void LeaderBoardMenu_RowClicked(const Server::LeaderboardEntry& entry);
    void MyProfileMenu_Closed();
    void PublicProfileMenu_Closed();
    void SettingMenu_ErrorGetPrize(const std::string& error);
    void SettingMenu_GetPrizeEarnings(const std::vector<ProductEarning>& earnings);
    void LevelSelection_CloseBtnClicked();
    void LevelSelection_EnterButtonClicked(const Profile::StageData& stage);
    void LevelSelection_CurrentLevelCompleted();
    void LevelSelection_DownloadChallenge(const std::string& eventName);
    void ShopMenu_Closed();
    void Match3StartMenu_PlayClicked();
    void Match3StartMenu_CloseBtnClicked();
    void Match3StartMenu_Closed();
    void PreGamePowerUpSelected(const Profile::PowerUpData& powerUp);
    void PreGamePowerUpReleased(const Profile::PowerUpData& powerUp);
    void PreMatch3_PreMatch3Finished();
    void HomeEditorCanvas_OnCloseWindow();
    void HomeEditorCanvas_OnCancelSetChange();
    void NotEnoughResourceFinished();
    void NotEnoughResourceStarted();
    void HomeEditorCanvas_OnActionSelected(const std::string& decoration);
    void HomeEditorCanvas_OnLoadSetPreviewForFirstTime(const std::string& decoration);
    void HomeEditorCanvas_OnSetViewChanged(const std::string& decoration);
    void HomeEditorCanvas_OnSetChangeConfirmed(const std::string& decoration);
    void HomeEditorCanvas_RayCastChanged(bool on);
    void Match3GameUi_PauseBtnClicked();
    void InGamePowerUpReleased(const Profile::PowerUpData& powerUp);
    void InGamePowerUpSelected(const Profile::PowerUpData& powerUp);
    void Match3GameUi_WinBtnClicked(std::int32_t amount);
    void Match3OutOfMoves_ConfirmedLooseGame();
    void Match3OutOfMoves_PurchaseBtnClicked();
    void Match3Win_WinNextBtnClicked();
    void HomeLevelWinning_OkClicked();
    void PauseMenu_SettingBtnPressed();
    void OnPauseMenu_ExitBtnClicked();
    void PauseMenu_CloseBtnClicked();
    void ExitConfirmAfterMove_ConfirmExit();
    void ExitConfirmAfterMove_ResumeGame();
    void PowerUpPurchase_CloseBtnClicked(Profile::PowerUpSituation situation);
    void BlueprintController_BluePrintClosing();
    void SocialMenu_CloseBtnClicked();
    void SocialMenu_ActionStarted(const SocialActionData& action);
    void SocialMenu_ActionDone(const SocialActionData& action);
    void SocialMenu_FailedToOpenApp(const SocialActionData& action);
    void RateUsMenu_RateDone(const SocialActionData& action);
    void RateUsMenu_Closed();
    void EventPopUp_OKBtnClicked();
    void PurchaseSuccessScreen_Closed();
    void FinalPhotoSequence_PhotoModeBlockingStarted();
    void FinalPhotoSequence_PhotoModeBlockingEnded();
    void OnOnlineMatch3OverlayClosed();

    // ---- dialogue, tutorial, icon replay and photo routing ----
    void CancelPendingSceneUiIconReplay();
    void TutorialSegmentTutorialStateChanged(bool state, int step);
    bool photoModeUiBlocked() const { return _photoModeUiBlocked; }
    bool sceneUiIconReplayPending() const { return static_cast<bool>(_openSceneUiIconsCoroutine); }
    const DialogueSystem::DlgManager* eventDlgManager() const { return _eventDlgManager.get(); }
    // ---- online mode, chat, leaderboard, profile and settings routing ----
    using OnlineMenuWindow = Match3::View::Drawn::OnlineMatch3Menu;
    Platform::Ref<Ui_Menus::ChatHubWindow> ChatHubWindow;
    bool TryOpenOnlineMatch3Ui(Platform::Component* controller);
    void CloseOnlineMatch3Ui() override;
    void ShowOnlineMatch3GameplayBackground(Platform::Camera* camera);
    void HideOnlineMatch3GameplayBackground();
    void PrepareAfterOnlineSessionForOfflinePlay();
    bool isOnlineMatch3BackgroundActive() const { return _onlineMatch3BackgroundActive; }
    void OpenChatHub();
    void OpenDirectChat(const std::string& userId);
    void OpenGroupList();
    void OpenCreateGroup();
    void OpenGroupDetails(const std::string& groupId);
    void OpenGroupChat(const std::string& groupId);
    void OpenFriendsList();
    void ChatHubWindow_Closed();
    void OpenLeaderBoard();
    void OpenLeaderBoardMenu();
    void OpenMyProfileMenu();
    void OpenPublicProfile(const std::string& userId, const Server::LeaderboardEntry& fallbackEntry);
    void BlockLeaderBoardUnderProfile(bool blocked);
    bool IsProfileMenuBlockingLeaderBoard() const;
    void OpenSettingMenu();
    // Online: the connectivity service exists and reports Online.
    static bool IsOnline();

    // Reset point of the hub's statics (tests).
    static void ResetStatics() { SuppressedFlag() = false; }

    // The hub with its backdrops and every modal window (inactive) under `root`; `skip` names
    // property names left out (tests of missing windows).
    static void BuildPrototype(Platform::SceneObject& root);
    static void BuildPrototypeWithout(Platform::SceneObject& root, const std::vector<std::string>& skip);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void PresentTutorialOverLevel();
    static bool& SuppressedFlag() {
        static bool suppressed = false;
        return suppressed;
    }
    template <typename T>
    void Fetch(Platform::Ref<T>& slot, std::string_view name);
    template <typename T>
    void FetchOptional(Platform::Ref<T>& slot);
    template <typename... Args, typename F>
    void Listen(Platform::Event<Args...>& event, F handler);

    void WireSubscriptions();
    void ReopenHomeScreen();
    // The home return: icon layer, home editor, "CloseMiniWindow", backdrop out.
    void HomeReturn();
    void EnsureGlobalInsufficientCoinsOverlay();
    void ShopDataForShop(std::shared_ptr<const ShopData> data);
    void ShopDataForOffers(std::shared_ptr<const ShopData> data);
    void TryGrantAdWalletReward(Ads::EAdZone zone, std::int32_t sessionId);
    void ShowRewardScreen(std::vector<ProductEarning> earnings, std::string_view title);
    void SetLoadingIconShown(bool shown);
    void StartEventAnnouncement();
    Platform::Routine EventAnnounce();
    Platform::Routine OpenSceneUiIconsAfterDialogue();
    Platform::Routine PlaySceneUiIconAnimationForDialogue(std::string blockName);
    void RecordChallengeAnnounced();
    void ShowTutorialStep(int step);
    void HideTutorialStep(int step);
    void PlayClip(std::string_view clip, float delay = 0);
    void PowerUpSelectedFrom(const Profile::PowerUpData& powerUp, bool inGame);
    void SchedulePreMatch3CloseAfterGameplayRendered();
    void ClosePreMatch3AfterGameplayRendered();
    void LogFirstMatch3CameraRender(Platform::Camera& camera);
    void StopPreMatch3CloseWatch();
    bool InfiniteEnergyEnded() const;

    Core::Modules::GUI::WindowStack _openWindows;
    std::vector<Platform::Ref<Economy::AdReceiverWindow>> _adReceivers;
    Platform::Ref<Economy::AdReceiverWindow> _activeReceiver;

    const Profile::GameData* _gameData = nullptr;
    std::vector<Profile::StageData> _stageDataList;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    Core::AssetStreaming::AssetLoader* _assetLoader = nullptr;
    Profile::PlayerProfileV3* _profile = nullptr;
    Economy::Wallet* _wallet = nullptr;
    Economy::EnergyModule* _energyModule = nullptr;
    ChallengeModule* _challengeModule = nullptr;
    // The room's own tutorial: it goes with the room's scene at a stage change.
    Platform::Ref<TutorialSegment> _tutorialSegment;

    bool _isMatch3Open = false;
    bool _isSocialMenuOpen = false;
    bool _onlineMatch3UiActive = false;
    bool _onlineMatch3BackgroundActive = false;
    bool _photoModeUiBlocked = false;
    bool _suppressSceneUiIconReplay = false;
    Platform::RoutineHandle _openSceneUiIconsCoroutine;
    Platform::RoutineHandle _eventAnnounceRoutine;
    std::unique_ptr<DialogueSystem::DlgManager> _eventDlgManager;
    Platform::ConnectionBag _eventDlgConnections;
    bool _eventDlgStarting = false;
    bool _eventAnnouncementRunning = false;

    std::optional<SocialActionData> _instagramConfig;
    std::shared_ptr<ChallengeEventData> _activeChallengeEvent;
    Platform::Ref<Platform::UI::TextLabel> _globalInsufficientCoinsOverlay;
    Platform::Ref<OnlineMatch3OverlayHost> _onlineMatch3OverlayHost;
    std::unique_ptr<IChatApplicationService> _chatService;

    std::unique_ptr<Match3::View::NoEnergyBinding> _noEnergyBinding;
    std::unique_ptr<Match3::View::EnergyReductionBinding> _energyReductionBinding;

    // The level routing's cover hand-over.
    bool _deferPreMatch3CloseUntilRendered = false;
    bool _gameplayCanvasRenderPassSeen = false;
    Platform::Ref<Platform::Camera> _match3CameraAwaitingRenderLog;
    Platform::ScopedConnection _canvasPassWatch, _cameraRenderWatch;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    Platform::ConnectionBag _subscriptions;
    Platform::ScopedConnection _overlayClosed;
    Platform::ScopedConnection _tutorialState;
    std::vector<std::string> _fetchOrder;
    bool _initialized = false;
    void WireOnlineRouting();
    static Platform::Task<void> EnterOnlineModeAsync(Platform::Ref<GameUiManager> self);
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
