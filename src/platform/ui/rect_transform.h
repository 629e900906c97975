#pragma once
// RectTransform: the layout rectangle of a UI object, relative to its parent's rectangle.
//   anchorMin/anchorMax  - fractions of the parent rectangle the corners are tied to
//   pivot                - the point (fractions of the own rectangle) the object turns and scales about
//   anchoredPosition     - the pivot relative to the anchor reference point
//   sizeDelta            - size minus the anchored span (the size itself when both anchors meet)
//   offsetMin/offsetMax  - the corners relative to their anchors
// The object's local position is derived from these (pivot position in the parent's rectangle,
// whose origin is the parent's pivot); moving the object (a tween on its local position) moves
// the anchored position with it.
//
// OnRectTransformDimensionsChange: UI components (UIBehaviour) on the object override it, others
// subscribe to DimensionsChanged; both run when the rectangle's size changes (found by Apply, which
// every setter and the canvas's per-frame pass call).

#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_types.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform::UI {

// Base of the toolkit's components: hooks the rectangle calls.
class UIBehaviour : public Component {
public:
    virtual void OnRectTransformDimensionsChange() {}
};

class RectTransform : public Component {
public:
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    // Clones copy the rectangle, not the subscribers.
    RectTransform(const RectTransform& o)
        : Component(o),
          anchorMin_(o.anchorMin_),
          anchorMax_(o.anchorMax_),
          pivot_(o.pivot_),
          anchoredPosition_(o.anchoredPosition_),
          sizeDelta_(o.sizeDelta_) {}

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Anchors 0..1 and offsets 0: fills the parent.
    void Stretch();

    Vector3 localScale() const { return sceneObject().localScale(); }
    void SetLocalScale(Vector3 s) { sceneObject().SetLocalScale(s); }

    // Size from the anchors and the parent's size.
    Vector2 size() const;
    // In local space: origin at the pivot.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 out[4]) const;
    void GetWorldCorners(Vector3 out[4]) const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Ties the axis's anchors to one parent edge and places the rectangle `inset` from it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    RectTransform* parentRect() const;
    Vector2 ParentSize() const;

    // Recomputes the object's local position and reports a size change.
    void Apply();
    // Apply for this object and everything below it (the canvas's per-frame pass).
    void ApplyTree();

    // A point in world space inside the rectangle (the rectangle is flat in x/y).
    bool ContainsWorldPoint(Vector2 world) const;
    Vector2 WorldToLocal(Vector2 world) const;
    // A screen point (pixels, y up) in local space, through the canvas (and its camera).
    Vector2 ScreenToLocal(Vector2 screen) const;
    // Screen point of a world point of this object's canvas.
    Vector2 WorldToScreen(Vector3 world) const;

    Event<RectTransform&>& DimensionsChanged() { return dimensionsChanged_; }
    // Moves on whenever any rectangle's anchors, pivot, position or size are set.
    static std::uint64_t Version() { return version_; }

    // Layout groups and fitters set this on what they drive, so users know not to.
    void SetDrivenBy(const Component* driver) { drivenBy_ = driver; }
    const Component* drivenBy() const { return drivenBy_; }

protected:
    void Awake() override { Apply(); }
    void OnEnable() override { Apply(); }

private:
    void PullExternalMove() const;
    Vector2 PivotInParent() const;
    static void Changed() { ++version_; }
    struct ChangeWatch;
    static inline std::uint64_t version_ = 1;

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
    mutable Vector3 written_{};
    mutable bool hasWritten_ = false;
    Rect lastRect_{0, 0, -1, -1};
    const Component* drivenBy_ = nullptr;
    Event<RectTransform&> dimensionsChanged_;
};

// The RectTransform of an object, added when missing.
RectTransform& EnsureRectTransform(SceneObject& object);

}  // namespace Quillmoor::Platform::UI
