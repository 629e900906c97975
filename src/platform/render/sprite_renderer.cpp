#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/mask_interaction.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform {

namespace {

std::vector<SpriteMask*>& Masks() {
    static std::vector<SpriteMask*> masks;
    return masks;
}

// Local rectangle of a sprite (or a sliced size) around its pivot, y up.
Rect LocalRect(const Sprite& s, Vector2 worldSize) {
    return Rect{-s.pivot().x * worldSize.x, -s.pivot().y * worldSize.y, worldSize.x, worldSize.y};
}

// Sutherland–Hodgman against one axis-aligned edge, carrying uv and colour along.
void ClipEdge(std::vector<Vertex>& poly, int axis, float bound, bool keepGreater) {
    thread_local std::vector<Vertex> out;
    out.clear();
    auto coord = [axis](const Vertex& v) { return axis == 0 ? v.position.x : v.position.y; };
    auto inside = [&](const Vertex& v) { return keepGreater ? coord(v) >= bound : coord(v) <= bound; };
    auto lerp = [](const Vertex& a, const Vertex& b, float t) {
        Vertex v;
        v.position = a.position + (b.position - a.position) * t;
        v.uv = a.uv + (b.uv - a.uv) * t;
        v.color = Color(a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                        a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t);
        return v;
    };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % poly.size()];
        const bool ina = inside(a), inb = inside(b);
        if (ina) out.push_back(a);
        if (ina != inb) out.push_back(lerp(a, b, (bound - coord(a)) / (coord(b) - coord(a))));
    }
    poly.swap(out);
}

}  // namespace

void CanvasCorners(RenderContext& ctx, const SceneObject& object, const std::vector<WorldQuad>& quads,
                   std::vector<Vector2>& corners) {
    corners.clear();
    corners.reserve(quads.size() * 4);
    for (const WorldQuad& q : quads)
        for (int k = 0; k < 4; ++k)
            corners.push_back(ctx.WorldToCanvas(object.TransformPoint(Vector3(q.corners[k].x, q.corners[k].y, 0))));
}

void DrawCanvasQuads(RenderContext& ctx, const Texture* texture, const std::vector<WorldQuad>& quads,
                     const std::vector<Vector2>& corners, const Rect* clip) {
    if (quads.empty()) return;
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;
    // Kept between calls: a frame draws thousands of quads, and the renderer copies what it is given.
    thread_local std::vector<Vertex> verts;
    thread_local std::vector<int> idx;
    thread_local std::vector<Vertex> poly;
    verts.clear();
    idx.clear();
    verts.reserve(quads.size() * 4);
    idx.reserve(quads.size() * 6);
    const float tw = texture ? static_cast<float>(texture->width()) : 1.0f;
    const float th = texture ? static_cast<float>(texture->height()) : 1.0f;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const WorldQuad& q = quads[i];
        const Vector2 uv[4] = {{q.src.x / tw, q.src.y / th},
                               {q.src.xMax() / tw, q.src.y / th},
                               {q.src.xMax() / tw, q.src.yMax() / th},
                               {q.src.x / tw, q.src.yMax() / th}};
        poly.clear();
        for (int k = 0; k < 4; ++k) poly.push_back(Vertex{corners[i * 4 + static_cast<std::size_t>(k)], q.color, uv[k]});
        if (clip) {
            ClipEdge(poly, 0, clip->x, true);
            ClipEdge(poly, 0, clip->xMax(), false);
            ClipEdge(poly, 1, clip->y, true);
            ClipEdge(poly, 1, clip->yMax(), false);
            if (poly.size() < 3) continue;
        }
        const int base = static_cast<int>(verts.size());
        verts.insert(verts.end(), poly.begin(), poly.end());
        for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) {
            idx.push_back(base);
            idx.push_back(base + k);
            idx.push_back(base + k + 1);
        }
    }
    if (verts.empty()) return;
    ctx.renderer.DrawGeometry(texture, verts, idx);
}

void DrawWorldQuads(RenderContext& ctx, const SceneObject& object, const Texture* texture,
                    const std::vector<WorldQuad>& quads, const Rect* clip) {
    if (quads.empty()) return;
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;
    thread_local std::vector<Vector2> corners;
    CanvasCorners(ctx, object, quads, corners);
    DrawCanvasQuads(ctx, texture, quads, corners, clip);
}

