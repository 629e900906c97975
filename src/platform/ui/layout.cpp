#include "platform/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace Quillmoor::Platform::UI {

// ---- LayoutUtility ----

namespace {
template <typename F>
float LayoutProperty(const RectTransform& rect, F get, float defaultValue) {
    int maxPriority = INT_MIN;
    float result = defaultValue;
    for (Component* c : rect.sceneObject().components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c);
        if (!e || !c->isActiveAndEnabled()) continue;
        int priority = e->layoutPriority();
        if (priority < maxPriority) continue;
        float v = get(*e);
        if (v < 0) continue;
        if (priority > maxPriority) {
            maxPriority = priority;
            result = v;
        } else if (v > result) {
            result = v;
        }
    }
    return result;
}

std::map<const LayoutGroup*, std::uint64_t>& Signatures() {
    static std::map<const LayoutGroup*, std::uint64_t> map;
    return map;
}

bool IgnoresLayout(const SceneObject& o) {
    auto* le = o.GetComponent<LayoutElement>();
    return le && le->enabled() && le->ignoreLayout();
}

template <typename T>
T* EnabledComponent(const SceneObject& o) {
    for (T* t : o.GetComponents<T>()) {
        auto* c = dynamic_cast<Component*>(t);
        if (c && c->isActiveAndEnabled()) return t;
    }
    return nullptr;
}
}  // namespace

namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](ILayoutElement& e) { return e.minWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](ILayoutElement& e) { return e.minHeight(); }, 0);
}
float GetPreferredSize(const RectTransform& rect, int axis) {
    float pref = axis == 0 ? LayoutProperty(
                                 rect, [](ILayoutElement& e) { return e.preferredWidth(); }, 0)
                           : LayoutProperty(
                                 rect, [](ILayoutElement& e) { return e.preferredHeight(); }, 0);
    return std::max(GetMinSize(rect, axis), pref);
}
float GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](ILayoutElement& e) { return e.flexibleWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}
}  // namespace LayoutUtility

// ---- LayoutElement ----

void LayoutElement::Change(float& field, float v) {
    if (field == v) return;
    field = v;
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}
void LayoutElement::SetIgnoreLayout(bool v) {
    if (ignoreLayout_ == v) return;
    ignoreLayout_ = v;
    SceneObject::TreeChanged();  // the groups' child signatures read it
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

// ---- LayoutGroup ----

void LayoutGroup::CalculateLayoutInputHorizontal() {
    children_.clear();
    SceneObject& o = sceneObject();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = o.GetChild(i);
        if (!c.activeInHierarchy() || IgnoresLayout(c)) continue;
        if (auto* rt = c.GetComponent<RectTransform>()) children_.push_back(rt);
    }
}

std::uint64_t LayoutGroup::ChildSignature() const {
    std::uint64_t h = 1469598103934665603ull;
    SceneObject& o = sceneObject();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = o.GetChild(i);
        if (!c.activeSelf() || IgnoresLayout(c)) continue;
        h = (h ^ reinterpret_cast<std::uintptr_t>(&c)) * 1099511628211ull;
    }
    return h;
}

LayoutGroup::~LayoutGroup() {
    Signatures().erase(this);
}

void LayoutGroup::SetDirty() {
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalFactor(childAlignment) : VerticalFactorFromTop(childAlignment);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = Get(rectTransform().size(), axis);
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetDrivenBy(this);
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, Get(child.sizeDelta(), axis));
}

// ---- Horizontal / vertical ----

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform& child, int axis, bool control,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    if (!control) {
        min = Get(child.sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    bool alongOtherAxis = isVertical ^ (axis == 1);
    for (RectTransform* child : children_) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, control, expand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !children_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = Get(rectTransform().size(), axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    float axisPadding = axis == 0 ? padding.horizontal() : padding.vertical();
    if (alongOtherAxis) {
        float innerSize = size - axisPadding;
        for (RectTransform* child : children_) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, control, expand, min, preferred, flexible);
            float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                float offsetInCell = (required - Get(child->sizeDelta(), axis)) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float multiplier = 0;
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        if (totalFlexible_[axis] == 0)
            pos = GetStartOffset(axis, totalPreferred_[axis] - axisPadding);
        else if (totalFlexible_[axis] > 0)
            multiplier = surplus / totalFlexible_[axis];
    }
    float lerp = 0;
    if (totalMin_[axis] != totalPreferred_[axis])
        lerp = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    for (RectTransform* child : children_) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, control, expand, min, preferred, flexible);
        float childSize = min + (preferred - min) * lerp + flexible * multiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - Get(child->sizeDelta(), axis)) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

