/*
 * Takes the player from the loading scene to the main menu through six states, run one after
 * another by a state machine that the controller ticks. The states share data through the
 * controller: early steps store the asset loader, the window and the players there, and later
 * steps pick them up. Work that spans frames takes a Ref to the controller and tests it again
 * after a wait. The module step and the last step set a _finished flag and leave on a later
 * update.
 */
#pragma once
// The loading scene: reveals the scene from under the crossfade cover, opens the loading window,
// runs the app context's load pass while the bar shows loaded/total, warms the character cache,
// registers the challenge module and waits for the start button, which (after the first-run intro,
// or at once for a returning player) initialises every module and loads "MainMenu".

#include "core/audio/audio_player.h"
#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/loadable_context.h"
#include "core/fsm/fsm.h"
#include "core/startup/loading_window.h"
#include "core/startup/startup_scene_parts.h"
#include "core/ui/ui_module.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/tasks/task.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillmoor::HomeDesign::Controllers::Loading {

class LoadingController;

// A version record ("CurrentVersion", "LatestVersion").
struct VersionRecord {
    // Compared by size in RunVersionCheck. A LatestVersion record without the field reads as 0 and
    // so prompts nobody whose current version is 0 or more.
    int Version = 0;
    std::string UpdateMessage;
    std::string CatalogVersion;
    static std::optional<VersionRecord> TryLoad(std::string_view recordPath);
};

// Base of the six steps. Guard runs a step's body with RetryState as its way back in, and its
// result tells the caller whether to go on, as DownloadLiveOpsState does.
class LoadingState : public StateMachine::State<LoadingController> {
protected:
    template <typename F>
    bool Guard(const char* where, F&& step);
    void RetryState();
};

class AssetCatalogState : public LoadingState {
public:
    AssetCatalogState() { Name = "Load GameData Sate"; }
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;

private:
    bool TryTakeLoader();
    bool _firstRun = true;
    float _sinceLook = 0;
};

class LoadGameDataState : public LoadingState {
public:
    LoadGameDataState() { Name = "Load GameData Sate"; }
    void OnEnter() override;
};

// Spans many frames: the window opens, StartLoading begins the pass, OnProgress enables the start
// button at 1 and OnUpdate leaves.
class LoadModulesState : public LoadingState {
public:
    // Seconds of real time before the text changes to SlowText; it is no limit on the load.
    static constexpr float ModuleLoadWatchdogSeconds = 30;
    static constexpr std::string_view CheckingUpdatesText = "در حال بررسی به‌روزرسانی فایل‌ها…";
    static constexpr std::string_view PreparingText = "در حال آماده‌سازی بازی…";
    static constexpr std::string_view SlowText = "در حال آماده‌سازی فایل‌های بازی؛ لطفاً کمی صبر کنید…";
    static constexpr std::string_view DefaultUpdateMessage =
        "مراحل و داستان های جدید به بازی اضافه شده است. لطفا بازی را به روز رسانی کنید.";
    static constexpr std::string_view UpdateHeader = "خبر خوب";
    static constexpr std::string_view MarketUrl = "bazaar://details?id=com.Quillmoor.Glimmark";

    LoadModulesState() { Name = "Load Modules State"; }
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;

    std::shared_ptr<Core::DI::LoadableContext> _loadableContext;
    // Set by OnProgress at full progress; read by OnUpdate to leave and by Watchdog to stop.
    bool _finished = false;
    bool _modulesLoadStarted = false;
    // True between OnEnter and OnExit, so late callbacks can tell that the step is over.
    bool _active = false;
    bool _startButtonActivated = false;
    std::optional<VersionRecord> _currentVersion, _latestVersion;

private:
    friend class LoadingController;
    void StartLoading();
    static Platform::Task<void> StartLoadingAsync(Platform::Ref<LoadingController> controller);
    static Platform::Routine Watchdog(Platform::Ref<LoadingController> controller);
    void OnModuleLoaded(Core::DI::IModule& module);
    void OnProgress(float progress);
    void RunVersionCheck();
    // The load callbacks test this before using the window: the step must be active and both
    // controller and window must still exist.
    bool WindowAlive() const;

