/*
 * Gives buttons a press-and-spring motion and panels a fade-in. Both components record a rest
 * scale in Awake, and later tweens run towards or back to that value, never from a half-finished
 * one. A new tween starts only after the running one is killed, so two never drive the same
 * property. OnDisable puts the rest state back at once, since a tween cut short would leave the
 * object shrunken or faint.
 */
#include "online_ui/layout/online_match3_polish.h"

#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;

// ---- OnlineMatch3ButtonPolish ----

void OnlineMatch3ButtonPolish::Awake() {
    _button = GetComponent<UI::Button>();
    _restScale = sceneObject().localScale();
}

void OnlineMatch3ButtonPolish::OnPointerDown(UI::PointerEventData& e) {
    if (e.pointerId == RightButtonPointer || e.pointerId == MiddleButtonPointer) return;
    auto* button = _button.Get();
    if (!button || !button->IsInteractable()) return;
    _pressed = true;
    _tween.Kill();
    _tween = Tweens::Scale(sceneObject(), _restScale * pressedScale, 0.08f).SetEase(Ease::OutQuad).SetUpdate(true);
}

void OnlineMatch3ButtonPolish::OnPointerUp(UI::PointerEventData&) { Release(); }

void OnlineMatch3ButtonPolish::Release() {
    // OnPointerExit also lands here, so leaving the button and then lifting the pointer springs it
    // back once, not twice.
    if (!_pressed) return;
    _pressed = false;
    _tween.Kill();
    _tween = Tweens::Scale(sceneObject(), _restScale, 0.22f).SetEase(Ease::OutBack).SetUpdate(true);
}

void OnlineMatch3ButtonPolish::OnDisable() {
    _tween.Kill();
    _pressed = false;
    sceneObject().SetLocalScale(_restScale);
}

// ---- OnlineMatch3PanelPolish ----

void OnlineMatch3PanelPolish::Awake() {
    _group = GetComponent<UI::CanvasGroup>();
    if (!_group) _group = &sceneObject().AddComponent<UI::CanvasGroup>();
    if (!headline)
        for (const char* name : {"Title", "Status"}) {
            // All children are tried for "Title" before any for "Status", so "Title" wins whatever
            // the child order. A headline set beforehand skips the search.
            SceneObject& self = sceneObject();
            for (std::size_t i = 0; i < self.childCount() && !headline; ++i)
                if (self.GetChild(i).name() == name) headline = &self.GetChild(i);
            if (headline) break;
        }
    if (auto* h = headline.Get()) _headlineScale = h->localScale();
}

void OnlineMatch3PanelPolish::OnEnable() {
    _fade.Kill();
    _grow.Kill();
    auto* group = _group.Get();
    if (!group) return;
    // Starting from 0 restarts the fade in full on each showing.
    group->SetAlpha(0);
    _fade = Tweens::Fade(*group, 1, duration).SetEase(Ease::OutQuad).SetUpdate(true);
    if (auto* h = headline.Get()) {
        h->SetLocalScale(_headlineScale * 0.92f);
        _grow = Tweens::Scale(*h, _headlineScale, duration + 0.12f).SetEase(Ease::OutBack).SetUpdate(true);
    }
}

void OnlineMatch3PanelPolish::OnDisable() {
    _fade.Kill();
    _grow.Kill();
    if (auto* group = _group.Get()) group->SetAlpha(1);
    if (auto* h = headline.Get()) h->SetLocalScale(_headlineScale);
}

}  // namespace Quillmoor::OnlineUi
