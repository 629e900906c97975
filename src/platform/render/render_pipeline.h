#pragma once
// RenderPipeline: draws one frame: each enabled camera by depth (clear, then its Renderables), then
// the overlay passes (screen-space UI, debug overlays) by order. With no camera it clears to
// clearColor.
//   AddOverlay(order, fn(Renderer&)) -> Connection (disconnect to remove), clearColor.
//   CameraRendered: raised after each camera has drawn its renderables in a frame.
//   BeforeCameras: raised at the start of each frame's drawing, before any camera.
//   CameraItems: a source of extra items a camera draws sorted among its renderables by
//     (sortingLayer, sortingOrder), after the renderables of an equal key (camera canvases).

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
    static Event<>& BeforeCameras();

    struct CameraItem {
        int sortingLayer = 0;
        int sortingOrder = 0;
        std::function<void(Renderer&)> draw;
    };
    // One source (the UI's); a new one replaces the last.
    static void SetCameraItemSource(std::function<void(Camera&, std::vector<CameraItem>&)> source);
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