    Platform::RoutineHandle _watchdogCoroutine;
    Platform::ScopedConnection _progressConnection, _openedConnection, _alertOk, _alertClose;
};

class CharacterPreloadState : public LoadingState {
public:
    CharacterPreloadState() { Name = "Character Preload State"; }
    void OnEnter() override;
};

class DownloadLiveOpsState : public LoadingState {
public:
    DownloadLiveOpsState() { Name = "Download liveOp State"; }
    void OnEnter() override;
};

// Two paths lead to EnterStage: a returning player's press goes there once the name commit has
// ended, a new player's goes by way of the intro video, the dialogue and the stage selector.
class GoToNextSceneState : public LoadingState {
public:
    static constexpr const char* MainSceneName = "MainMenu";
    static constexpr const char* IntroVideoScene = "IntroVideo";

    GoToNextSceneState() { Name = "Goto Next Scene State"; }
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;

    bool _finished = false;
    bool _startAccepted = false;
    int stageEntries() const { return _stageEntries; }

private:
    void OnStartClicked();
    static Platform::Task<void> ReturningPlayerStart(Platform::Ref<LoadingController> controller);
    static Platform::Task<void> StageSelectorEntered(Platform::Ref<LoadingController> controller);
    // Waits for the chosen name to be sent; a failed send is logged and the start goes on.
    static Platform::Task<void> CommitDisplayName(Platform::Ref<LoadingController> controller);
    void OnVideoSceneLoaded();
    void OnVideoFinished();
    void OnNamePanelShown();
    void EnterStage();
    void NextScene();
    // A gate refused entry: show its dialog and let the player press start again.
    bool GateRefuses(bool showDialog);

    bool _startListenerAdded = false;
    // Counts the times EnterStage got past its gate and ran its body, not the presses.
    int _stageEntries = 0;
    Platform::ScopedConnection _videoFinished, _videoLoaded, _stageSelector, _namePanel;
};

class LoadingController : public Core::Controllers::Controller {
public:
    static constexpr float OverlayRevealDuration = 1.0f;

    Platform::Ref<Platform::UI::Image> _tempBackground;
    Platform::Ref<LoadingSceneForegroundReveal> _foregroundReveal;
    Platform::Ref<Platform::UI::Canvas> _sceneSplashCanvas;
    Platform::Ref<Platform::UI::TextLabel> _debugIDText;

    // Filled in by the steps: _assetLoader by the first, the rest by LoadModulesState. The Refs
    // may be empty, so their users test them.
    std::shared_ptr<Core::Modules::GUI::UiModule> _uiModule;
    std::shared_ptr<Core::AssetStreaming::AssetLoader> _assetLoader;
    Platform::Ref<GUI::LoadingWindow> _loadingWindow;
    Platform::Ref<LoadingScreen> _loadingScreen;
    Platform::Ref<VideoManager> _videoManager;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;

    StateMachine::Fsm<LoadingController>* fsm() const { return _fsm.get(); }
    LoadModulesState& loadModulesState() { return _loadModules; }
    GoToNextSceneState& goToNextSceneState() { return _goToNext; }

    // Shown only in development builds: the ids identify the player's device.
    static bool ShowsDebugIds();
    static std::string DebugIdText(const std::string& profileId, const std::string& advertisingId,
                                   const std::string& appVersion);
    static std::string AppVersion();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static Platform::Routine StartRoutineBody(Platform::Ref<LoadingController> self);

    // The machine holds raw pointers to these members. Declared before _fsm, they are destroyed
    // after it, since members go in reverse order.
    AssetCatalogState _catalog;
    LoadGameDataState _gameData;
    LoadModulesState _loadModules;
    CharacterPreloadState _characters;
    DownloadLiveOpsState _liveOps;
    GoToNextSceneState _goToNext;
    std::unique_ptr<StateMachine::Fsm<LoadingController>> _fsm;
};

}  // namespace Quillmoor::HomeDesign::Controllers::Loading
