#pragma once
// The home screen's open and close transitions, attached to widgets in the scene:
//   FadeTransition          - the first image and text of its object fade in (_in) or out (_out)
//   RawImageFadeTransition  - the same for the first picture (a texture-backed image)
//   SlideTransition         - the widget's rectangle moves to _endPos; a new slide starts from
//                             where a running one stands
//   TvTransition            - a television switching off (close) or on (open), with its backdrop
// Every transition reports completion when its last tween ends, so the widget reaches its opened
// or closed handling (at once when there is nothing to animate).

#include "core/ui/transition_types.h"
#include "core/ui/ui_widget.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::TransitionAction;
using Core::Modules::GUI::TransitionDirection;

class FadeTransition : public Core::Modules::GUI::UiTransition {
public:
    FadeTransition() = default;
    FadeTransition(const FadeTransition& o)
        : UiTransition(o), _direction(o._direction), _delay(o._delay), _tweenTime(o._tweenTime) {}
    TransitionDirection _direction = TransitionDirection::_in;
    Platform::Ref<Platform::UI::Image> _image;
    Platform::Ref<Platform::UI::TextLabel> _text;
    float _delay = 0;
    float _tweenTime = 0.4f;

protected:
    void Awake() override;
    void OnApply() override;
};

class RawImageFadeTransition : public Core::Modules::GUI::UiTransition {
public:
    RawImageFadeTransition() = default;
    RawImageFadeTransition(const RawImageFadeTransition& o)
        : UiTransition(o), _direction(o._direction), _delay(o._delay), _tweenTime(o._tweenTime) {}
    TransitionDirection _direction = TransitionDirection::_in;
    Platform::Ref<Platform::UI::Image> _image;
    float _delay = 0;
    float _tweenTime = 0.4f;

protected:
    void Awake() override;
    void OnApply() override;
};

class SlideTransition : public Core::Modules::GUI::UiTransition {
public:
    SlideTransition() = default;
    SlideTransition(const SlideTransition& o)
        : UiTransition(o), _direction(o._direction), _endPos(o._endPos), TweenTime(o.TweenTime) {}
    // Not used by the slide.
    TransitionDirection _direction = TransitionDirection::_in;
    Platform::Vector2 _endPos;
    Platform::Tween _tween;
    float TweenTime = 0.4f;

protected:
    void OnApply() override;
};

class TvTransition : public Core::Modules::GUI::UiTransition {
public:
    static constexpr float OpenBackdropAlpha = 0.7f;
    static constexpr float ClosedHeightScale = 0.02f;

    TvTransition() = default;
    TvTransition(const TvTransition& o)
        : UiTransition(o),
          _transitionAction(o._transitionAction),
          _tweenTime(o._tweenTime),
          _darkBg(o._darkBg) {}
    TransitionAction _transitionAction = TransitionAction::_open;
    float _tweenTime = 0.4f;
    Platform::Ref<Platform::UI::Image> _darkBg;

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_darkBg); }

protected:
    void OnApply() override;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
