#include "platform/ui/ui_renderer.h"

#include "platform/ui/outline.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/render/render_pipeline.h"
#include "platform/render/camera.h"

namespace Quillmoor::Platform::UI {

namespace {
int drawCalls = 0;
int graphicsDrawn = 0;

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float ScreenHeight() {
    return UiScreen::Size().y;
}

void Visit(SceneObject& o, Canvas& canvas, GraphicVisit state, bool isRoot,
           const std::function<void(Graphic&, const GraphicVisit&)>& fn) {
    if (!o.activeInHierarchy()) return;
    if (!isRoot) {
        if (auto* c = o.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting()) return;
    }
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        if (g->ignoreParentGroups) {
            state.alpha = g->alpha();
            state.interactable = g->interactable;
            state.blocksRaycasts = g->blocksRaycasts;
        } else {
            state.alpha *= g->alpha();
            state.interactable = state.interactable && g->interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        }
    }
    auto* mask = o.GetComponent<Mask>();
    bool masking = mask && mask->enabled();
    // The cached look-up answers most objects (layout nodes) without a cast per component.
    for (Component* c : o.GetComponent<Graphic>() ? o.components() : std::vector<Component*>{}) {
        auto* g = dynamic_cast<Graphic*>(c);
        if (!g || !g->isActiveAndEnabled()) continue;
        if (masking && !mask->showMaskGraphic) {
            // Still a touch target: the mask's area catches touches.
            GraphicVisit hidden = state;
            hidden.alpha = 0;
            fn(*g, hidden);
            continue;
        }
        fn(*g, state);
    }
    if (auto* rt = o.GetComponent<RectTransform>()) {
        if (masking) state.clip = Intersect(state.clip, ScreenRectOf(*rt));
        if (auto* m2 = o.GetComponent<RectMask2D>(); m2 && m2->enabled()) {
            Rect r = ScreenRectOf(*rt);
            r.x += m2->padding.left;
            r.y += m2->padding.top;
            r.width -= m2->padding.horizontal();
            r.height -= m2->padding.vertical();
            state.clip = Intersect(state.clip, r);
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) Visit(o.GetChild(i), canvas, state, false, fn);
}

struct Batch {
    Texture* texture = nullptr;
    std::optional<Rect> clip;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

void Flush(Batch& b, Renderer& r) {
    if (b.indices.empty()) return;
    if (b.clip) r.PushClipRect(*b.clip);
    r.DrawGeometry(b.texture, b.vertices, b.indices);
    if (b.clip) r.PopClipRect();
    ++drawCalls;
    b.vertices.clear();
    b.indices.clear();
}

bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}
}  // namespace

Rect ScreenRectOf(const RectTransform& rect) {
    Vector3 c[4];
    rect.GetWorldCorners(c);
    float h = ScreenHeight();
    Vector2 s0 = rect.WorldToScreen(c[0]);
    float x0 = s0.x, x1 = s0.x, y0 = s0.y, y1 = s0.y;
    for (auto& p : c) {
        Vector2 s = rect.WorldToScreen(p);
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y);
        y1 = std::max(y1, s.y);
    }
    return {x0, h - y1, x1 - x0, y1 - y0};
}

std::vector<Canvas*> SortedCanvases() {
    std::vector<Canvas*> list;
    for (Canvas* c : Canvas::Active()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->isRootCanvas() || c->overrideSorting()) list.push_back(c);
    }
    std::stable_sort(list.begin(), list.end(), [](Canvas* a, Canvas* b) {
        bool ca = a->rootCanvas()->renderMode() == RenderMode::ScreenSpaceCamera;
        bool cb = b->rootCanvas()->renderMode() == RenderMode::ScreenSpaceCamera;
        if (ca != cb) return ca;
        return a->sortingOrder() < b->sortingOrder();
    });
    return list;
}

void ForEachGraphicInDrawOrder(Canvas& canvas, const std::function<void(Graphic&, const GraphicVisit&)>& fn) {
    GraphicVisit start;
    // Groups and masks above a nested canvas still apply to it.
    for (SceneObject* p = canvas.sceneObject().parent(); p; p = p->parent()) {
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled()) {
            start.alpha *= g->alpha();
            start.interactable = start.interactable && g->interactable;
            start.blocksRaycasts = start.blocksRaycasts && g->blocksRaycasts;
            if (g->ignoreParentGroups) break;
        }
    }
    Visit(canvas.sceneObject(), canvas, start, true, fn);
}

