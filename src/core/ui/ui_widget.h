#pragma once
// The base of every screen, panel and pop-up: one open/close lifecycle with optional animated
// transitions, reported through Opened and Closed.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"

#include <functional>

namespace Quillmoor::Core::Modules::GUI {

class IWidget {
public:
    virtual ~IWidget() = default;
    virtual void Init() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
};

// Base of widget animations. A subclass starts its animation in OnApply and calls OnComplete
// when it ends; each completion action runs at most once.
class UiTransition : public Platform::Component {
public:
    UiTransition() = default;
    UiTransition(const UiTransition& o) : Platform::Component(o) {}

    void Apply(std::function<void()> onComplete);

protected:
    void Awake() override;
    virtual void OnApply() {}
    virtual void OnComplete();

    Platform::Ref<Platform::UI::RectTransform> rectTransform;

private:
    std::function<void()> _onComplete;
};

class UiWidget : public Platform::Component, public IWidget {
public:
    UiWidget() = default;
    // Clones keep the transitions (remapped into the clone), never the subscribers.
    UiWidget(const UiWidget& o)
        : Platform::Component(o), IWidget(), openUiTransition(o.openUiTransition), closeUiTransition(o.closeUiTransition) {}

    Platform::Event<UiWidget&> Opened;
    Platform::Event<UiWidget&> Closed;

    Platform::Ref<UiTransition> openUiTransition;
    Platform::Ref<UiTransition> closeUiTransition;

    void Init() override;
    void Open() override;
    void Close() override;

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(openUiTransition);
        r.Remap(closeUiTransition);
    }

protected:
    virtual void OnOpened();
    virtual void OnClosed();

    Platform::Ref<Platform::UI::RectTransform> rectTransform;
};

}  // namespace Quillmoor::Core::Modules::GUI
