/*
 * Wraps an SDL texture and, for a renderer with a software target, keeps a copy of its pixels in
 * memory. TintedPixels, BlendReadyPixels and StretchedPixels derive their buffers from that copy
 * when asked and keep them for repeated draws, so new pixels must drop all of them, as
 * UpdatePixels does. The owning renderer is told before pixels or scale mode change, as long as it
 * still exists.
 */
#include "platform/render/texture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/render/image.h"
#include "platform/render/renderer.h"

namespace Quillmoor::Platform {

namespace {
// Relaxed order is enough, since the number is a mere count and guards no other memory.
std::atomic<std::int64_t> g_liveTextures{0};

// Whether every pixel's alpha is 255. A video frame or a full-screen picture is millions of
// bytes a frame: eight pixels at a time, in words the compiler keeps in vector registers.
bool AllOpaque(const std::uint8_t* rgba, std::size_t pixels) {
    // Picks out the alpha bytes of two RGBA pixels in a little-endian word. ANDing four words
    // first tests eight pixels with one compare: a single alpha of 254 clears a bit that the mask
    // expects.
    constexpr std::uint64_t kAlpha = 0xFF000000FF000000ull;
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        std::uint64_t w[4];
        std::memcpy(w, rgba + i * 4, sizeof w);
        if (((w[0] & w[1] & w[2] & w[3]) & kAlpha) != kAlpha) return false;
    }
    for (; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}
}  // namespace

std::int64_t Texture::LiveCount() {
    return g_liveTextures.load(std::memory_order_relaxed);
}

// Takes ownership of the SDL texture, which the destructor destroys.
Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height) {
    g_liveTextures.fetch_add(1, std::memory_order_relaxed);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
}

Texture::~Texture() {
    g_liveTextures.fetch_sub(1, std::memory_order_relaxed);
    if (texture_) SDL_DestroyTexture(texture_);
}

