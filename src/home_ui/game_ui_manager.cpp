#include "home_ui/game_ui_manager.h"

#include <stdexcept>

#include "core/audio/audio_player.h"
#include "economy/purchase_input_overlay.h"
#include "economy/wallet.h"
#include "home_design/home_trace.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "platform/ui/canvas.h"
#include "platform/ui/tween_shortcuts.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Economy::CurrencyName;

namespace {
constexpr std::string_view LogCategory = "GameUiManager";

// The decoration a spot event of the editor names: ActionSetData.Info of its first argument, by
// pointer or reference; an event without arguments names none.
[[maybe_unused]] std::string DecorationName() {
    return {};
}
template <typename Spot, typename... Rest>
std::string DecorationName(Spot&& spot, Rest&&...) {
    if constexpr (requires { spot->Info; })
        return spot ? std::string(spot->Info) : std::string();
    else if constexpr (requires { spot.Info; })
        return std::string(spot.Info);
    else
        return {};
}
}  // namespace

GameUiManager::GameUiManager() : _chatService(std::make_unique<UnavailableChatService>()) {}

GameUiManager::GameUiManager(const GameUiManager& o)
    : Window(o),
      HomeUiHub(),
      Match3::View::GameUiManager(),
      _darkBackground(o._darkBackground),
      _loadingIcon(o._loadingIcon),
      _onlineMatch3RootPrefab(o._onlineMatch3RootPrefab),
      _chatService(std::make_unique<UnavailableChatService>()) {}

GameUiManager::~GameUiManager() {
    if (Match3::View::GameUiManager::Installed() == this) Match3::View::GameUiManager::Install(nullptr);
    if (HomeUiHub::Installed() == this) HomeUiHub::Install(nullptr);
}

void GameUiManager::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(_darkBackground);
    r.Remap(_loadingIcon);
    r.Remap(_onlineMatch3RootPrefab);
}

void GameUiManager::UseChatService(std::unique_ptr<IChatApplicationService> service) {
    if (_chatService) _chatService->Dispose();
    _chatService = std::move(service);
    if (auto* icons = SceneUiController.Get()) icons->BindChatService(_chatService.get());
    if (auto* other = PublicProfileMenu.Get()) other->BindChatService(_chatService.get());
}

// ---- set-up and wiring ----

template <typename T>
void GameUiManager::Fetch(Ref<T>& slot, std::string_view name) {
    T* window = nullptr;
    if (!TryGetModal<T>(window) || !window)
        throw std::runtime_error("GameUiManager.Init: the required window " + std::string(name) +
                                 " is missing");
    window->Init();
    slot = window;
    _fetchOrder.emplace_back(name);
}

template <typename T>
void GameUiManager::FetchOptional(Ref<T>& slot) {
    T* window = nullptr;
    if (TryGetModal<T>(window) && window) {
        static_cast<Window*>(window)->Init();
        slot = window;
    }
}

template <typename... Args, typename F>
void GameUiManager::Listen(Event<Args...>& event, F handler) {
    _subscriptions.Add(event.Subscribe(std::move(handler)));
}