// ---- Grid ----

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int n = int(children_.size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount;
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = int(std::ceil(n / float(std::max(1, constraintCount)) - 0.001f));
    } else {
        minColumns = 1;
        preferredColumns = int(std::ceil(std::sqrt(float(n))));
    }
    SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1,
                          0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int n = int(children_.size());
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = int(std::ceil(n / float(std::max(1, constraintCount)) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = constraintCount;
    } else {
        float width = rectTransform().size().x;
        int cellCountX = std::max(1, int(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
        minRows = int(std::ceil(n / float(cellCountX)));
    }
    float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    int n = int(children_.size());
    if (axis == 0) {
        // Sizes first; positions need both axes and come with the vertical pass.
        for (RectTransform* c : children_) {
            c->SetDrivenBy(this);
            c->SetAnchors({0, 1}, {0, 1});
            c->SetSizeDelta(cellSize);
        }
        return;
    }
    Vector2 size = rectTransform().size();
    int cellCountX = 1, cellCountY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = std::max(1, constraintCount);
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = std::max(1, constraintCount);
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = cellSize.x + spacing.x <= 0
                         ? INT_MAX
                         : std::max(1, int(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) /
                                                      (cellSize.x + spacing.x))));
        cellCountY = cellSize.y + spacing.y <= 0
                         ? INT_MAX
                         : std::max(1, int(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) /
                                                      (cellSize.y + spacing.y))));
    }
    int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMain = cellCountX;
        actualX = std::clamp(cellCountX, 1, std::max(1, n));
        actualY = std::clamp(cellCountY, 1, std::max(1, int(std::ceil(n / float(perMain)))));
    } else {
        perMain = cellCountY;
        actualY = std::clamp(cellCountY, 1, std::max(1, n));
        actualX = std::clamp(cellCountX, 1, std::max(1, int(std::ceil(n / float(perMain)))));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                     actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(*children_[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(*children_[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::SetDirty() {
    if (fitting_) return;
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    fitting_ = true;  // our own resize must not queue another rebuild
    float s = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis)
                                       : LayoutUtility::GetPreferredSize(*rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, s);
    fitting_ = false;
}

// ---- LayoutRebuilder ----

namespace {
std::vector<Ref<RectTransform>>& Pending() {
    static std::vector<Ref<RectTransform>> list;
    return list;
}
bool rebuilding = false;

bool HasGroup(const SceneObject* o) {
    return o && EnabledComponent<ILayoutGroup>(*o);
}
bool HasController(const SceneObject& o) {
    return EnabledComponent<ILayoutController>(o) != nullptr;
}

template <typename F>
void PostOrder(SceneObject& o, F f) {
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.childCount(); ++i) PostOrder(o.GetChild(i), f);
    f(o);
}
template <typename F>
void PreOrder(SceneObject& o, F f) {
    if (!o.activeInHierarchy()) return;
    f(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) PreOrder(o.GetChild(i), f);
}

void CalcPass(SceneObject& root, int axis) {
    PostOrder(root, [axis](SceneObject& o) {
        for (Component* c : o.components()) {
            auto* e = dynamic_cast<ILayoutElement*>(c);
            if (!e || !c->isActiveAndEnabled()) continue;
            if (axis == 0)
                e->CalculateLayoutInputHorizontal();
            else
                e->CalculateLayoutInputVertical();
        }
    });
}

void SetPass(SceneObject& root, int axis) {
    PreOrder(root, [axis](SceneObject& o) {
        auto comps = o.components();
        // The object's own size first, then its children.
        for (int self = 1; self >= 0; --self) {
            for (Component* c : comps) {
                auto* ctrl = dynamic_cast<ILayoutController*>(c);
                if (!ctrl || !c->isActiveAndEnabled()) continue;
                if ((dynamic_cast<ILayoutSelfController*>(c) != nullptr) != bool(self)) continue;
                if (axis == 0)
                    ctrl->SetLayoutHorizontal();
                else
                    ctrl->SetLayoutVertical();
            }
        }
    });
}
}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    if (rebuilding) return;
    RectTransform* root = &rect;
    while (true) {
        SceneObject* p = root->sceneObject().parent();
        if (!HasGroup(p)) break;
        auto* prt = p->GetComponent<RectTransform>();
        if (!prt) break;
        root = prt;
    }
    if (root == &rect && !HasController(rect.sceneObject())) return;
    auto& list = Pending();
    for (auto& r : list)
        if (r.Get() == root) return;
    list.emplace_back(root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    bool was = rebuilding;
    rebuilding = true;
    SceneObject& o = rect.sceneObject();
    CalcPass(o, 0);
    SetPass(o, 0);
    CalcPass(o, 1);
    SetPass(o, 1);
    rebuilding = was;
}

void LayoutRebuilder::RebuildPending(SceneObject& root) {
    // Groups whose set of children changed since the last pass; a tree that has not changed
    // since that pass has none.
    static std::map<const SceneObject*, std::uint64_t> walkedAt;
    std::uint64_t& walked = walkedAt[&root];
    if (walked != SceneObject::TreeVersion()) {
        walked = SceneObject::TreeVersion();
        PreOrder(root, [](SceneObject& o) {
            for (auto* g : o.GetComponents<LayoutGroup>()) {
                if (!g->isActiveAndEnabled()) continue;
                std::uint64_t sig = g->ChildSignature();
                auto [it, fresh] = Signatures().try_emplace(g, sig);
                if (fresh || it->second != sig) {
                    it->second = sig;
                    if (auto* rt = o.GetComponent<RectTransform>()) MarkLayoutForRebuild(*rt);
                }
            }
        });
    }
    auto& list = Pending();
    if (list.empty()) return;
    std::vector<Ref<RectTransform>> mine, rest;
    for (auto& r : list) {
        if (!r) continue;
        (r->sceneObject().IsChildOf(root) ? mine : rest).push_back(r);
    }
    list = std::move(rest);
    // Outer roots first, so inner ones see their final parent size.
    std::stable_sort(mine.begin(), mine.end(), [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
        auto depth = [](const SceneObject* o) {
            int d = 0;
            for (; o; o = o->parent()) ++d;
            return d;
        };
        return depth(&a->sceneObject()) < depth(&b->sceneObject());
    });
    for (auto& r : mine)
        if (r && r->sceneObject().activeInHierarchy()) ForceRebuildLayoutImmediate(*r);
}

std::size_t LayoutRebuilder::PendingCount() {
    return Pending().size();
}

}  // namespace Quillmoor::Platform::UI