// Expects tightly packed rows of width * 4 bytes in r, g, b, a order, which RGBA32 means on any
// byte order.
std::shared_ptr<Texture> Texture::FromPixels(Renderer& renderer, int width, int height,
                                             const std::uint8_t* rgba, std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) {
        if (error) *error = "no pixels";
        return nullptr;
    }
    SDL_Texture* t =
        SDL_CreateTexture(renderer.renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    if (SDL_UpdateTexture(t, nullptr, rgba, width * 4) != 0) {
        if (error) *error = SDL_GetError();
        // No Texture owns t yet, so it has to be destroyed by hand on this path.
        SDL_DestroyTexture(t);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(t, width, height);
    texture->owner_ = &renderer;
    texture->ownerLife_ = renderer.LifeToken();
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    texture->opaque_ = AllOpaque(rgba, bytes / 4);
    // Otherwise cpuPixels_ stays empty, and BlendReadyPixels and StretchedPixels answer nullptr.
    if (renderer.SoftwareTarget()) texture->cpuPixels_.assign(rgba, rgba + bytes);
    return texture;
}

// Needs as many pixels as the texture was made with, since the size is fixed. When the upload
// fails, the memory copy and the buffers made from it stay as they were.
bool Texture::UpdatePixels(const std::uint8_t* rgba, std::string* error) {
    BeforeChange();
    if (!rgba || SDL_UpdateTexture(texture_, nullptr, rgba, width_ * 4) != 0) {
        if (error) *error = rgba ? SDL_GetError() : "no pixels";
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    opaque_ = AllOpaque(rgba, bytes / 4);
    if (!cpuPixels_.empty()) std::copy(rgba, rgba + bytes, cpuPixels_.begin());
    // Zero can stand for "nothing kept" because both kinds of key carry a set bit above the colour
    // bits, so even black has a key other than zero.
    tintedFor_ = 0;
    readyFor_ = readyAsked_ = 0;
    stretched_.clear();
    return true;
}

std::shared_ptr<Texture> Texture::FromImage(Renderer& renderer, const Image& image, std::string* error) {
    return FromPixels(renderer, image.width(), image.height(), image.pixels().data(), error);
}

// Only reads the surface, which stays the caller's. No copy of its pixels is kept in memory.
std::shared_ptr<Texture> Texture::FromSurface(Renderer& renderer, SDL_Surface* surface, std::string* error) {
    if (!surface) {
        if (error) *error = "no surface";
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer.renderer_, surface);
    if (!t) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(t, surface->w, surface->h);
    texture->owner_ = &renderer;
    texture->ownerLife_ = renderer.LifeToken();
    return texture;
}

// The owner is a raw pointer, so the life token is checked first: a texture can outlive its
// renderer.
void Texture::BeforeChange() const {
    if (owner_ && !ownerLife_.expired()) owner_->BeforeTextureChange(*this);
}

// Multiplies each colour channel by its tint and leaves alpha alone: 200 tinted by 128 is 25,600 /
// 255, cut to 100. The tables spare a division per channel of every pixel. One buffer serves all
// tints, so the returned reference shows other colours after a call with another tint.
const std::vector<std::uint8_t>& Texture::TintedPixels(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    const std::uint32_t key = 0x1000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    if (tintedFor_ == key && tinted_.size() == cpuPixels_.size()) return tinted_;
    std::uint8_t table[3][256];
    for (unsigned v = 0; v < 256; ++v) {
        table[0][v] = static_cast<std::uint8_t>(v * r / 255);
        table[1][v] = static_cast<std::uint8_t>(v * g / 255);
        table[2][v] = static_cast<std::uint8_t>(v * b / 255);
    }
    tinted_.resize(cpuPixels_.size());
    for (std::size_t i = 0; i < cpuPixels_.size(); i += 4) {
        tinted_[i] = table[0][cpuPixels_[i]];
        tinted_[i + 1] = table[1][cpuPixels_[i + 1]];
        tinted_[i + 2] = table[2][cpuPixels_[i + 2]];
        tinted_[i + 3] = cpuPixels_[i + 3];
    }
    tintedFor_ = key;
    return tinted_;
}

// Returns nullptr the first time a colour is asked for and builds the buffer when it is asked
// again with no other unready colour in between. A tint that changes on every draw, as in a fade,
// therefore never pays for a buffer used once.
const std::vector<std::uint8_t>* Texture::BlendReadyPixels(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                            std::uint8_t a) const {
    const std::uint64_t key = (1ull << 32) | (std::uint64_t(r) << 24) | (std::uint64_t(g) << 16) |
                              (std::uint64_t(b) << 8) | a;
    if (readyFor_ == key && ready_.size() == cpuPixels_.size()) return &ready_;
    if (readyAsked_ != key || cpuPixels_.empty()) {
        readyAsked_ = key;
        return nullptr;
    }
    // x / 255 truncated, for x up to 255 * 255 (the renderer's blend uses the same sums).
    const auto div255 = [](unsigned x) { return (x + 1 + (x >> 8)) >> 8; };
    // Colours are stored tinted and already multiplied by the final alpha. With a white, opaque
    // tint, a channel of 200 at alpha 128 becomes 200 * 128 / 255, cut to 100, beside alpha 128.
    ready_.resize(cpuPixels_.size());
    for (std::size_t i = 0; i < cpuPixels_.size(); i += 4) {
        const unsigned alpha = div255(cpuPixels_[i + 3] * unsigned(a));
        ready_[i] = static_cast<std::uint8_t>(div255(div255(cpuPixels_[i] * unsigned(r)) * alpha));
        ready_[i + 1] = static_cast<std::uint8_t>(div255(div255(cpuPixels_[i + 1] * unsigned(g)) * alpha));
        ready_[i + 2] = static_cast<std::uint8_t>(div255(div255(cpuPixels_[i + 2] * unsigned(b)) * alpha));
        ready_[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    // Two numbers a row: the first column with any alpha and the one past the last. Alphas 0 0 9 0
    // 7 0 give 2 and 5; gaps inside stay in the span. A fully transparent row gives width and
    // width, an empty span.
    readyRows_.assign(static_cast<std::size_t>(height_) * 2, 0);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = ready_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
        int first = 0, last = width_;
        while (first < last && row[first * 4 + 3] == 0) ++first;
        while (last > first && row[(last - 1) * 4 + 3] == 0) --last;
        readyRows_[static_cast<std::size_t>(y) * 2] = first;
        readyRows_[static_cast<std::size_t>(y) * 2 + 1] = last;
    }
    // Set last, once pixels and rows are both complete.
    readyFor_ = key;
    return &ready_;
}

// The result belongs to the texture: use it before another size is asked for or the pixels are
// updated, since either may discard it.
const std::vector<std::uint8_t>* Texture::StretchedPixels(int sx, int sy, int sw, int sh, int w, int h) const {
    const int key[6] = {sx, sy, sw, sh, w, h};
    for (auto it = stretched_.begin(); it != stretched_.end(); ++it)
        if (std::equal(key, key + 6, it->key)) return &it->pixels;
    if (cpuPixels_.empty() || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return nullptr;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Both surfaces borrow their memory, so freeing them leaves cpuPixels_ and `out` intact. The
    // const_cast only satisfies SDL's signature; the source is just read.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(cpuPixels_.data()), width_,
                                                           height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect source{sx, sy, sw, sh};
    const bool made = from && to && SDL_SoftStretchLinear(from, &source, to, nullptr) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    if (!made) return nullptr;
    // A few sizes: a sprite drawn at one size, and another while it pops in or out.
    constexpr std::size_t kKept = 4;
    // The entry added first goes first, however recently it was used, as a hit does not reorder
    // the list.
    if (stretched_.size() == kKept) stretched_.erase(stretched_.begin());
    Stretched entry;
    std::copy(key, key + 6, entry.key);
    entry.pixels = std::move(out);
    stretched_.push_back(std::move(entry));
    return &stretched_.back().pixels;
}

void Texture::SetBlendMode(BlendMode mode) {
    SDL_BlendMode m = SDL_BLENDMODE_BLEND;
    switch (mode) {
        case BlendMode::None:
            m = SDL_BLENDMODE_NONE;
            break;
        case BlendMode::Blend:
            m = SDL_BLENDMODE_BLEND;
            break;
        case BlendMode::Add:
            m = SDL_BLENDMODE_ADD;
            break;
        case BlendMode::Multiply:
            m = SDL_BLENDMODE_MOD;
            break;
    }
    SDL_SetTextureBlendMode(texture_, m);
    blendMode_ = mode;
}

void Texture::SetSmooth(bool linear) {
    const SDL_ScaleMode mode = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    SDL_ScaleMode now = mode;
    // An unchanged mode returns early, without disturbing the renderer. If the query fails, the
    // mode is set anyway.
    if (SDL_GetTextureScaleMode(texture_, &now) == 0 && now == mode) return;
    BeforeChange();
    SDL_SetTextureScaleMode(texture_, mode);
}

}  // namespace Quillmoor::Platform
