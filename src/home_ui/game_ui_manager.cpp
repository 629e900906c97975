/*
 * Gathers the home scene's windows into one hub, wires their events and passes outside calls on to
 * the routers. Init fetches the windows, connects the handlers and only then installs the hub as
 * the shared instance. SetData and SetProfile afterwards hand data to the fetched windows; SetData
 * goes first, because SetProfile passes on the game data it stored. From then on Update watches
 * the back key, which is answered by the window stack or by the quit window. The message box and
 * the quit window are pushed on that stack when the hub opens them and popped by their event
 * handlers. OnDestroy undoes the wiring and the installation.
 */
#include "home_ui/game_ui_manager.h"

#include <stdexcept>

#include "core/audio/audio_player.h"
#include "economy/purchase_input_overlay.h"
#include "economy/wallet.h"
#include "home_design/home_trace.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/routers/dialogue_router.h"
#include "home_ui/routers/level_router.h"
#include "home_ui/routers/meta_router.h"
#include "home_ui/routers/online_router.h"
#include "home_ui/routers/shop_router.h"
#include "home_ui/routers/social_router.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/tween_shortcuts.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Economy::CurrencyName;

namespace {
constexpr std::string_view LogCategory = "GameUiManager";

}  // namespace

// Routers exist from construction on, before any window is fetched, so Router<R>() finds them even
// when Init has not run; for a type that was not added it throws.
GameUiManager::GameUiManager() {
    AddRouters();
}

// A copy takes over only the references set in the scene. Window slots, the stack, subscriptions,
// the owners' data and _initialized start fresh, so the copy needs its own Init. It also builds
// its own routers, because each router is constructed with a reference to its hub and would
// otherwise serve the source.
GameUiManager::GameUiManager(const GameUiManager& o)
    : Window(o),
      HubWindows(),
      HomeUiHub(),
      Match3::View::IGameUiManager(),
      _darkBackground(o._darkBackground),
      _loadingIcon(o._loadingIcon),
      _onlineMatch3RootPrefab(o._onlineMatch3RootPrefab) {
    AddRouters();
}

// Clears an installed pointer only when it is this hub, so destroying a copy that was never
// installed leaves the working hub reachable. The same check in OnDestroy makes running both
// harmless.
GameUiManager::~GameUiManager() {
    if (Match3::View::IGameUiManager::Installed() == this) Match3::View::IGameUiManager::Install(nullptr);
    if (HomeUiHub::Installed() == this) HomeUiHub::Install(nullptr);
}

// A new subsystem registers its router here.
void GameUiManager::AddRouters() {
    // This order is also the order in which Init wires the routers and OnDestroy unwires them.
    AddRouter<ChatRouter>();
    AddRouter<ShopRouter>();
    AddRouter<LevelRouter>();
    AddRouter<MetaRouter>();
    AddRouter<SocialRouter>();
    AddRouter<DialogueRouter>();
    AddRouter<OnlineRouter>();
}

// Covers the three references the copy constructor takes over. A new scene reference has to be
// added in both places, or a copy keeps pointing at the object of its source.
void GameUiManager::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(_darkBackground);
    r.Remap(_loadingIcon);
    r.Remap(_onlineMatch3RootPrefab);
}

// ---- set-up and wiring ----

template <typename T>
void GameUiManager::Fetch(Ref<T>& slot, std::string_view name) {
    // A missing window stops set-up with an exception that names it. The slot and the fetch order
    // are written after the window's own Init, so a window whose Init throws appears in neither.
    T* window = nullptr;
    if (!TryGetModal<T>(window) || !window)
        throw std::runtime_error("GameUiManager.Init: the required window " + std::string(name) +
                                 " is missing");
    window->Init();
    slot = window;
    _fetchOrder.emplace_back(name);
}

// A missing window just leaves the slot empty. No name is recorded here, so the caller adds it to
// the fetch order once the slot is filled.
template <typename T>
void GameUiManager::FetchOptional(Ref<T>& slot) {
    T* window = nullptr;
    if (TryGetModal<T>(window) && window) {
        // The call goes through Window because a type that declares Init overloads with parameters
        // would hide the one without; being virtual, it still runs the window's own override.
        static_cast<Window*>(window)->Init();
        slot = window;
    }
}

// Handlers capture the raw hub pointer, so their connections are collected in _subscriptions for
// OnDestroy to cut. A subscription made past this helper would have to be cut separately.
template <typename... Args, typename F>
void GameUiManager::Listen(Event<Args...>& event, F handler) {
    _subscriptions.Add(event.Subscribe(std::move(handler)));
}

