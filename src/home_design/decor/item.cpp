/*
 * Forwards presses on a model while it is enabled, and reveals the model with scale tweens. Both
 * bounces begin with StartOver and keep their tween in _tween, so that the next bounce or the
 * object's destruction can stop it.
 */
#include "home_design/decor/item.h"

#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

ItemData* Item::Data() const { return GetComponent<ItemData>(); }

void Item::OnEnable() {
    // Hidden models do not react: the subscription lives while the model is shown.
    if (auto* clickable = GetComponent<Utilities::ClickableObject>()) {
        _pressed = clickable->Pressed.Subscribe([this] { OnModelPressed.Raise(this); });
    }
}

void Item::OnDisable() { _pressed.Disconnect(); }

void Item::OnDestroy() {
    _pressed.Disconnect();
    _tween.Kill();
}

// The old tween is killed first, or it would go on writing its own scale over the reset.
void Item::StartOver() {
    _tween.Kill();
    SceneObject& o = sceneObject();
    o.SetLocalScale({0.95f, 0.95f, 0.95f});
    o.SetActive(true);
}

// With a factor of 1 the model widens to 1.15 in x and z over 0.1 s, stretches to 1.15 in y over
// 0.2 s, waits 0.1 s and settles over 0.6 s. The factor must stay below 4 to keep the settle time
// positive.
void Item::FullBounce() {
    StartOver();
    const ItemData* data = Data();
    const float bf = data ? data->bounceFactor : 1.0f;
    SceneObject& o = sceneObject();
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::Scale(o, Vector3{0.95f + 0.2f * bf, 1, 0.95f + 0.2f * bf}, 0.1f * bf));
    s.Append(Tweens::Scale(o, Vector3{0.95f + 0.05f * bf, 0.95f + 0.2f * bf, 0.95f + 0.05f * bf}, 0.2f * bf));
    s.AppendInterval(0.1f * bf);
    s.Append(Tweens::Scale(o, Vector3::One(), 0.8f - 0.2f * bf).SetEase(Ease::OutElastic));
    s.SetTarget(&o);
    _tween = s;
}

void Item::HalfBounce() {
    StartOver();
    SceneObject& o = sceneObject();
    _tween = Tweens::Scale(o, Vector3::One(), 0.8f).SetEase(Ease::OutElastic);
}

}  // namespace Quillmoor::HomeDesign
