#pragma once
// Input: touches, mouse, keys and text, gathered once per frame at the start of the frame.
// Screen coordinates are pixels with the origin at the bottom-left corner, y up (as cameras use them).
//   Touch / TouchPhase (Began, Moved, Stationary, Ended, Canceled); on desktop the left mouse button
//   is touch 0 (fingerId 0); a press and release within one frame shows Began, then Ended next frame.
//   InputState (engine-owned): BeginFrame(events) turns backend events into this frame's state.
//   Input (static facade): touchCount(), GetTouch(i), touches(), GetPrimaryPointer(out),
//     GetMouseButtonDown/GetMouseButton/GetMouseButtonUp(button 0 left, 1 right, 2 middle),
//     mousePosition(), mouseScrollDelta(), GetKeyDown/GetKey/GetKeyUp(KeyCode), backKeyDown()
//     (Escape on desktop, the back key on Android), inputString() (text typed this frame),
//     textInput() event, StartTextInput/StopTextInput/IsTextInputActive.
//   InputEvent: what a display backend (or a test through the headless injector) feeds in.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    Vector2 startPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None,
    Escape,  // also the Android back key
    Return,
    Backspace,
    Delete,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Count
};

struct InputEvent {
    enum class Type {
        MouseDown,   // button, position
        MouseUp,     // button, position
        MouseMove,   // position
        MouseWheel,  // wheel
        TouchDown,   // pointerId (1..), position
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,  // key
        KeyUp,
        Text,  // text (UTF-8)
    };
    Type type = Type::MouseMove;
    int pointerId = 0;
    int button = 0;
    Vector2 position;
    Vector2 wheel;
    KeyCode key = KeyCode::None;
    std::string text;
};

class InputState {
public:
    static constexpr int kMouseButtons = 3;

    InputState();
    static InputState* Current();
    static InputState& Require();
    void MakeCurrent();
    ~InputState();

    void BeginFrame(const std::vector<InputEvent>& events);
    void Reset();

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    bool GetPrimaryPointer(Touch& out) const;
    bool GetMouseButtonDown(int b) const { return Valid(b) && mouseDown_[b]; }
    bool GetMouseButton(int b) const { return Valid(b) && mouseHeld_[b]; }
    bool GetMouseButtonUp(int b) const { return Valid(b) && mouseUp_[b]; }
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return wheel_; }
    bool GetKeyDown(KeyCode k) const { return keyDown_[Index(k)]; }
    bool GetKey(KeyCode k) const { return keyHeld_[Index(k)]; }
    bool GetKeyUp(KeyCode k) const { return keyUp_[Index(k)]; }
    bool backKeyDown() const { return GetKeyDown(KeyCode::Escape); }
    const std::string& inputString() const { return text_; }

    // Raised during BeginFrame for each text event.
    Event<const std::string&> textInput;
    void StartTextInput();
    void StopTextInput();
    bool IsTextInputActive() const { return textActive_; }
    // The backend's switch for the platform's text input (IME, on-screen keyboard).
    void SetTextInputHook(std::function<void(bool)> hook) { textHook_ = std::move(hook); }

private:
    static bool Valid(int b) { return b >= 0 && b < kMouseButtons; }
    static std::size_t Index(KeyCode k) { return static_cast<std::size_t>(k); }
    Touch* FindTouch(int id);
    void PointerDown(int id, Vector2 p);
    void PointerMove(int id, Vector2 p);
    void PointerUp(int id, Vector2 p, bool canceled);

    std::vector<Touch> touches_;
    std::vector<std::pair<int, TouchPhase>> endNextFrame_;  // pressed and released within one frame
    std::array<bool, kMouseButtons> mouseDown_{}, mouseHeld_{}, mouseUp_{};
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> keyDown_{}, keyHeld_{}, keyUp_{};
    Vector2 mousePosition_;
    Vector2 wheel_;
    std::string text_;
    bool textActive_ = false;
    std::function<void(bool)> textHook_;
    InputState* previous_ = nullptr;
};

class Input {
public:
    static int touchCount() { return Get() ? Get()->touchCount() : 0; }
    static const Touch& GetTouch(int index) { return InputState::Require().GetTouch(index); }
    static std::vector<Touch> touches() { return Get() ? Get()->touches() : std::vector<Touch>{}; }
    static bool GetPrimaryPointer(Touch& out) { return Get() && Get()->GetPrimaryPointer(out); }
    static bool GetMouseButtonDown(int b) { return Get() && Get()->GetMouseButtonDown(b); }
    static bool GetMouseButton(int b) { return Get() && Get()->GetMouseButton(b); }
    static bool GetMouseButtonUp(int b) { return Get() && Get()->GetMouseButtonUp(b); }
    static Vector2 mousePosition() { return Get() ? Get()->mousePosition() : Vector2{}; }
    static Vector2 mouseScrollDelta() { return Get() ? Get()->mouseScrollDelta() : Vector2{}; }
    static bool GetKeyDown(KeyCode k) { return Get() && Get()->GetKeyDown(k); }
    static bool GetKey(KeyCode k) { return Get() && Get()->GetKey(k); }
    static bool GetKeyUp(KeyCode k) { return Get() && Get()->GetKeyUp(k); }
    static bool backKeyDown() { return Get() && Get()->backKeyDown(); }
    static std::string inputString() { return Get() ? Get()->inputString() : std::string{}; }
    static Event<const std::string&>& textInput() { return InputState::Require().textInput; }
    static void StartTextInput() { InputState::Require().StartTextInput(); }
    static void StopTextInput() { InputState::Require().StopTextInput(); }
    static bool IsTextInputActive() { return Get() && Get()->IsTextInputActive(); }

private:
    static InputState* Get() { return InputState::Current(); }
};

}  // namespace Quillmoor::Platform