void UiRenderer::DrawCanvas(Canvas& canvas, Renderer& renderer) {
    float h = ScreenHeight();
    Canvas* root = canvas.rootCanvas();
    Batch batch;
    ForEachGraphicInDrawOrder(canvas, [&](Graphic& g, const GraphicVisit& v) {
        if (v.alpha <= 0) return;
        Color color = g.DrawColor();
        color.a *= v.alpha;
        if (color.a <= 0.0005f) return;
        if (v.clip && (v.clip->width <= 0 || v.clip->height <= 0)) return;
        const UiMesh& mesh = g.Mesh();
        if (mesh.indices.empty()) return;
        SceneObject& o = g.sceneObject();
        // The object's local → screen mapping (affine: the canvas faces the camera).
        Vector3 w0 = o.TransformPoint({0, 0, 0});
        Vector2 s0 = root->WorldToScreen(w0);
        Vector2 sx = root->WorldToScreen(o.TransformPoint({1, 0, 0})) - s0;
        Vector2 sy = root->WorldToScreen(o.TransformPoint({0, 1, 0})) - s0;
        Vector3 p0{s0.x, s0.y, 0}, ax{sx.x, sx.y, 0}, ay{sy.x, sy.y, 0};
        // One pass of the graphic at origin p0; `solid` draws it in that colour (an outline copy).
        auto pass = [&](Vector3 p0, const Color* solid) {
            auto Shade = [&](Color c) {
                return solid ? Color{solid->r, solid->g, solid->b, c.a * color.a * solid->a} : c * color;
            };
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            // Upright rectangles wholly outside their mask are dropped before their texture is
            // made: the rows of a long list out of view would each rasterise their text.
            if (v.clip && mesh.quadsOnly && ax.y == 0 && ay.x == 0 && ax.x > 0 && ay.y > 0) {
                for (const Vertex& q : mesh.vertices) {
                    minX = std::min(minX, q.position.x);
                    maxX = std::max(maxX, q.position.x);
                    minY = std::min(minY, q.position.y);
                    maxY = std::max(maxY, q.position.y);
                }
                const float x0 = p0.x + ax.x * minX, x1 = p0.x + ax.x * maxX;
                const float yTop = h - (p0.y + ay.y * maxY), yBottom = h - (p0.y + ay.y * minY);
                if (x1 < v.clip->x || x0 > v.clip->xMax() || yBottom < v.clip->y || yTop > v.clip->yMax()) {
                    ++graphicsDrawn;
                    return;
                }
                minX = minY = 1e30f;
                maxX = maxY = -1e30f;
            }
            std::size_t base = batch.vertices.size();
            Texture* tex = g.MainTexture(renderer);
            if (tex != batch.texture || !SameClip(batch.clip, v.clip)) {
                Flush(batch, renderer);
                batch.texture = tex;
                batch.clip = v.clip;
                base = 0;
            }
            // Upright rectangles go to the renderer as plain blits: the software renderer fills
            // triangles far slower than it copies rectangles.
            if (mesh.quadsOnly && ax.y == 0 && ay.x == 0 && ax.x > 0 && ay.y > 0) {
                Flush(batch, renderer);
                batch.texture = tex;
                batch.clip = v.clip;
                if (v.clip) renderer.PushClipRect(*v.clip);
                if (auto* img = dynamic_cast<Image*>(&g); img && tex && mesh.vertices.size() > 4) {
                    Rect r = g.rectTransform().rect();
                    float x0 = p0.x + ax.x * r.x, x1 = p0.x + ax.x * r.xMax();
                    float yTop = h - (p0.y + ay.y * r.yMax()), yBottom = h - (p0.y + ay.y * r.y);
                    Rect dst{x0, yTop, x1 - x0, yBottom - yTop};
                    bool visible = !v.clip || !(dst.xMax() < v.clip->x || dst.x > v.clip->xMax() ||
                                                dst.yMax() < v.clip->y || dst.y > v.clip->yMax());
                    Texture* composed = visible ? img->ComposedTexture(renderer, int(std::lround(dst.width)),
                                                                       int(std::lround(dst.height)))
                                                : nullptr;
                    if (composed || !visible) {
                        if (composed) {
                            renderer.DrawTexture(*composed, nullptr, dst, Shade(mesh.vertices[0].color));
                            ++drawCalls;
                        }
                        if (v.clip) renderer.PopClipRect();
                        ++graphicsDrawn;
                        return;
                    }
                }
                float tw = tex ? float(tex->width()) : 1, th = tex ? float(tex->height()) : 1;
                for (std::size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
                    const Vertex& a = mesh.vertices[q];       // bottom-left
                    const Vertex& c2 = mesh.vertices[q + 2];  // top-right
                    float x0 = p0.x + ax.x * a.position.x, x1 = p0.x + ax.x * c2.position.x;
                    float yTop = h - (p0.y + ay.y * c2.position.y), yBottom = h - (p0.y + ay.y * a.position.y);
                    Rect dst{x0, yTop, x1 - x0, yBottom - yTop};
                    if (dst.width <= 0 || dst.height <= 0) continue;
                    if (v.clip && (dst.xMax() < v.clip->x || dst.x > v.clip->xMax() || dst.yMax() < v.clip->y ||
                                   dst.y > v.clip->yMax()))
                        continue;
                    Color vc = Shade(a.color);
                    if (tex) {
                        Rect src{a.uv.x * tw, c2.uv.y * th, (c2.uv.x - a.uv.x) * tw, (a.uv.y - c2.uv.y) * th};
                        renderer.DrawTexture(*tex, &src, dst, vc);
                    } else if (vc.a >= 1) {
                        // Opaque fills need no blending (a full-screen backdrop is a million pixels).
                        renderer.FillRect(dst, vc, BlendMode::None);
                    } else {
                        renderer.FillRect(dst, vc);
                    }
                    ++drawCalls;
                }
                if (v.clip) renderer.PopClipRect();
                ++graphicsDrawn;
                return;
            }
            for (const Vertex& src : mesh.vertices) {
                Vertex d = src;
                float wx = p0.x + ax.x * src.position.x + ay.x * src.position.y;
                float wy = p0.y + ax.y * src.position.x + ay.y * src.position.y;
                d.position = {wx, h - wy};
                d.color = Shade(src.color);
                minX = std::min(minX, d.position.x);
                maxX = std::max(maxX, d.position.x);
                minY = std::min(minY, d.position.y);
                maxY = std::max(maxY, d.position.y);
                batch.vertices.push_back(d);
            }
            if (v.clip &&
                (maxX < v.clip->x || minX > v.clip->xMax() || maxY < v.clip->y || minY > v.clip->yMax())) {
                batch.vertices.resize(base);  // fully clipped away
                return;
            }
            for (int i : mesh.indices) batch.indices.push_back(int(base) + i);
            ++graphicsDrawn;
        };
        if (auto* outline = o.GetComponent<Outline>(); outline && outline->enabled()) {
            const Vector2 d = outline->effectDistance;
            const Color oc = outline->effectColor;
            for (Vector2 k : {Vector2{d.x, d.y}, Vector2{d.x, -d.y}, Vector2{-d.x, d.y}, Vector2{-d.x, -d.y}})
                pass(Vector3{p0.x + ax.x * k.x + ay.x * k.y, p0.y + ax.y * k.x + ay.y * k.y, 0}, &oc);
        }
        pass(p0, nullptr);
    });
    Flush(batch, renderer);
}

