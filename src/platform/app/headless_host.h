#pragma once
// HeadlessHost: an Engine on the "headless" display, driven by tests and headless runs.
//   HeadlessHost(options): screen size, fixed step (default 1/60 s)
//   Step() (the fixed step) / Step(dt), RunFrames(n) (stops early on Quit), RunFrames(n, dt),
//   RunUntil(pred, maxFrames) -> whether pred became true, SetStepScript({dt...}) (steps used in
//   order, then the fixed step again)
//   Injection (applied at the next frame's input poll; positions in screen pixels, origin bottom-left):
//     Press(pos, finger = 0), Move(pos, finger), Release(finger), Cancel(finger), Tap(pos) (press now,
//     release a frame later), PressKey(key) / ReleaseKey(key), BackKey() (Escape down and up), Text(utf8),
//     MouseWheel(delta)
//   App events: SetFocus(b), SetPause(b), SendLowMemory(), Resize(w, h), RequestQuit()
//   SaveScreenshot(path), CaptureFrame() -> Image (the last rendered frame), CaptureFrame(image)
//   into a kept image

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/engine.h"

namespace Quillmoor::Platform {

class HeadlessDisplay;

struct HeadlessOptions {
    int width = 720;
    int height = 1280;
    double step = 1.0 / 60;
};

class HeadlessHost {
public:
    explicit HeadlessHost(HeadlessOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Engine& engine() { return *engine_; }
    double step() const { return options_.step; }
    void SetStep(double step) { options_.step = step; }
    void SetStepScript(std::vector<double> steps) { script_.assign(steps.begin(), steps.end()); }

    void Step();
    void Step(double dt);
    int RunFrames(int frames);
    int RunFrames(int frames, double dt);
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 10000);

    void Press(Vector2 position, int finger = 0);
    void Move(Vector2 position, int finger = 0);
    void Release(int finger = 0);
    void Cancel(int finger = 0);
    void Tap(Vector2 position);
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void BackKey();
    void Text(std::string utf8);
    void MouseWheel(Vector2 delta);

    void SetFocus(bool hasFocus);
    void SetPause(bool paused);
    void SendLowMemory();
    void Resize(int width, int height);
    void RequestQuit();

    bool SaveScreenshot(const std::string& path) { return engine_->SaveScreenshot(path); }
    Image CaptureFrame() { return engine_->CaptureLastFrame(); }
    bool CaptureFrame(Image& into) { return engine_->CaptureLastFrame(into); }

private:
    void Queue(InputEvent e);
    double NextStep();

    HeadlessOptions options_;
    HeadlessDisplay* display_ = nullptr;  // owned by the engine
    std::unique_ptr<Engine> engine_;
    std::deque<double> script_;
    std::vector<int> releaseNextFrame_;
    std::map<int, Vector2> fingerPositions_;
};

}  // namespace Quillmoor::Platform
