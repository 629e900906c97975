/*
 * Runs the frame loop and owns what a frame works on: display, clock, input, scheduler, scenes and
 * render pipeline. Run calls Step repeatedly, and Step passes control through those parts in a
 * fixed order, ending with RenderFrame. Event handlers are called through Guarded, so one that
 * throws is logged and the frame goes on. Quitting takes two flags: a request can come at any
 * moment, but it is announced at the end of a frame, and Run stops on the announcement.
 */
#include "platform/app/engine.h"

#include <chrono>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/render/screen.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/tasks/task.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
// A second after the active scene changes (its windows built and drawn), the heap's free pages go
// back to the system: what the scene before held would otherwise stay resident.
void ReleaseFreedMemory(const Scene* active, std::int64_t frame) {
    constexpr std::int64_t kSettleFrames = 60;
    static const Scene* seen = nullptr;  // with its name: the next scene may take its address
    static std::string seenName;
    static std::int64_t trimAt = -1;
    // A change seen at frame 100 sets the trim for frame 160. Another at frame 130 moves it to
    // 190, so a run of quick scene switches trims once.
    if (active != seen || (active && active->name() != seenName)) {
        seen = active;
        seenName = active ? active->name() : std::string();
        trimAt = frame + kSettleFrames;
    }
    if (trimAt < 0 || frame < trimAt) return;
    trimAt = -1;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
}  // namespace

namespace {
Engine* g_engine = nullptr;

// Without this, a throwing handler would leave Step with inFrame_ still true, and later calls to
// Step would return at once without running a frame.
template <typename F>
void Guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Diag::Error("engine", std::string(what) + " threw: " + e.what());
    } catch (...) {
        Diag::Error("engine", std::string(what) + " threw an unknown exception");
    }
}
}  // namespace

// The frame clock and the screen live below the engine; they read the current engine's state.
void Engine::MakeFacadesCurrent(Engine* engine) {
    // The facades hold pointers into the engine's own members, so they must be pointed elsewhere,
    // or at null, before that engine is gone.
    Time::SetCurrent(engine ? &engine->time_ : nullptr);
    Screen::SetCurrent(engine ? &engine->screenSize_ : nullptr,
                       engine ? &engine->screenSizeChanged : nullptr);
}

// The options are copied, not moved: Create reads options.display in the same call, and the order
// in which arguments are evaluated is not fixed.
Engine::Engine(EngineOptions options) : Engine(options, DisplayBackends::Create(options.display)) {}

Engine::Engine(EngineOptions options, std::unique_ptr<DisplayBackend> display)
    : options_(std::move(options)), display_(std::move(display)), scenes_(std::make_unique<SceneTree>()) {
    if (!display_) throw std::invalid_argument("Engine needs a display backend");
    MainThread::SetCurrent();
    // This may throw. g_engine is still untouched here, so an engine made earlier stays the one
    // Current() returns.
    display_->Start(options_.window);
    screenSize_ = display_->ScreenSize();
    input_.SetTextInputHook([this](bool on) { display_->SetTextInput(on); });
    scheduler_.MakeCurrent();
    input_.MakeCurrent();
    pipeline_.MakeCurrent();
    scenes_->MakeCurrent();
    // Engines can nest: the destructor makes the remembered one current again, for Time and Screen
    // as well, if this one is still current by then.
    previous_ = g_engine;
    g_engine = this;
    MakeFacadesCurrent(this);
}

Engine::~Engine() {
    // The reset point: everything the engine drove goes with it, games objects first.
    scenes_->Shutdown();
    // These follow the scene shutdown so that work queued by objects on their way out is dropped
    // too.
    routines_.StopAll();
    Tasks::DestroyPendingFrames();
    scheduler_.Clear();
    MainThreadQueue::Instance().Clear();
    scenes_.reset();
    if (g_engine == this) {
        g_engine = previous_;
        MakeFacadesCurrent(previous_);
    }
}

Engine* Engine::Current() {
    return g_engine;
}

Engine& Engine::Require() {
    if (!g_engine) throw std::logic_error("no engine is running");
    return *g_engine;
}

// Only sets a flag, so the current frame finishes. Called from an Update in frame 10, it raises
// quitting at the end of frame 10, which is still rendered before Run returns.
void Engine::Quit() {
    quitRequested_ = true;
}

void Engine::HandleAppEvent(const AppEvent& e) {
    switch (e.type) {
        case AppEvent::Type::Quit:
            Quit();
            break;
        case AppEvent::Type::Focus:
            // A repeated state is dropped. As hasFocus_ starts true, a first event that reports
            // focus raises nothing.
            if (hasFocus_ == e.flag) break;
            hasFocus_ = e.flag;
            Guarded("focusChanged", [&] { focusChanged.Raise(e.flag); });
            scenes_->BroadcastFocus(e.flag);
            break;
        case AppEvent::Type::Pause:
            if (paused_ == e.flag) break;
            paused_ = e.flag;
            Guarded("pauseChanged", [&] { pauseChanged.Raise(e.flag); });
            scenes_->BroadcastPause(e.flag);
            break;
        case AppEvent::Type::LowMemory:
            Guarded("lowMemory", [&] { lowMemory.Raise(); });
            break;
        case AppEvent::Type::Resized:
            break;  // the size is compared below
    }
}