Event<>& UiRenderer::WillRenderCanvases() {
    static Event<> event;
    return event;
}

namespace {
// Raised by the pipeline before its cameras, so canvases a camera draws see it too.
bool g_raisedThisFrame = false;
}  // namespace

void UiRenderer::DrawAll(Renderer& renderer) {
    if (!g_raisedThisFrame) WillRenderCanvases().Raise();
    g_raisedThisFrame = false;
    drawCalls = 0;
    graphicsDrawn = 0;
    // Canvases a camera draws went with that camera's world sprites.
    for (Canvas* c : SortedCanvases())
        if (!c->DrawingCamera()) DrawCanvas(*c, renderer);
}

void UiRenderer::EnsureHooked() {
    static ScopedConnection hook;
    static RenderPipeline* hookedTo = nullptr;
    RenderPipeline* p = RenderPipeline::Current();
    if (!p) return;
    if (hook.Connected() && hookedTo == p) return;
    hookedTo = p;
    // Above the cameras' world drawing, below developer overlays.
    hook = p->AddOverlay(1000, [](Renderer& r) { DrawAll(r); });
    static ScopedConnection before;
    if (!before.Connected())
        before = RenderPipeline::BeforeCameras().Subscribe([] {
            WillRenderCanvases().Raise();
            g_raisedThisFrame = true;
        });
    RenderPipeline::SetCameraItemSource([](Camera& cam, std::vector<RenderPipeline::CameraItem>& out) {
        for (Canvas* c : SortedCanvases()) {
            if (c->DrawingCamera() != &cam) continue;
            Ref<Canvas> canvas(c);
            out.push_back({c->sortingLayerID(), c->EffectiveSortingOrder(), [canvas](Renderer& r) {
                               if (Canvas* live = canvas.Get()) DrawCanvas(*live, r);
                           }});
        }
    });
}

int UiRenderer::lastDrawCalls() {
    return drawCalls;
}
int UiRenderer::lastGraphicsDrawn() {
    return graphicsDrawn;
}

}  // namespace Quillmoor::Platform::UI
