#pragma once
// Drawing the UI and walking it in draw order.
//   UiRenderer::DrawAll(renderer)  - every canvas that sorts itself, camera canvases first, then by
//                                    sortingOrder; hooked into the engine's render pipeline as an
//                                    overlay once a canvas is enabled (EnsureHooked)
//   UiRenderer::WillRenderCanvases - raised once a frame before the canvases are drawn
//   ForEachGraphicInDrawOrder      - the walk drawing and hit testing share: active graphics with
//                                    the canvas-group state and the clip rectangle (screen pixels,
//                                    y down) of the masks above them
// Consecutive graphics with the same texture and clip go to the renderer as one geometry call.

#include <functional>
#include <optional>

#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform::UI {

struct GraphicVisit {
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
    std::optional<Rect> clip;  // screen pixels, y down
};

// Canvases that sort themselves (roots and overriding nested ones), back to front.
std::vector<Canvas*> SortedCanvases();
void ForEachGraphicInDrawOrder(Canvas& canvas, const std::function<void(Graphic&, const GraphicVisit&)>& fn);

class UiRenderer {
public:
    static void DrawAll(Renderer& renderer);
    // Before DrawAll draws anything; a handler may still change what is drawn this frame.
    static Event<>& WillRenderCanvases();
    static void DrawCanvas(Canvas& canvas, Renderer& renderer);
    // Adds DrawAll to the current render pipeline (once per pipeline).
    static void EnsureHooked();
    static int lastDrawCalls();
    static int lastGraphicsDrawn();
};

// Screen pixels (y down) of a rectangle's world corners.
Rect ScreenRectOf(const RectTransform& rect);

}  // namespace Quillmoor::Platform::UI
