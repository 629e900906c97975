/*
 * Turns a frame's list of input events into state that can be polled until the next frame.
 * BeginFrame first ages the touches and clears the one-frame flags, then applies the events in
 * order; the left mouse button goes through the same pointer methods as fingers, under id 0. A
 * file-level pointer names the current InputState, and each instance remembers the one it
 * displaced so that its destructor can put it back.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <stdexcept>

namespace Quillmoor::Platform {

namespace {
InputState* g_current = nullptr;
}

InputState::InputState() = default;

InputState::~InputState() {
    // An instance that is not current leaves the pointer alone.
    if (g_current == this) g_current = previous_;
}

InputState* InputState::Current() {
    return g_current;
}

InputState& InputState::Require() {
    if (!g_current) throw std::logic_error("no engine is running: input needs one");
    return *g_current;
}

void InputState::MakeCurrent() {
    // Without this a second call would make the instance its own predecessor, and its destructor
    // would leave the pointer on a dead object.
    if (g_current == this) return;
    previous_ = g_current;
    g_current = this;
}

// The mouse position, the text input switch, its hook and the textInput event keep their state.
void InputState::Reset() {
    touches_.clear();
    endNextFrame_.clear();
    mouseDown_ = {};
    mouseHeld_ = {};
    mouseUp_ = {};
    keyDown_ = {};
    keyHeld_ = {};
    keyUp_ = {};
    wheel_ = {};
    text_.clear();
}

Touch* InputState::FindTouch(int id) {
    for (auto& t : touches_) {
        // Finished touches stay listed until the next frame but are skipped here, so the same id
        // can be pressed again in the frame where it ended.
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    }
    return nullptr;
}

void InputState::PointerDown(int id, Vector2 p) {
    // A second press of an id that is still down counts as a move, so an id has at most one live
    // touch.
    if (Touch* t = FindTouch(id)) {
        PointerMove(id, p);
        (void)t;
        return;
    }
    Touch t;
    t.fingerId = id;
    t.position = p;
    t.startPosition = p;
    t.phase = TouchPhase::Began;
    touches_.push_back(t);
}

void InputState::PointerMove(int id, Vector2 p) {
    Touch* t = FindTouch(id);
    if (!t) return;
    // Adds up over the frame: moves from x 10 to 14 and then 19 give a delta of 9.
    t->deltaPosition += p - t->position;
    t->position = p;
    // Began is kept for the whole frame, or a press followed by a move would hide its start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void InputState::PointerUp(int id, Vector2 p, bool canceled) {
    Touch* t = FindTouch(id);
    if (!t) return;
    if (p.x != t->position.x || p.y != t->position.y) {
        t->deltaPosition += p - t->position;
        t->position = p;
    }
    TouchPhase end = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    if (t->phase == TouchPhase::Began) {
        endNextFrame_.emplace_back(id, end);  // let the frame see it begin first
    } else {
        t->phase = end;
    }
}

void InputState::BeginFrame(const std::vector<InputEvent>& events) {
    // Drop what ended last frame; what began last frame and was released already ends now.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Applied after the loop above, which would reset the phase to Stationary, and before the new
    // events, so a new press of the same id gets its own entry. A tap within frame 1 is Began in
    // 1, Ended in 2 and gone in 3.
    auto ending = std::move(endNextFrame_);
    endNextFrame_.clear();
    for (auto& [id, phase] : ending) {
        if (Touch* t = FindTouch(id)) t->phase = phase;
    }
    mouseDown_ = {};
    mouseUp_ = {};
    keyDown_ = {};
    keyUp_ = {};
    wheel_ = {};
    text_.clear();

    for (const auto& e : events) {
        switch (e.type) {
            case InputEvent::Type::MouseDown:
                mousePosition_ = e.position;
                if (Valid(e.button)) {
                    // A press and release in one frame leave both the down and up flags set, with
                    // held false.
                    mouseDown_[e.button] = true;
                    mouseHeld_[e.button] = true;
                }
                if (e.button == 0) PointerDown(0, e.position);
                break;
            case InputEvent::Type::MouseUp:
                mousePosition_ = e.position;
                if (Valid(e.button)) {
                    mouseUp_[e.button] = true;
                    mouseHeld_[e.button] = false;
                }
                if (e.button == 0) PointerUp(0, e.position, false);
                break;
            case InputEvent::Type::MouseMove:
                mousePosition_ = e.position;
                // Moves without the left button only update the mouse position; there is no touch
                // to drag.
                if (mouseHeld_[0]) PointerMove(0, e.position);
                break;
            case InputEvent::Type::MouseWheel:
                wheel_ += e.wheel;
                break;
            case InputEvent::Type::TouchDown:
                PointerDown(e.pointerId, e.position);
                break;
            case InputEvent::Type::TouchMove:
                PointerMove(e.pointerId, e.position);
                break;
            case InputEvent::Type::TouchUp:
                PointerUp(e.pointerId, e.position, false);
                break;
            case InputEvent::Type::TouchCancel:
                PointerUp(e.pointerId, e.position, true);
                if (e.pointerId == 0) mouseHeld_[0] = false;  // the mouse's touch was taken away
                break;
            case InputEvent::Type::KeyDown:
                if (e.key != KeyCode::None && e.key != KeyCode::Count) {
                    // Repeated KeyDown events for a held key do not count as new presses.
                    if (!keyHeld_[Index(e.key)]) keyDown_[Index(e.key)] = true;
                    keyHeld_[Index(e.key)] = true;
                }
                break;
            case InputEvent::Type::KeyUp:
                if (e.key != KeyCode::None && e.key != KeyCode::Count) {
                    keyUp_[Index(e.key)] = true;
                    keyHeld_[Index(e.key)] = false;
                }
                break;
            case InputEvent::Type::Text:
                text_ += e.text;
                // Raised when text_ already includes this text but later events in the list are
                // not yet applied.
                textInput.Raise(e.text);
                break;
        }
    }
}

bool InputState::GetPrimaryPointer(Touch& out) const {
    if (touches_.empty()) return false;
    // Touches are kept in the order they were pressed, so this is the oldest one still listed,
    // possibly one that ended this frame. `out` is unchanged when there is none.
    out = touches_.front();
    return true;
}

void InputState::StartTextInput() {
    textActive_ = true;
    if (textHook_) textHook_(true);
}

void InputState::StopTextInput() {
    textActive_ = false;
    if (textHook_) textHook_(false);
}

}  // namespace Quillmoor::Platform
