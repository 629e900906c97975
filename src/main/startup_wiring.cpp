/*
 * Puts the game together before its first scene loads. BootGame settles folders and stores,
 * installs the profile and server services, registers the scenes, hangs the developer flags'
 * components on one persistent object and loads Splash last. GameProfileServices is then called by
 * the start-up flow and joins the profile to the challenge events, the data sender and the
 * economy. The game-server hub is not made at boot but when the launch mode first changes. What is
 * printed goes to the stream held by SceneOutput.
 */
#include "main/startup_wiring.h"

#include "core/app/game_mode.h"
#include "core/logging/game_log.h"
#include "core/startup/loading_window.h"
#include "core/startup/startup_scenes.h"
#include "home_design/challenge_module.h"
#include "legacy_net/event_dispatcher.h"
#include "main/chat_ui_wiring.h"
#include "main/economy_wiring.h"
#include "main/home_scene.h"
#include "main/home_stage_entry.h"
#include "main/level_entry.h"
#include "main/loading_screen_wiring.h"
#include "match3_view/windows/match3_game_ui.h"
#include "platform/time/time.h"
#include "platform/video/ffmpeg_video_decoder.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/svg_raster_cache.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "home_design/debug/home_stage_debug.h"
#include "main/dev/open_online.h"
#include "main/dev/auto_online.h"
#include "main/dev/dev_direct_chat.h"
#include "main/dev/ads_demo.h"
#include "main/analytics_wiring.h"
#include "main/dev/cloud_printer.h"
#include "main/dev/leaderboard_printer.h"
#include "profile/profile_ads_access.h"
#include "profile/profile_data_packs.h"
#include "profile/profile_module.h"
#include "profile/purchase_profile_access.h"
#include "platform/prefs/credential_store.h"
#include "server/app_update/app_update.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller_host.h"
#include "server/hub/nakama_controller_notify.h"
#include "server/app_update/preload_update_prompt.h"
#include "server/cloud/server_data_sender.h"
#include "server/gates/server_startup_services.h"
#include "server/shop/shop_storage_access.h"

#include <iostream>

