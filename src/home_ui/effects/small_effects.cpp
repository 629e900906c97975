/*
 * Runs three independent home screen effects, each ending in a callback that holds a Ref, so it
 * does nothing once its object is gone. The brush stroke waits for an animator state to end, and
 * the page curl runs a tween sequence on the back picture while Orient derives the other parts
 * from where that picture stands. The cleaning puff clones its own object per collider and
 * destroys each clone when its particles finish.
 */
#include "home_ui/effects/small_effects.h"

#include <cmath>

#include "core/ui/particle_wrapper.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

// ---- PaintBrushTransition ----

void PaintBrushTransition::PlayBrush() {
    Animator* animator = _animator.Get();
    if (!animator) return;
    // Dropping the flag first makes the later true a fresh change even if the last stroke left it
    // set. The subscription sits between the two so that it is in place before the stroke can
    // start.
    animator->SetBool("PlayBrush", false);
    Ref<PaintBrushTransition> self(this);
    _stateExit = animator->StateExited.Subscribe([self](const std::string&) {
        if (auto* me = self.Get()) {
            // Disconnecting before reporting limits a stroke to one report, and lets a listener
            // call PlayBrush again without losing the new subscription.
            me->_stateExit.Disconnect();
            me->OnBrushFinished();
        }
    });
    animator->SetBool("PlayBrush", true);
}

void PaintBrushTransition::OnBrushFinished() {
    BrushTransitionFinished.Raise();
}

// ---- RollEffectCorner ----

void RollEffectCorner::Init(std::shared_ptr<UI::UiSprite> front, std::shared_ptr<UI::UiSprite> back) {
    if (auto* f = _front.Get()) f->SetSprite(std::move(front));
    if (auto* b = _back.Get()) b->SetSprite(std::move(back));
}

void RollEffectCorner::PlayIn() {
    UI::Image* back = _back.Get();
    if (!back) return;
    auto* rt = back->GetComponent<UI::RectTransform>();
    if (!rt) return;
    if (_sequence.IsActive()) _sequence.Kill();
    Ref<RollEffectCorner> self(this);
    _sequence = Tweens::NewSequence();
    // With the default times the page is in after 1 s and stays until 3 s, when closing is
    // reported; closed follows at 4 s.
    _sequence.Append(Tweens::AnchorPos(*rt, {0, 0}, _rollTime).SetEase(Ease::InOutSine));
    _sequence.AppendInterval(_stayTime);
    _sequence.Append(Tweens::AnchorPos(*rt, _outPoint, _rollTime).SetEase(Ease::InOutSine).OnStart([self] {
        if (self) self->OnBluePrintClosing();
    }));
    _sequence.OnComplete([self] {
        if (self) self->OnBlueprintClosed();
    });
}

void RollEffectCorner::Orient() {
    UI::Image* front = _front.Get();
    UI::Image* back = _back.Get();
    if (!front || !back) return;
    SceneObject& f = front->sceneObject();
    SceneObject& b = back->sceneObject();
    auto pin = [&] {
        f.SetPosition(_Pos);
        f.SetRotation(Quaternion::Identity());
    };
    pin();
    const Vector3 local = b.localPosition();
    // The back picture's direction from its parent's origin, in degrees, sets the fold. At 60 the
    // back turns by (90 - 60) * -2 = -60, the mask by half of that, -30, and the gradient by -30 +
    // 90 = 60. Outside 0 to 90 the last pose is kept.
    const float theta = std::atan2(local.y, local.x) * 180.0f / 3.14159265358979f;
    if (theta > 0 && theta < 90) {
        const float angle = (90 - theta) * -2;
        b.SetEulerAngles({0, 0, angle});
        const Vector3 middle = (f.position() + b.position()) * 0.5f;
        if (auto* mask = _mask.Get()) {
            mask->sceneObject().SetPosition(middle);
            mask->sceneObject().SetEulerAngles({0, 0, angle / 2});
        }
        if (auto* grad = _gradOutter.Get()) {
            const Vector3 at = _mask ? _mask->sceneObject().position() : middle;
            grad->sceneObject().SetPosition(at);
            grad->sceneObject().SetEulerAngles({0, 0, angle / 2 + 90});
        }
    }
    // Pinned again because turning the back or moving the mask would carry the front along if it
    // hangs below either of them.
    pin();
}

// ---- CleanVfxParticle ----

void CleanVfxParticle::PlayParticle(SceneObject* target) {
    _cloneParticles.clear();  // earlier copies destroy themselves
    if (!target) return;
    SceneObject& self = sceneObject();
    for (auto* box : target->GetComponentsInChildren<BoxCollider>()) {
        SceneObject& owner = box->sceneObject();
        SceneObject& copy = Instantiate(self, self.parent());
        // The lift of 2 is in the collider owner's local space, so its rotation and scale apply:
        // at a scale of 2 the puff starts 4 world units from the box centre.
        copy.SetPosition(owner.TransformPoint(box->center + Vector3{0, 2, 0}));
        copy.SetRotation(Quaternion::Identity());
        copy.SetActive(true);
        _cloneParticles.emplace_back(&copy);
    }
    for (auto& ref : _cloneParticles) {
        SceneObject* copy = ref.Get();
        if (!copy) continue;
        auto* wrapper = copy->GetComponent<Utilities::ParticleWrapper>();
        // A copy with nothing to play would never go away.
        if (!wrapper) {
            Destroy(*copy);
            continue;
        }
        Ref<SceneObject> keep(copy);
        wrapper->Play([keep] {
            if (auto* o = keep.Get()) Destroy(*o);
        });
    }
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
