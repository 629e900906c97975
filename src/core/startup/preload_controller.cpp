/*
 * Drives start-up through a state machine that Awake wires from init to offline to next scene and
 * Update ticks. The init state chains its loads through callbacks: asset loader, App, UI, then
 * profile, whose callback raises the flag that ends the state. The states share data through the
 * controller, reached as Agent, and through a static scene operation that is started with
 * activation held back and released in NextScene. The machine starts once a game mode is known,
 * either preset or taken from the chooser. Guard turns an exception in a step into an error panel
 * with a retry.
 */
#include "core/startup/preload_controller.h"

#include "platform/device/device.h"

#include "core/app/app.h"
#include "core/audio/audio_module.h"
#include "core/content/character_cache.h"
#include "core/di/implicit_module_factory.h"
#include "core/startup/scene_crossfade_overlay.h"
#include "core/startup/startup_error_panel.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_module.h"
#include "platform/app/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

#include <algorithm>
#include <exception>

namespace Quillmoor::HomeDesign::Controllers {

using namespace Platform;
using AppLifeCycle::App;
using Core::AssetStreaming::AssetLoader;
using Core::AssetStreaming::CharacterCache;
using Core::Controllers::Controller;
using Core::Modules::Audio::AudioModule;
using Core::Modules::GUI::UiModule;

namespace {
constexpr const char* PrefPreloadLoadingStart = "Technical:Launch:FirstTime:PreloadLoadingStart";
constexpr const char* PrefPreloadLoadingFinished = "Technical:Launch:FirstTime:PreloadLoadingFinished";

// The first call writes the key and saves; later calls leave it alone, so the mark stays tied to
// the first launch that got this far.
void MarkOnce(const char* key) {
    if (PlayerPrefs::HasKey(key)) return;
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::Save();
}

bool AppRunning() {
    Engine* e = Engine::Current();
    return e && !e->IsQuitting();
}
}  // namespace

// Covers just what the step runs before it returns. A callback that fires later is outside this
// try block, so the load callbacks below wrap their own work in Guard again. True means that
// nothing was thrown; a step that returned early counts as done.
template <typename F>
bool PreloadState::Guard(const char* where, F&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        StartupErrorPanel::Show(where, e.what(), [self = this] { self->RetryState(); });
    } catch (...) {
        StartupErrorPanel::Show(where, "unknown error", [self = this] { self->RetryState(); });
    }
    return false;
}

void PreloadState::RetryState() {
    auto* machine = GetFsm() ? dynamic_cast<StateMachine::Fsm<PreloadController>*>(GetFsm()) : nullptr;
    if (!machine) return;
    // Leave and enter again: the machine refuses a change to the current state.
    if (machine->CurrentState() == this) machine->ChangeState(nullptr);
    // If the machine has moved on to another state in the meantime, this brings it back here.
    machine->ChangeState(this);
}

// ---- Init App state ----

void InitializeApp::OnEnter() {
    // Stops a nested entry while the steps below are still running.
    if (_initializing) return;
    _initializing = true;
    Guard("Init App state", [&] {
        MarkOnce(PrefPreloadLoadingStart);
        PreloadState::OnEnter();
        // The context outlives a failed attempt, so a retry goes on with the same modules instead
        // of building a second set.
        if (!_context) {
            SceneObject* container = SceneObject::Find(Core::DI::ImplicitModuleFactory::ContainerName);
            if (!container) container = &SceneObject::Create(std::string(Core::DI::ImplicitModuleFactory::ContainerName));
            auto factory = std::make_shared<Core::DI::ImplicitModuleFactory>(container, true);
            _context = std::make_shared<Core::DI::LoadableContext>(factory);
        }
        // A retry keeps what registered before it failed.
        if (!_context->Get<App>()) _context->Register<App>();
        // With App alone the count is 1, so the profile module is still to come. This depends on
        // the order: another module registered before this line would make the count 2 and the
        // profile module would be skipped.
        if (_context->Count() < 2) StartupServices::Profile().RegisterProfileModule(*_context);
        if (!_context->Get<AssetLoader>()) _context->Register<AssetLoader>();
        if (!_context->Get<AudioModule>()) _context->Register<AudioModule>();
        auto loader = _context->Get<AssetLoader>();
        loader->Init();
        loader->Load([this](Core::DI::IModule& m) { Guard("Init App state: asset loader", [&] { OnAssetLoaderLoaded(m); }); });
    });
    // Guard has caught whatever the steps threw, so a failed attempt gets here too. If the flag
    // stayed set, a retry would return at the top of OnEnter.
    _initializing = false;
}

// The load callbacks can arrive while the app is quitting; they test this first and let the chain
// end quietly.
bool InitializeApp::StillRunning() const { return AppRunning() && _context != nullptr; }