namespace Quillmoor::Main {

using namespace Platform;
using HomeDesign::Controllers::GameMode;
using Profile::ProfileModule;

namespace {

// Returned by reference so that SetSceneOutput can change the pointer itself. Printers that call
// this at each line follow a later swap; --print-play is handed the pointer as it stands at boot.
std::ostream*& SceneOutput() {
    static std::ostream* out = &std::cout;
    return out;
}

}  // namespace

// Null brings std::cout back. The stream is borrowed and must live as long as something may print
// to it.
void SetSceneOutput(std::ostream* out) { SceneOutput() = out ? out : &std::cout; }

// ---- profile: the challenge events of home design ----

void GameProfileServices::RegisterLiveOps(Core::DI::IContext& context) {
    auto module = context.Get<HomeDesign::ChallengeModule>();
    // A module that is already registered is filled again, not replaced, so others that hold it
    // keep the same one.
    if (!module) module = context.Register<HomeDesign::ChallengeModule>();
    auto profiles = context.Get<ProfileModule>();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    // The profile pointer is null when no profile is active; the event list is filled in either
    // case.
    module->FillEventList(HomeDesign::ChallengeEventData::LoadBuiltIn(), profile.get());
    // The ad flow reaches the profile the game loaded (the cloud-push bridge's, once it exists).
    Profile::ProfileModuleAdsProfile::InstallFor(profiles);
}

void GameProfileServices::RegisterProfileModule(Core::DI::IContext& context) {
    Profile::ProfileStartupServices::RegisterProfileModule(context);
    // The base class has to register the module first: everything below either edits its
    // environment or serves it.
    auto pm = context.Get<ProfileModule>();
    if (!pm) return;
    // The data sender carries the cloud copy: the login pull and the push after each save.
    if (!Server::ServerDataSender::Instance() && SceneTree::Current())
        SceneObject::Create("ServerDataSender").AddComponent<Server::ServerDataSender>();
    // A function and not a value, because the sender may be absent or may not know its id yet; the
    // answer is an empty string until it does.
    Profile::PackDefaults::SetAdvertisingIdSource([] {
        auto* sender = Server::ServerDataSender::Instance();
        return sender && sender->adid ? *sender->adid : std::string();
    });
    // The environment is copied, changed and set again, so only the cloud bridge differs and the
    // module's other settings stay as the base class left them.
    Profile::ProfileEnvironment env = pm->Environment();
    env.cloudBridge = Server::ServerDataSender::SharedBridge();
    pm->SetEnvironment(std::move(env));
}

// The order counts: the economy is set up on a prepared profile, and onPrepared comes last so that
// its receiver finds the economy's modules in the context.
void GameProfileServices::PrepareProfileForRun(Core::DI::IContext& context, double realtimeSinceStartup) {
    Profile::ProfileStartupServices::PrepareProfileForRun(context, realtimeSinceStartup);
    SetUpEconomy(context);
    if (onPrepared) onPrepared(context);
}

// ---- developer flags ----

template <typename T>
T* AutoStarter::Lookup<T>::Get() {
    // A miss is remembered as well: while the tree version stands still, a null result is returned
    // without another search.
    if (version != SceneObject::TreeVersion()) {
        found = SceneObject::FindObjectOfType<T>(false);
        version = SceneObject::TreeVersion();
    }
    return found.Get();
}

// Each frame looks at what the start-up screens show just then. Steps that do not apply are passed
// over, so the only progress kept between frames is _selectorPressed and the press count.
void AutoStarter::Update() {
    // A video is skipped once it has shown a little of itself, so a run still sees it move.
    auto* videos = _videos.Get();
    if (videos && videos->IsPlaying() && videos->player() && videos->player()->time() >= kAutoSkipAfterSeconds)
        videos->SkipTheVideo();
    auto* window = _window.Get();
    if (!window) return;
    // Pressed on frames 30, 60, 90 and so on while the button can be used, so a press that did not
    // take is repeated at an even pace. The early return applies to the pressing frame alone; in
    // the frames between, the steps below still run.
    if (window->startButtonVisible() && window->startButtonInteractable() && Time::frameCount() % 30 == 0) {
        ++_startPresses;
        window->loadButton->Press();
        return;
    }
    // Only indexes 0 and 1 are moved on; at 2 the dialogue is left alone. Waiting for the
    // animation and the input lock keeps it to the pace a player could reach.
    if (window->_dialoguePanel && window->_dialoguePanel->sceneObject().activeInHierarchy() && window->dialogueIndex() < 2 &&
        !window->dialogueAnimating() && !window->dialogueInputLocked())
        window->NextDialogue();
    // Latched for the component's life, because the button may stay visible and usable for some
    // frames after its press.
    if (!_selectorPressed && window->_startGame && window->_startGame->sceneObject().activeInHierarchy() &&
        window->_startGame->interactable()) {
        _selectorPressed = true;
        window->_startGame->Press();
    }
    // Confirms whatever name the window holds, without entering one; asked again in later frames
    // until the window reports it confirmed.
    if (window->nameSelectionShown() && !window->nameSelectionConfirmed()) window->OnNameConfirmClicked();
}

void ScenePrinter::Watch() {
    // Reports changes only, not the scene that is already active. The callback is read at each
    // change, so it may be set before or after Watch, and watching again replaces the former
    // connection.
    _connection = SceneManager::activeSceneChanged().Subscribe([this](Scene*, Scene* next) {
        if (next && onActive) onActive(next->name());
    });
}

void EventDispatcherHost::Update() { Networking::FrameEventDispatcher::TickAll(); }

// ---- the game-server hub: made at the first launch mode the app stores ----

namespace {

// std::endl flushes, so a program reading the output through a pipe gets each line at once.
void PrintNet(const std::string& line) { *SceneOutput() << "net " << line << std::endl; }

void CreateHub(bool printNet) {
    // With a hub already there nothing is done at all, and that includes connecting the printouts
    // below.
    if (Quillmoor::Nakama::NakamaController::Instance()) return;
    SceneObject& object = SceneObject::Create("NakamaController");
    // The hub has to survive the scene loads that follow its creation.
    DontDestroyOnLoad(object);
    auto& hub = object.AddComponent<Quillmoor::Nakama::NakamaControllerHost>().Hub();
    if (!printNet) return;
    // Static, so the connections outlive this call; emptied first, so a hub made again in the same
    // process does not print its lines twice.
    static ConnectionBag connections;
    connections.DisconnectAll();
    connections.Add(Networking::ConnectivityService::EnsureExists().StateChanged().Subscribe(
        [](Networking::ConnectivityState state) { PrintNet("state " + std::string(Networking::ToString(state))); }));
    connections.Add(hub.OnSocketConnected.Subscribe([] { PrintNet("socket connected"); }));
    connections.Add(hub.OnSocketDisconnected.Subscribe([](const std::string& reason) { PrintNet("socket disconnected " + reason); }));
}

}  // namespace

void WireGameServer(const CommandLineOptions& options) {
    // A store that cannot be opened is logged and the boot goes on.
    try {
        CredentialStore::Use(std::shared_ptr<CredentialStore>(CredentialStore::OpenInDataFolder()));
    } catch (const std::exception& e) {
        Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::Nakama, "BootGame",
                                       std::string("credential store not opened: ") + e.what());
    }
    // Called with an empty --server too: nullopt then clears an override set earlier in the
    // process. The log line comes after it and so names the environment really in force.
    Quillmoor::Nakama::NakamaEnvironment::SetServerOverride(options.server.empty() ? std::nullopt
                                                                        : Quillmoor::Nakama::ServerOverride::Parse(options.server));
    Quillmoor::Nakama::NakamaEnvironment::LogActiveEnvironment();
    Server::InstallShopStorageAccess();
    static ScopedConnection hubOnFirstMode;
    const bool printNet = options.developer.count("--print-net") > 0;
    // The mode itself is not looked at: the first change makes the hub, whichever mode it brings.
    // The handler then lets go of its own connection, so later changes do not come here.
    hubOnFirstMode = Server::NakamaLaunchMode::LaunchModeChanged().Subscribe([printNet](GameMode) {
        hubOnFirstMode.Disconnect();
        CreateHub(printNet);
    });
}