void Engine::RaiseQuitting() {
    // Set before the handlers run, so IsQuitting() is already true inside them.
    quittingRaised_ = true;
    Guarded("quitting", [&] { quitting.Raise(); });
    scenes_->BroadcastQuit();
}

void Engine::Step(double unscaledDt) {
    if (inFrame_) {
        Diag::Error("engine", "Step called from inside a frame; ignored");
        return;
    }
    inFrame_ = true;
    scenes_->SetInFrame(true);

    // 1. time, input, app events
    time_.Advance(unscaledDt);
    scheduler_.BeginFrame(time_.frameCount, time_.time, time_.realtimeSinceStartup);
    PlatformEvents events;
    display_->Poll(events);
    input_.BeginFrame(events.input);
    for (const auto& e : events.app) HandleAppEvent(e);
    // The size is compared once after all app events, so several resizes in one poll raise a
    // single event, and a size that ends where it began raises none. screenSize_ is updated first
    // because Screen reads it, so handlers see the new size there.
    Vector2Int size = display_->ScreenSize();
    if (size.x != screenSize_.x || size.y != screenSize_.y) {
        screenSize_ = size;
        Guarded("screenSizeChanged", [&] { screenSizeChanged.Raise(size.x, size.y); });
    }

    // 2. main-thread queue, 3. scene loads
    MainThreadQueue::Instance().Drain();
    scenes_->ProcessLoads();

    // 4. update and frame waits
    scenes_->RunStartAndUpdate();
    Guarded("onUpdate", [&] { onUpdate.Raise(); });
    scheduler_.RunUpdateWaits();

    // 5. late update
    scenes_->RunLateUpdate();
    Guarded("onLateUpdate", [&] { onLateUpdate.Raise(); });

    // 6. end of frame
    scheduler_.RunEndOfFrame();
    scenes_->FlushDestroys();
    if (quitRequested_ && !quittingRaised_) RaiseQuitting();

    // 7. render
    RenderFrame();
    ReleaseFreedMemory(scenes_->GetActiveScene(), time_.frameCount);

    scheduler_.EndFrame();
    scenes_->SetInFrame(false);
    inFrame_ = false;
}

void Engine::RenderFrame() {
    // Guarded so that a failed render still reaches the screenshot and Present below.
    Guarded("render", [&] { pipeline_.Render(display_->renderer()); });
    if (screenshotPath_) {
        std::string path = std::move(*screenshotPath_);
        // Moving the string out leaves the optional engaged, so it is reset by hand; otherwise the
        // next frame would save again. A failed save is not retried.
        screenshotPath_.reset();
        SaveScreenshot(path);
    }
    display_->Present();
}

std::int64_t Engine::Run(std::int64_t maxFrames) {
    using Clock = std::chrono::steady_clock;
    const bool realTime = display_->RealTime();
    const double frameTime = options_.targetFrameRate > 0 ? 1.0 / options_.targetFrameRate : 0;
    // Set a sixtieth of a second back so that the first real-time step is about 1/60 s instead of
    // almost zero.
    auto last =
        Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    std::int64_t frames = 0;
    // Tests the raised flag, not the request, so the quitting handlers have run before the loop
    // ends. With maxFrames at zero or below there is no frame limit.
    while (!quittingRaised_ && (maxFrames <= 0 || frames < maxFrames)) {
        auto start = Clock::now();
        double dt = options_.headlessStep;
        if (realTime) {
            dt = std::chrono::duration<double>(start - last).count();
            if (dt > 0.25) dt = 0.25;  // a breakpoint or a stall must not fast-forward the game
            last = start;
        }
        Step(dt);
        ++frames;
        if (realTime && frameTime > 0) {
            // The deadline counts from the frame's start. At 60 frames per second, a frame that
            // took 5 ms sleeps for about 11.7 ms; one that took 20 ms does not sleep, and the lost
            // time is not made up later.
            auto next =
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameTime));
            std::this_thread::sleep_until(next);
        }
    }
    return frames;
}

void Engine::RequestScreenshot(std::string path) {
    screenshotPath_ = std::move(path);
}

Image Engine::CaptureLastFrame() {
    return display_->renderer().ReadPixels();
}

bool Engine::CaptureLastFrame(Image& into) {
    return display_->renderer().ReadPixels(into);
}

bool Engine::SaveScreenshot(const std::string& path) {
    Image img = CaptureLastFrame();
    std::string error;
    // An empty capture fails without an error text, so the message then ends at the path.
    if (img.empty() || !img.SavePng(path, &error)) {
        Diag::Error("engine",
                    "could not save the screenshot to " + path + (error.empty() ? "" : ": " + error));
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Platform
