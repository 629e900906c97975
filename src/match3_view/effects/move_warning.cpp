#include "match3_view/effects/move_warning.h"

#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::Vector3;

Platform::Tween FadeText(Platform::WorldText& text, float alpha, float duration) {
    return Platform::Tweens::Linked(
        text, alpha, duration, [](Platform::WorldText& t) { return t.color.a; },
        [](Platform::WorldText& t, float a) { t.color.a = a; });
}
}  // namespace

void MoveWarning::RemapRefs(const Platform::RefRemapper& r) {
    Effect::RemapRefs(r);
    r.Remap(textComponent);
}

void MoveWarning::Play() {
    Effect::Play();
    const int generation = ++_generation;
    const float half = ClearDuration() / 2;
    Platform::WorldText* text = textComponent.Get();
    if (text) {
        startColor = text->color;
        text->color.a = 0;
        FadeText(*text, 1, half).SetEase(Platform::Ease::OutQuart);
    }
    Platform::SceneObject& o = sceneObject();
    o.SetLocalScale({0, 0, 0});
    Platform::Ref<MoveWarning> self(this);
    Platform::Tweens::Scale(o, Vector3{1, 1, 1}, half)
        .SetRelative()
        .SetEase(Platform::Ease::OutElastic, 2, 0)
        .OnComplete([self, generation, half] {
            MoveWarning* w = self.Get();
            if (!w || w->_generation != generation) return;
            if (Platform::WorldText* t = w->textComponent.Get()) {
                t->color = w->startColor;
                FadeText(*t, 0, half);
            }
            Platform::Tweens::Scale(w->sceneObject(), Vector3{0, 0, 0}, half)
                .SetEase(Platform::Ease::InElastic)
                .OnComplete([self, generation] {
                    MoveWarning* w = self.Get();
                    if (!w || w->_generation != generation) return;
                    if (Platform::WorldText* t = w->textComponent.Get()) t->color = w->startColor;
                    w->OnMoveComplete();
                });
        });
}

void MoveWarning::OnDisable() {
    ++_generation;
    if (Platform::WorldText* t = textComponent.Get(); t && t->color.a == 0) t->color = startColor;
    Effect::OnDisable();
    sceneObject().SetLocalScale({0, 0, 0});
}

}  // namespace Quillmoor::Match3::View::Drawn
