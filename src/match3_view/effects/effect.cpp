#include "match3_view/effects/effect.h"

#include <utility>

#include "platform/time/time.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::Match3::View::Drawn {

Effect::Effect(const Effect& o)
    : Platform::Component(o), id(o.id), mainParticleSystem(o.mainParticleSystem), clearDuration(o.clearDuration),
      deactiveOnComplete(o.deactiveOnComplete), poolWarmUpCount(o.poolWarmUpCount),
      completeDuration(o.completeDuration) {}

void Effect::RemapRefs(const Platform::RefRemapper& r) { r.Remap(mainParticleSystem); }

void Effect::Awake() {
    if (mainParticleSystem) return;
    mainParticleSystem = GetComponent<Platform::ParticleSystem>();
    if (mainParticleSystem) completeDuration = mainParticleSystem->duration;
}

const std::vector<Platform::Ref<Platform::ParticleSystem>>& Effect::VisualParticles() const {
    if (!_visualsFound) {
        _visualsFound = true;
        for (auto* p : sceneObject().GetComponentsInChildren<Platform::ParticleSystem>(true))
            _visualParticles.emplace_back(p);
    }
    return _visualParticles;
}

bool Effect::AnyVisualAlive() const {
    for (const auto& p : VisualParticles())
        if (p && !p->loop && p->IsAlive()) return true;
    return false;
}

void Effect::ResetPlayState() {
    _afterComplete = nullptr;
    _waitForVisualCompletion = false;
    _clearNotified = false;
    _clearElapsed = 0;
    _completeElapsed = 0;
}

void Effect::Play() {
    ResetPlayState();
    // The main system and the ones under it start together, as an engine's Play with children does.
    if (mainParticleSystem) mainParticleSystem->Play();
    for (const auto& p : VisualParticles())
        if (p && p != mainParticleSystem.Get()) p->Play();
}

void Effect::Play(Platform::Vector3 destination) {
    Play();
    Platform::Tweens::Move(sceneObject(), destination, clearDuration);
}

void Effect::SetSprite(std::shared_ptr<Platform::Sprite>) {}

void Effect::SetCountAndColor(std::int32_t, BlockColor) {}

void Effect::Complete() {
    Platform::Ref<Effect> self(this);
    OnComplete.Raise();
    if (!self) return;
    OnComplete.Clear();
    if (auto after = std::exchange(_afterComplete, nullptr)) after();
}

void Effect::NotifyClear() {
    if (_clearNotified) return;
    _clearNotified = true;
    Platform::Ref<Effect> self(this);
    OnClear.Raise();
    if (self) OnClear.Clear();
}

bool Effect::IsVisualSettled() const { return !isActiveAndEnabled() || (_clearNotified && !AnyVisualAlive()); }

void Effect::RemoveAllListeners() {
    OnClear.Clear();
    OnComplete.Clear();
    _afterComplete = nullptr;
}

void Effect::Update() {
    const float dt = Platform::Time::deltaTime();
    if (_clearElapsed < clearDuration) {
        _clearElapsed += dt;
    } else if (_waitForVisualCompletion && AnyVisualAlive()) {
        _clearElapsed += dt;
    } else {
        NotifyClear();
        _clearElapsed = 0;
    }
    if (!deactiveOnComplete) return;
    if (_completeElapsed < completeDuration) {
        _completeElapsed += dt;
    } else if (!_waitForVisualCompletion) {
        Complete();
        _completeElapsed = 0;
    } else if (_clearNotified && !AnyVisualAlive()) {
        Complete();
        _completeElapsed = 0;
    } else {
        _completeElapsed += dt;
    }
}

void Effect::OnDisable() {
    if (!_clearNotified) NotifyClear();
    Platform::Tweens::Kill(&sceneObject());
    // Pooled: nothing of the last play may show when the effect comes back.
    for (const auto& p : VisualParticles())
        if (p) p->Stop(Platform::ParticleSystemStopBehavior::StopEmittingAndClear);
    RemoveAllListeners();
}

}  // namespace Quillmoor::Match3::View::Drawn
