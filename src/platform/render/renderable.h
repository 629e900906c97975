#pragma once
// Renderable: base of components that draw in the world (sprites, tilemaps, particles, ...).
//   Each camera draws the enabled Renderables whose layer it sees, ordered by sortingLayer, then
//   sortingOrder, then creation order; Render(ctx) draws one.
// RenderContext: the renderer, the camera, WorldToCanvas (world point -> canvas pixels, y down) and
//   PixelsPerUnit (canvas pixels per world unit at the camera's focus, for orthographic cameras).

#include <cstdint>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"

namespace Quillmoor::Platform {

struct RenderContext {
    RenderContext(Renderer& r, const Camera& c) : renderer(r), camera(c), view_(c) {}
    Renderer& renderer;
    const Camera& camera;
    Vector2 WorldToCanvas(Vector3 world) const { return view_.Current().WorldToCanvas(world); }
    float PixelsPerUnit() const;
    // Moves on whenever the camera's placement of points may have changed (see CameraView).
    std::uint64_t ViewStamp() const { return view_.Current().stamp(); }

private:
    CameraView view_;  // the camera worked out once for the many points of a pass
};

class Renderable : public Component {
public:
    Renderable();
    Renderable(const Renderable& other);
    ~Renderable() override;

    int sortingLayer = 0;
    int sortingOrder = 0;

    virtual void Render(RenderContext& context) = 0;

    std::uint64_t creationOrder() const { return order_; }
    static std::vector<Renderable*> All();

private:
    std::uint64_t order_;
};

}  // namespace Quillmoor::Platform
