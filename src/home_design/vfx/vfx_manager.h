#pragma once
// A room's effect pool: one template effect per ParticlesType below the pool object.
//   PointVfxParticle / VolumeVfxParticle: a clone per box collider on the target (its own, not its
//     children's), at the collider's centre with the target's rotation; the clone's box emitter is
//     half the collider (point) or the collider (volume, budget raised by the box volume, each axis
//     counted as at least 1); it plays once and is destroyed when it has run out.
//   UiVfxParticle: the template itself moves to the target and plays (screen space).
// A type without a template is looked up again once after rebuilding the cache, then ignored.

#include <map>
#include <vector>

#include "home_design/decor/decor_types.h"
#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::HomeDesign {

class VfxParticle : public Platform::Component {
public:
    ParticlesType ParticleType = ParticlesType::Smoke;
    virtual void PlayParticle(Platform::SceneObject* target) = 0;
    virtual void StopParticle() {}
};

class Vfx3DParticle : public VfxParticle {
public:
    Vfx3DParticle() = default;
    Vfx3DParticle(const Vfx3DParticle& o) : VfxParticle(o) {}  // clones keep no clone list
    std::vector<Platform::Ref<Platform::SceneObject>> _cloneParticles;
    void PlayParticle(Platform::SceneObject* target) override;

protected:
    virtual void FitClone(Platform::SceneObject& clone, Platform::Vector3 colliderSize) = 0;
};

class PointVfxParticle : public Vfx3DParticle {
protected:
    void FitClone(Platform::SceneObject& clone, Platform::Vector3 colliderSize) override;
};

class VolumeVfxParticle : public Vfx3DParticle {
protected:
    void FitClone(Platform::SceneObject& clone, Platform::Vector3 colliderSize) override;
};

class UiVfxParticle : public VfxParticle {
public:
    void PlayParticle(Platform::SceneObject* target) override;
    void StopParticle() override;
};

class VfxManager : public Platform::Component {
public:
    VfxManager() = default;
    VfxManager(const VfxManager& o) : Component(o) {}

    void PlayParticle(ParticlesType type, Platform::SceneObject* target);
    void StopParticle(ParticlesType type);
    void MoveParticle(ParticlesType type, Platform::SceneObject* target);
    bool TryGetParticle(ParticlesType type, VfxParticle*& particle);
    void RefreshParticleCache();
    int CacheRebuilds() const { return _rebuilds; }

protected:
    void Awake() override { RefreshParticleCache(); }

private:
    std::vector<Platform::Ref<VfxParticle>> _particleSystems;
    std::map<ParticlesType, Platform::Ref<VfxParticle>> _particlesDictionary;
    bool _hasMap = false;
    int _rebuilds = 0;
};

}  // namespace Quillmoor::HomeDesign