void InitializeApp::OnAssetLoaderLoaded(Core::DI::IModule& loaded) {
    if (!StillRunning()) return;
    auto loader = _context->Get<AssetLoader>();
    if (!loader || loader.get() != &loaded) return;
    // Later states read the loader from the controller, not from the context: the offline state
    // needs it to set the group.
    Agent->_assetLoader = loader;
    CharacterCache::Initialize(loader);
    (void)CharacterCache::EnsureReadyAsync();
    _context->Get<App>()->Load([this](Core::DI::IModule&) { Guard("Init App state: app", [&] { OnAppLoaded(); }); });
}

void InitializeApp::OnAppLoaded() {
    if (!StillRunning()) return;
    // The mode is handed over before the UI module is registered or loaded, so App already has it
    // when UI loading begins.
    _context->Get<App>()->SetMode(Agent->gameMode);
    auto ui = _context->Get<UiModule>();
    if (!ui) ui = _context->Register<UiModule>();
    if (ui) ui->Load([this](Core::DI::IModule&) { Guard("Init App state: ui", [&] { OnUiLoaded(); }); });
}

void InitializeApp::OnUiLoaded() {
    if (!StillRunning()) return;
    Controller::Context = _context;
    // The operation is static and made once, so a retry that comes through here again does not
    // start a second load of the same scene.
    if (!PreloadController::_loadNextSceneOperation) {
        PreloadController::_loadNextSceneOperation = SceneManager::LoadSceneAsync(PreloadController::LoadingSceneName);
        PreloadController::_loadNextSceneOperation->allowSceneActivation = false;
    }
    StartupServices::Profile().LoadProfile(*_context, [this] {
        Guard("Init App state: profile", [&] { OnProfileLoaded(); });
    });
}

void InitializeApp::OnProfileLoaded() {
    if (!_context) return;
    StartupServices::Profile().PrepareProfileForRun(*_context, Time::realtimeSinceStartup());
    // Set whatever tuning record the profile uses, so the state always finishes.
    _finished = true;
}

void InitializeApp::OnUpdate(float) {
    // The profile callback just sets the flag; leaving the state waits for the next tick of the
    // machine.
    if (_finished) Finished();
}

// ---- Offline State ----

void OfflineModeState::OnEnter() {
    PreloadState::OnEnter();
    Guard("Offline State", [&] {
        if (auto ctx = Controller::Context; ctx && Agent->_assetLoader)
            Agent->_assetLoader->SetAbGroup(StartupServices::Profile().AbGroup(*ctx));
    });
    // Outside the guarded step: a missing context, a missing loader or a failure in setting the
    // group does not keep start-up in this state.
    Finished();
}

// ---- Next Scene state ----

void NextSceneState::OnEnter() {
    PreloadState::OnEnter();
    // Clearing both flags lets a retry of this state poll and start the transition again.
    _sceneActivated = false;
    _transitionStarted = false;
}

void NextSceneState::OnUpdate(float) {
    if (_sceneActivated || _transitionStarted) return;
    auto& op = PreloadController::_loadNextSceneOperation;
    // Progress of 0.9 counts as loaded, because activation is held back until NextScene allows it.
    // Without an operation there is nothing to wait for; NextScene then loads the scene directly.
    if (op && op->progress() < 0.9f) return;
    if (Agent->_preloadAnimation && !Agent->_preloadAnimation->IsComplete()) return;
    Guard("Next Scene state", [&] {
        auto& server = StartupServices::Server();
        // Both calls run again on each tick that reaches this point, so they have to tolerate
        // repeats.
        server.AccessEnsureResolvedForStartup();
        server.MessagesEnsureResolvedForStartup();
        if (!server.AccessIsCheckComplete() || !server.MessagesIsCheckComplete()) return;
        // The returns below leave _transitionStarted false, so the next tick asks again and
        // start-up goes on by itself once a gate opens. Access is tested before messages and wins
        // when both block.
        if (server.AccessIsBlockingGameplay()) {
            server.AccessPresentBlockingUiOnce();
            return;
        }
        if (server.MessagesIsBlockingGameplay()) {
            server.MessagesPresentBlockingUiOnce();
            return;
        }
        if (server.MessagesIsAwaitingDismiss()) {
            server.MessagesPresentNonBlockingIfNeeded();
            return;
        }
        // Set before the cover is requested, so that later ticks do not request another while it
        // is being prepared.
        _transitionStarted = true;
        auto sprite = Agent->_preloadAnimation ? Agent->_preloadAnimation->BackgroundSprite() : nullptr;
        Utilities::SceneCrossfadeOverlay::EnsureCover(sprite, [this] { Guard("Next Scene state: cover", [&] { OnCoverReady(); }); });
    });
}

void NextSceneState::OnCoverReady() {
    if (!NextScene()) return;
    _sceneActivated = true;
    Finished();
}

