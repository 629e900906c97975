#pragma once
// Selectable controls.
//   Selectable - interactable flag (and the canvas groups' interactable), colour-tint transition
//                of its target graphic (normal / highlighted / pressed / selected / disabled)
//   Button     - onClick
//   Toggle     - isOn, onValueChanged(bool), the checkmark graphic shown when on, ToggleGroup
//   Slider     - min/max, wholeNumbers, value, normalizedValue, fill and handle rectangles,
//                dragged along its direction; onValueChanged(float)
// Listeners: onClick.Subscribe(fn) returns a Connection (Disconnect removes one), Clear() removes all.
// SetXxxWithoutNotify changes a value without raising its event.

#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform::UI {

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

class Selectable : public UIBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    Selectable(const Selectable& o)
        : UIBehaviour(o),
          IPointerDownHandler(),
          IPointerUpHandler(),
          transition(o.transition),
          colors(o.colors),
          interactable_(o.interactable_) {}

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) {
        interactable_ = v;
        ApplyState();
    }
    // Interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* g) {
        targetGraphic_ = g;
        ApplyState();
    }
    State currentState() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void RemapRefs(const RefRemapper& r) override { r.Remap(targetGraphic_); }

protected:
    void Awake() override;
    void OnEnable() override { ApplyState(); }
    void Update() override { ApplyState(); }
    void ApplyState();
    bool pressed_ = false;

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;
    Button(const Button& o) : Selectable(o), IPointerClickHandler() {}
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks as a tap would (if interactable).
    void Press();
};

class Toggle;

class ToggleGroup : public UIBehaviour {
public:
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool notify = true);

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;
    Toggle(const Toggle& o) : Selectable(o), IPointerClickHandler(), isOn_(o.isOn_) {}
    ~Toggle() override;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Event<bool> onValueChanged;
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g) {
        graphic_ = g;
        ShowGraphic();
    }
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void RemapRefs(const RefRemapper& r) override {
        Selectable::RemapRefs(r);
        r.Remap(graphic_);
        r.Remap(group_);
    }

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider& o)
        : Selectable(o),
          IDragHandler(),
          IInitializePotentialDragHandler(),
          direction(o.direction),
          minValue_(o.minValue_),
          maxValue_(o.maxValue_),
          wholeNumbers_(o.wholeNumbers_),
          value_(o.value_) {}

    Direction direction = Direction::LeftToRight;
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetRange(float min, float max);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    Event<float> onValueChanged;

    RectTransform* fillRect() const { return fill_.Get(); }
    void SetFillRect(RectTransform* r) {
        fill_ = r;
        UpdateVisuals();
    }
    RectTransform* handleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* r) {
        handle_ = r;
        UpdateVisuals();
    }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void RemapRefs(const RefRemapper& r) override {
        Selectable::RemapRefs(r);
        r.Remap(fill_);
        r.Remap(handle_);
    }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    float minValue_ = 0, maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Ref<RectTransform> fill_, handle_;
};

}  // namespace Quillmoor::Platform::UI
