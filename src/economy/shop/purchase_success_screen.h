#pragma once
// The window that shows a list of earned items under a title, with a burst of confetti: after a
// granted purchase ("خرید موفق"), and for stage prizes and ad rewards. Fill it with Init before
// every Open; its close button calls CloseBTNPressed.

#include "core/ui/particle_wrapper.h"
#include "core/ui/window.h"
#include "economy/earning_ui.h"
#include "economy/shop/product.h"
#include "platform/scene/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

#include <string>
#include <vector>

namespace Quillmoor::HomeDesign::Ui_Menus {

class PurchaseSuccessScreen : public Core::Modules::GUI::Window {
public:
    PurchaseSuccessScreen() = default;
    // A copy's close button is connected when it is enabled.
    PurchaseSuccessScreen(const PurchaseSuccessScreen& o)
        : Window(o), earningUI(o.earningUI), title(o.title), confetti(o.confetti), closeButton(o.closeButton) {}

    Platform::Ref<Economy::EarningUI> earningUI;
    Platform::Ref<Platform::UI::TextLabel> title;
    Platform::Ref<Utilities::ParticleWrapper> confetti;
    Platform::Ref<Platform::UI::Button> closeButton;

    // The window with its layout and confetti emitter under `parent` (inactive until opened).
    static PurchaseSuccessScreen& Build(Platform::SceneObject& parent, const char* name = "PurchaseSuccessScreen");

    void Init(std::vector<Payment::ProductEarning> earnings, const std::string& titleText);
    void Init(const Payment::ProductEarning& earning, const std::string& titleText);
    using Window::Init;
    void CloseBTNPressed();
    void OnBackBtnPressed() override { CloseBTNPressed(); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(earningUI);
        r.Remap(title);
        r.Remap(confetti);
        r.Remap(closeButton);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnOpened() override;

private:
    Platform::ScopedConnection _close;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
