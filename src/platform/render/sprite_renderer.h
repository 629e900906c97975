#pragma once
// SpriteRenderer: draws a Sprite in the world at its object's transform, tinted by `color`,
// ordered with every other Renderable by (sortingLayer, sortingOrder). Sliced mode stretches a
// nine-slice sprite to `size` (world units) keeping its borders.
// SpriteMask: a rectangle in the world (its sprite's bounds); sprite renderers that ask for it
// draw only inside (or only outside) the masks that cover their sorting order. Masks are
// rectangles on screen: a rotated mask clips to its screen bounds.

#include <memory>
#include <vector>

#include "platform/render/renderable.h"
#include "platform/render/sprite.h"

namespace Quillmoor::Platform {

struct WorldQuad;
enum class SpriteDrawMode { Simple, Sliced };
enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Renderable {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vector2 size{1, 1};  // sliced mode, world units
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
    // Draw as a texture copy whenever the sprite lands on screen as an upright rectangle (the
    // renderer's fast copies); off, every sprite is drawn as geometry, as the 2D scenes are.
    bool copyWhenUpright = false;

    // World-space bounds of what it draws (axis-aligned; empty without a sprite).
    Rect WorldBounds() const;

    void Render(RenderContext& context) override;

private:
    bool DrawUprightCopy(RenderContext& context, const WorldQuad& quad, const Texture& texture);
};

class SpriteMask : public Renderable {
public:
    SpriteMask();
    SpriteMask(const SpriteMask& other);
    ~SpriteMask() override;

    std::shared_ptr<Sprite> sprite;
    // With a custom range the mask applies only to renderers with back < sortingOrder <= front.
    bool isCustomRangeActive = false;
    int frontSortingOrder = 0;
    int backSortingOrder = 0;

    bool Affects(int sortingOrder) const;
    void Render(RenderContext&) override {}  // masks draw nothing themselves

    static const std::vector<SpriteMask*>& All();
};

// Draws a textured quad list in the world: each quad is 4 local corners (object space, y up,
// order top-left, top-right, bottom-right, bottom-left) with a source rect in texture pixels.
struct WorldQuad {
    Vector2 corners[4];
    Rect src;
    Color color = Color::White();
};
// With `clip` (canvas pixels) the quads are cut to it here rather than by the renderer's clip
// rect: SDL 2.26's software renderer drops textured triangles when a clip rect is set.
void DrawWorldQuads(RenderContext& context, const SceneObject& object, const Texture* texture,
                    const std::vector<WorldQuad>& quads, const Rect* clip = nullptr);

// The same in two steps, for quads drawn more than once (through several mask rectangles): their
// corners in canvas pixels, four a quad in order, then the drawing from those.
void CanvasCorners(RenderContext& context, const SceneObject& object, const std::vector<WorldQuad>& quads,
                   std::vector<Vector2>& corners);
void DrawCanvasQuads(RenderContext& context, const Texture* texture, const std::vector<WorldQuad>& quads,
                     const std::vector<Vector2>& corners, const Rect* clip = nullptr);

// Canvas-space axis-aligned bounds of local corners.
Rect CanvasBounds(RenderContext& context, const SceneObject& object, const Vector2* corners, int count);

}  // namespace Quillmoor::Platform
