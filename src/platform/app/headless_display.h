#pragma once
// HeadlessDisplay: the "headless" display backend: a software-rendered RGBA surface, no window and no
// video driver; input and app events come from Inject (HeadlessHost uses it).

#include <memory>
#include <mutex>

#include "platform/app/display_backend.h"
#include "platform/render/renderer.h"

struct SDL_Surface;

namespace Quillmoor::Platform {

class HeadlessDisplay : public DisplayBackend {
public:
    HeadlessDisplay() = default;
    ~HeadlessDisplay() override;

    const char* Name() const override { return "headless"; }
    void Start(const DisplayOptions& options) override;
    void Poll(PlatformEvents& out) override;
    Renderer& renderer() override { return *renderer_; }
    Vector2Int ScreenSize() const override { return size_; }

    void Inject(InputEvent e);
    void Inject(AppEvent e);

private:
    void CreateSurface(int width, int height);

    SDL_Surface* surface_ = nullptr;
    // The surface's pixels, from calloc: the pages past the screen part are never touched, so
    // they take no memory.
    struct FreePixels {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, FreePixels> pixels_;
    std::unique_ptr<Renderer> renderer_;
    Vector2Int size_;
    PlatformEvents pending_;
};

}  // namespace Quillmoor::Platform
