#pragma once
// RenderPipeline: draws one frame: each enabled camera by depth (clear, then its Renderables), then
// the overlay passes (screen-space UI, debug overlays) by order. With no camera it clears to
// clearColor.
//   AddOverlay(order, fn(Renderer&)) -> Connection (disconnect to remove), clearColor.
//   CameraRendered: raised after each camera has drawn its renderables in a frame.

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {

class Camera;

class RenderPipeline {
public:
    RenderPipeline();
    ~RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    static RenderPipeline* Current();
    void MakeCurrent();

    Color clearColor = Color::Black();

    Connection AddOverlay(int order, std::function<void(Renderer&)> draw);
    static Event<Camera&>& CameraRendered();
    void Render(Renderer& renderer);

private:
    struct Overlay {
        int order;
        std::uint64_t id;
        std::function<void(Renderer&)> draw;
    };
    struct OverlayList : detail::EventCore {
        std::vector<Overlay> items;
        std::uint64_t nextId = 0;
        void Disconnect(std::uint64_t id) override;
    };
    std::shared_ptr<OverlayList> overlays_;
    RenderPipeline* previous_ = nullptr;
};

}  // namespace Quillmoor::Platform
