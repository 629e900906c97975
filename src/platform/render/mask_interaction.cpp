/*
 * Draws world quads through sprite masks by clipping them to screen rectangles. The active masks
 * become rectangles, the rectangles become a disjoint region, and the quads are drawn once for
 * each part of that region their bounds reach. Mask rectangles and regions are kept between calls
 * in function statics without a lock, so masked drawing has to stay on one thread.
 */
#include "platform/render/mask_interaction.h"

#include <algorithm>
#include <cfloat>

#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// The screen rectangles of the masks that apply to `sortingOrder`. Every masked renderer of a
// pass asks for them: each mask's rectangle is kept while the camera's placement, every
// transform, the tree and the mask's own corners stay as they were.
std::vector<Rect> ActiveMasks(RenderContext& ctx, int sortingOrder) {
    struct Kept {
        const SpriteMask* mask = nullptr;
        Vector2 corners[4];
        Rect rect;
    };
    // Slots run parallel to SpriteMask::All(): slot i belongs to the mask at index i.
    static std::vector<Kept> kept;
    static std::uint64_t keptView = 0, keptTransforms = 0, keptTree = 0;
    const std::uint64_t view = ctx.ViewStamp();
    // Any changed stamp drops every slot, since a parent's move or a camera change can shift a
    // mask whose own corners are the same.
    if (view != keptView || SceneObject::TransformVersion() != keptTransforms || SceneObject::TreeVersion() != keptTree) {
        kept.clear();
        keptView = view;
        keptTransforms = SceneObject::TransformVersion();
        keptTree = SceneObject::TreeVersion();
    }
    const auto sameCorners = [](const Vector2* a, const Vector2* b) {
        for (int k = 0; k < 4; ++k)
            if (!(a[k].x == b[k].x && a[k].y == b[k].y)) return false;
        return true;
    };
    const auto& all = SpriteMask::All();
    // Also refills the list after the clear above. A fresh slot has a null mask, so it cannot
    // match and is worked out on first use.
    if (kept.size() != all.size()) kept.assign(all.size(), Kept{});
    std::vector<Rect> masks;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SpriteMask* m = all[i];
        // A skipped mask leaves its slot alone; the slot is checked again when that mask next
        // applies.
        if (!m->isActiveAndEnabled() || !m->sprite || !m->Affects(sortingOrder)) continue;
        const Sprite& s = *m->sprite;
        const Vector2 sz = s.size();
        // The pivot is a fraction of the size: a 2x4 sprite with pivot (0.5, 0.5) runs from (-1,
        // -2) to (1, 2) around the object's origin.
        const float x0 = -s.pivot().x * sz.x, y0 = -s.pivot().y * sz.y;
        const Vector2 corners[4] = {{x0, y0}, {x0 + sz.x, y0}, {x0 + sz.x, y0 + sz.y}, {x0, y0 + sz.y}};
        Kept& k = kept[i];
        // The pointer check catches a list that changed order, the corner check a sprite whose
        // size or pivot changed.
        if (k.mask != m || !sameCorners(k.corners, corners)) {
            k.mask = m;
            std::copy(corners, corners + 4, k.corners);
            k.rect = CanvasBounds(ctx, m->sceneObject(), corners, 4);
        }
        masks.push_back(k.rect);
    }
    return masks;
}

// Compares exactly and in order. The same rectangles in another order count as different, which
// costs a recomputation but not a wrong region.
bool SameRects(const std::vector<Rect>& a, const std::vector<Rect>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height)
            return false;
    return true;
}

// Every masked renderer of a frame meets the same masks: the region is worked out once for them.
const std::vector<Rect>& CachedRegion(const std::vector<Rect>& masks, const Rect& screen, bool inside) {
    struct Entry {
        std::vector<Rect> masks;
        Rect screen{};
        bool valid = false;
        std::vector<Rect> region;
    };
    // One entry per mode, so inside and outside renderers do not push out each other's region. The
    // returned reference holds until the next call with the same mode.
    static Entry entries[2];
    Entry& e = entries[inside ? 1 : 0];
    // Without the valid flag, an unused entry would match an empty mask list on a zero-sized
    // screen.
    if (!e.valid || !SameRects(e.masks, masks) || !SameRects({e.screen}, {screen})) {
        e.masks = masks;
        e.screen = screen;
        e.region = MaskRegion(masks, screen, inside);
        e.valid = true;
    }
    return e.region;
}

}  // namespace

