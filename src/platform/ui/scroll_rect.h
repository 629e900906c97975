#pragma once
// ScrollRect: drags (and mouse-wheel scrolls) its content inside a viewport.
//   horizontal / vertical, movementType (Unrestricted, Elastic, Clamped: the content never leaves
//   the viewport's edges), inertia with decelerationRate, scrollSensitivity,
//   normalizedPosition (0 = left/bottom, 1 = right/top), onValueChanged(normalizedPosition),
//   StopMovement(), velocity.

#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform::UI {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o)
        : UIBehaviour(o),
          horizontal(o.horizontal),
          vertical(o.vertical),
          movementType(o.movementType),
          elasticity(o.elasticity),
          inertia(o.inertia),
          decelerationRate(o.decelerationRate),
          scrollSensitivity(o.scrollSensitivity),
          content_(o.content_),
          viewport_(o.viewport_) {}

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 20;

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* c) { content_ = c; }
    // The viewport (the scroll rect's own rectangle when none is set).
    RectTransform* viewport() const;
    void SetViewport(RectTransform* v) { viewport_ = v; }

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }

    Event<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void RemapRefs(const RefRemapper& r) override {
        r.Remap(content_);
        r.Remap(viewport_);
    }

    // Moves the content by (dx, dy) as a drag would, with the movement rules applied.
    void ScrollBy(Vector2 delta);

protected:
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    void SetNormalizedAxis(float value, int axis);
    void NotifyIfMoved();
    void Baseline();

    Ref<RectTransform> content_, viewport_;
    Bounds view_{}, content_bounds_{};
    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 contentStart_{};
    Vector2 prevPosition_{};
    bool hasPrev_ = false;
    Vector2 lastNotified_{};
    bool hasNotified_ = false;
};

}  // namespace Quillmoor::Platform::UI
