#pragma once
// Small motion of the built-in online panels:
//   OnlineMatch3ButtonPolish - a button shrinks to pressedScale while pressed by the primary
//                              pointer (touches and the left mouse button) and springs back
//   OnlineMatch3PanelPolish  - a panel fades in over `duration` when shown, its headline
//                              ("Title", else "Status") growing from 0.92 with it

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace Quillmoor::OnlineUi {

class OnlineMatch3ButtonPolish : public Platform::Component,
                                 public Platform::UI::IPointerDownHandler,
                                 public Platform::UI::IPointerUpHandler {
public:
    // Pointer ids of the other mouse buttons (touches and the left button are 0 and up).
    static constexpr int RightButtonPointer = -2, MiddleButtonPointer = -3;
    float pressedScale = 0.95f;

    void OnPointerDown(Platform::UI::PointerEventData& e) override;
    void OnPointerUp(Platform::UI::PointerEventData& e) override;
    void OnPointerExit() { Release(); }
    bool pressed() const { return _pressed; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void Release();
    Platform::Ref<Platform::UI::Button> _button;
    Platform::Vector3 _restScale{1, 1, 1};
    Platform::Tween _tween;
    bool _pressed = false;
};

class OnlineMatch3PanelPolish : public Platform::Component {
public:
    float duration = 0.25f;
    Platform::Ref<Platform::SceneObject> headline;
    Platform::UI::CanvasGroup* group() const { return _group.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::Ref<Platform::UI::CanvasGroup> _group;
    Platform::Vector3 _headlineScale{1, 1, 1};
    Platform::Tween _fade, _grow;
};

}  // namespace Quillmoor::OnlineUi
