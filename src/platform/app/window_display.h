#pragma once
// WindowDisplay: the "window" display backend: an SDL2 window with an SDL_Renderer (the driver from
// SDL_RENDER_DRIVER, e.g. "software"), SDL events turned into input and app events.

#include <memory>

#include "platform/app/display_backend.h"
#include "platform/render/renderer.h"

struct SDL_Window;

namespace Quillmoor::Platform {

class WindowDisplay : public DisplayBackend {
public:
    ~WindowDisplay() override;
    const char* Name() const override { return "window"; }
    void Start(const DisplayOptions& options) override;
    void Poll(PlatformEvents& out) override;
    Renderer& renderer() override { return *renderer_; }
    Vector2Int ScreenSize() const override;
    void Present() override;
    void SetTextInput(bool active) override;
    bool RealTime() const override { return true; }

private:
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool sdlStarted_ = false;
};

}  // namespace Quillmoor::Platform