Rect CanvasBounds(RenderContext& ctx, const SceneObject& object, const Vector2* corners, int count) {
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (int k = 0; k < count; ++k) {
        const Vector2 p = ctx.WorldToCanvas(object.TransformPoint(Vector3(corners[k].x, corners[k].y, 0)));
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (count == 0) return {};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool SpriteRenderer::DrawUprightCopy(RenderContext& ctx, const WorldQuad& q, const Texture& texture) {
    Vector2 c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = ctx.WorldToCanvas(sceneObject().TransformPoint(Vector3(q.corners[k].x, q.corners[k].y, 0)));
    // Top-left, top-right, bottom-right, bottom-left on screen, edges along the axes.
    constexpr float eps = 1e-3f;
    const bool upright = std::fabs(c[0].y - c[1].y) < eps && std::fabs(c[2].y - c[3].y) < eps &&
                         std::fabs(c[0].x - c[3].x) < eps && std::fabs(c[1].x - c[2].x) < eps && c[1].x > c[0].x &&
                         c[3].y > c[0].y;
    if (!upright) return false;
    const Rect dst{c[0].x, c[0].y, c[1].x - c[0].x, c[3].y - c[0].y};
    ctx.renderer.DrawTexture(texture, &q.src, dst, q.color);
    return true;
}

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) return {};
    const Vector2 sz = drawMode == SpriteDrawMode::Sliced ? size : sprite->size();
    const Rect lr = LocalRect(*sprite, sz);
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (Vector2 c : {Vector2{lr.x, lr.y}, Vector2{lr.xMax(), lr.y}, Vector2{lr.xMax(), lr.yMax()}, Vector2{lr.x, lr.yMax()}}) {
        const Vector3 w = sceneObject().TransformPoint(Vector3(c.x, c.y, 0));
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Render(RenderContext& ctx) {
    if (!sprite || color.a <= 0) return;
    const Sprite& s = *sprite;
    std::vector<WorldQuad> quads;
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    auto quad = [&](Rect src, float lx0, float ly0, float lx1, float ly1) {  // local, y up (ly1 top)
        WorldQuad q;
        q.corners[0] = {lx0 * fx, ly1 * fy};
        q.corners[1] = {lx1 * fx, ly1 * fy};
        q.corners[2] = {lx1 * fx, ly0 * fy};
        q.corners[3] = {lx0 * fx, ly0 * fy};
        q.src = src;
        q.color = color;
        quads.push_back(q);
    };
    if (drawMode == SpriteDrawMode::Sliced && !s.border().IsZero()) {
        const Rect lr = LocalRect(s, size);
        // Slice in a y-down space: dst y is minus local y.
        const Rect dst{lr.x, -lr.yMax(), lr.width, lr.height};
        for (const auto& slice : s.NineSlice(dst, 1.0f / s.pixelsPerUnit()))
            quad(slice.src, slice.dst.x, -slice.dst.yMax(), slice.dst.xMax(), -slice.dst.y);
    } else {
        const Rect lr = LocalRect(s, drawMode == SpriteDrawMode::Sliced ? size : s.size());
        quad(s.rect(), lr.x, lr.y, lr.xMax(), lr.yMax());
    }

    if (maskInteraction == SpriteMaskInteraction::None) {
        if (copyWhenUpright && quads.size() == 1 && s.texture() && DrawUprightCopy(ctx, quads.front(), *s.texture()))
            return;
        DrawWorldQuads(ctx, sceneObject(), s.texture().get(), quads);
        return;
    }
    DrawWorldQuadsMasked(ctx, sceneObject(), s.texture().get(), quads, maskInteraction, sortingOrder);
}

SpriteMask::SpriteMask() { Masks().push_back(this); }
SpriteMask::SpriteMask(const SpriteMask& o)
    : Renderable(o), sprite(o.sprite), isCustomRangeActive(o.isCustomRangeActive),
      frontSortingOrder(o.frontSortingOrder), backSortingOrder(o.backSortingOrder) {
    Masks().push_back(this);
}
SpriteMask::~SpriteMask() { Masks().erase(std::remove(Masks().begin(), Masks().end(), this), Masks().end()); }

bool SpriteMask::Affects(int order) const {
    return !isCustomRangeActive || (order > backSortingOrder && order <= frontSortingOrder);
}

const std::vector<SpriteMask*>& SpriteMask::All() { return Masks(); }

}  // namespace Quillmoor::Platform
