// The loading controller: the numbered start-up steps, then the start button into the game.
//   1 asset catalogue, 2 game data, 3 modules, 4 characters, 5 live ops,
//   6 the start button and the way into the game;  controller - the step runner and its progress
#include "core/startup/loading_controller.h"

#include "core/audio/audio_module.h"
#include "core/content/character_cache.h"
#include "core/logging/log.h"
#include "core/startup/player_display_name.h"
#include "core/startup/scene_crossfade_overlay.h"
#include "core/startup/startup_error_panel.h"
#include "core/startup/startup_services.h"
#include "platform/app/engine.h"
#include "platform/device/device.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"

namespace Quillmoor::HomeDesign::Controllers::Loading {

using namespace Platform;
using Core::AssetStreaming::AssetLoader;
using Core::AssetStreaming::CharacterCache;
using Core::Controllers::Controller;
using Core::Modules::Audio::AudioModule;
using Core::Modules::GUI::UiModule;
using GUI::LoadingWindow;

namespace {
constexpr const char* PrefStartButtonShow = "Technical:Launch:FirstTime:LoadingStartButtonShow";
constexpr const char* PrefStartButtonPressed = "Technical:Launch:FirstTime:LoadingStartButtonPressed";
constexpr const char* PendingNameSelection = "PendingLoadingNameSelection";
constexpr const char* DisplayNameKey = "PlayerDisplayName";

// The save follows at once, so the mark survives the app being closed during start-up. A key that
// is already there is left as it is and costs no write.
void MarkOnce(const char* key) {
    if (PlayerPrefs::HasKey(key)) return;
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::Save();
}

StartupProfileServices& Profile() { return StartupServices::Profile(); }
StartupServerServices& Server() { return StartupServices::Server(); }
}  // namespace

// Gives nothing when the resource is missing or is not a JSON object, and RunVersionCheck then
// skips the prompt. Absent fields fall back one by one: a record holding just Version 7 loads as 7
// with an empty message.
std::optional<VersionRecord> VersionRecord::TryLoad(std::string_view recordPath) {
    auto json = Resources::TryLoadJson(recordPath);
    if (!json || !json->is_object()) return std::nullopt;
    VersionRecord r;
    r.Version = json->value("Version", 0);
    r.UpdateMessage = json->value("UpdateMessage", std::string());
    r.CatalogVersion = json->value("CatalogVersion", std::string("80"));
    return r;
}

template <typename F>
bool LoadingState::Guard(const char* where, F&& step) {
    // The retry callback holds this state by raw pointer; the states are members of the
    // controller, so it is valid for as long as the controller lives. The template body sits in
    // this file, so a state defined elsewhere could not instantiate it.
    return GuardStartupStep(where, std::forward<F>(step), [self = this] { self->RetryState(); });
}

void LoadingState::RetryState() {
    auto* machine = GetFsm();
    if (!machine) return;
    if (auto* fsm = dynamic_cast<StateMachine::FsmBase*>(machine)) {
        // A state that is still current is left first, so the next call is a change from no state
        // into this one and not from the state into itself.
        if (fsm->CurrentState() == this) fsm->ChangeState(nullptr);
        fsm->ChangeState(this);
    }
}

// ---- 1: asset catalogue ----

void AssetCatalogState::OnEnter() {
    if (_firstRun) {
        _firstRun = false;
        MarkOnce(PrefStartButtonShow);
    }
    LoadingState::OnEnter();
    _sinceLook = 0;
    if (TryTakeLoader()) Finished();
}

// False means not yet rather than failed: the context or its loader may still be on the way, so
// the step waits without a time limit.
bool AssetCatalogState::TryTakeLoader() {
    auto ctx = Controller::Context;
    if (!ctx) return false;
    auto loader = ctx->Get<AssetLoader>();
    if (!loader) return false;
    Agent->_assetLoader = loader;
    return true;
}

void AssetCatalogState::OnUpdate(float) {
    // Unscaled time keeps the lookups going even with the game's time scale at zero. With frames
    // of 0.02 s the sum runs 0.02, 0.04, 0.06, so the lookup happens on the third frame and the
    // sum restarts from zero.
    _sinceLook += Time::unscaledDeltaTime();
    if (_sinceLook < 0.05f) return;
    _sinceLook = 0;
    if (TryTakeLoader()) Finished();
}

// ---- 2: game data ----

void LoadGameDataState::OnEnter() {
    LoadingState::OnEnter();
    // Nothing is loaded in this step. The level set here is not changed by the later steps, so it
    // also governs the warnings they write.
    Logger::Log::SetLevel(Logger::Log::Level::Disable);
    Finished();
}

// ---- 3: modules ----

bool LoadModulesState::WindowAlive() const { return _active && Agent && Agent->_loadingWindow; }

// Builds the loading UI and arranges for the load pass to begin, but does not wait for it; the
// step ends later, through OnProgress and OnUpdate. The throws inside the guarded body are how a
// missing context or UiModule reaches the retry path.
void LoadModulesState::OnEnter() {
    LoadingState::OnEnter();
    _active = true;
    Guard("Load Modules State", [&] {
        auto ctx = Controller::Context;
        if (!ctx) throw std::runtime_error("no app context");
        Agent->_uiModule = ctx->Get<UiModule>();
        if (!Agent->_uiModule) throw std::runtime_error("the app context has no UiModule");
        Agent->_uiModule->Init();
        if (auto* bg = Agent->_tempBackground.Get()) bg->sceneObject().SetActive(false);
        LoadingWindow& window = Agent->_uiModule->OpenWindow<LoadingWindow>();
        Agent->_loadingWindow = &window;
        Agent->_loadingScreen = &Agent->_uiModule->OpenWindow<LoadingScreen>();
        ShowLoadingIntro(*Agent->_loadingScreen);
        if (SceneTree::Require().HasPrototype(VideoManager::PrototypeName)) {
            SceneObject& vm = Instantiate(VideoManager::PrototypeName);
            Agent->_videoManager = vm.GetComponent<VideoManager>();
        }
        _currentVersion = VersionRecord::TryLoad("CurrentVersion");
        _latestVersion = VersionRecord::TryLoad("LatestVersion");
        window.SetProgressValue(0);
        window.DeactivateStartButton();
        // Subscribed before Open so that an Opened event raised during that call is not missed.
        _openedConnection = window.Opened.Subscribe([this](Core::Modules::GUI::UiWidget&) { StartLoading(); });
        window.Open();
        Server().MarkStartup("loading_ui_open");
        if (!_watchdogCoroutine || !Agent->IsRoutineRunning(_watchdogCoroutine))
            _watchdogCoroutine = Agent->StartRoutine(Watchdog(Ref<LoadingController>(Agent)));
        if (auto* debug = Agent->_debugIDText.Get()) {
            if (LoadingController::ShowsDebugIds() && Profile().HasProfile(*ctx)) {
                debug->sceneObject().SetActive(true);
                debug->SetText(LoadingController::DebugIdText(Profile().ProfileId(*ctx), Server().AdvertisingId(),
                                                              LoadingController::AppVersion()));
            } else {
                debug->SetText("");
                debug->sceneObject().SetActive(false);
            }
        }
    });
}

void LoadModulesState::StartLoading() {
    // Both the Opened event and the watchdog call this. The first caller wins, so the context's
    // load pass is not begun twice.
    if (_modulesLoadStarted) return;
    _modulesLoadStarted = true;
    (void)StartLoadingAsync(Ref<LoadingController>(Agent));
}

Task<void> LoadModulesState::StartLoadingAsync(Ref<LoadingController> controller) {
    if (!controller) co_return;
    // Points into the controller itself, so after a co_await it may be used once the controller
    // Ref has been tested again.
    LoadModulesState* state = &controller->loadModulesState();
    if (auto* w = controller->_loadingWindow.Get()) w->SetProgressInfo(std::string(CheckingUpdatesText));
    Server().MarkStartup("catalog_start");
    if (auto loader = controller->_assetLoader) {
        try {
            (void)co_await loader->CheckForCatalogUpdates();
        } catch (const std::exception& e) {
            Logger::Log::Warn("Loading", std::string("catalogue check failed: ") + e.what());
        }
    }
    if (!controller) co_return;
    Server().MarkStartup("catalog_ready");
    if (!state->WindowAlive()) co_return;
    state->Guard("Load Modules State: load pass", [&] {
        controller->_loadingWindow->SetProgressInfo(std::string(PreparingText));
        state->_loadableContext = std::dynamic_pointer_cast<Core::DI::LoadableContext>(Controller::Context);
        if (!state->_loadableContext) throw std::runtime_error("the app context cannot load");
        // Connected before Load, so that progress reported from inside that call is received.
        state->_progressConnection = state->_loadableContext->LoadProgress.Subscribe([state](float p) { state->OnProgress(p); });
        state->_loadableContext->Load([state](Core::DI::IModule& m) { state->OnModuleLoaded(m); });
    });
}

// The audio module is the one singled out: its player is given the profile's sound settings before
// the window gets it. Without a context or stored settings the player keeps its own.
void LoadModulesState::OnModuleLoaded(Core::DI::IModule& module) {
    if (!WindowAlive()) return;
    Guard("Load Modules State: module loaded", [&] {
        Agent->_loadingWindow->SetProgressInfo(std::string(PreparingText));
        if (auto* audio = dynamic_cast<AudioModule*>(&module)) {
            Agent->_audioPlayer = audio->GetAudioPlayer();
            if (auto* player = Agent->_audioPlayer.Get()) {
                if (auto ctx = Controller::Context)
                    if (auto sound = Profile().SoundSettings(*ctx)) player->SetSoundSetting((*sound)[0], (*sound)[1]);
                Agent->_loadingWindow->SetAudioPlayer(player);
            }
        }
    });
}

void LoadModulesState::OnProgress(float progress) {
    // Once the button is live, later reports are ignored, so the button, name field and version
    // prompt are set up a single time.
    if (!WindowAlive() || _startButtonActivated) return;
    Guard("Load Modules State: progress", [&] {
        LoadingWindow& window = *Agent->_loadingWindow;
        window.SetProgressValue(progress);
        if (progress < 1) return;
        Server().MarkStartup("required_modules_ready");
        _startButtonActivated = true;
        window.ActiveStartButton();
        auto ctx = Controller::Context;
        if (ctx && Profile().HasProfile(*ctx)) {
            std::string stored = Profile().GetString(*ctx, DisplayNameKey);
            window.BindPlayerNameFieldFromProfile(stored);
            window.ConfigureFirstTimeNameSelection(PlayerDisplayName::Trim(stored));
            Profile().EnsureVersionVariable(*ctx, LoadingController::AppVersion());
            // Has its own try so that a failing prompt leaves a warning and the step still reaches
            // _finished.
            try {
                RunVersionCheck();
            } catch (const std::exception& e) {
                Logger::Log::Warn("Loading", std::string("version check failed: ") + e.what());
            }
        }
        // OnUpdate ends the step on a later tick, so OnExit does not disconnect the progress event
        // from inside its own callback.
        _finished = true;
    });
}

void LoadModulesState::RunVersionCheck() {
    // Current 3 against latest 5 prompts; 5 against 5, or a current version of 6, does not. Either
    // record missing counts as nothing to report.
    if (!_currentVersion || !_latestVersion || _currentVersion->Version >= _latestVersion->Version) return;
    AlertBox* alert = Agent->_loadingWindow->_alertBox.Get();
    if (!alert) return;
    alert->sceneObject().SetActive(true);
    alert->Init();
    std::string message = _latestVersion->UpdateMessage.empty() ? std::string(DefaultUpdateMessage) : _latestVersion->UpdateMessage;
    alert->SetText(message, AlertType::Info, "", std::string(UpdateHeader), false);
    Ref<AlertBox> box(alert);
    auto hide = [box] {
        if (box) box->sceneObject().SetActive(false);
    };
    // Stored in members because a ScopedConnection ends its subscription when destroyed. OnExit
    // leaves these two alone, so the buttons go on working once the later steps run.
    _alertOk = alert->OKBtnClicked.Subscribe([box, hide](const std::string&) {
        hide();
        Device::Current().OpenUrl(MarketUrl);
        hide();
    });
    _alertClose = alert->CloseBtnClicked.Subscribe([hide](const std::string&) { hide(); });
    alert->Open();
}

// Has two jobs: start the load if the window's Opened event has not done so within two frames,
// then watch for a slow load. After 30 s of real time it changes the text and quits; the load
// itself carries on and can still finish.
Routine LoadModulesState::Watchdog(Ref<LoadingController> controller) {
    co_await WaitFrames(2);
    if (!controller) co_return;
    LoadModulesState* state = &controller->loadModulesState();
    if (!state->_modulesLoadStarted && controller->_loadingWindow) state->StartLoading();
    double deadline = Time::realtimeSinceStartup() + ModuleLoadWatchdogSeconds;
    while (controller && !state->_finished) {
        if (Time::realtimeSinceStartup() >= deadline) {
            if (auto* w = controller->_loadingWindow.Get()) w->SetProgressInfo(std::string(SlowText));
            co_return;
        }
        co_await NextFrame();
    }
}

void LoadModulesState::OnUpdate(float) {
    if (_finished) Finished();
}

void LoadModulesState::OnExit() {
    LoadingState::OnExit();
    // From here WindowAlive is false, so a module or progress report that arrives late returns
    // without touching the window.
    _active = false;
    if (Agent && _watchdogCoroutine) Agent->StopRoutine(_watchdogCoroutine);
    _watchdogCoroutine = {};
    _progressConnection.Disconnect();
    if (Agent && Agent->_loadingWindow) {
        Agent->_loadingWindow->SetProgressInfo("");
        _openedConnection.Disconnect();
    }
}

// ---- 4: characters ----

void CharacterPreloadState::OnEnter() {
    LoadingState::OnEnter();
    // The cache is filled in the background: the step neither waits for it nor looks at its
    // outcome, and with no loader it is skipped.
    if (auto loader = Agent->_assetLoader) {
        CharacterCache::Initialize(loader);
        (void)CharacterCache::EnsureReadyAsync();
    }
    Finished();
}

// ---- 5: live ops ----

void DownloadLiveOpsState::OnEnter() {
    LoadingState::OnEnter();
    // A failed registration leaves the step unfinished, so the machine does not move on from here
    // by itself. A missing context is not a failure and passes straight on.
    bool ok = Guard("Download liveOp State", [&] {
        if (auto ctx = Controller::Context) Profile().RegisterLiveOps(*ctx);
    });
    if (ok) Finished();
}

// ---- 6: start button and the way into the game ----

void GoToNextSceneState::OnEnter() {
    LoadingState::OnEnter();
    _startAccepted = false;
    _finished = false;
    auto& server = Server();
    // At most one notice is raised, in order of weight: blocked access, then a blocking message,
    // then an optional one.
    if (server.AccessIsBlockingGameplay()) server.AccessPresentBlockingUiOnce();
    else if (server.MessagesIsBlockingGameplay()) server.MessagesPresentBlockingUiOnce();
    else server.MessagesPresentNonBlockingIfNeeded();
    LoadingWindow* window = Agent->_loadingWindow.Get();
    // OnExit has no connection to drop for this handler, so the flag stops a second entry from
    // adding it again.
    if (window && !_startListenerAdded) {
        _startListenerAdded = true;
        window->OnStartButtonClicked([this] { OnStartClicked(); });
    }
    if (VideoManager* vm = Agent->_videoManager.Get()) {
        _videoFinished = vm->VideoClipFinished.Subscribe([this] { OnVideoFinished(); });
        _videoLoaded = vm->VideoSceneLoaded.Subscribe([this] { OnVideoSceneLoaded(); });
    }
    if (window) {
        _stageSelector = window->StageSelectorEnter.Subscribe([this] {
            (void)StageSelectorEntered(Ref<LoadingController>(Agent));
        });
        _namePanel = window->NameSelectionPanelShown.Subscribe([this] { OnNamePanelShown(); });
    }
}

// Asks the server services afresh at each call, since the answer can change between the press and
// the scene load. A forced update outranks the others and gets no dialog from here; with access
// and a message both blocking, just the access dialog shows.
bool GoToNextSceneState::GateRefuses(bool showDialog) {
    auto& server = Server();
    bool forced = server.IsForceUpdateBlockingGameplay();
    bool restricted = server.AccessIsBlockingGameplay();
    bool blocking = server.MessagesIsBlockingGameplay();
    if (!forced && !restricted && !blocking) return false;
    if (showDialog) {
        if (!forced && restricted) server.AccessShowBlockingUiIfNeeded();
        else if (!forced) server.MessagesShowBlockingUiIfNeeded();
    }
    return true;
}

void GoToNextSceneState::OnStartClicked() {
    if (_startAccepted) return;
    Guard("Goto Next Scene State: start", [&] {
        if (GateRefuses(true)) return;
        // Set after the gate, so a refused press can be repeated, and before any waiting work, so
        // a second press during it is ignored.
        _startAccepted = true;
        LoadingWindow* window = Agent->_loadingWindow.Get();
        if (window) window->SetStartButtonInteractable(false);
        MarkOnce(PrefStartButtonPressed);
        auto ctx = Controller::Context;
        if (!ctx) return;
        bool intro = Profile().IsInIntro(*ctx);
        if (!intro) {
            (void)ReturningPlayerStart(Ref<LoadingController>(Agent));
            return;
        }
        // The player reached the name panel earlier but left without a name: the mark is "1" and
        // the stored name is blank. That start resumes at the panel; a mark of "1" beside a filled
        // name plays the intro again.
        bool pendingName = Profile().GetString(*ctx, PendingNameSelection) == "1" &&
                           PlayerDisplayName::IsBlank(PlayerDisplayName::Trim(Profile().GetString(*ctx, DisplayNameKey)));
        if (auto* debug = Agent->_debugIDText.Get()) debug->sceneObject().SetActive(false);
        if (pendingName) {
            if (window) {
                window->BindPlayerNameFieldFromProfile(Profile().GetString(*ctx, DisplayNameKey));
                window->ConfigureFirstTimeNameSelection(PlayerDisplayName::Trim(Profile().GetString(*ctx, DisplayNameKey)));
                window->ShowNameSelectionResume();
            }
            return;
        }
        // Recorded and saved before the video scene loads, so that the started step is on record
        // if the app is closed while the video plays.
        Profile().SetTutorialStepStarted(*ctx, 0);
        Profile().Save(*ctx, true);
        if (VideoManager* vm = Agent->_videoManager.Get()) vm->LoadVideo(IntroVideoScene, nullptr);
        else OnVideoFinished();
    });
}

Task<void> GoToNextSceneState::CommitDisplayName(Ref<LoadingController> controller) {
    if (!controller) co_return;
    if (LoadingWindow* window = controller->_loadingWindow.Get()) {
        try {
            co_await window->CommitPlayerDisplayNameAsync(Controller::Context.get());
        } catch (const std::exception& e) {
            Logger::Log::Warn("Loading", std::string("name commit failed: ") + e.what());
        }
    }
}

// Takes a Ref instead of relying on this, because the controller may be destroyed while the name
// is being sent; the test after the wait covers that.
Task<void> GoToNextSceneState::ReturningPlayerStart(Ref<LoadingController> controller) {
    co_await CommitDisplayName(controller);
    if (!controller) co_return;
    controller->goToNextSceneState().EnterStage();
}

void GoToNextSceneState::OnVideoSceneLoaded() {
    if (LoadingWindow* w = Agent->_loadingWindow.Get()) w->sceneObject().SetActive(false);
    if (auto* c = Agent->_sceneSplashCanvas.Get()) c->sceneObject().SetActive(false);
}

// Also the direct continuation when there is no video manager, in which case the window was not
// hidden by a video scene.
void GoToNextSceneState::OnVideoFinished() {
    Guard("Goto Next Scene State: video finished", [&] {
        LoadingWindow* window = Agent->_loadingWindow.Get();
        if (!window) return;
        window->sceneObject().SetActive(true);
        if (auto ctx = Controller::Context)
            window->ConfigureFirstTimeNameSelection(PlayerDisplayName::Trim(Profile().GetString(*ctx, DisplayNameKey)));
        window->ShowTutorialDialogue();
    });
}

void GoToNextSceneState::OnNamePanelShown() {
    Guard("Goto Next Scene State: name panel", [&] {
        auto ctx = Controller::Context;
        if (!ctx || !Profile().HasProfile(*ctx)) return;
        Profile().CheckForNull(*ctx);
        // Read by OnStartClicked at a later launch and removed by StageSelectorEntered once the
        // player goes on, so it marks someone who stopped at the panel.
        Profile().SetString(*ctx, PendingNameSelection, "1");
        Profile().Save(*ctx, true);
    });
}

Task<void> GoToNextSceneState::StageSelectorEntered(Ref<LoadingController> controller) {
    // The name is sent before the mark is removed: if the app closes during the wait, the next
    // start still finds the mark.
    co_await CommitDisplayName(controller);
    if (!controller) co_return;
    GoToNextSceneState& state = controller->goToNextSceneState();
    state.Guard("Goto Next Scene State: stage selector", [&] {
        if (auto ctx = Controller::Context; ctx && Profile().HasProfile(*ctx)) {
            Profile().RemoveString(*ctx, PendingNameSelection);
            Profile().Save(*ctx, false);
            Profile().SetTutorialStepFinished(*ctx, 0);
            Profile().Save(*ctx, true);
        }
    });
    state.EnterStage();
}

void GoToNextSceneState::EnterStage() {
    Guard("Goto Next Scene State: enter stage", [&] {
        // Asked again because the gate may have closed since the press, while the name was being
        // sent or the intro played.
        if (GateRefuses(true)) {
            // Entering was refused: the player may try again once the gate opens.
            _startAccepted = false;
            if (LoadingWindow* w = Agent->_loadingWindow.Get()) w->SetStartButtonInteractable(true);
            return;
        }
        if (auto* c = Agent->_sceneSplashCanvas.Get()) c->sceneObject().SetActive(false);
        if (auto ctx = Controller::Context) ctx->Init();
        ++_stageEntries;
        // The module's Init above starts a fresh window collection, so the window closes itself.
        if (LoadingWindow* w = Agent->_loadingWindow.Get()) w->Close();
        NextScene();
    });
}

void GoToNextSceneState::NextScene() {
    if (GateRefuses(true)) {
        _startAccepted = false;
        if (LoadingWindow* w = Agent->_loadingWindow.Get()) w->SetStartButtonInteractable(true);
        return;
    }
    _finished = true;
    // Activates at the next frame, so this scene (and this state) outlives the call.
    SceneManager::LoadSceneAsync(MainSceneName);
}

void GoToNextSceneState::OnUpdate(float) {
    if (_finished) Finished();
}

void GoToNextSceneState::OnExit() {
    _videoFinished.Disconnect();
    _videoLoaded.Disconnect();
    _stageSelector.Disconnect();
    _namePanel.Disconnect();
}

// ---- controller ----

bool LoadingController::ShowsDebugIds() {
#if defined(QUILLMOOR_DEV_BUILD)
    return true;
#else
    return false;
#endif
}

std::string LoadingController::DebugIdText(const std::string& profileId, const std::string& advertisingId,
                                           const std::string& appVersion) {
    return profileId + "\n" + advertisingId + "\n" + appVersion;
}

std::string LoadingController::AppVersion() { return "1.0"; }

void LoadingController::Awake() {
    // Hides the background's siblings through alpha, not SetActive, so their objects are not
    // switched off while the background covers the start. A sibling without a CanvasGroup gets
    // one.
    if (UI::Image* bg = _tempBackground.Get()) {
        SceneObject* parent = bg->sceneObject().parent();
        if (parent) {
            for (std::size_t i = 0; i < parent->childCount(); ++i) {
                SceneObject* child = &parent->GetChild(i);
                if (child == &bg->sceneObject()) continue;
                UI::CanvasGroup* g = child->GetComponent<UI::CanvasGroup>();
                if (!g) g = &child->AddComponent<UI::CanvasGroup>();
                g->SetAlpha(0);
                g->blocksRaycasts = false;
            }
        }
        bg->sceneObject().SetActive(true);
        if (!_foregroundReveal && parent) _foregroundReveal = parent->GetComponent<LoadingSceneForegroundReveal>();
        if (!_sceneSplashCanvas) _sceneSplashCanvas = bg->GetComponentInParent<UI::Canvas>(true);
    }
    if (auto* debug = _debugIDText.Get(); debug && !ShowsDebugIds()) debug->sceneObject().SetActive(false);
}

void LoadingController::Start() { StartRoutine(StartRoutineBody(Ref<LoadingController>(this))); }

// Runs the opening reveal, waits for an app context, then builds and starts the step machine. The
// controller may be destroyed during a wait, so self is tested before it is used again.
Routine LoadingController::StartRoutineBody(Ref<LoadingController> self) {
    co_await EndOfFrame();
    co_await EndOfFrame();
    if (!self) co_return;
    // Under an active crossfade both reveals run together and the routine waits for the overlay;
    // without one the foreground reveal starts and the steps go on alongside it.
    if (Utilities::SceneCrossfadeOverlay::IsActive()) {
        if (auto* reveal = self->_foregroundReveal.Get()) reveal->BeginReveal(OverlayRevealDuration, Ease::InOutQuart);
        co_await Utilities::SceneCrossfadeOverlay::RevealCoroutine(OverlayRevealDuration, Ease::InOutQuart);
    } else if (auto* reveal = self->_foregroundReveal.Get()) {
        reveal->BeginReveal(OverlayRevealDuration, Ease::InOutQuart);
    }
    while (self && !Controller::Context) co_await EndOfFrame();
    if (!self) co_return;
    LoadingController& c = *self;
    c._fsm = std::make_unique<StateMachine::Fsm<LoadingController>>(&c, &c._catalog, false);
    c._fsm->Name = "Loading FSM";
    // The order of this array is the order of the steps. Six states give five links, index 0 to 1
    // up to 4 to 5; a step inserted here is linked by its position.
    StateMachine::State<>* order[] = {&c._catalog, &c._gameData, &c._loadModules, &c._characters, &c._liveOps, &c._goToNext};
    for (StateMachine::State<>* s : order) c._fsm->AddState(s);
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) StateMachine::Transition::CreateAndAssign(*order[i], order[i + 1]);
    // Start comes last because the first steps may finish inside OnEnter, and the transition they
    // follow has to exist by then.
    c._fsm->Start();
}

// Frames before StartRoutineBody has built the machine find _fsm empty and do nothing.
void LoadingController::Update() {
    if (_fsm) _fsm->OnUpdate(Time::deltaTime());
}

}  // namespace Quillmoor::HomeDesign::Controllers::Loading
