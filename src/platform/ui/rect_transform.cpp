/*
 * Turns anchors, pivot, anchored position and size delta into a local position on the scene
 * object, and keeps both sides in step. Setters change the fields and end in Apply, which writes
 * the position, re-places child rectangles when this one changed and then reports a new size.
 * Moves made directly on the object are folded back into the anchored position by
 * PullExternalMove, which has to run before Apply overwrites them. Sizes are computed on demand up
 * the parent chain, not stored.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <cstring>

#include "platform/ui/canvas.h"

namespace Quillmoor::Platform::UI {

namespace {
Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

// Moves the layout version on when a setter changed the rectangle (setting the same values,
// as a canvas does every frame, leaves it).
struct RectTransform::ChangeWatch {
    const RectTransform& r;
    const Vector2 was[5];
    explicit ChangeWatch(const RectTransform& rt)
        : r(rt), was{rt.anchorMin_, rt.anchorMax_, rt.pivot_, rt.anchoredPosition_, rt.sizeDelta_} {}
    // Runs as the setter returns, after Apply. The comparison is bytewise, so both arrays must
    // list the fields in the same order.
    ~ChangeWatch() {
        const Vector2 now[5] = {r.anchorMin_, r.anchorMax_, r.pivot_, r.anchoredPosition_, r.sizeDelta_};
        if (std::memcmp(was, now, sizeof(now)) != 0) Changed();
    }
};

RectTransform* RectTransform::parentRect() const {
    SceneObject* p = sceneObject().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

// Without a parent rectangle the size is zero, so anchors add nothing and sizeDelta alone is the
// size.
Vector2 RectTransform::ParentSize() const {
    RectTransform* p = parentRect();
    return p ? p->size() : Vector2{};
}

Vector2 RectTransform::size() const {
    Vector2 ps = ParentSize();
    // With anchors 0 and 1 in a parent 200 wide, a sizeDelta of -20 gives 180.
    return Mul(anchorMax_ - anchorMin_, ps) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// The pivot's place in the parent's local space (origin at the parent's pivot).
Vector2 RectTransform::PivotInParent() const {
    Rect pr{};
    if (RectTransform* p = parentRect()) pr = p->rect();
    Vector2 pmin{pr.x, pr.y}, psize{pr.width, pr.height};
    Vector2 aMin = pmin + Mul(anchorMin_, psize);
    Vector2 aMax = pmin + Mul(anchorMax_, psize);
    // The pivot also picks the reference point between the anchors. In a parent 200 wide with
    // pivot 0.5, pmin.x is -100; both anchors at 1 give 100, and an anchored x of -10 puts the
    // pivot at 90.
    return Lerp2(aMin, aMax, pivot_) + anchoredPosition_;
}

// Compares the object's position with the one Apply last wrote and adds the difference to the
// anchored position. It is const because the anchoredPosition getter needs it too. Before the
// first Apply there is nothing to compare with, and a change in z alone is ignored.
void RectTransform::PullExternalMove() const {
    if (!hasWritten_) return;
    Vector3 now = sceneObject().localPosition();
    if (now.x != written_.x || now.y != written_.y) {
        Changed();
        anchoredPosition_ += Vector2{now.x - written_.x, now.y - written_.y};
        written_ = now;
    }
}

Vector2 RectTransform::anchoredPosition() const {
    PullExternalMove();
    return anchoredPosition_;
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Mul(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    anchorMin_ = v;
    Apply();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    anchorMax_ = v;
    Apply();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    anchorMin_ = min;
    anchorMax_ = max;
    Apply();
}
// The anchored position stays as it is, so the rectangle shifts: with both anchors together and a
// width of 100, going from pivot 0.5 to 0 moves it 50 to the right.
void RectTransform::SetPivot(Vector2 v) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    pivot_ = v;
    Apply();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    anchoredPosition_ = v;
    Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    sizeDelta_ = v;
    Apply();
}
void RectTransform::SetOffsetMin(Vector2 v) {
    const ChangeWatch watch(*this);
    // Reading offsetMax first pulls in outside moves and fixes the opposite corner. With max 50, v
    // -30 and pivot 0.5, the size delta becomes 80 and the anchored position 10, which leaves max
    // at 50.
    Vector2 max = offsetMax();
    sizeDelta_ = max - v;
    anchoredPosition_ = v + Mul(sizeDelta_, pivot_);
    Apply();
}
void RectTransform::SetOffsetMax(Vector2 v) {
    const ChangeWatch watch(*this);
    Vector2 min = offsetMin();
    sizeDelta_ = v - min;
    anchoredPosition_ = min + Mul(sizeDelta_, pivot_);
    Apply();
}
void RectTransform::Stretch() {
    const ChangeWatch watch(*this);
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    // Each call holds the other corner, so both are needed to bring size delta and anchored
    // position to zero.
    SetOffsetMin({0, 0});
    SetOffsetMax({0, 0});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    int a = int(axis);
    // Solves size() for sizeDelta: 150 wanted in a parent 200 wide with anchors 0 and 1 stores
    // -50. A later change of the parent's size still changes the result.
    Set(sizeDelta_, a, s - Get(ParentSize(), a) * (Get(anchorMax_, a) - Get(anchorMin_, a)));
    Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
    const ChangeWatch watch(*this);
    PullExternalMove();
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    Set(anchorMin_, axis, anchor);
    Set(anchorMax_, axis, anchor);
    Set(sizeDelta_, axis, s);
    float p = Get(pivot_, axis);
    // The anchored position is that of the pivot, hence the pivot's share of the size. Inset 10,
    // size 100 and pivot 0.5 give 60 from the left edge and -60 from the right.
    Set(anchoredPosition_, axis, end ? -inset - s * (1 - p) : inset + s * p);
    Apply();
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = {r.x, r.y, 0};
    out[1] = {r.x, r.y + r.height, 0};
    out[2] = {r.x + r.width, r.y + r.height, 0};
    out[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    GetLocalCorners(out);
    for (int i = 0; i < 4; ++i) out[i] = sceneObject().TransformPoint(out[i]);
}

Vector2 RectTransform::WorldToLocal(Vector2 world) const {
    // The 2D point has no depth, so it takes the object's own z.
    Vector3 p = sceneObject().InverseTransformPoint({world.x, world.y, sceneObject().position().z});
    return {p.x, p.y};
}

namespace {
const Canvas* RootCanvasOf(const SceneObject& o) {
    Canvas* c = o.GetComponentInParent<Canvas>(true);
    return c ? c->rootCanvas() : nullptr;
}
}  // namespace

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    const Canvas* c = RootCanvasOf(sceneObject());
    // With no canvas above, screen and world coordinates are taken as the same.
    return WorldToLocal(c ? c->ScreenToWorld(screen) : screen);
}

Vector2 RectTransform::WorldToScreen(Vector3 world) const {
    const Canvas* c = RootCanvasOf(sceneObject());
    return c ? c->WorldToScreen(world) : world.xy();
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    Vector2 l = WorldToLocal(world);
    Rect r = rect();
    // Edges count as inside, so a point on the shared edge of two touching rectangles is in both.
    return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

void RectTransform::Apply() {
    Vector2 p = PivotInParent();
    Vector3 lp = sceneObject().localPosition();
    if (!hasWritten_ || lp.x != p.x || lp.y != p.y) {
        lp.x = p.x;
        lp.y = p.y;
        sceneObject().SetLocalPosition(lp);
    }
    // Remembered so that PullExternalMove does not mistake this write for an outside move.
    written_ = lp;
    hasWritten_ = true;
    Rect r = rect();
    // The rectangle's origin depends on the pivot, so a pivot change alone can re-place the
    // children without reporting a resize.
    if (r != lastRect_) {
        bool first = lastRect_.width < 0;
        bool resized = r.width != lastRect_.width || r.height != lastRect_.height;
        // Stored before children and listeners run, so an Apply they trigger here compares with
        // the new rectangle and does not repeat the report.
        lastRect_ = r;
        // Children hang off this rectangle (origin at its pivot): move them with it.
        SceneObject& o = sceneObject();
        for (std::size_t i = 0; i < o.childCount(); ++i)
            if (auto* c = o.GetChild(i).GetComponent<RectTransform>()) c->Apply();
        // The initial width of -1 marks the first pass, which is not reported as a resize.
        // Children are already placed when the listeners run.
        if (resized && !first) {
            for (Component* c : o.components())
                if (auto* b = dynamic_cast<UIBehaviour*>(c)) b->OnRectTransformDimensionsChange();
            dimensionsChanged_.Raise(*this);
        }
    }
}

// Parents go first because a child's position is computed from the parent's rectangle. Unlike
// Apply, this descends even when nothing changed, but it stops at a child without a RectTransform.
void RectTransform::ApplyTree() {
    PullExternalMove();
    Apply();
    SceneObject& o = sceneObject();
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (auto* c = o.GetChild(i).GetComponent<RectTransform>()) c->ApplyTree();
}

RectTransform& EnsureRectTransform(SceneObject& object) {
    if (auto* r = object.GetComponent<RectTransform>()) return *r;
    return object.AddComponent<RectTransform>();
}

}  // namespace Quillmoor::Platform::UI
