#include "platform/ui/canvas.h"

#include "platform/render/sorting_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_renderer.h"

namespace Quillmoor::Platform::UI {

namespace {
std::function<Vector2()>& ScreenProvider() {
    static std::function<Vector2()> provider;
    return provider;
}
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

Vector2 UiScreen::Size() {
    if (auto& p = ScreenProvider()) return p();
    int w = Screen::width(), h = Screen::height();
    if (w > 0 && h > 0) return {float(w), float(h)};
    return {720, 1280};
}
void UiScreen::SetSizeProvider(std::function<Vector2()> provider) {
    ScreenProvider() = std::move(provider);
}

Canvas::~Canvas() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Canvas::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    EnsureRectTransform(sceneObject());
    UiRenderer::EnsureHooked();
}
void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}
const std::vector<Canvas*>& Canvas::Active() {
    return Registry();
}

bool Canvas::isRootCanvas() const {
    SceneObject* p = sceneObject().parent();
    return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
        if (auto* pc = p->GetComponent<Canvas>(); pc && pc->enabled()) c = pc;
    return c;
}

Canvas* Canvas::sortingCanvas() {
    if (overrideSorting_ || isRootCanvas()) return this;
    SceneObject* p = sceneObject().parent();
    Canvas* parent = p ? p->GetComponentInParent<Canvas>() : nullptr;
    return parent ? parent->sortingCanvas() : this;
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending in log space keeps "half width, half height" symmetric for any aspect.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    return std::pow(2.0f, lw + (lh - lw) * m);
}

namespace {
Camera* CameraOf(const Canvas& c) {
    return c.renderMode() == RenderMode::ScreenSpaceCamera ? dynamic_cast<Camera*>(c.worldCamera()) : nullptr;
}
}  // namespace

std::string Canvas::sortingLayerName() const {
    return SortingLayer::IDToName(sortingLayerID_);
}

void Canvas::SetSortingLayerName(std::string_view name) {
    sortingLayerID_ = SortingLayer::NameToID(name);
}

Camera* Canvas::DrawingCamera() {
    auto live = [](Camera* cam) { return cam && cam->isActiveAndEnabled() && !cam->targetTexture ? cam : nullptr; };
    if (Camera* own = live(CameraOf(*this))) return own;
    Canvas* root = rootCanvas();
    return root && root != this ? live(CameraOf(*root)) : nullptr;
}

void Canvas::UpdateCanvas() {
    if (isRootCanvas()) {
        Vector2 screen = UiScreen::Size();
        if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            SetScaleFactor(scaler->ComputeScaleFactor(screen));
        SceneObject& o = sceneObject();
        RectTransform& rt = EnsureRectTransform(o);
        // The root fills the screen: an overlay's world space is screen pixels.
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.SetPivot({0.5f, 0.5f});
        rt.SetSizeDelta(screen / scaleFactor_);
        Vector3 z = o.localPosition();
        SceneObject* parent = o.parent();
        Vector3 world{screen.x / 2, screen.y / 2, z.z};
        float unit = scaleFactor_;
        if (Camera* cam = CameraOf(*this)) {
            // In front of the camera, sized so that it fills the view exactly.
            world = cam->ScreenToWorldPoint({screen.x / 2, screen.y / 2, planeDistance_});
            Vector3 up = cam->ScreenToWorldPoint({screen.x / 2, screen.y / 2 + 1, planeDistance_});
            unit *= Vector3::Distance(world, up);
        }
        o.SetLocalScale({unit, unit, 1});
        if (parent)
            o.SetPosition(world);
        else
            o.SetLocalPosition(world);
        // A still canvas is laid out as it was: no transform, tree or rectangle moved since a pass
        // that itself changed nothing.
        const auto versions = [] {
            return std::array<std::uint64_t, 3>{SceneObject::TransformVersion(), SceneObject::TreeVersion(),
                                                RectTransform::Version()};
        };
        const auto before = versions();
        if (before != stillAt_) {
            rt.ApplyTree();
            stillAt_ = versions() == before ? before : std::array<std::uint64_t, 3>{};
        }
    }
    LayoutRebuilder::RebuildPending(sceneObject());
}

void Canvas::ForceUpdateCanvases() {
    auto list = Registry();
    for (Canvas* c : list)
        if (c->isRootCanvas()) c->UpdateCanvas();
}

void Canvas::LateUpdate() {
    if (isRootCanvas()) UpdateCanvas();
}

Vector2 Canvas::ScreenToWorld(Vector2 screen) const {
    if (Camera* cam = CameraOf(*this)) return cam->ScreenToWorldPoint({screen.x, screen.y, planeDistance_}).xy();
    return screen;
}
Vector2 Canvas::WorldToScreen(Vector3 world) const {
    if (Camera* cam = CameraOf(*this)) return cam->WorldToScreenPoint(world).xy();
    return world.xy();
}

Canvas& AddScreenCanvas(SceneObject& root, int sortingOrder, Vector2 reference) {
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = reference;
    scaler.matchWidthOrHeight = 0.5f;
    root.AddComponent<GraphicRaycaster>();
    return canvas;
}

GroupState ResolveGroups(const SceneObject& object) {
    GroupState s;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (!o->activeInHierarchy()) continue;
        auto* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        s.alpha *= g->alpha();
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        if (g->ignoreParentGroups) break;
    }
    return s;
}

}  // namespace Quillmoor::Platform::UI