void GameUiManager::Init() {
    Window::Init();
    if (auto* rt = GetComponent<UI::RectTransform>()) {
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
    if (_initialized) return;
    _openWindows.Clear();
    _adReceivers.clear();
    _fetchOrder.clear();

    Fetch(DlgUiController, "DlgUiController");
    Fetch(SceneUiController, "SceneUiController");
    SceneUiController->BindChatService(_chatService.get());
    Fetch(LevelSelection, "LevelSelection");
    Fetch(HomeEditorCanvas, "HomeEditorCanvas");
    EnsureGlobalInsufficientCoinsOverlay();
    Fetch(SettingMenu, "SettingMenu");
    Fetch(ShopMenu, "ShopMenu");
    Fetch(Match3StartMenu, "Match3StartMenu");
    FetchOptional(OnlineMatch3Menu);
    if (OnlineMatch3Menu) _fetchOrder.emplace_back("OnlineMatch3Menu");
    Fetch(PowerUpPurchase, "PowerUpPurchase");
    Fetch(Match3GameUi, "Match3GameUi");
    Fetch(Match3OutOfMoves, "Match3OutOfMoves");
    _adReceivers.emplace_back(Match3OutOfMoves.Get());
    Fetch(UiBackground, "UiBackground");
    Fetch(Match3Win, "Match3Win");
    Fetch(PauseMenu, "PauseMenu");
    Fetch(BlueprintController, "BlueprintController");
    Fetch(HomeLevelWinning, "HomeLevelWinning");
    Fetch(PreMatch3, "PreMatch3");
    Fetch(AlertBox, "AlertBox");
    Fetch(EnergyReduction, "EnergyReduction");
    Fetch(NoEnergy, "NoEnergy");
    Fetch(ExitConfirmAfterMove, "ExitConfirmAfterMove");
    Fetch(CoinsAnimator, "CoinsAnimator");
    Fetch(ExitGame, "ExitGame");
    Fetch(SocialMenu, "SocialMenu");
    Fetch(RateUsMenu, "RateUsMenu");
    FetchOptional(LeaderBoardMenu);
    if (LeaderBoardMenu) _fetchOrder.emplace_back("LeaderBoardMenu");
    FetchOptional(MyProfileMenu);
    if (MyProfileMenu) _fetchOrder.emplace_back("MyProfileMenu");
    FetchOptional(PublicProfileMenu);
    if (PublicProfileMenu) _fetchOrder.emplace_back("PublicProfileMenu");
    // The chat hub is optional: without one its openers stay off.
    Fetch(EventPopUp, "EventPopUp");
    Fetch(DailyReward, "DailyReward");
    Fetch(PurchaseSuccessScreen, "PurchaseSuccessScreen");
    Fetch(ShopOffersScreen, "ShopOffersScreen");
    // The shop's purchases show on the hub's one success window, not the shop's stand-alone copy,
    // which would sit inside the shop and leave the hub's closing routine out.
    if (auto* own = ShopMenu->successScreen.Get(); own && own != PurchaseSuccessScreen.Get())
        Destroy(own->sceneObject());
    ShopMenu->successScreen = PurchaseSuccessScreen;

    // The puzzle controller's view of the level windows.
    startMenu = Match3StartMenu.Get();
    gameUi = Match3GameUi.Get();
    outOfMoves = Match3OutOfMoves.Get();
    powerUpPurchase = PowerUpPurchase.Get();
    _noEnergyBinding = std::make_unique<Match3::View::NoEnergyBinding>(*NoEnergy);
    _energyReductionBinding = std::make_unique<Match3::View::EnergyReductionBinding>(*EnergyReduction);
    noEnergy = _noEnergyBinding.get();
    energyReduction = _energyReductionBinding.get();
    PreMatch3->_gameUi = this;

    WireSubscriptions();
    WireOnlineRouting();

    _onlineMatch3OverlayHost = &OnlineMatch3OverlayHost::EnsureExists();
    if (auto* root = _onlineMatch3RootPrefab.Get()) _onlineMatch3OverlayHost->SetRootPrefab(root);
    // Unsubscribed first, so one hub listens exactly once.
    _overlayClosed.Disconnect();
    _overlayClosed =
        OnlineMatch3OverlayHost::OverlayClosed().Subscribe([this] { OnOnlineMatch3OverlayClosed(); });

    _initialized = true;
    Match3::View::GameUiManager::Install(this);
    HomeUiHub::Install(this);
}

void GameUiManager::WireSubscriptions() {
    Listen(ShopOffersScreen->HideSpecialOfferButton, [this] {
        if (auto* icons = SceneUiController.Get()) icons->ActivateShopOfferButton(false);
    });
    Listen(NoEnergy->Closed, [this](UiWidget&) { NoEnergy_Closed(); });

    Ui_Menus::SceneUiController& icons = *SceneUiController;
    Listen(icons.GemBtnPressed, [this] { SceneUiController_GemBtnPressed(); });
    Listen(icons.LevelsBtnPressed, [this] { SceneUiController_LevelsBtnPressed(); });
    Listen(icons.ShopBtnPressed, [this] { SceneUiControllerShopBtnPressed(); });
    Listen(icons.ShopOfferBtnPressed, [this] { SceneUiControllerOnShopOfferBtnPressed(); });
    Listen(icons.Mach3BtnPressed, [this] { SceneUiController_Mach3BtnPressed(); });
    Listen(icons.SettingBtnPressed, [this] { SettingMenu_Opened(); });
    Listen(icons.DailyRewardBtnPressed, [this] { SceneUiControllerOnDailyRewardBtnPressed(); });
    Listen(icons.SocialBtnPressed, [this] { SceneUiController_SocialBtnPressed(); });
    Listen(icons.EventSwitchBtnClicked, [this] {
        SceneUiController_EventSwitchBtnClicked();
        SceneUiEventSwitchBtnClicked.Raise();
    });
    Listen(icons.EventTimeFinished, [this] { SceneUiEventTimeFinished.Raise(); });
    Listen(icons.SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });
    Listen(icons.LeaderBoardBtnPressed, [this] { LeaderBoardMenu_Opened(); });
    Listen(icons.OnlineMultiplayerBtnPressed, [this] { SceneUiController_OnlineMultiplayerBtnPressed(); });
    Listen(icons.ProfileBtnPressed, [this] { MyProfileMenu_Opened(); });
    Listen(icons.ChatBtnPressed, [this] { SceneUiController_ChatBtnPressed(); });
    Listen(icons.InstaActionDone, [this] { SceneUiController_InstaActionDone(); });
    Listen(icons.InstaFailedToOpenApp, [this] { SceneUiController_InstaFailedToOpenApp(); });
    Listen(icons.NoInternetConnection, [this](const std::string& m) { NoInternetConnectionAvailable(m); });
    Listen(icons.VideoAdSuccessful,
           [this](std::int32_t amount) { SceneUiController_VideoAdSuccessful(amount); });

    Listen(DlgUiController->DialogueBlockFinished,
           [this](const std::string& b) { DialogueBlockFinished(b); });
    Listen(DlgUiController->DialogueBlockStarted, [this](const std::string& b) { DialogueBlockStarted(b); });
    Listen(SettingMenu->CloseBtnClicked, [this] { SettingMenu_Closed(); });
    if (auto* board = LeaderBoardMenu.Get()) {
        Listen(board->CloseBtnClicked, [this] { LeaderBoardMenu_Closed(); });
        Listen(board->RowClicked, [this](const Server::LeaderboardEntry& e) { LeaderBoardMenu_RowClicked(e); });
    }
    if (auto* mine = MyProfileMenu.Get()) Listen(mine->CloseBtnClicked, [this] { MyProfileMenu_Closed(); });
    if (auto* other = PublicProfileMenu.Get()) {
        other->BindChatService(_chatService.get());
        Listen(other->CloseBtnClicked, [this] { PublicProfileMenu_Closed(); });
    }
    Listen(SettingMenu->ErrorGetPrize, [this](const std::string& e) { SettingMenu_ErrorGetPrize(e); });
    Listen(SettingMenu->GetPrizeEarnings,
           [this](const std::vector<ProductEarning>& e) { SettingMenu_GetPrizeEarnings(e); });

    LevelSelectionCanvas& stages = *LevelSelection;
    Listen(stages.CloseBtnClicked, [this] { LevelSelection_CloseBtnClicked(); });
    Listen(stages.EnterButtonClicked,
           [this](const Profile::StageData& s) { LevelSelection_EnterButtonClicked(s); });
    Listen(stages.CurrentLevelCompleted, [this] { LevelSelection_CurrentLevelCompleted(); });
    Listen(stages.DownloadChallenge, [this](const std::string& e) { LevelSelection_DownloadChallenge(e); });
    Listen(stages.NotEnoughGem, [this](const std::string& source) { OpenShopMenu(source); });

    Listen(ShopMenu->Closed, [this](UiWidget&) { ShopMenu_Closed(); });
    Listen(ShopMenu->PurchaseFailed, [this](const std::string& m) { ShopMenuPurchaseFailed.Raise(m); });
    Listen(ShopMenu->SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });

    Match3::View::Drawn::Match3StartMenu& start = *Match3StartMenu;
    Listen(start.PlayClicked, [this] { Match3StartMenu_PlayClicked(); });
    Listen(start.CloseBtnClicked, [this] { Match3StartMenu_CloseBtnClicked(); });
    Listen(start.Closed, [this](UiWidget&) { Match3StartMenu_Closed(); });
    Listen(start.PowerUpSelected, [this](const Profile::PowerUpData& p) { PreGamePowerUpSelected(p); });
    Listen(start.PowerUpReleased, [this](const Profile::PowerUpData& p) { PreGamePowerUpReleased(p); });
    Listen(start.SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });

    Listen(PreMatch3->PreMatch3Finished, [this] { PreMatch3_PreMatch3Finished(); });
    Listen(PreMatch3->PreMatch3Started, [this] { OnPreMatch3Started(); });

    HomeDesign::HomeEditorCanvas& editor = *HomeEditorCanvas;
    Listen(editor.CloseUiWindow, [this] { HomeEditorCanvas_OnCloseWindow(); });
    Listen(editor.OnCancelSetChange, [this](auto&&...) { HomeEditorCanvas_OnCancelSetChange(); });
    Listen(editor.OnNotEnoughResourceFinished, [this] { NotEnoughResourceFinished(); });
    Listen(editor.OnNotEnoughResourceStarted, [this] { NotEnoughResourceStarted(); });
    // The spot events name their decoration (ActionSetData.Info) in their first argument.
    Listen(editor.OnActionSelected,
           [this](auto&&... spot) { HomeEditorCanvas_OnActionSelected(DecorationName(spot...)); });
    Listen(editor.OnLoadSetPreviewForFirstTime,
           [this](auto&&... spot) { HomeEditorCanvas_OnLoadSetPreviewForFirstTime(DecorationName(spot...)); });
    Listen(editor.OnSetViewChanged,
           [this](auto&&... spot) { HomeEditorCanvas_OnSetViewChanged(DecorationName(spot...)); });
    Listen(editor.OnSetChangeConfirmed,
           [this](auto&&... spot) { HomeEditorCanvas_OnSetChangeConfirmed(DecorationName(spot...)); });
    Listen(editor.RayCastChanged, [this](bool on) { HomeEditorCanvas_RayCastChanged(on); });
    Listen(InsufficientCoinsFeedback::Started(), [this] { NotEnoughResourceStarted(); });
    Listen(InsufficientCoinsFeedback::Finished(), [this] { NotEnoughResourceFinished(); });

    Match3::View::Drawn::Match3GameUi& hud = *Match3GameUi;
    Listen(hud.PauseBtnClicked, [this] { Match3GameUi_PauseBtnClicked(); });
    Listen(hud.PowerUpReleased, [this](const Profile::PowerUpData& p) { InGamePowerUpReleased(p); });
    Listen(hud.PowerUpSelected, [this](const Profile::PowerUpData& p) { InGamePowerUpSelected(p); });