void BootGame(Engine& engine, const CommandLineOptions& options) {
    Platform::InstallFfmpegVideoDecoder();
    InstallChatUiTheme();
    // Must come before the cache folder, the preferences and the credential store, which are all
    // found through the data folder; set later, they would already be open in the default place.
    if (!options.dataDir.empty()) AppPaths::Configure(std::filesystem::path(options.dataDir));
    // A returning player's art is read back, not drawn again.
    Platform::SvgRasterCache::UseFolder(AppPaths::CacheDir() / "svg");
    Platform::SvgRasterCache::UseShippedFolder(Platform::Resources::ShippedArtCache());
    try {
        PlayerPrefs::Use(std::shared_ptr<Preferences>(Preferences::OpenInDataFolder()));
    } catch (const std::exception& e) {
        // The game still runs; settings last only for this run.
        Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::SaveSystem, "BootGame",
                                       std::string("preferences not opened: ") + e.what());
    }
    if (auto market = options.developer.find("--market"); market != options.developer.end()) ApplyMarketFlag(market->second);
    // The board's cheat buttons are for developers who ask for them, never for a player.
    Match3::View::Drawn::Match3GameUi::DeveloperButtonsForAll() = options.developer.count("--dev-buttons") > 0;
    auto profileServices = std::make_shared<GameProfileServices>();
    // Set before the services are installed, so the hook is in place when PrepareProfileForRun is
    // called.
    if (options.developer.count("--print-economy")) profileServices->onPrepared = RememberEconomyContext;
    HomeDesign::Controllers::StartupServices::Install(profileServices, std::make_shared<Server::ServerStartupServices>());
    HomeDesign::Controllers::StartupSceneOptions sceneOptions;
    WireGameServer(options);
    WireAnalytics(options.developer.count("--analytics-hud") > 0);
    WireLoadingScreenProfile();
    // Without a server nothing talks to one; with one the run plays online unless told otherwise.
    sceneOptions.gameMode = options.server.empty() ? GameMode::Offline : GameMode::RemoteHost;
    // A mode given by name wins over the one derived from --server: a server address together with
    // the offline mode starts offline. Text that names no mode leaves the derived one as it is.
    if (!options.launchMode.empty()) {
        if (auto mode = HomeDesign::Controllers::ParseGameMode(options.launchMode)) sceneOptions.gameMode = *mode;
    }
    // Needs the final game mode, since offline is captured by value here; a mode changed after
    // this line would not reach the splash scene.
    sceneOptions.decorateSplash = [offline = sceneOptions.gameMode == GameMode::Offline](Scene& splash) {
        ::Quillmoor::AppUpdate::AppUpdate::BuildInScene(splash).offlineLaunch = offline;
    };
    sceneOptions.decoratePreload = [](Scene& preload) { Quillmoor::Nakama::AppUpdate::PreloadUpdatePrompt::BuildInScene(preload); };
    HomeDesign::Controllers::StartupScenes::Register(engine.scenes(), sceneOptions);
    // --enter-level keeps the empty main scene: the home screen does not route levels yet.
    if (!EnterLevelNumber(options)) {
        // Also reached when --enter-level was given but refused, because a refusal and an absent
        // flag both come back as nullopt.
        auto openWindow = options.developer.find("--open-window");
        std::optional<int> devLevel;
        if (auto p = options.developer.find("--dev-profile"); p != options.developer.end()) {
            std::string error;
            auto dev = HomeDesign::DevProfile::Parse(p->second, &error);
            // A developer profile that cannot be parsed ends the boot with the parser's own
            // message, before a scene is loaded.
            if (!dev) throw std::runtime_error(error);
            devLevel = dev->level;
        }
        RegisterHomeScene(engine.scenes(), openWindow == options.developer.end() ? std::string() : openWindow->second,
                          StartingRoom(options), devLevel);
    }

    // One object that outlives scene changes carries the frame dispatcher and the developer
    // components, so they work from Splash to the main menu and beyond.
    SceneObject& persistent = SceneObject::Create("_EventDispatcher");
    DontDestroyOnLoad(persistent);
    persistent.AddComponent<EventDispatcherHost>();
    if (options.developer.count("--auto-start")) persistent.AddComponent<AutoStarter>();
    if (options.developer.count("--open-online")) InstallOnlineOpener(persistent);
    if (WantsAutoOnline(options)) InstallAutoOnline(persistent, options);
    if (WantsDevDirectChat(options)) InstallDevDirectChat(persistent, options);
    if (options.developer.count("--print-scenes")) {
        auto& printer = persistent.AddComponent<ScenePrinter>();
        printer.onActive = [](const std::string& name) { *SceneOutput() << name << std::endl; };
        printer.Watch();
    }
    if (options.developer.count("--print-cloud")) {
        auto& printer = persistent.AddComponent<CloudPrinter>();
        printer.output = []() -> std::ostream& { return *SceneOutput(); };
        // A headless run ends itself once its lines are printed; a run with a window stays open.
        printer.quitWhenDone = options.headless;
    }
    if (auto board = options.developer.find("--print-leaderboard"); board != options.developer.end()) {
        auto& printer = persistent.AddComponent<LeaderboardPrinter>();
        printer.leaderboardId = board->second;
        printer.output = []() -> std::ostream& { return *SceneOutput(); };
        printer.quitWhenDone = options.headless;
    }
    if (options.developer.count("--print-economy")) {
        auto& printer = persistent.AddComponent<ScenePrinter>();
        // Copied out because the callback runs after BootGame has returned, when the options it
        // was given by reference may be gone.
        bool headless = options.headless;
        printer.onActive = [headless](const std::string& name) {
            if (name != HomeDesign::Controllers::StartupScenes::MainMenu) return;
            // The coins are synced first, then the shop's catalogue is loaded (or has failed).
            AddEconomyPrintout([headless] { PrintEconomyWhenCatalogueLoaded(*SceneOutput(), headless); }, false);
        };
        printer.Watch();
    }
    // The same test as the one above the home scene, with the same answer, so a run gets either
    // the home scene or the level entry, not both.
    if (auto level = EnterLevelNumber(options)) {
        std::optional<std::int32_t> seed;
        if (auto s = options.developer.find("--seed"); s != options.developer.end()) seed = std::stoi(s->second);
        // With --print-play an outside driver plays: the start window's Play is left to it.
        const bool printPlay = options.developer.count("--print-play") > 0;
        WireLevelEntry(*level, seed, options.developer.count("--auto-start") > 0 && !printPlay,
                       printPlay ? SceneOutput() : nullptr);
    }
    // Last on purpose: the scene watchers above are connected by now, so the change to Splash is
    // the first one they report.
    engine.scenes().LoadScene(HomeDesign::Controllers::StartupScenes::Splash);
}

}  // namespace Quillmoor::Main