// Example: inside masks x 10..30, y 10..30 and x 20..40, y 20..40, the result is three rectangles:
// x 10..30 for y 10..20, x 10..40 for y 20..30, and x 20..40 for y 30..40.
std::vector<Rect> MaskRegion(const std::vector<Rect>& masks, const Rect& screen, bool inside) {
    // Horizontal bands between the masks' edges; in each, the covered spans are merged, and a
    // rectangle that goes on unchanged from the band above is extended instead of repeated.
    std::vector<Rect> clipped;
    // The screen's own edges are included so that the outside region gets bands above and below
    // the masks. With no masks there is a single band: the whole screen outside, nothing inside.
    std::vector<float> ys{screen.y, screen.yMax()};
    for (const Rect& m : masks) {
        const Rect c = Intersect(m, screen);
        if (c.width <= 0 || c.height <= 0) continue;
        clipped.push_back(c);
        ys.push_back(c.y);
        ys.push_back(c.yMax());
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<Rect> done;
    std::vector<Rect> open;  // rectangles that reach the current band's top
    std::vector<std::pair<float, float>> spans;
    // Every clipped top and bottom is a band edge, so a mask covers a band completely or not at
    // all. Its span is therefore the same over the band's full height.
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const float y0 = ys[i], y1 = ys[i + 1];
        spans.clear();
        for (const Rect& c : clipped)
            if (c.y <= y0 && c.yMax() >= y1) spans.emplace_back(c.x, c.xMax());
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<float, float>> merged;
        for (const auto& s : spans) {
            // Touching spans join too, so 10..20 and 20..30 become 10..30. The max keeps the
            // longer end when one span lies within another.
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        std::vector<std::pair<float, float>> wanted;
        if (inside) {
            wanted = merged;
        } else {
            // x is the right end of what is covered so far, and each gap before the next span is
            // kept. With a screen of 0..100 and spans 10..30 and 50..60, that leaves 0..10, 30..50
            // and 60..100.
            float x = screen.x;
            for (const auto& s : merged) {
                if (s.first > x) wanted.emplace_back(x, s.first);
                x = std::max(x, s.second);
            }
            if (x < screen.xMax()) wanted.emplace_back(x, screen.xMax());
        }
        std::vector<Rect> next;
        for (const auto& w : wanted) {
            // The match is exact; an edge that differs by rounding merely starts a new rectangle.
            auto it = std::find_if(open.begin(), open.end(), [&](const Rect& r) {
                return r.x == w.first && r.xMax() == w.second && r.yMax() == y0;
            });
            if (it != open.end()) {
                Rect r = *it;
                r.height = y1 - r.y;
                next.push_back(r);
                // Taking out the extended rectangle leaves in open only those that ended at y0,
                // which then move to done.
                open.erase(it);
            } else {
                next.push_back({w.first, y0, w.second - w.first, y1 - y0});
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    // Rectangles that reach the last band have no later band to close them.
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

void DrawWorldQuadsMasked(RenderContext& ctx, const SceneObject& object, const Texture* texture,
                          const std::vector<WorldQuad>& quads, SpriteMaskInteraction interaction, int sortingOrder) {
    if (quads.empty()) return;
    if (interaction == SpriteMaskInteraction::None) {
        DrawWorldQuads(ctx, object, texture, quads);
        return;
    }
    const std::vector<Rect> masks = ActiveMasks(ctx, sortingOrder);
    const bool inside = interaction == SpriteMaskInteraction::VisibleInsideMask;
    // Without an active mask, outside means everywhere and inside means nowhere.
    if (masks.empty()) {
        if (!inside) DrawWorldQuads(ctx, object, texture, quads);
        return;  // nothing to be seen through
    }
    const Vector2Int out = ctx.renderer.OutputSize();
    const Rect screen{0, 0, static_cast<float>(out.x), static_cast<float>(out.y)};
    // The corners are placed once for the reach and every rectangle drawn through.
    thread_local std::vector<Vector2> corners;
    CanvasCorners(ctx, object, quads, corners);
    // Only the region's rectangles that the quads reach are drawn through.
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    // Corners come four to a quad. The bounds start inverted, so the first corner replaces them.
    for (std::size_t i = 0; i < corners.size(); i += 4) {
        float bx0 = FLT_MAX, by0 = FLT_MAX, bx1 = -FLT_MAX, by1 = -FLT_MAX;
        for (std::size_t k = i; k < i + 4; ++k) {
            bx0 = std::min(bx0, corners[k].x);
            by0 = std::min(by0, corners[k].y);
            bx1 = std::max(bx1, corners[k].x);
            by1 = std::max(by1, corners[k].y);
        }
        const Rect b{bx0, by0, bx1 - bx0, by1 - by0};  // as CanvasBounds makes it
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.xMax());
        y1 = std::max(y1, b.yMax());
    }
    const Rect reach{x0, y0, x1 - x0, y1 - y0};
    // A quad crossing several parts of the region is drawn once per part, clipped to r. Parts
    // beyond the quads' joint bounds cost no draw call.
    for (const Rect& r : CachedRegion(masks, screen, inside))
        if (Overlaps(r, reach)) DrawCanvasQuads(ctx, texture, quads, corners, &r);
}

}  // namespace Quillmoor::Platform