#ifdef QUILLMOOR_DEV_BUILD
    Listen(hud.WinBtnClicked, [this](std::int32_t amount) { Match3GameUi_WinBtnClicked(amount); });
#endif

    Listen(Match3OutOfMoves->SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });
    Listen(Match3OutOfMoves->ConfirmedLooseGame, [this] { Match3OutOfMoves_ConfirmedLooseGame(); });
    Listen(Match3OutOfMoves->PurchaseBtnClicked, [this] { Match3OutOfMoves_PurchaseBtnClicked(); });
    Listen(Match3Win->SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });
    Listen(Match3Win->WinNextBtnClicked, [this] { Match3Win_WinNextBtnClicked(); });
    Listen(HomeLevelWinning->OkClicked, [this] { HomeLevelWinning_OkClicked(); });
    Listen(PauseMenu->SettingBtnPressed, [this] { PauseMenu_SettingBtnPressed(); });
    Listen(PauseMenu->ExitBtnClicked, [this] { OnPauseMenu_ExitBtnClicked(); });
    Listen(PauseMenu->CloseBtnClicked, [this] { PauseMenu_CloseBtnClicked(); });
    Listen(ExitConfirmAfterMove->ConfirmExit, [this] { ExitConfirmAfterMove_ConfirmExit(); });
    Listen(ExitConfirmAfterMove->ResumeGame, [this] { ExitConfirmAfterMove_ResumeGame(); });
    Listen(PowerUpPurchase->CloseBtnClicked,
           [this](Profile::PowerUpSituation s) { PowerUpPurchase_CloseBtnClicked(s); });
    Listen(BlueprintController->BluePrintClosing, [this] { BlueprintController_BluePrintClosing(); });
    Listen(AlertBox->CloseBtnClicked, [this](const std::string& tag) { AlertBox_Closed(tag); });
    Listen(AlertBox->OKBtnClicked, [this](const std::string& tag) { AlertBox_OKBtnClicked(tag); });
    Listen(ExitGame->ResumeGame, [this] { ExitGame_ResumeGame(); });

    Ui_Menus::SocialMenu& social = *SocialMenu;
    Listen(social.NoInternetConnection, [this](const std::string& m) { NoInternetConnectionAvailable(m); });
    Listen(social.Closed, [this](UiWidget&) { SocialMenu_CloseBtnClicked(); });
    Listen(social.ActionStarted, [this](const SocialActionData& a) { SocialMenu_ActionStarted(a); });
    Listen(social.ActionDone, [this](const SocialActionData& a) { SocialMenu_ActionDone(a); });
    Listen(social.FailedToOpenApp, [this](const SocialActionData& a) { SocialMenu_FailedToOpenApp(a); });
    Listen(RateUsMenu->RateDone, [this](const SocialActionData& a) { RateUsMenu_RateDone(a); });
    Listen(RateUsMenu->Closed, [this](UiWidget&) { RateUsMenu_Closed(); });
    Listen(RateUsMenu->FailedToOpenApp, [this](const SocialActionData& a) { SocialMenu_FailedToOpenApp(a); });
    Listen(EventPopUp->EnterButtonClicked, [this] { EventPopUp_OKBtnClicked(); });
    Listen(PurchaseSuccessScreen->Closed, [this](UiWidget&) { PurchaseSuccessScreen_Closed(); });
    Listen(FinalPhotoSequence::PhotoModeBlockingStarted(),
           [this] { FinalPhotoSequence_PhotoModeBlockingStarted(); });
    Listen(FinalPhotoSequence::PhotoModeBlockingEnded(),
           [this] { FinalPhotoSequence_PhotoModeBlockingEnded(); });
}

