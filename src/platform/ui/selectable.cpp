#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor::Platform::UI {

// ---- Selectable ----

bool Selectable::IsInteractable() const {
    return interactable_ && ResolveGroups(sceneObject()).interactable;
}

void Selectable::Awake() {
    if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    auto* es = EventSystem::current();
    if (es && es->currentSelectedGameObject() == &sceneObject()) return State::Selected;
    return State::Normal;
}

void Selectable::ApplyState() {
    Graphic* g = targetGraphic_.Get();
    if (!g || transition != Transition::ColorTint) return;
    Color c;
    switch (currentState()) {
        case State::Normal:
            c = colors.normalColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Selected:
            c = colors.selectedColor;
            break;
        case State::Disabled:
            c = colors.disabledColor;
            break;
    }
    float m = colors.colorMultiplier;
    g->SetTint(
        {std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m)});
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyState();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyState();
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData&) {
    Press();
}
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
}

// ---- Toggle ----

Toggle::~Toggle() {
    if (auto* g = group_.Get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (auto* old = group_.Get()) old->Unregister(*this);
    group_ = g;
    if (g) {
        g->Register(*this);
        if (isOn_) g->NotifyToggleOn(*this);
    }
}

void Toggle::ShowGraphic() {
    if (auto* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.Get();
    // The group keeps one toggle on unless it allows none.
    if (!on && g && !g->allowSwitchOff) return;
    isOn_ = on;
    if (on && g) g->NotifyToggleOn(*this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void ToggleGroup::Register(Toggle& t) {
    for (auto& r : toggles_)
        if (r.Get() == &t) return;
    toggles_.emplace_back(&t);
}
void ToggleGroup::Unregister(Toggle& t) {
    toggles_.erase(
        std::remove_if(toggles_.begin(), toggles_.end(), [&](auto& r) { return !r || r.Get() == &t; }),
        toggles_.end());
}
bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](auto& r) { return r && r->isOn(); });
}
void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    auto list = toggles_;
    for (auto& r : list) {
        Toggle* t = r.Get();
        if (!t || t == &toggle || !t->isOn_) continue;
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Raise(false);
    }
}
void ToggleGroup::SetAllTogglesOff(bool notify) {
    auto list = toggles_;
    for (auto& r : list) {
        Toggle* t = r.Get();
        if (!t || !t->isOn_) continue;
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Raise(false);
    }
}

// ---- Slider ----

void Slider::SetRange(float min, float max) {
    minValue_ = min;
    maxValue_ = max;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    return Mathf::Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}
void Slider::SetNormalizedValue(float n) {
    SetValue(minValue_ + (maxValue_ - minValue_) * Mathf::Clamp01(n));
}

void Slider::Set(float v, bool notify) {
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    float nv = std::clamp(v, lo, hi);
    if (wholeNumbers_) nv = std::round(nv);
    bool changed = nv != value_;
    value_ = nv;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Raise(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    if (auto* f = fill_.Get()) {
        Vector2 amin = f->anchorMin(), amax = f->anchorMax();
        UI::Set(amin, axis, reverse ? 1 - n : 0);
        UI::Set(amax, axis, reverse ? 1 : n);
        f->SetAnchors(amin, amax);
    }
    if (auto* h = handle_.Get()) {
        Vector2 amin = h->anchorMin(), amax = h->anchorMax();
        float p = reverse ? 1 - n : n;
        UI::Set(amin, axis, p);
        UI::Set(amax, axis, p);
        h->SetAnchors(amin, amax);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = GetComponent<RectTransform>();
    if (!area) return;
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    Vector2 local = area->ScreenToLocal(e.position);
    Rect r = area->rect();
    float len = axis == 0 ? r.width : r.height;
    if (len <= 0) return;
    float n = ((axis == 0 ? local.x - r.x : local.y - r.y)) / len;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateDrag(e);
}
void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

}  // namespace Quillmoor::Platform::UI
