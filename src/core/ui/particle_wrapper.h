#pragma once
// ParticleWrapper: plays the particle system of its object once and reports when it has run out
// (within 0.1 s of the system's duration). Room effects, the purchase-success window and the level
// windows play their particle systems through it.
//   Play(onDone): drops a watch still running, plays, and calls onDone in the frame the system's
//   time reaches duration - 0.1 s (the system is stopped then). Disabling the wrapper drops the
//   watch without calling back.

#include <functional>

#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Utilities {

class ParticleWrapper : public Platform::Component {
public:
    ParticleWrapper() = default;
    ParticleWrapper(const ParticleWrapper& other) : Component(other) {}  // a copy watches nothing

    void Play(std::function<void()> onDone = {});
    bool IsWatching() const { return _watching; }
    Platform::ParticleSystem* System();

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Platform::Ref<Platform::ParticleSystem> _particleSystem;
    std::function<void()> _onDone;
    bool _watching = false;
};

}  // namespace Quillmoor::Utilities