void GameUiManager::OnDestroy() {
    // Every subscription goes, the static sources' too, so none calls into a hub that is gone.
    _overlayClosed.Disconnect();
    _tutorialState.Disconnect();
    StopPreMatch3CloseWatch();
    *_alive = false;
    _subscriptions.DisconnectAll();
    if (_chatService) _chatService->Dispose();
    if (Match3::View::GameUiManager::Installed() == this) Match3::View::GameUiManager::Install(nullptr);
    if (HomeUiHub::Installed() == this) HomeUiHub::Install(nullptr);
    Window::OnDestroy();
}

Window* GameUiManager::FindWindow(std::string_view propertyName) const {
    for (auto& [name, window] : Windows())
        if (name == propertyName) return window;
    return nullptr;
}

std::vector<std::pair<std::string_view, Window*>> GameUiManager::Windows() const {
    return {{"DlgUiController", DlgUiController.Get()},
            {"SceneUiController", SceneUiController.Get()},
            {"LevelSelection", LevelSelection.Get()},
            {"HomeEditorCanvas", HomeEditorCanvas.Get()},
            {"SettingMenu", SettingMenu.Get()},
            {"ShopMenu", ShopMenu.Get()},
            {"Match3StartMenu", Match3StartMenu.Get()},
            {"OnlineMatch3Menu", OnlineMatch3Menu.Get()},
            {"PowerUpPurchase", PowerUpPurchase.Get()},
            {"Match3GameUi", Match3GameUi.Get()},
            {"Match3OutOfMoves", Match3OutOfMoves.Get()},
            {"UiBackground", UiBackground.Get()},
            {"Match3Win", Match3Win.Get()},
            {"PauseMenu", PauseMenu.Get()},
            {"BlueprintController", BlueprintController.Get()},
            {"HomeLevelWinning", HomeLevelWinning.Get()},
            {"PreMatch3", PreMatch3.Get()},
            {"AlertBox", AlertBox.Get()},
            {"EnergyReduction", EnergyReduction.Get()},
            {"NoEnergy", NoEnergy.Get()},
            {"ExitConfirmAfterMove", ExitConfirmAfterMove.Get()},
            {"CoinsAnimator", CoinsAnimator.Get()},
            {"ExitGame", ExitGame.Get()},
            {"SocialMenu", SocialMenu.Get()},
            {"RateUsMenu", RateUsMenu.Get()},
            {"LeaderBoardMenu", LeaderBoardMenu.Get()},
            {"MyProfileMenu", MyProfileMenu.Get()},
            {"PublicProfileMenu", PublicProfileMenu.Get()},
            {"EventPopUp", EventPopUp.Get()},
            {"DailyReward", DailyReward.Get()},
            {"PurchaseSuccessScreen", PurchaseSuccessScreen.Get()},
            {"ShopOffersScreen", ShopOffersScreen.Get()}};
}

