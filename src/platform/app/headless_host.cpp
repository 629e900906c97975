/*
 * Drives an engine on the headless display one frame at a time, with input supplied by the caller.
 * The injection methods build events and leave them in the display's pending list; nothing reacts
 * until the next Step polls them. Each Step runs one engine frame and then queues the releases
 * that taps left behind. The last position of each finger is remembered so that a release or
 * cancel needs only the finger number.
 */
#include "platform/app/headless_host.h"

#include "platform/app/headless_display.h"

namespace Quillmoor::Platform {

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(options) {
    EngineOptions eo;
    eo.display = "headless";
    eo.window.width = options.width;
    eo.window.height = options.height;
    eo.targetFrameRate = 0;
    eo.headlessStep = options.step;
    auto display = std::make_unique<HeadlessDisplay>();
    // Taken before the display moves into the engine, which owns it from then on; the pointer is
    // good for as long as engine_ lives.
    display_ = display.get();
    engine_ = std::make_unique<Engine>(eo, std::move(display));
}

HeadlessHost::~HeadlessHost() = default;

double HeadlessHost::NextStep() {
    // With a script of 0.5 and 0.1, the first two steps use those values and the third falls back
    // to options_.step.
    if (script_.empty()) return options_.step;
    double dt = script_.front();
    script_.pop_front();
    return dt;
}

void HeadlessHost::Step() {
    Step(NextStep());
}

void HeadlessHost::Step(double dt) {
    engine_->Step(dt);
    // Runs after the frame, so a Tap made before step 1 is pressed in step 1 and released in step
    // 2. Releasing earlier would put both into one poll.
    auto release = std::move(releaseNextFrame_);
    releaseNextFrame_.clear();
    for (int finger : release) Release(finger);
}

int HeadlessHost::RunFrames(int frames) {
    int n = 0;
    // The frame that raises quitting is counted: if that is the third, RunFrames(10) returns 3.
    for (; n < frames && !engine_->IsQuitting(); ++n) Step();
    return n;
}

int HeadlessHost::RunFrames(int frames, double dt) {
    int n = 0;
    for (; n < frames && !engine_->IsQuitting(); ++n) Step(dt);
    return n;
}

// The condition is tested before each step and once more after the last, so with maxFrames 0 it is
// still tested once. Quitting does not end this loop.
bool HeadlessHost::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

void HeadlessHost::Queue(InputEvent e) {
    display_->Inject(std::move(e));
}

void HeadlessHost::Press(Vector2 position, int finger) {
    InputEvent e;
    // Finger 0 is sent as mouse button 0, other fingers as touches with their number as pointerId.
    if (finger == 0) {
        e.type = InputEvent::Type::MouseDown;
        e.button = 0;
    } else {
        e.type = InputEvent::Type::TouchDown;
        e.pointerId = finger;
    }
    e.position = position;
    fingerPositions_[finger] = position;
    Queue(std::move(e));
}

void HeadlessHost::Move(Vector2 position, int finger) {
    InputEvent e;
    e.type = finger == 0 ? InputEvent::Type::MouseMove : InputEvent::Type::TouchMove;
    e.pointerId = finger;
    e.position = position;
    fingerPositions_[finger] = position;
    Queue(std::move(e));
}

void HeadlessHost::Release(int finger) {
    InputEvent e;
    if (finger == 0) {
        e.type = InputEvent::Type::MouseUp;
        e.button = 0;
    } else {
        e.type = InputEvent::Type::TouchUp;
        e.pointerId = finger;
    }
    // A finger that was never pressed or moved gets a default Vector2 here; the entry is erased
    // right after.
    e.position = fingerPositions_[finger];
    fingerPositions_.erase(finger);
    Queue(std::move(e));
}

void HeadlessHost::Cancel(int finger) {
    InputEvent e;
    e.type = InputEvent::Type::TouchCancel;
    e.pointerId = finger;
    e.position = fingerPositions_[finger];
    fingerPositions_.erase(finger);
    Queue(std::move(e));
}

void HeadlessHost::Tap(Vector2 position) {
    Press(position, 0);
    releaseNextFrame_.push_back(0);
}

void HeadlessHost::PressKey(KeyCode key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    Queue(std::move(e));
}

void HeadlessHost::ReleaseKey(KeyCode key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyUp;
    e.key = key;
    Queue(std::move(e));
}

// Both events reach the same poll, so the key goes down and up within one frame.
void HeadlessHost::BackKey() {
    PressKey(KeyCode::Escape);
    ReleaseKey(KeyCode::Escape);
}

void HeadlessHost::Text(std::string utf8) {
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.text = std::move(utf8);
    Queue(std::move(e));
}

void HeadlessHost::MouseWheel(Vector2 delta) {
    InputEvent e;
    e.type = InputEvent::Type::MouseWheel;
    e.wheel = delta;
    Queue(std::move(e));
}

void HeadlessHost::SetFocus(bool hasFocus) {
    display_->Inject(AppEvent{AppEvent::Type::Focus, hasFocus});
}
void HeadlessHost::SetPause(bool paused) {
    display_->Inject(AppEvent{AppEvent::Type::Pause, paused});
}
void HeadlessHost::SendLowMemory() {
    display_->Inject(AppEvent{AppEvent::Type::LowMemory});
}
// The display clamps the size when it is polled, so Resize(0, 100) gives 1 x 100.
void HeadlessHost::Resize(int width, int height) {
    AppEvent e{AppEvent::Type::Resized};
    e.size = {width, height};
    display_->Inject(e);
}
// Unlike Engine::Quit, this takes effect only when the next Step polls the display.
void HeadlessHost::RequestQuit() {
    display_->Inject(AppEvent{AppEvent::Type::Quit});
}

}  // namespace Quillmoor::Platform
