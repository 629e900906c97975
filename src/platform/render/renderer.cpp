#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Quillmoor::Platform {

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

Vector2Int Renderer::OutputSize() const {
    if (outputOverride_.x > 0) return outputOverride_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

void Renderer::SetOutputSize(Vector2Int size) {
    outputOverride_ = size;
    SDL_Rect vp{0, 0, size.x, size.y};
    SDL_RenderSetViewport(renderer_, size.x > 0 ? &vp : nullptr);
}

void Renderer::SetColor(Color c) {
    SDL_SetRenderDrawColor(renderer_, c.R8(), c.G8(), c.B8(), c.A8());
}

void Renderer::Clear(Color color) {
    // Clear ignores the clip rect in SDL; a clear inside a clip fills the clip.
    if (!clips_.empty()) {
        FillRect(clips_.back(), color);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SetColor(color);
    if (outputOverride_.x > 0) {
        // SDL clears the whole target; a surface larger than the screen only needs the screen part.
        SDL_Rect r{0, 0, outputOverride_.x, outputOverride_.y};
        SDL_RenderFillRect(renderer_, &r);
    } else {
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
}

void Renderer::FillRect(const Rect& rect, Color color) {
    SetColor(color);
    SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFillRectF(renderer_, &r);
    ++drawCalls_;
}

void Renderer::DrawRect(const Rect& rect, Color color, float thickness) {
    if (thickness <= 1) {
        SetColor(color);
        SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
        SDL_RenderDrawRectF(renderer_, &r);
        ++drawCalls_;
        return;
    }
    float t = std::min({thickness, rect.width / 2, rect.height / 2});
    FillRect({rect.x, rect.y, rect.width, t}, color);
    FillRect({rect.x, rect.y + rect.height - t, rect.width, t}, color);
    FillRect({rect.x, rect.y + t, t, rect.height - 2 * t}, color);
    FillRect({rect.x + rect.width - t, rect.y + t, t, rect.height - 2 * t}, color);
}

void Renderer::DrawLine(Vector2 a, Vector2 b, Color color) {
    SetColor(color);
    SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
    ++drawCalls_;
}

void Renderer::DrawTexture(const Texture& texture, const Rect* src, const Rect& dst, Color tint,
                           float rotationDegrees, const Vector2* pivot, bool flipX, bool flipY) {
    SDL_Texture* t = texture.Native();
    SDL_SetTextureColorMod(t, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(t, tint.A8());
    SDL_Rect s{};
    if (src)
        s = SDL_Rect{static_cast<int>(std::lround(src->x)), static_cast<int>(std::lround(src->y)),
                     static_cast<int>(std::lround(src->width)), static_cast<int>(std::lround(src->height))};
    SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
    int flip = SDL_FLIP_NONE;
    if (flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY) flip |= SDL_FLIP_VERTICAL;
    if (rotationDegrees == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, t, src ? &s : nullptr, &d);
    } else {
        SDL_FPoint c{pivot ? pivot->x : dst.width / 2, pivot ? pivot->y : dst.height / 2};
        SDL_RenderCopyExF(renderer_, t, src ? &s : nullptr, &d, rotationDegrees, &c,
                          static_cast<SDL_RendererFlip>(flip));
    }
    ++drawCalls_;
}

void Renderer::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    if (vertices.empty()) return;
    std::vector<SDL_Vertex> v;
    v.reserve(vertices.size());
    for (const auto& x : vertices) {
        v.push_back(SDL_Vertex{SDL_FPoint{x.position.x, x.position.y},
                               SDL_Color{x.color.R8(), x.color.G8(), x.color.B8(), x.color.A8()},
                               SDL_FPoint{x.uv.x, x.uv.y}});
    }
    SDL_RenderGeometry(renderer_, texture ? texture->Native() : nullptr, v.data(), static_cast<int>(v.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    ++drawCalls_;
}

void Renderer::PushClipRect(const Rect& rect) {
    Rect r = rect;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        float x0 = std::max(r.x, p.x), y0 = std::max(r.y, p.y);
        float x1 = std::min(r.xMax(), p.xMax()), y1 = std::min(r.yMax(), p.yMax());
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(r);
    ApplyClip();
}

void Renderer::PopClipRect() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void Renderer::ApplyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& c = clips_.back();
    SDL_Rect r{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
               static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height))};
    if (r.w <= 0 || r.h <= 0)
        r = SDL_Rect{-1, -1, 1, 1};  // clip everything (an empty rect disables clipping)
    SDL_RenderSetClipRect(renderer_, &r);
}

Image Renderer::ReadPixels() const {
    Vector2Int size = OutputSize();
    Image img(size.x, size.y);
    if (size.x <= 0 || size.y <= 0) return img;
    SDL_Rect r{0, 0, size.x, size.y};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, img.pixels().data(), size.x * 4) != 0)
        return Image{};
    return img;
}

}  // namespace Quillmoor::Platform
