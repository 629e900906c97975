/*
 * Plays window transitions as tweens and reports each through OnComplete, also when there is
 * nothing to animate in a fade or slide, so whoever waits for the end is not left hanging. The
 * fades drive alpha from the direction, the slide moves an anchored position, and the TV effect
 * chains backdrop and scale steps. Callbacks hold a Ref to the transition, so a tween that
 * outlives it reports nothing.
 */
#include "home_ui/effects/ui_transitions.h"

#include <functional>
#include <memory>

#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {

// Calls done once after `count` completions; at once for none.
std::function<void()> AfterAll(int count, std::function<void()> done) {
    if (count <= 0) {
        done();
        return {};
    }
    // The count is shared because every tween gets its own copy of the returned function. With two
    // tweens the first completion leaves 1 and the second reaches 0 and calls done; an extra call
    // would go below 0 and stay silent.
    auto left = std::make_shared<int>(count);
    return [left, done = std::move(done)] {
        if (--*left == 0) done();
    };
}

float TargetAlpha(TransitionDirection d) {
    return d == TransitionDirection::_in ? 1.0f : 0.0f;
}
bool KnownDirection(TransitionDirection d) {
    return d == TransitionDirection::_in || d == TransitionDirection::_out;
}

}  // namespace

void FadeTransition::Awake() {
    UiTransition::Awake();
    // Pictures and labels assigned beforehand are kept; either may still be null after the search,
    // which OnApply allows for.
    if (!_image) _image = sceneObject().GetComponentInChildren<UI::Image>(true);
    if (!_text) _text = sceneObject().GetComponentInChildren<UI::TextLabel>(true);
}

void FadeTransition::OnApply() {
    Ref<FadeTransition> self(this);
    auto finish = [self] {
        if (self) self->OnComplete();
    };
    UI::Image* image = _image.Get();
    UI::TextLabel* text = _text.Get();
    if (!KnownDirection(_direction)) {
        finish();
        return;
    }
    // Counts just the targets that exist. With neither, finish has already run inside AfterAll,
    // and the empty function it returns goes unused because both fades below are skipped.
    auto one = AfterAll((image ? 1 : 0) + (text ? 1 : 0), finish);
    const float alpha = TargetAlpha(_direction);
    if (image) Tweens::Fade(*image, alpha, _tweenTime).SetDelay(_delay).OnComplete(one);
    if (text) Tweens::Fade(*text, alpha, _tweenTime).SetDelay(_delay).OnComplete(one);
}

void RawImageFadeTransition::Awake() {
    UiTransition::Awake();
    if (!_image) _image = sceneObject().GetComponentInChildren<UI::Image>(true);
}

void RawImageFadeTransition::OnApply() {
    Ref<RawImageFadeTransition> self(this);
    auto finish = [self] {
        if (self) self->OnComplete();
    };
    UI::Image* image = _image.Get();
    if (!image || !KnownDirection(_direction)) {
        finish();
        return;
    }
    Tweens::Fade(*image, TargetAlpha(_direction), _tweenTime).SetDelay(_delay).OnComplete(finish);
}

void SlideTransition::OnApply() {
    // A running slide stops where it stands; the new one starts from there.
    if (_tween.IsActive()) _tween.Kill();
    UI::RectTransform* rt = rectTransform.Get();
    Ref<SlideTransition> self(this);
    if (!rt) {
        OnComplete();
        return;
    }
    _tween = Tweens::AnchorPos(*rt, _endPos, TweenTime).OnComplete([self] {
        if (self) self->OnComplete();
    });
}

void TvTransition::OnApply() {
    UI::RectTransform* rt = rectTransform.Get();
    UI::Image* bg = _darkBg.Get();
    Ref<TvTransition> self(this);
    Sequence seq = Tweens::NewSequence();
    // Closing fades the backdrop, flattens the height, then pulls in the width; opening runs the
    // same steps backwards. With both parts present and _tweenTime at 0.4 either way takes 0.2 +
    // 0.4 + 0.4 = 1 s. Any action other than _close opens.
    if (_transitionAction == TransitionAction::_close) {
        if (bg) seq.Append(Tweens::Fade(*bg, 0, _tweenTime / 2));
        if (rt) {
            seq.Append(Tweens::ScaleY(rt->sceneObject(), ClosedHeightScale, _tweenTime));
            seq.Append(Tweens::ScaleX(rt->sceneObject(), 0, _tweenTime));
        }
    } else {
        if (rt) {
            seq.Append(Tweens::ScaleX(rt->sceneObject(), 1, _tweenTime));
            seq.Append(Tweens::ScaleY(rt->sceneObject(), 1, _tweenTime));
        }
        if (bg) seq.Append(Tweens::Fade(*bg, OpenBackdropAlpha, _tweenTime / 2));
    }
    seq.OnComplete([self] {
        if (self) self->OnComplete();
    });
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
