#pragma once
// Engine: the main loop. One Step(dt) is one frame, in this order:
//   1. time advances; the display backend is polled: input state, then app events (quit, focus,
//      pause, low memory, screen size) are raised
//   2. the main-thread queue is drained (only what was queued when the drain started)
//   3. pending scene loads progress or activate
//   4. Start (components new this frame), Update (creation order), onUpdate, then frame waits
//      (NextFrame, Delay, WaitSeconds, predicates: tasks and routines resume here)
//   5. LateUpdate, onLateUpdate
//   6. end of frame: EndOfFrame waits, deferred destroys; a requested quit raises quitting here
//   7. render (cameras, overlays), a requested screenshot is saved, present
// Engine::Current() is the running engine (the last one made); the static facades (Time, Input,
// Screen, SceneManager, MainThread) read it. Destroying the engine is the reset point: scenes, waits,
// routines, suspended task frames and queued main-thread work all go with it.
//   Run(maxFrames): the real-time loop (paced for a window, free-running headless) until Quit().
//   Events: focusChanged(bool), pauseChanged(bool), lowMemory(), quitting(), screenSizeChanged(w, h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/display_backend.h"
#include "platform/input/input.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/routine.h"
#include "platform/time/time.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {

struct EngineOptions {
    std::string display = "window";  // a DisplayBackends name: "window" or "headless"
    DisplayOptions window;
    int targetFrameRate = 60;        // pacing of Run() for real-time backends; 0: unlimited
    double headlessStep = 1.0 / 60;  // the step Run() uses for backends that are not real time
};

class Engine {
public:
    // Starts the named display; throws std::runtime_error when it cannot.
    explicit Engine(EngineOptions options = {});
    Engine(EngineOptions options, std::unique_ptr<DisplayBackend> display);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    static Engine& Require();  // throws std::logic_error without an engine

    void Step(double unscaledDt);
    // Runs frames until Quit() (or maxFrames frames, when > 0); returns the frames run.
    std::int64_t Run(std::int64_t maxFrames = 0);

    void Quit();
    bool IsQuitRequested() const { return quitRequested_; }
    bool IsQuitting() const { return quittingRaised_; }
    bool hasFocus() const { return hasFocus_; }
    bool isPaused() const { return paused_; }
    bool InFrame() const { return inFrame_; }

    // Saves the frame rendered by the next Step (before it is presented) as PNG.
    void RequestScreenshot(std::string path);
    // Saves the last rendered frame now; false when it cannot (reason reported through Diag).
    bool SaveScreenshot(const std::string& path);
    Image CaptureLastFrame();
    // Into an image the caller keeps from frame to frame (no new image each time).
    bool CaptureLastFrame(Image& into);

    Vector2Int screenSize() const { return screenSize_; }

    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    SceneTree& scenes() { return *scenes_; }
    FrameScheduler& scheduler() { return scheduler_; }
    RoutineRunner& routines() { return routines_; }  // routines not tied to a component
    DisplayBackend& display() { return *display_; }
    Renderer& renderer() { return display_->renderer(); }
    RenderPipeline& renderPipeline() { return pipeline_; }
    const EngineOptions& options() const { return options_; }

    Event<bool> focusChanged;
    Event<bool> pauseChanged;
    Event<> lowMemory;
    Event<> quitting;
    Event<int, int> screenSizeChanged;
    Event<> onUpdate;      // after the components' Update
    Event<> onLateUpdate;  // after the components' LateUpdate

private:
    static void MakeFacadesCurrent(Engine* engine);
    void HandleAppEvent(const AppEvent& e);
    void RenderFrame();
    void RaiseQuitting();

    EngineOptions options_;
    std::unique_ptr<DisplayBackend> display_;
    TimeState time_;
    InputState input_;
    FrameScheduler scheduler_;
    RenderPipeline pipeline_;
    std::unique_ptr<SceneTree> scenes_;
    RoutineRunner routines_;
    Vector2Int screenSize_;
    bool quitRequested_ = false;
    bool quittingRaised_ = false;
    bool hasFocus_ = true;
    bool paused_ = false;
    bool inFrame_ = false;
    std::optional<std::string> screenshotPath_;
    Engine* previous_ = nullptr;
};

}  // namespace Quillmoor::Platform
