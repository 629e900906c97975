/*
 * Draws one frame in a fixed order: the before-cameras event, cameras that have a target texture,
 * cameras that draw to the output, then overlays, all between BeginFrame and EndFrame. DrawCamera
 * does the work for one camera and is shared with RenderCamera, which can also be called outside a
 * frame. Overlays belong to one pipeline, while the two events and the camera item source are
 * static and so shared by all pipelines.
 */
#include "platform/render/render_pipeline.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderable.h"
#include "platform/render/sorting_group.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform {

namespace {
RenderPipeline* g_current = nullptr;
}

void RenderPipeline::OverlayList::Disconnect(std::uint64_t id) {
    items.erase(std::remove_if(items.begin(), items.end(), [id](const Overlay& o) { return o.id == id; }),
                items.end());
}

RenderPipeline::RenderPipeline() : overlays_(std::make_shared<OverlayList>()) {}

RenderPipeline::~RenderPipeline() {
    if (g_current == this) g_current = previous_;
}

RenderPipeline* RenderPipeline::Current() {
    return g_current;
}

void RenderPipeline::MakeCurrent() {
    // Without this return a second call would set previous_ to this pipeline itself, and the
    // destructor would then restore a pointer to the object being destroyed.
    if (g_current == this) return;
    previous_ = g_current;
    g_current = this;
}

Connection RenderPipeline::AddOverlay(int order, std::function<void(Renderer&)> draw) {
    // Ids start at 1 and are not reused, so disconnecting an old Connection cannot remove an
    // overlay added later.
    std::uint64_t id = ++overlays_->nextId;
    overlays_->items.push_back(Overlay{order, id, std::move(draw)});
    // The stable sort draws overlays of equal order in the order they were added.
    std::stable_sort(overlays_->items.begin(), overlays_->items.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return Connection(overlays_, id);
}

Event<Camera&>& RenderPipeline::CameraRendered() {
    static Event<Camera&> rendered;
    return rendered;
}

Event<>& RenderPipeline::BeforeCameras() {
    static Event<> before;
    return before;
}

namespace {

std::function<void(Camera&, std::vector<RenderPipeline::CameraItem>&)>& ItemSource() {
    static std::function<void(Camera&, std::vector<RenderPipeline::CameraItem>&)> source;
    return source;
}

// One camera's renderables, sorted, inside its viewport.
void DrawCamera(Renderer& renderer, Camera& cam) {
    Vector2Int out = renderer.OutputSize();
    // With an output 1080 high, a camera on the bottom half (y 0, height 540) gets canvas y 1080 -
    // 0 - 540 = 540.
    Rect pr = cam.pixelRect();
    // Canvas y runs down; the camera's pixel rect is y up.
    Rect canvas{pr.x, static_cast<float>(out.y) - pr.y - pr.height, pr.width, pr.height};
    bool full = pr.x <= 0 && pr.y <= 0 && pr.width >= out.x && pr.height >= out.y;
    if (!full) renderer.PushClipRect(canvas);
    if (cam.clearFlags == CameraClearFlags::SolidColor) renderer.Clear(cam.backgroundColor);
    std::vector<Renderable*> items;
    for (Renderable* r : Renderable::All()) {
        if (r->isActiveAndEnabled() && cam.Sees(r->sceneObject().layer())) items.push_back(r);
    }
    SortRenderables(items);
    if (cam.sortByDistance) {
        // Far first; equal distances keep the layer and order just sorted.
        const float camZ = cam.sceneObject().position().z;
        std::vector<std::pair<float, Renderable*>> keyed;
        keyed.reserve(items.size());
        // The key is the signed z difference, not a true distance: with the camera at z -10,
        // objects at z 5 and 0 get 15 and 10, so the one at 5 is drawn first.
        for (Renderable* r : items) keyed.emplace_back(r->sceneObject().position().z - camZ, r);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
    }
    RenderContext ctx{renderer, cam};
    std::vector<RenderPipeline::CameraItem> extras;
    if (ItemSource()) ItemSource()(cam, extras);
    if (extras.empty()) {
        for (Renderable* r : items) r->Render(ctx);
    } else {
        std::stable_sort(extras.begin(), extras.end(), [](const auto& a, const auto& b) {
            return std::pair(a.sortingLayer, a.sortingOrder) < std::pair(b.sortingLayer, b.sortingOrder);
        });
        std::size_t next = 0;
        for (Renderable* r : items) {
            const std::pair<int, int> key = OuterSortKey(*r);
            // Strictly less, so an extra waits until the renderables of its own key are done: with
            // renderables at (0,0), (0,0) and (0,5), an extra at (0,0) is drawn just before the
            // third.
            while (next < extras.size() && std::pair(extras[next].sortingLayer, extras[next].sortingOrder) < key)
                extras[next++].draw(renderer);
            r->Render(ctx);
        }
        for (; next < extras.size(); ++next) extras[next].draw(renderer);
    }
    if (!full) renderer.PopClipRect();
}

}  // namespace

void RenderCamera(Renderer& renderer, Camera& camera) {
    if (camera.targetTexture) {
        SDL_Texture* target = camera.targetTexture->NativeFor(renderer);
        // A refused target ends the call here, so EndTarget is reached only after a BeginTarget
        // that succeeded.
        if (!renderer.BeginTarget(target)) return;
        DrawCamera(renderer, camera);
        renderer.EndTarget();
        return;
    }
    DrawCamera(renderer, camera);
}

void RenderPipeline::SetCameraItemSource(std::function<void(Camera&, std::vector<CameraItem>&)> source) {
    // An empty function switches the extras off, since DrawCamera tests the source before calling
    // it.
    ItemSource() = std::move(source);
}

void RenderPipeline::Render(Renderer& renderer) {
    renderer.BeginFrame();
    BeforeCameras().Raise();
    auto all = Camera::allCameras();
    std::vector<Camera*> cameras;
    for (Camera* cam : all) {
        // Cameras with a target draw there first, so the screen can show what they drew.
        if (cam->targetTexture) {
            RenderCamera(renderer, *cam);
            CameraRendered().Raise(*cam);
        } else {
            cameras.push_back(cam);
        }
    }
    // Only cameras without a target count here: if each camera draws into a texture, the output is
    // still cleared.
    if (cameras.empty()) renderer.Clear(clearColor);
    for (Camera* cam : cameras) {
        DrawCamera(renderer, *cam);
        CameraRendered().Raise(*cam);
    }
    auto overlays = overlays_->items;  // a pass may add or remove passes
    // Working on the copy means an overlay removed by an earlier pass still draws this frame, and
    // one added now first draws in the next.
    for (auto& o : overlays) {
        if (o.draw) o.draw(renderer);
    }
    renderer.EndFrame();
}

}  // namespace Quillmoor::Platform