// The base set-up and the stretch to the parent run on every call, the rest once. If a required
// window is missing, the exception leaves _initialized false and the hub not installed; a later
// call then starts again with an empty stack and fetch order.
void GameUiManager::Init() {
    Window::Init();
    if (auto* rt = GetComponent<UI::RectTransform>()) {
        // Anchors at opposite corners with zero offsets make the hub fill its parent at any size.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
    // Running the rest twice would subscribe the message box handlers again, so one click would
    // pop two windows off the stack.
    if (_initialized) return;
    _openWindows.Clear();
    _fetchOrder.clear();

    Fetch(DlgUiController, "DlgUiController");
    Fetch(SceneUiController, "SceneUiController");
    Fetch(LevelSelection, "LevelSelection");
    Fetch(HomeEditorCanvas, "HomeEditorCanvas");
    // The coins-low notice copies the editor's text as soon as the editor is there.
    Router<ShopRouter>().EnsureGlobalInsufficientCoinsOverlay();
    Fetch(SettingMenu, "SettingMenu");
    Fetch(ShopMenu, "ShopMenu");
    Fetch(Match3StartMenu, "Match3StartMenu");
    FetchOptional(OnlineMatch3Menu);
    // Added right after the fetch, so the list keeps the true order and names an optional window
    // only if it was found.
    if (OnlineMatch3Menu) _fetchOrder.emplace_back("OnlineMatch3Menu");
    Fetch(PowerUpPurchase, "PowerUpPurchase");
    Fetch(Match3GameUi, "Match3GameUi");
    Fetch(Match3OutOfMoves, "Match3OutOfMoves");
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
    // If the shop already held the hub's window, nothing was destroyed above and this assignment
    // changes nothing. Both windows must be fetched by this point.
    ShopMenu->successScreen = PurchaseSuccessScreen;

    // The puzzle controller's view of the level windows.
    startMenu = Match3StartMenu.Get();
    gameUi = Match3GameUi.Get();
    outOfMoves = Match3OutOfMoves.Get();
    powerUpPurchase = PowerUpPurchase.Get();
    // The hub owns the two bindings, while noEnergy and energyReduction are plain pointers into
    // them, so replacing a binding means setting its pointer again. Both windows are required
    // ones, so they are present here.
    _noEnergyBinding = std::make_unique<Match3::View::NoEnergyBinding>(*NoEnergy);
    _energyReductionBinding = std::make_unique<Match3::View::EnergyReductionBinding>(*EnergyReduction);
    noEnergy = _noEnergyBinding.get();
    energyReduction = _energyReductionBinding.get();
    PreMatch3->_gameUi = this;

    Listen(AlertBox->CloseBtnClicked, [this](const std::string& tag) { AlertBox_Closed(tag); });
    Listen(AlertBox->OKBtnClicked, [this](const std::string& tag) { AlertBox_OKBtnClicked(tag); });
    Listen(ExitGame->ResumeGame, [this] { ExitGame_ResumeGame(); });
    // Wiring waits until the slots are filled, so a router can subscribe to windows of other
    // subsystems too.
    for (auto& router : _routers) router->Wire();

    // Set after the last step that can fail on a missing window, and followed by the installation,
    // so code that reaches the hub through Installed() gets one that is fully wired.
    _initialized = true;
    Match3::View::IGameUiManager::Install(this);
    HomeUiHub::Install(this);
}

// Routers are unwired first, while the hub's windows and state are still in place. The _alive flag
// is shared, so delayed work that holds its own copy can still read it after the hub is gone.
void GameUiManager::OnDestroy() {
    // Every subscription goes, the static sources' too, so none calls into a hub that is gone.
    for (auto& router : _routers) router->Unwire();
    *_alive = false;
    _subscriptions.DisconnectAll();
    if (Match3::View::IGameUiManager::Installed() == this) Match3::View::IGameUiManager::Install(nullptr);
    if (HomeUiHub::Installed() == this) HomeUiHub::Install(nullptr);
    Window::OnDestroy();
}

Window* GameUiManager::FindWindow(std::string_view propertyName) const {
    for (auto& [name, window] : Windows())
        if (name == propertyName) return window;
    return nullptr;
}

// ---- data from the owners ----

void GameUiManager::SetData(const Profile::GameData* gameData,
                            const std::vector<Profile::StageData>& stageDataList,
                            Core::Modules::Audio::AudioPlayer* audioPlayer,
                            Core::AssetStreaming::AssetLoader* loader) {
    // The stage list is copied, but the game data and the loader are kept as plain pointers and
    // must outlive their use here. Windows receive their data only if Init has already filled
    // their slots.
    _gameData = gameData;
    _stageDataList = stageDataList;
    _audioPlayer = audioPlayer;
    _assetLoader = loader;
    if (auto* stages = LevelSelection.Get()) stages->Init(_stageDataList, loader, gameData);
    if (auto* dialogue = DlgUiController.Get()) dialogue->Init(audioPlayer);
    if (auto* settings = SettingMenu.Get()) {
        // Without a player the settings window keeps its present switches. Element 0 goes in as
        // music and element 1 as effects, the order SetSoundSetting uses.
        if (audioPlayer) {
            auto switches = audioPlayer->GetSoundSetting();
            settings->Init(switches[0], switches[1]);
        }
    }
}

void GameUiManager::SetSoundSetting(bool music, bool sfx) {
    if (auto* settings = SettingMenu.Get()) settings->Init(music, sfx);
}

// A null profile is logged and ignored, so the earlier profile and wallet stay in use. The wallet
// pointer belongs to the profile, which is why the two are set together.
void GameUiManager::SetProfile(Profile::PlayerProfileV3* profile) {
    if (!profile) {
        Diag::Error(LogCategory, NullProfileError);
        return;
    }
    Diag::Info(LogCategory, ProfileSetText);
    _profile = profile;
    _wallet = profile->Wallet.get();
    Server::ChatProfileAvatarBridge::SyncFromProfile(profile);
    if (auto* icons = SceneUiController.Get()) icons->SetProfile(profile, _gameData);
    if (auto* stages = LevelSelection.Get()) stages->SetState(profile->State.get());
    // With nobody to supply shop data the method ends here, so steps that don't depend on the shop
    // belong above this line.
    if (CheckForShopData.Empty()) return;
    // The answer may arrive after this call has returned, so the callback holds a Ref and looks
    // the hub up again instead of capturing the raw pointer.
    Ref<GameUiManager> self(this);
    CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        GameUiManager* hub = self.Get();
        if (!hub || !data) return;
        // The data is handed over before the check for offers, which comes second so that it can
        // work on it.
        hub->Router<ShopRouter>().ShopDataForOffers(std::move(data));
        hub->Router<ShopRouter>().CheckForShopOffers();
    });
}