// ---- data from the owners ----

void GameUiManager::SetData(const Profile::GameData* gameData,
                            const std::vector<Profile::StageData>& stageDataList,
                            Core::Modules::Audio::AudioPlayer* audioPlayer,
                            Core::AssetStreaming::AssetLoader* loader) {
    _gameData = gameData;
    _stageDataList = stageDataList;
    _audioPlayer = audioPlayer;
    _assetLoader = loader;
    if (auto* stages = LevelSelection.Get()) stages->Init(_stageDataList, loader, gameData);
    if (auto* dialogue = DlgUiController.Get()) dialogue->Init(audioPlayer);
    if (auto* settings = SettingMenu.Get()) {
        if (audioPlayer) {
            auto switches = audioPlayer->GetSoundSetting();
            settings->Init(switches[0], switches[1]);
        }
    }
}

void GameUiManager::SetSoundSetting(bool music, bool sfx) {
    if (auto* settings = SettingMenu.Get()) settings->Init(music, sfx);
}

void GameUiManager::SetProfile(Profile::PlayerProfileV3* profile) {
    if (!profile) {
        Diag::Error(LogCategory, NullProfileError);
        return;
    }
    Diag::Info(LogCategory, ProfileSetText);
    _profile = profile;
    _wallet = profile->Wallet.get();
    // The chat avatar cache joins with the chat subsystem.
    if (auto* icons = SceneUiController.Get()) icons->SetProfile(profile, _gameData);
    if (auto* stages = LevelSelection.Get()) stages->SetState(profile->State.get());
    if (CheckForShopData.Empty()) return;
    Ref<GameUiManager> self(this);
    CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        GameUiManager* hub = self.Get();
        if (!hub || !data) return;
        hub->ShopDataForOffers(std::move(data));
        hub->CheckForShopOffers();
    });
}

