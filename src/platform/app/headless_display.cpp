#include "platform/app/headless_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
// The surface is allocated once, large enough for later resizes; drawing is limited to the screen size.
constexpr int kMinCapacity = 2048;
}  // namespace

void HeadlessDisplay::FreePixels::operator()(void* p) const { std::free(p); }

HeadlessDisplay::~HeadlessDisplay() {
    renderer_.reset();
    if (surface_) SDL_FreeSurface(surface_);
    pixels_.reset();
}

void HeadlessDisplay::Start(const DisplayOptions& options) {
    int w = std::max(1, options.width), h = std::max(1, options.height);
    int capacity = std::max({kMinCapacity, w, h});
    // SDL would clear a surface of its own, making all of it resident (16 MB at 2048 x 2048).
    const std::size_t pitch = static_cast<std::size_t>(capacity) * 4;
    pixels_.reset(std::calloc(static_cast<std::size_t>(capacity), pitch));
    if (!pixels_) throw std::runtime_error("headless surface: out of memory");
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.get(), capacity, capacity, 32, static_cast<int>(pitch),
                                                  SDL_PIXELFORMAT_RGBA32);
    if (!surface_) throw std::runtime_error(std::string("headless surface: ") + SDL_GetError());
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
    if (!r) throw std::runtime_error(std::string("headless renderer: ") + SDL_GetError());
    renderer_ = std::make_unique<Renderer>(r, surface_);
    size_ = {w, h};
    renderer_->SetOutputSize(size_);
    renderer_->SetDrawOnRead(options.drawOnRead);
}

void HeadlessDisplay::Poll(PlatformEvents& out) {
    // SDL turns SIGINT and SIGTERM into a quit event once any of its subsystems runs (audio does
    // here); with no window nothing else would read it and the run could not be stopped.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_PumpEvents();
        SDL_Event quit;
        if (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) out.app.push_back({AppEvent::Type::Quit});
    }
    for (auto& e : pending_.input) out.input.push_back(std::move(e));
    for (auto& e : pending_.app) {
        if (e.type == AppEvent::Type::Resized) {
            int cap = surface_ ? std::min(surface_->w, surface_->h) : 0;
            Vector2Int s{std::clamp(e.size.x, 1, cap), std::clamp(e.size.y, 1, cap)};
            if (s.x != e.size.x || s.y != e.size.y)
                Diag::Warn("headless", "resize clamped to the surface size");
            size_ = s;
            renderer_->SetOutputSize(size_);
            e.size = s;
        }
        out.app.push_back(e);
    }
    pending_ = {};
}

void HeadlessDisplay::Inject(InputEvent e) {
    pending_.input.push_back(std::move(e));
}
void HeadlessDisplay::Inject(AppEvent e) {
    pending_.app.push_back(e);
}

}  // namespace Quillmoor::Platform