// Falls back to the global player when SetData gave none or the given one is gone; with neither,
// the clip is skipped silently.
void GameUiManager::PlayClip(std::string_view clip, float delay) {
    auto* player = _audioPlayer.Get();
    if (!player) player = Core::Modules::Audio::AudioPlayer::Instance();
    if (player) player->PlayClip(clip, delay);
}

void GameUiManager::OpenDarkBg(std::int32_t index) {
    // The sign is tested before the cast, since -1 as an unsigned size would become a huge number.
    // Unlike in CloseDarkBg, -1 does not mean all covers here.
    if (index < 0 || static_cast<std::size_t>(index) >= _darkBackground.size()) return;
    UI::Image* image = _darkBackground[static_cast<std::size_t>(index)].Get();
    if (!image) return;
    image->sceneObject().SetActive(true);
    image->raycastTarget = true;
    // A closing fade may still be running on this image; left alive, it would pull the alpha back
    // towards 0 against the new one.
    Tweens::Kill(image);
    Tweens::Fade(*image, DarkBgAlpha, DarkBgFadeSeconds);
}

// Index -1 closes all covers, another index just its own. With three covers, 1 fades the second,
// while 5 matches none and does nothing.
void GameUiManager::CloseDarkBg(std::int32_t index) {
    for (std::size_t i = 0; i < _darkBackground.size(); ++i) {
        if (index != -1 && static_cast<std::size_t>(index) != i) continue;
        UI::Image* image = _darkBackground[i].Get();
        if (!image) continue;
        // Touches pass through at once, not after the 0.2 second fade. The object stays active at
        // alpha 0, so without this an invisible cover would go on catching them.
        image->raycastTarget = false;
        Tweens::Kill(image);
        Tweens::Fade(*image, 0, DarkBgFadeSeconds);
    }
}

// ---- back key and window stack ----

void GameUiManager::Update() {
    // Runs ahead of the check below, so the tutorial is also presented while a purchase blocks
    // input; only the back key is held off.
    Router<MetaRouter>().PresentTutorialOverLevel();
    if (Economy::PurchaseInputOverlay::BlocksGameInput()) return;
    if (Input::backKeyDown()) CloseTopMostWindow();
}