void GameUiManager::SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                             Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                             const std::vector<SocialActionData>* socialData, bool randomMatch3Level) {
    _energyModule = energyModule;
    _challengeModule = challengeModule;
    if (tutorialSegment) _tutorialSegment = tutorialSegment;

    bool seenRunning = false, seenNew = false, challengeAvailable = false;
    if (challengeModule) {
        for (const auto& event : challengeModule->challengeEvents) {
            if (!event) continue;
            switch (challengeModule->GetStatus(*event, _profile)) {
                case ChallengeState::UpComing:
                    _activeChallengeEvent = event;
                    seenRunning = true;
                    challengeAvailable = false;
                    break;
                case ChallengeState::Announced:
                case ChallengeState::InProgress:
                    _activeChallengeEvent = event;
                    seenRunning = true;
                    challengeAvailable = true;
                    break;
                case ChallengeState::Available:
                    _activeChallengeEvent = event;
                    seenNew = true;
                    challengeAvailable = true;
                    break;
                default:
                    break;
            }
        }
    }

    if (auto* icons = SceneUiController.Get())
        icons->UpdateData(energyModule, challengeAvailable, randomMatch3Level);
    EnsureShopOffersInitialized();
    CheckForShopOffers();
    if (challengeAvailable)
        if (auto* icons = SceneUiController.Get()) icons->SetChallengeInfo(_activeChallengeEvent.get());
    if (auto* hud = Match3GameUi.Get()) hud->SetChallengeState(challengeAvailable);
    if (auto* winning = HomeLevelWinning.Get(); winning && _gameData) winning->Init(energyModule, *_gameData);
    if (auto* stages = LevelSelection.Get()) stages->SetChallengeData(profile, challengeModule);

    if (socialData) {
        if (auto* social = SocialMenu.Get()) social->Init(*socialData, _profile);
        _instagramConfig.reset();
        for (const SocialActionData& action : *socialData) {
            if (action._actionName == SocialActionName::Instagram) {
                _instagramConfig = action;
                break;
            }
        }
    } else {
        _instagramConfig.reset();
    }
    if (_instagramConfig)
        if (auto* icons = SceneUiController.Get())
            if (auto* loader = icons->instagramLoader.Get()) loader->SetLink(_instagramConfig->LinkAddress);

    if (_tutorialSegment) {
        _tutorialState = _tutorialSegment->TutorialStateChanged.Subscribe(
            [this](bool active, int step) { TutorialSegmentTutorialStateChanged(active, step); });
        _tutorialSegment->Init();
    }

    // An announcement still pending or playing is not started again, nor are the coupons paid
    // away twice: two announcement dialogues would stack.
    if (seenNew && !_eventAnnouncementRunning) {
        eventPopUpShown = true;
        if (_wallet) {
            std::uint32_t coupons = _wallet->GetAmount(CurrencyName::Coupon);
            if (coupons > 0) _wallet->Pay(CurrencyName::Coupon, coupons, "Initial", -1);
        }
        StartEventAnnouncement();
    }
    if (seenRunning && !eventPopUpShown && _activeChallengeEvent && _activeChallengeEvent->Name) {
        for (const Profile::StageData& stage : _stageDataList) {
            if (stage.Title != _activeChallengeEvent->Name) continue;
            if (auto* popUp = EventPopUp.Get()) {
                eventPopUpShown = true;
                popUp->Open(stage, *_activeChallengeEvent,
                            _challengeModule ? _challengeModule->GetStatus(*_activeChallengeEvent, _profile)
                                             : ChallengeState::NotEligible,
                            _profile);
                PushTopMostWindow(*popUp);
            }
            break;
        }
    }
}

