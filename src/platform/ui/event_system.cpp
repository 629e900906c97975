/*
 * Turns touches and wheel movement into events on scene objects. Process keeps one
 * PointerEventData per finger in pointers_ and passes it through press, move and release. Press
 * and move begin with a Raycast, which finds the topmost graphic and notes in overUi_ whether the
 * finger is over UI; release reuses the last result. The press decides which objects receive the
 * later up, click and drag calls. Enabled systems share one static list, and only the front one
 * handles input.
 */
#include "platform/ui/event_system.h"

#include "platform/physics/pointer_over_ui.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/ui_renderer.h"

namespace Quillmoor::Platform::UI {

namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

// Calls fn on every enabled component of this one object that implements H, without going up to
// its parents. A null object is ignored, so callers can pass an expired Ref's result directly.
template <typename H, typename F>
void ExecuteOn(SceneObject* o, F fn) {
    if (!o) return;
    for (Component* c : o->components())
        if (auto* h = dynamic_cast<H*>(c); h && c->isActiveAndEnabled()) fn(*h);
}
}  // namespace

EventSystem::~EventSystem() {
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}
void EventSystem::OnEnable() {
    auto& s = Systems();
    if (std::find(s.begin(), s.end(), this) == s.end()) s.push_back(this);
    // Taps on scene objects ask this before they act.
    PointerOverUi::SetQuery([](Vector2 p) { return current() != nullptr && IsPointerOverUI(p); });
}
void EventSystem::OnDisable() {
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    pointers_.clear();
    // The query is shared by all systems, so it is removed only when the last one goes.
    if (s.empty()) PointerOverUi::SetQuery(nullptr);
}
EventSystem* EventSystem::current() {
    return Systems().empty() ? nullptr : Systems().front();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastResult> hits;
    float screenH = UiScreen::Size().y;
    // Clip rectangles count y from the top, while screen positions count it from the bottom: on a
    // screen 1280 high, y = 1000 becomes 280.
    Vector2 yDown{screen.x, screenH - screen.y};
    int order = 0;
    for (Canvas* canvas : SortedCanvases()) {
        auto* rc = canvas->GetComponent<GraphicRaycaster>();
        // A nested canvas without its own raycaster uses that of its root.
        if (!rc) rc = canvas->rootCanvas()->GetComponent<GraphicRaycaster>();
        if (!rc || !rc->isActiveAndEnabled()) continue;
        int sorting = canvas->sortingOrder();
        Vector2 world = canvas->ScreenToWorld(screen);
        ForEachGraphicInDrawOrder(*canvas, [&](Graphic& g, const GraphicVisit& v) {
            // The count runs on across all canvases, so a greater depth means drawn later, and the
            // sort below can compare hits from different canvases.
            ++order;
            if (!g.raycastTarget || !v.blocksRaycasts) return;
            if (v.clip && !(yDown.x >= v.clip->x && yDown.x <= v.clip->xMax() && yDown.y >= v.clip->y &&
                            yDown.y <= v.clip->yMax()))
                return;
            Vector2 local = g.rectTransform().WorldToLocal(world);
            if (!g.RaycastLocal(local)) return;
            RaycastResult r;
            r.gameObject = &g.sceneObject();
            r.graphic = &g;
            r.sortingOrder = sorting;
            r.depth = order;
            r.screenPosition = screen;
            hits.push_back(r);
        });
    }
    // Drawn last is on top.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    return hits;
}

bool EventSystem::IsPointerOverUI(Vector2 screen) {
    return !RaycastAll(screen).empty();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // Negative ids are treated as finger 0. An id with no recorded raycast falls back to a fresh
    // test at the mouse position.
    if (pointerId < 0) pointerId = 0;
    auto it = overUi_.find(pointerId);
    if (it != overUi_.end()) return it->second;
    return IsPointerOverUI(Input::mousePosition());
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) return;
    selected_ = object;
    ExecuteOn<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // OnDeselect may itself change the selection; the check keeps OnSelect from reaching an object
    // that is no longer selected.
    if (selected_.Get() == object) ExecuteOn<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Raycast(PointerEventData& e) {
    auto hits = RaycastAll(e.position);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    overUi_[e.pointerId] = !hits.empty();
}