void GameUiManager::PushTopMostWindow(Window& window) {
    _openWindows.Push(window);
}

void GameUiManager::PopTopMostWindow() {
    _openWindows.PopKeepingFirst();
}

// The stack gets the first chance at the key. If it doesn't answer, the quit window opens and is
// pushed, and ExitGame_ResumeGame takes it off again.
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
    // The push is matched by the pop at the start of AlertBox_Closed and AlertBox_OKBtnClicked.
    // Opening the box without it would make those handlers take some other window off the stack.
    if (auto* box = AlertBox.Get()) {
        box->Open();
        PushTopMostWindow(*box);
    }
}

void GameUiManager::ResetAlertBoxSortingOrder() {
    if (auto* box = AlertBox.Get())
        if (auto* canvas = box->canvas()) canvas->SetSortingOrder(3);
}

// The tag tells who raised the message and so where closing leads. Shop and SocialMenu only pop
// the box, leaving the screen beneath as it was.
void GameUiManager::AlertBox_Closed(const std::string& tag) {
    PopTopMostWindow();
    if (tag == "Shop" || tag == "SocialMenu") return;
    if (tag == "LeaderboardInstagram") {
        ResetAlertBoxSortingOrder();
        return;
    }
    // These tags bring the home screen back even while a level is marked open. A tag not listed in
    // this method does so only when _isMatch3Open is false.
    if (tag == "LevelSelector" || tag == "Match3StartButton" || tag == "TempInstaAppFailed" ||
        tag == "SocialActionsBtn") {
        Router<MetaRouter>().ReopenHomeScreen();
        return;
    }
    if (!_isMatch3Open) Router<MetaRouter>().ReopenHomeScreen();
}

// Confirming follows its own table, so a new tag must be considered in both handlers. SocialMenu,
// for one, has no case here: it reaches the last line and reopens the home screen when no level is
// open.
void GameUiManager::AlertBox_OKBtnClicked(const std::string& tag) {
    PopTopMostWindow();
    if (tag == "Shop") return;
    if (tag == "LeaderboardInstagram") {
        ResetAlertBoxSortingOrder();
        return;
    }
    if (tag == "LevelSelector") {
        Router<MetaRouter>().ReopenHomeScreen();
        return;
    }
    if (tag == "SocialActionsBtn") {
        // The home screen's icon window is opened first, since the loader used next is reached
        // through it.
        OpenSceneUiController();
        if (auto* icons = SceneUiController.Get())
            if (auto* loader = icons->instagramLoader.Get()) loader->OpenInstagram();
        return;
    }
    if (!_isMatch3Open) Router<MetaRouter>().ReopenHomeScreen();
}

void GameUiManager::SetLoadingIconShown(bool shown) {
    if (auto* icon = _loadingIcon.Get()) icon->SetActive(shown);
}

std::size_t GameUiManager::subscriptionCount() const {
    std::size_t count = _subscriptions.Size();
    for (const auto& router : _routers) count += router->subscriptionCount();
    return count;
}

// ---- calls answered by the routers ----

void GameUiManager::SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                             Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                             const std::vector<SocialActionData>* socialData, bool randomMatch3Level) {
    // Like the calls below, this looks its router up anew each time by type, a short walk over the
    // registered routers. Nothing is stored here; the arguments go on as they came, null pointers
    // included.
    Router<MetaRouter>().SetState(profile, challengeModule, energyModule, tutorialSegment, socialData,
                                  randomMatch3Level);
}
void GameUiManager::SetBlueprintImage(std::shared_ptr<UI::UiSprite> sprite) {
    Router<MetaRouter>().SetBlueprintImage(std::move(sprite));
}
void GameUiManager::BindGameplayCamera(Camera* camera) { Router<MetaRouter>().BindGameplayCamera(camera); }
void GameUiManager::OpenSceneUiController() { Router<MetaRouter>().OpenSceneUiController(); }
void GameUiManager::OpenHomeEditorCanvas() { Router<MetaRouter>().OpenHomeEditorCanvas(); }
// Answered by the dialogue router, unlike its neighbours, which go to the meta router.
void GameUiManager::SuppressSceneUiIconReplay() { Router<DialogueRouter>().SuppressSceneUiIconReplay(); }
void GameUiManager::CloseHomeLayers() { Router<MetaRouter>().CloseHomeLayers(); }
void GameUiManager::CloseSceneUiController() { Router<MetaRouter>().CloseSceneUiController(); }
void GameUiManager::StartRandomLevelTutorial() { Router<MetaRouter>().StartRandomLevelTutorial(); }
void GameUiManager::RefreshConnectivityGatedButtons() { Router<MetaRouter>().RefreshConnectivityGatedButtons(); }
void GameUiManager::SetIfItsAChallengeLevel(bool isChallenge) {
    Router<MetaRouter>().SetIfItsAChallengeLevel(isChallenge);
}
void GameUiManager::CloseCoinsAnimator() { Router<MetaRouter>().CloseCoinsAnimator(); }