void GameUiManager::OnEventAnnouncementEnded() {
    _eventAnnouncementRunning = false;
}

void GameUiManager::SetBlueprintImage(std::shared_ptr<UI::UiSprite> sprite) {
    if (auto* blueprint = BlueprintController.Get()) blueprint->SetImage(std::move(sprite));
}

void GameUiManager::BindGameplayCamera(Camera* camera) {
    if (auto* background = UiBackground.Get()) background->SetGameplayCamera(camera);
}

// ---- home return and backdrop ----

void GameUiManager::OpenSceneUiController() {
    if (_onlineMatch3UiActive) return;
    _suppressSceneUiIconReplay = false;
    SuppressedFlag() = false;
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    RayCastChanged.Raise(false);
    if (!PreloadVideoAdZone.Empty()) {
        PreloadVideoAdZone.Raise(EAdZone::MainPage);
        PreloadVideoAdZone.Raise(EAdZone::Match3Start);
    }
    std::int32_t instagram = 0, lastWon = 0;
    if (_profile) {
        if (_profile->IntVariables) {
            auto it = _profile->IntVariables->find(ToString(SocialActionName::Instagram));
            if (it != _profile->IntVariables->end()) instagram = it->second;
        }
        if (_profile->State) lastWon = _profile->State->LastMatch3LevelWon;
    }
    if (auto* icons = SceneUiController.Get()) icons->Open(lastWon, instagram);
    EnsureShopOffersInitialized();
    CheckForShopOffers();
}

void GameUiManager::ReopenHomeScreen() {
    OpenSceneUiController();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
}

void GameUiManager::HomeReturn() {
    ReopenHomeScreen();
    PlayClip("CloseMiniWindow");
    CloseDarkBg(-1);
}

void GameUiManager::PlayClip(std::string_view clip, float delay) {
    auto* player = _audioPlayer.Get();
    if (!player) player = Core::Modules::Audio::AudioPlayer::Instance();
    if (player) player->PlayClip(clip, delay);
}

void GameUiManager::OpenDarkBg(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _darkBackground.size()) return;
    UI::Image* image = _darkBackground[static_cast<std::size_t>(index)].Get();
    if (!image) return;
    image->sceneObject().SetActive(true);
    image->raycastTarget = true;
    Tweens::Kill(image);
    Tweens::Fade(*image, DarkBgAlpha, DarkBgFadeSeconds);
}

