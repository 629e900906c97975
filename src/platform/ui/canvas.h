#pragma once
// Canvas, CanvasScaler, CanvasGroup, GraphicRaycaster.
//   Canvas          - root of a UI tree. Overlay: drawn over everything, world units are screen
//                     pixels (origin bottom-left, y up). Camera: placed in front of a camera and
//                     sorted with the world (screen mapping as the overlay when the camera shows
//                     the whole screen). A nested canvas draws with its parent unless
//                     overrideSorting gives it its own sortingOrder.
//   CanvasScaler    - "scale with screen size": scaleFactor from the reference resolution,
//                     blending width and height logarithmically by `matchWidthOrHeight`.
//   CanvasGroup     - alpha, interactable and blocksRaycasts for a subtree (ignoreParentGroups
//                     stops the parents' effect).
//   GraphicRaycaster- marks a canvas as one the event system hit-tests.
// Each root canvas runs its per-frame pass in LateUpdate: size to the screen, rectangles,
// layout rebuilds. UiScreen gives the screen size (set by the engine's display, or by tests).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Platform {
class Camera;
}

namespace Quillmoor::Platform::UI {

struct UiScreen {
    static Vector2 Size();
    static void SetSizeProvider(std::function<Vector2()> provider);
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public UIBehaviour {
public:
    Canvas() = default;
    Canvas(const Canvas& o)
        : UIBehaviour(o),
          renderMode_(o.renderMode_),
          planeDistance_(o.planeDistance_),
          overrideSorting_(o.overrideSorting_),
          sortingOrder_(o.sortingOrder_),
          sortingLayerID_(o.sortingLayerID_),
          pixelPerfect_(o.pixelPerfect_) {}
    ~Canvas() override;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    // The camera of camera mode (a camera component).
    Component* worldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Component* camera) { worldCamera_ = camera; }
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // The sorting layer (render/sorting_layer.h) a camera canvas sorts in among world sprites.
    int sortingLayerID() const { return sortingLayerID_; }
    void SetSortingLayerID(int id) { sortingLayerID_ = id; }
    std::string sortingLayerName() const;
    void SetSortingLayerName(std::string_view name);
    bool pixelPerfect() const { return pixelPerfect_; }
    void SetPixelPerfect(bool v) { pixelPerfect_ = v; }
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas that sorts this one's content: itself when root or overriding, else its parent's.
    Canvas* sortingCanvas();
    int EffectiveSortingOrder() { return sortingCanvas()->sortingOrder_; }
    // The camera that draws this sorting canvas among its world sprites: its own camera in
    // camera mode, else its root's; none when that camera is missing, off or draws into a
    // texture (the canvas is then drawn over the world like an overlay).
    Camera* DrawingCamera();

    // The per-frame pass now (what LateUpdate does for a root canvas).
    void UpdateCanvas();
    static void ForceUpdateCanvases();

    // Enabled canvases, in enabling order.
    static const std::vector<Canvas*>& Active();

    // Screen pixels (y up) ↔ this canvas's world space (through the camera in camera mode).
    Vector2 ScreenToWorld(Vector2 screen) const;
    Vector2 WorldToScreen(Vector3 world) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Component> worldCamera_;
    float planeDistance_ = 100;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
    int sortingLayerID_ = 0;
    bool pixelPerfect_ = false;
    float scaleFactor_ = 1;
    // The versions of the scene and the layout at which the last layout pass changed nothing:
    // while they hold, the next pass would change nothing either.
    std::array<std::uint64_t, 3> stillAt_{};
};

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    float scaleFactor = 1;         // for ConstantPixelSize

    float ComputeScaleFactor(Vector2 screen) const;
};

class CanvasGroup : public UIBehaviour {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

private:
    float alpha_ = 1;
};

class GraphicRaycaster : public UIBehaviour {
public:
    bool ignoreReversedGraphics = true;
};

// A screen-space canvas on `root` drawn at `sortingOrder`, scaled from `reference` with width and
// height weighed equally, and taking touches: how every window root of ours starts.
Canvas& AddScreenCanvas(SceneObject& root, int sortingOrder, Vector2 reference = {720, 1280});

// The combined effect of the canvas groups above (and on) an object.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState ResolveGroups(const SceneObject& object);

}  // namespace Quillmoor::Platform::UI
