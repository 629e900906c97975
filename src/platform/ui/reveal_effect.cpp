#include "platform/ui/reveal_effect.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::Platform::UI {

void RevealEffect::PlayForward() {
    _wipe.Kill();
    Image* target = image.Get();
    if (!target) target = GetComponent<Image>();
    if (!target) {
        Completed.Raise();
        return;
    }
    target->SetType(Image::Type::Filled);
    target->SetFillMethod(Image::FillMethod::Horizontal);
    target->SetFillOrigin(1);
    target->SetFillAmount(1);
    Ref<RevealEffect> self(this);
    _wipe = Tweens::FillAmount(*target, 0, duration).SetEase(Ease::InOutSine).OnComplete([self] {
        if (RevealEffect* me = self.Get()) me->Completed.Raise();
    });
}

void RevealEffect::OnDisable() { _wipe.Kill(); }

}  // namespace Quillmoor::Platform::UI