void GameUiManager::CloseDarkBg(std::int32_t index) {
    for (std::size_t i = 0; i < _darkBackground.size(); ++i) {
        if (index != -1 && static_cast<std::size_t>(index) != i) continue;
        UI::Image* image = _darkBackground[i].Get();
        if (!image) continue;
        image->raycastTarget = false;
        Tweens::Kill(image);
        Tweens::Fade(*image, 0, DarkBgFadeSeconds);
    }
}

void GameUiManager::SuppressSceneUiIconReplay() {
    _suppressSceneUiIconReplay = true;
    SuppressedFlag() = true;
    CancelPendingSceneUiIconReplay();
}

// ---- back key and window stack ----

void GameUiManager::Update() {
    PresentTutorialOverLevel();
    if (Economy::PurchaseInputOverlay::BlocksGameInput()) return;
    if (Input::backKeyDown()) CloseTopMostWindow();
}

// The home tutorial's canvas draws over every window: while a level is played it stays hidden, so
// its arrow waits for the win window's Next button instead of lying over the board.
void GameUiManager::PresentTutorialOverLevel() {
    TutorialSegment* tutorial = _tutorialSegment.Get();
    SceneObject* canvasObject = tutorial ? tutorial->sceneObject().FindChild("Canvas") : nullptr;
    auto* canvas = canvasObject ? canvasObject->GetComponent<UI::Canvas>() : nullptr;
    if (!canvas) return;
    auto* win = Match3Win.Get();
    const bool show = !_isMatch3Open || (win && win->sceneObject().activeInHierarchy());
    if (canvas->enabled() != show) canvas->SetEnabled(show);
}

void GameUiManager::PushTopMostWindow(Window& window) {
    _openWindows.Push(window);
}

void GameUiManager::PopTopMostWindow() {
    _openWindows.PopKeepingFirst();
}

void GameUiManager::CloseTopMostWindow() {
    if (_openWindows.AnswerBackKey()) return;
    if (auto* quit = ExitGame.Get()) {
        quit->Open();
        PushTopMostWindow(*quit);
    }
}

void GameUiManager::ExitGame_ResumeGame() {
    PopTopMostWindow();
}

// ---- message box ----

void GameUiManager::OpenAlertBox(std::int32_t) {
    if (auto* box = AlertBox.Get()) {
        box->Open();
        PushTopMostWindow(*box);
    }
}

void GameUiManager::ResetAlertBoxSortingOrder() {
    if (auto* box = AlertBox.Get())
        if (auto* canvas = box->canvas()) canvas->SetSortingOrder(3);
}

void GameUiManager::AlertBox_Closed(const std::string& tag) {
    PopTopMostWindow();
    if (tag == "Shop" || tag == "SocialMenu") return;
    if (tag == "LeaderboardInstagram") {
        ResetAlertBoxSortingOrder();
        return;
    }
    if (tag == "LevelSelector" || tag == "Match3StartButton" || tag == "TempInstaAppFailed" ||
        tag == "SocialActionsBtn") {
        ReopenHomeScreen();
        return;
    }
    if (!_isMatch3Open) ReopenHomeScreen();
}

void GameUiManager::AlertBox_OKBtnClicked(const std::string& tag) {
    PopTopMostWindow();
    if (tag == "Shop") return;
    if (tag == "LeaderboardInstagram") {
        ResetAlertBoxSortingOrder();
        return;
    }
    if (tag == "LevelSelector") {
        ReopenHomeScreen();
        return;
    }
    if (tag == "SocialActionsBtn") {
        OpenSceneUiController();
        if (auto* icons = SceneUiController.Get())
            if (auto* loader = icons->instagramLoader.Get()) loader->OpenInstagram();
        return;
    }
    if (!_isMatch3Open) ReopenHomeScreen();
}

// ---- the puzzle controller's view (the level routing is in game_ui_manager_level_routing.cpp) ----

void GameUiManager::CloseHomeLayers() {
    if (auto* icons = SceneUiController.Get()) icons->Close();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
}

// ---- small handlers of the icon layer, the editor and the blueprint ----

void GameUiManager::SceneUiController_EventSwitchBtnClicked() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
}
void GameUiManager::HomeEditorCanvas_RayCastChanged(bool on) {
    RayCastChanged.Raise(on);
}
void GameUiManager::BlueprintController_BluePrintClosing() {
    PlayClip("BlueprintClose", 1.0f);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
