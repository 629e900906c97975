#include "core/ui/particle_wrapper.h"

#include <utility>

#include "platform/scene/scene_object.h"

namespace Quillmoor::Utilities {

using namespace Quillmoor::Platform;

namespace {
// Float steps (19 × 0.1) land a hair short of the mark.
constexpr float kEndMargin = 0.1f + 1e-4f;
}  // namespace

ParticleSystem* ParticleWrapper::System() {
    if (!_particleSystem) _particleSystem = Ref<ParticleSystem>(GetComponent<ParticleSystem>());
    return _particleSystem.Get();
}

void ParticleWrapper::Play(std::function<void()> onDone) {
    _watching = false;
    _onDone = nullptr;
    ParticleSystem* ps = System();
    if (!ps) return;
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->Play();
    _onDone = std::move(onDone);
    _watching = true;
}

void ParticleWrapper::Update() {
    if (!_watching) return;
    ParticleSystem* ps = System();
    if (!ps) {
        _watching = false;
        return;
    }
    if (ps->duration - ps->time() > kEndMargin && ps->isEmitting()) return;
    ps->Stop();
    _watching = false;
    auto done = std::exchange(_onDone, nullptr);
    if (done) done();
}

void ParticleWrapper::OnDisable() {
    _watching = false;
    _onDone = nullptr;
}

void ParticleWrapper::OnDestroy() { OnDisable(); }

}  // namespace Quillmoor::Utilities