bool NextSceneState::NextScene() {
    auto& server = StartupServices::Server();
    // The cover takes several frames, and a gate may have closed since OnUpdate tested it.
    // Clearing the flags then sends the state back to polling.
    if (server.AccessIsBlockingGameplay() || server.MessagesIsBlockingGameplay()) {
        if (server.AccessIsBlockingGameplay()) server.AccessShowBlockingUiIfNeeded();
        else server.MessagesShowBlockingUiIfNeeded();
        _sceneActivated = false;
        _transitionStarted = false;
        return false;
    }
    MarkOnce(PrefPreloadLoadingFinished);
    if (auto& op = PreloadController::_loadNextSceneOperation) op->allowSceneActivation = true;
    else SceneManager::LoadSceneAsync(PreloadController::LoadingSceneName);
    return true;
}

// ---- Goto Match3 State ----

void GoToMatch3Debug::OnEnter() {
    PreloadState::OnEnter();
    if (Agent->_assetLoader) (void)Agent->_assetLoader->LoadScene("Match3Debug", LoadSceneMode::Single);
}

// ---- controller ----

void PreloadController::Awake() {
    PlayerPrefs::SetFloat("StartTime", static_cast<float>(Time::realtimeSinceStartup()));
    PlayerPrefs::Save();
    if (gameMode != GameMode::None) App::SetBootstrapLaunchMode(gameMode);
    if (!_preloadAnimation) _preloadAnimation = SceneObject::FindObjectOfType<PreloadAnimation>(true);
    // The timer runs on a scale of 10, so 3 matches the 0.3 set on the bar below.
    _progressTimer = 3;
    if (UI::Image* bar = _progressBar.Get()) bar->SetFillAmount(0.3f);
    Device::Current().SetScreenNeverSleeps(true);

    // _initApp is passed here as the first state, so it is absent from the list below. Running
    // begins in StartMachine, after the states and transitions are in place.
    _fsm = std::make_unique<StateMachine::Fsm<PreloadController>>(this, &_initApp, false);
    _fsm->Name = "Preload FSM";
    for (StateMachine::State<>* s : std::initializer_list<StateMachine::State<>*>{&_offline, &_nextScene, &_goToMatch3})
        _fsm->AddState(s);
    StateMachine::Transition::CreateAndAssign(_initApp, &_offline);
    StateMachine::Transition::CreateAndAssign(_offline, &_nextScene);

    if (gameMode != GameMode::None) {
        if (UI::Dropdown* d = dropdown.Get()) d->sceneObject().SetActive(false);
        if (UI::Button* b = selectButton.Get()) b->sceneObject().SetActive(false);
        StartMachine();
    } else {
        ShowChooser();
    }
}

void PreloadController::StartMachine() {
    if (_fsm && !_fsm->IsStarted()) _fsm->Start();
}

void PreloadController::ShowChooser() {
    UI::Dropdown* d = dropdown.Get();
    UI::Button* b = selectButton.Get();
    auto confirm = [this] {
        if (UI::Dropdown* dd = dropdown.Get()) dd->sceneObject().SetActive(false);
        if (UI::Button* bb = selectButton.Get()) bb->sceneObject().SetActive(false);
        // The mode is still None when the player confirms without having picked an entry.
        if (gameMode == GameMode::None) gameMode = GameMode::RemoteHost;
        App::SetBootstrapLaunchMode(gameMode);
        StartMachine();
    };
    if (d) {
        d->sceneObject().SetActive(true);
        d->ClearOptions();
        d->AddOptions({"RemoteHost", "LocalHost", "Offline", "Match3"});
        _dropdownChanged = d->onValueChanged.Subscribe([this](int index) {
            UI::Dropdown* dd = dropdown.Get();
            if (!dd || index < 0 || index >= static_cast<int>(dd->options.size())) return;
            // Text that does not parse keeps the mode chosen before.
            if (auto mode = ParseGameMode(dd->options[index].text)) gameMode = *mode;
        });
    }
    if (b) {
        b->sceneObject().SetActive(true);
        _selectClicked = b->onClick.Subscribe(confirm);
    } else {
        // No chooser in this scene: the default mode.
        confirm();
    }
}

float PreloadController::progressFill() const { return std::min(1.0f, _progressTimer / 10.0f); }

void PreloadController::Update() {
    float dt = Time::deltaTime();
    if (_fsm) _fsm->OnUpdate(dt);
    _progressTimer += dt;
    if (auto& op = _loadNextSceneOperation) {
        bool ready = op->progress() >= 0.9f && (!_preloadAnimation || _preloadAnimation->IsComplete());
        // Once ready, the bar jumps to at least 8: a timer at 4.2 becomes 8 and shows 0.8, then
        // climbs to 1. Until then it stops at 9, so a slow load rests at 0.9 and never looks
        // complete.
        _progressTimer = ready ? std::clamp(_progressTimer, 8.0f, 10.0f) : std::clamp(_progressTimer, 0.0f, 9.0f);
    }
    if (UI::Image* bar = _progressBar.Get()) bar->SetFillAmount(progressFill());
}

}  // namespace Quillmoor::HomeDesign::Controllers
