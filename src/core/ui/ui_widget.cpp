#include "core/ui/ui_widget.h"

#include "platform/scene/scene_object.h"

namespace Quillmoor::Core::Modules::GUI {

void UiTransition::Apply(std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    OnApply();
}

void UiTransition::Awake() { rectTransform = GetComponent<Platform::UI::RectTransform>(); }

void UiTransition::OnComplete() {
    if (!_onComplete) return;
    auto action = std::move(_onComplete);
    _onComplete = nullptr;
    action();
}

void UiWidget::Init() { rectTransform = GetComponent<Platform::UI::RectTransform>(); }

void UiWidget::Open() {
    sceneObject().SetActive(true);
    if (UiTransition* t = openUiTransition.Get()) {
        Platform::Ref<UiWidget> self(this);
        t->Apply([self] {
            if (UiWidget* w = self.Get()) w->OnOpened();
        });
    } else {
        OnOpened();
    }
}

void UiWidget::Close() {
    if (!sceneObject().activeInHierarchy()) return;
    if (UiTransition* t = closeUiTransition.Get()) {
        Platform::Ref<UiWidget> self(this);
        t->Apply([self] {
            if (UiWidget* w = self.Get()) w->OnClosed();
        });
    } else {
        OnClosed();
    }
}

void UiWidget::OnOpened() { Opened.Raise(*this); }

void UiWidget::OnClosed() {
    sceneObject().SetActive(false);
    Closed.Raise(*this);
}

}  // namespace Quillmoor::Core::Modules::GUI
