#pragma once
// The preload scene: creates the app's module context, registers and loads the first modules,
// prepares the player profile for this run, loads the loading scene in the background and hands
// over to it under the crossfade cover.

#include "core/app/game_mode.h"
#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/loadable_context.h"
#include "core/fsm/fsm.h"
#include "core/startup/startup_scene_parts.h"
#include "platform/scene/async_operation.h"
#include "platform/scene/ref.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <memory>
#include <string>

namespace Quillmoor::HomeDesign::Controllers {

class PreloadController;

class PreloadState : public StateMachine::State<PreloadController> {
protected:
    // Runs one step of the state; an error is logged and shown with a retry that enters the state again.
    template <typename F>
    bool Guard(const char* where, F&& step);
    void RetryState();
};

class InitializeApp : public PreloadState {
public:
    InitializeApp() { Name = "Init App state"; }
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;

    bool _finished = false;
    bool _initializing = false;
    std::shared_ptr<Core::DI::LoadableContext> _context;

private:
    void OnAssetLoaderLoaded(Core::DI::IModule& loaded);
    void OnAppLoaded();
    void OnUiLoaded();
    void OnProfileLoaded();
    bool StillRunning() const;
};

class OfflineModeState : public PreloadState {
public:
    OfflineModeState() { Name = "Offline State"; }
    void OnEnter() override;
};

class NextSceneState : public PreloadState {
public:
    NextSceneState() { Name = "Next Scene state"; }
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;

    bool _sceneActivated = false;
    bool _transitionStarted = false;

private:
    void OnCoverReady();
    // False when a gate holds the game here.
    bool NextScene();
};

class GoToMatch3Debug : public PreloadState {
public:
    GoToMatch3Debug() { Name = "Goto Match3 State"; }
    void OnEnter() override;
};

class PreloadController : public Core::Controllers::Controller {
public:
    static constexpr const char* LoadingSceneName = "LoadingScene";

    GameMode gameMode = GameMode::None;
    Platform::Ref<Platform::UI::Dropdown> dropdown;
    Platform::Ref<Platform::UI::Button> selectButton;
    Platform::Ref<Platform::UI::Image> _progressBar;
    Platform::Ref<PreloadAnimation> _preloadAnimation;
    float _progressTimer = 3;
    std::shared_ptr<Core::AssetStreaming::AssetLoader> _assetLoader;

    static inline std::shared_ptr<Platform::AsyncOperation> _loadNextSceneOperation;

    StateMachine::Fsm<PreloadController>* fsm() const { return _fsm.get(); }
    InitializeApp& initState() { return _initApp; }
    NextSceneState& nextSceneState() { return _nextScene; }
    float progressFill() const;
    void StartMachine();

    static void ResetStatics() { _loadNextSceneOperation.reset(); }

protected:
    void Awake() override;
    void Update() override;

private:
    void ShowChooser();

    InitializeApp _initApp;
    OfflineModeState _offline;
    NextSceneState _nextScene;
    GoToMatch3Debug _goToMatch3;
    std::unique_ptr<StateMachine::Fsm<PreloadController>> _fsm;
    Platform::ScopedConnection _dropdownChanged, _selectClicked;
};

}  // namespace Quillmoor::HomeDesign::Controllers
