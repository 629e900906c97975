#pragma once
// Small stand-alone effects of the home screen:
//   PaintBrushTransition - plays the animator's brush stroke and reports when its state ends
//   RollEffectCorner     - a page curling in from a corner: the back picture rolls in, stays and
//                          rolls out, and every frame the front, mask and gradient follow it.
//                          The mask clips to its screen rectangle, so the curl's edge is straight
//                          along the screen axes rather than along the rotated fold.
//   CleanVfxParticle     - a cleaning puff per box collider of the target
//   UiVfxManager         - an empty holder of the screen's effects

#include <memory>
#include <vector>

#include "home_design/vfx/vfx_manager.h"
#include "platform/render/animator.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class PaintBrushTransition : public Platform::Component {
public:
    PaintBrushTransition() = default;
    PaintBrushTransition(const PaintBrushTransition& o) : Component(o), _animator(o._animator) {}

    Platform::Event<> BrushTransitionFinished;
    Platform::Ref<Platform::Animator> _animator;

    void PlayBrush();
    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_animator); }

protected:
    virtual void OnBrushFinished();

private:
    Platform::ScopedConnection _stateExit;
};

class RollEffectCorner : public Platform::Component {
public:
    RollEffectCorner() = default;
    RollEffectCorner(const RollEffectCorner& o)
        : Component(o),
          _front(o._front),
          _back(o._back),
          _mask(o._mask),
          _gradOutter(o._gradOutter),
          _rollTime(o._rollTime),
          _stayTime(o._stayTime),
          _outPoint(o._outPoint),
          _Pos(o._Pos) {}

    Platform::Event<> BlueprintClosed;
    Platform::Event<> BluePrintClosing;

    Platform::Ref<Platform::UI::Image> _front;
    Platform::Ref<Platform::UI::Image> _back;
    Platform::Ref<Platform::UI::RectTransform> _mask;
    Platform::Ref<Platform::UI::RectTransform> _gradOutter;
    float _rollTime = 1;
    float _stayTime = 2;
    Platform::Vector2 _outPoint;
    Platform::Vector3 _Pos{-2.4f, -4.7f, 0};

    void Init(std::shared_ptr<Platform::UI::UiSprite> front, std::shared_ptr<Platform::UI::UiSprite> back);
    void PlayIn();
    // The per-frame re-orientation (LateUpdate runs it).
    void Orient();

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_front);
        r.Remap(_back);
        r.Remap(_mask);
        r.Remap(_gradOutter);
    }

protected:
    virtual void OnBluePrintClosing() { BluePrintClosing.Raise(); }
    virtual void OnBlueprintClosed() { BlueprintClosed.Raise(); }
    void LateUpdate() override { Orient(); }

private:
    Platform::Sequence _sequence;
};

class CleanVfxParticle : public VfxParticle {
public:
    CleanVfxParticle() = default;
    CleanVfxParticle(const CleanVfxParticle& o) : VfxParticle(o) {}  // a copy keeps no copies of its own

    std::vector<Platform::Ref<Platform::SceneObject>> _cloneParticles;

    void PlayParticle(Platform::SceneObject* target) override;
    void StopParticle() override {}
};

class UiVfxManager : public Platform::Component {};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