void EventSystem::ProcessPress(PointerEventData& e) {
    e.delta = {};
    e.pressPosition = e.position;
    e.eligibleForClick = true;
    e.dragging = false;
    e.used = false;
    Raycast(e);
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    SceneObject* go = e.pointerCurrentRaycast.gameObject.Get();

    SceneObject* selectable = GetEventHandler<ISelectHandler>(go);
    // A press on something not selectable, or on nothing, gives null here and so clears the
    // selection.
    if (selectable != selected_.Get()) SetSelectedGameObject(selectable);

    SceneObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(go, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    // If nothing took the pointer down, the object that would take the click counts as pressed, so
    // that release can still match it.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(go);
    e.pointerPress = pressed;
    e.rawPointerPress = go;
    ++e.clickCount;
    SceneObject* drag = GetEventHandler<IDragHandler>(go);
    // Looked up separately from the pressed object: a press on a list row can click the row but
    // drag the scroll area around it.
    e.pointerDrag = drag;
    ExecuteOn<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::ProcessMove(PointerEventData& e) {
    Raycast(e);
    SceneObject* drag = e.pointerDrag.Get();
    if (!drag) return;
    if (!e.dragging &&
        (!e.useDragThreshold || Vector2::Distance(e.pressPosition, e.position) >= dragThreshold)) {
        ExecuteOn<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
    }
    if (!e.dragging) return;
    // Once a drag belongs to another object, the pressed one gets its pointer up now and loses the
    // click, so scrolling a list does not press its rows.
    if (e.pointerPress.Get() != drag) {
        ExecuteOn<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
    }
    if (e.delta.x != 0 || e.delta.y != 0)
        ExecuteOn<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::ProcessRelease(PointerEventData& e) {
    SceneObject* pressed = e.pointerPress.Get();
    ExecuteOn<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    SceneObject* go = e.pointerCurrentRaycast.gameObject.Get();
    SceneObject* clickHandler = GetEventHandler<IPointerClickHandler>(go);
    // A click needs the finger to be released over the same handler it pressed; sliding off a
    // button first gives only the pointer up.
    if (pressed && pressed == clickHandler && e.eligibleForClick)
        ExecuteOn<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    if (e.dragging)
        ExecuteOn<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    e.pointerPress = nullptr;
    e.pointerDrag = nullptr;
    e.dragging = false;
}

void EventSystem::Process() {
    InputState* in = InputState::Current();
    if (!in) return;
    if (current() != this) return;  // one system handles input
    std::vector<int> seen;
    for (const Touch& t : in->touches()) {
        seen.push_back(t.fingerId);
        auto [it, fresh] = pointers_.try_emplace(t.fingerId);
        PointerEventData& e = it->second;
        e.pointerId = t.fingerId;
        Vector2 previous = e.position;
        e.position = t.position;
        e.delta = fresh ? Vector2{} : t.position - previous;
        // A finger first seen in a later phase is pressed too, then goes on below. One first seen
        // as Ended thus gets press, move and release in a single pass.
        if (t.phase == TouchPhase::Began || fresh) {
            ProcessPress(e);
            if (t.phase == TouchPhase::Began) continue;
        }
        if (t.phase == TouchPhase::Canceled) {
            // A cancelled touch still sends pointer up and end drag, but no click.
            e.eligibleForClick = false;
            ProcessRelease(e);
            pointers_.erase(t.fingerId);
            continue;
        }
        ProcessMove(e);
        if (t.phase == TouchPhase::Ended) {
            ProcessRelease(e);
            pointers_.erase(t.fingerId);
        }
    }
    // Pointers that vanished without an end (a focus loss) are dropped quietly.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            // After a normal end, overUi_ keeps the finger's last answer; only a vanished finger
            // is reset to false.
            overUi_[it->first] = false;
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    Vector2 wheel = in->mouseScrollDelta();
    if (wheel.x != 0 || wheel.y != 0) {
        // The wheel belongs to no touch, so it gets a temporary event that is not stored in
        // pointers_.
        PointerEventData e;
        e.position = in->mousePosition();
        e.scrollDelta = wheel;
        Raycast(e);
        ExecuteHierarchy<IScrollHandler>(e.pointerCurrentRaycast.gameObject.Get(),
                                         [&](IScrollHandler& h) { h.OnScroll(e); });
    }
}

}  // namespace Quillmoor::Platform::UI
