#pragma once
// DisplayBackend: the platform half of the engine (window or headless), chosen by name at start.
//   DisplayBackends::Register(name, factory), Create(name), Names(). Built in: "window" (an SDL2
//   window with SDL_Renderer) and "headless" (a software surface, no display, input injected by tests).
//   A test backend is only used when asked for by name; nothing falls back to it.
//   PlatformEvents: what one Poll gathered (input events and app events, in order).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {

class Renderer;

struct DisplayOptions {
    int width = 720;
    int height = 1280;
    std::string title = "Glimmark";
    bool resizable = true;
    // A window's renderer: SDL's accelerated one where it starts, else its software one; with
    // softwareRenderer always the software one (the pixels headless runs make).
    bool softwareRenderer = false;
    // Headless: a frame is drawn only once its pixels are read (a screenshot), as nobody watches.
    bool drawOnRead = false;
};

struct AppEvent {
    enum class Type { Quit, Focus, Pause, LowMemory, Resized };
    AppEvent() = default;
    AppEvent(Type t, bool f = false) : type(t), flag(f) {}  // NOLINT: implicit for brevity
    Type type = Type::Quit;
    bool flag = false;  // Focus: has focus; Pause: paused
    Vector2Int size;    // Resized
};

struct PlatformEvents {
    std::vector<InputEvent> input;
    std::vector<AppEvent> app;
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual const char* Name() const = 0;
    // Throws std::runtime_error with the platform's message when the display cannot start.
    virtual void Start(const DisplayOptions& options) = 0;
    virtual void Poll(PlatformEvents& out) = 0;
    virtual Renderer& renderer() = 0;
    virtual Vector2Int ScreenSize() const = 0;
    virtual void Present() {}
    virtual void SetTextInput(bool active) { (void)active; }
    // Whether the loop should pace itself to real time (a window) or run as fast as it can.
    virtual bool RealTime() const { return false; }
};

class DisplayBackends {
public:
    using Factory = std::function<std::unique_ptr<DisplayBackend>()>;
    static void Register(std::string name, Factory factory);
    // Throws std::invalid_argument for an unknown name.
    static std::unique_ptr<DisplayBackend> Create(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace Quillmoor::Platform
