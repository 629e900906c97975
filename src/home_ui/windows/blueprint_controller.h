#pragma once
// BlueprintController: a stage's blueprint picture. It unrolls across the screen behind a paper
// roll, stays, rolls away and the window closes itself: BluePrintClosing when the picture is fully
// unrolled (r after opening), BluePrintClosed when it has rolled away (2r + s), then the window's
// closed handling. SetImage fits the picture so it covers the screen, overflowing one way.

#include <memory>

#include "core/ui/window.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class BlueprintController : public Core::Modules::GUI::Window {
public:
    BlueprintController() = default;
    BlueprintController(const BlueprintController& o)
        : Window(o),
          _bluPrintImage(o._bluPrintImage),
          _mask(o._mask),
          _fakeRoll(o._fakeRoll),
          _rollTime(o._rollTime),
          _stayTime(o._stayTime) {}

    Platform::Event<> BluePrintClosed;
    Platform::Event<> BluePrintClosing;

    Platform::Ref<Platform::UI::Image> _bluPrintImage;
    Platform::Ref<Platform::UI::RectTransform> _mask;
    Platform::Ref<Platform::UI::Image> _fakeRoll;
    float _rollTime = 1.0f;
    float _stayTime = 2.0f;

    void SetImage(std::shared_ptr<Platform::UI::UiSprite> sprite);
    // Fits the picture to the root canvas and rolls it up.
    void SetScale();
    void Open() override;

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_bluPrintImage);
        r.Remap(_mask);
        r.Remap(_fakeRoll);
    }

protected:
    void OpenBlueprint();
    virtual void OnBluePrintClosing();
    virtual void OnBluePrintClosed();
    void OnDisable() override;

private:
    Platform::Vector2 CanvasSize() const;
    std::vector<Platform::Tween> _running;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
