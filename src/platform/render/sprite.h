#pragma once
// Sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and nine-slice borders.
//   rect: texture pixels, origin top-left, y down (the Renderer's source-rect convention)
//   pivot: normalised within the rect, (0, 0) bottom-left, (0.5, 0.5) centre (y up, like the world)
//   border: left, bottom, right, top in texture pixels (nine-slice); zero = not sliced
// Shared by std::shared_ptr; a sprite keeps its texture alive.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

class Sprite {
public:
    // rect.width/height <= 0 take the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {},
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          SpriteBorder border = {});

    std::string name;
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const SpriteBorder& border() const { return border_; }
    // Size in world units (rect / pixels per unit).
    Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

    // The nine source/destination pairs for drawing into `dst` (canvas pixels, y down), in rows top
    // to bottom, left to right. Borders keep their pixel size scaled by `borderScale`, shrinking
    // together when dst is smaller than the borders; empty parts are left out.
    struct Slice {
        Rect src;
        Rect dst;
    };
    std::vector<Slice> NineSlice(const Rect& dst, float borderScale = 1.0f) const;

    // Used by Sprite::Create; public so sprites can be made for textures that do not exist yet
    // (tests, atlases filled later).
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, SpriteBorder border);

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    SpriteBorder border_;
};

}  // namespace Quillmoor::Platform
