#pragma once
// EventSystem: one per app. Each frame it reads the pointers (touches; the mouse is touch 0),
// hit-tests the canvases that have a GraphicRaycaster, front to back (higher sorting order
// first, then later-drawn first), and sends press, release, click, drag begin / drag / drag end
// and scroll to the first object up the hierarchy that handles each. A press that turns into a
// drag is no click. Graphics under a CanvasGroup with blocksRaycasts off are not hit; anything
// hit stops the search, so a touch target on top keeps touches from what lies below.
//   IsPointerOverUI(screenPoint) / IsPointerOverGameObject(pointerId): the app's world-space
//   clickable objects ask this before taking a touch.
//   Selection: SetSelectedGameObject (ISelectHandler / IDeselectHandler), used by input fields.

#include <map>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Platform::UI {

struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;
    int depth = 0;  // draw order inside its canvas
    Vector2 screenPosition;
};

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;  // screen pixels, y up
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerPress;     // the object that took the press
    Ref<SceneObject> rawPointerPress;  // the object under the press
    Ref<SceneObject> pointerDrag;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// The first object from `o` upwards with an enabled component implementing H (nullptr when none).
template <typename H>
SceneObject* GetEventHandler(SceneObject* o) {
    for (; o; o = o->parent()) {
        for (Component* c : o->components())
            if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) return o;
    }
    return nullptr;
}
// Calls fn on every enabled H of the first handling object; returns that object.
template <typename H, typename F>
SceneObject* ExecuteHierarchy(SceneObject* o, F fn) {
    SceneObject* target = GetEventHandler<H>(o);
    if (!target) return nullptr;
    for (Component* c : target->components())
        if (auto* h = dynamic_cast<H*>(c); h && c->isActiveAndEnabled()) fn(*h);
    return target;
}

class EventSystem : public Component {
public:
    EventSystem() = default;
    EventSystem(const EventSystem&) : Component() {}
    ~EventSystem() override;

    static EventSystem* current();

    float dragThreshold = 10;  // pixels before a press becomes a drag
    bool sendNavigationEvents = true;

    // Every hit under a screen point, front to back.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
    static bool IsPointerOverUI(Vector2 screenPosition);
    // Whether the given pointer (-1: the primary/mouse) was over UI at this frame's processing.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(SceneObject* object);

    // Processes the current input now (what Update does); tests may call it directly.
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Process(); }

private:
    void ProcessPress(PointerEventData& e);
    void ProcessMove(PointerEventData& e);
    void ProcessRelease(PointerEventData& e);
    void Raycast(PointerEventData& e);

    std::map<int, PointerEventData> pointers_;
    std::map<int, bool> overUi_;
    Ref<SceneObject> selected_;
};

}  // namespace Quillmoor::Platform::UI