void GameUiManager::OpenMach3StartMenu(const Match3::BoardData& board, bool isRandomLevel) {
    Router<LevelRouter>().OpenMach3StartMenu(board, isRandomLevel);
}
void GameUiManager::StartMatch3Game(const Match3::PuzzleQuestData& quest) { Router<LevelRouter>().StartMatch3Game(quest); }
void GameUiManager::OpenMatch3Game(const Match3::BoardData& board, bool isRandomLevel, std::int32_t extraMoves) {
    Router<LevelRouter>().OpenMatch3Game(board, isRandomLevel, extraMoves);
}
void GameUiManager::OpenMatch3OutOfMoves() { Router<LevelRouter>().OpenMatch3OutOfMoves(); }
void GameUiManager::OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                                  bool isRandomLevel, std::uint32_t gemsForVideo, Profile::PlayerProfileV3* profile) {
    Router<LevelRouter>().OpenMatch3Win(coins, levelReward, coupons, isRandomLevel, gemsForVideo, profile);
}
void GameUiManager::OpenNoEnergy() { Router<LevelRouter>().OpenNoEnergy(); }
void GameUiManager::OpenExitConfirmation() { Router<LevelRouter>().OpenExitConfirmation(); }
void GameUiManager::ConfirmCloseMatch3Game() { Router<LevelRouter>().ConfirmCloseMatch3Game(); }
void GameUiManager::EndMatch3GameplayUi(bool closeHud) { Router<LevelRouter>().EndMatch3GameplayUi(closeHud); }
// Preloading a video belongs to the level router, while the reward and the unavailable notice go
// to the shop router.
void GameUiManager::PreloadVideoAd(Match3::View::EAdZone zone) { Router<LevelRouter>().PreloadVideoAd(zone); }
void GameUiManager::OpenLevelSelection(const std::string& menuOption) {
    Router<LevelRouter>().OpenLevelSelection(menuOption);
}
void GameUiManager::HomeLevelCompleted(const std::string& option, const std::string& stageTitle) {
    Router<LevelRouter>().HomeLevelCompleted(option, stageTitle);
}
void GameUiManager::ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone) {
    // The callback is moved on and not called here, so when it runs is up to the level router.
    Router<LevelRouter>().ShowCollectedCoins(coinsWon, couponsWon, std::move(onDone));
}
std::shared_ptr<UI::UiSprite> GameUiManager::CaptureGameplayBackgroundForTransition() {
    return Router<LevelRouter>().CaptureGameplayBackgroundForTransition();
}
std::shared_ptr<UI::UiSprite> GameUiManager::ApplyRandomBackgroundSprite() {
    return Router<LevelRouter>().ApplyRandomBackgroundSprite();
}

void GameUiManager::OpenShopMenu(const std::string& source) { Router<ShopRouter>().OpenShopMenu(source); }
void GameUiManager::AdRewardReceived(std::int32_t sessionId) { Router<ShopRouter>().AdRewardReceived(sessionId); }
void GameUiManager::ClearActiveAdReceiver() { Router<ShopRouter>().ClearActiveAdReceiver(); }
void GameUiManager::ShowVideoAdUnavailable(const std::string& message) {
    Router<ShopRouter>().ShowVideoAdUnavailable(message);
}
void GameUiManager::ShowInsufficientCoins() { Router<ShopRouter>().ShowInsufficientCoins(); }
void GameUiManager::ShowPurchaseFailed(const std::string& message) { Router<ShopRouter>().ShowPurchaseFailed(message); }

void GameUiManager::OpenRateUsMenu() { Router<SocialRouter>().OpenRateUsMenu(); }
// Results of saving the profile go to the online router, not to the social one.
void GameUiManager::MyProfileSaveFailed(const std::string& message) { Router<OnlineRouter>().MyProfileSaveFailed(message); }
void GameUiManager::MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile) {
    Router<OnlineRouter>().MyProfileSaveSucceeded(profile);
}
void GameUiManager::CloseOnlineMatch3Ui() { Router<OnlineRouter>().CloseOnlineMatch3Ui(); }

}  // namespace Quillmoor::HomeDesign::Ui_Menus
