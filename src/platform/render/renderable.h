#pragma once
// Renderable: base of components that draw in the world (sprites, tilemaps, particles, ...).
//   Each camera draws the enabled Renderables whose layer it sees, ordered by sortingLayer, then
//   sortingOrder, then creation order; Render(ctx) draws one.
// RenderContext: the renderer, the camera, WorldToCanvas (world point -> canvas pixels, y down) and
//   PixelsPerUnit (canvas pixels per world unit at the camera's focus, for orthographic cameras).

#include <cstdint>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/scene/component.h"

namespace Quillmoor::Platform {

class Camera;

struct RenderContext {
    Renderer& renderer;
    const Camera& camera;
    Vector2 WorldToCanvas(Vector3 world) const;
    float PixelsPerUnit() const;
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
