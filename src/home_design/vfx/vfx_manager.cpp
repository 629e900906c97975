/*
 * Plays, stops and moves a room's effects by type. The manager looks each request up in a map from
 * type to template and passes the target on to the template it finds, which either makes clones
 * for the target's box colliders or, for the screen kind, plays in place. Map entries can go stale
 * when a template is destroyed, so a lookup checks its entry and rebuilds the map once before it
 * gives up. The map must have been built, as Awake does, before any request has an effect.
 */
#include "home_design/vfx/vfx_manager.h"

#include <algorithm>
#include <cmath>

#include "core/ui/particle_wrapper.h"
#include "platform/physics/colliders.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

// ---- 3D kinds ----

void Vfx3DParticle::PlayParticle(SceneObject* target) {
    _cloneParticles.clear();  // earlier clones destroy themselves
    if (!target) return;
    SceneObject& tmpl = sceneObject();
    std::vector<Vector3> sizes;
    for (auto* box : target->GetComponents<BoxCollider>()) {
        SceneObject& clone = Instantiate(tmpl, tmpl.parent());
        clone.SetPosition(target->TransformPoint(box->center));
        clone.SetRotation(target->rotation());
        clone.SetActive(true);
        _cloneParticles.emplace_back(&clone);
        // Filled in step with _cloneParticles, so index i in the second loop pairs a clone with
        // its own collider's size.
        sizes.push_back(box->size);
    }
    for (std::size_t i = 0; i < _cloneParticles.size(); ++i) {
        SceneObject* clone = _cloneParticles[i].Get();
        if (!clone) continue;
        FitClone(*clone, sizes[i]);
        if (auto* wrapper = clone->GetComponent<Utilities::ParticleWrapper>()) {
            // The callback holds a Ref instead of the raw pointer, because the clone may already
            // be gone when the effect ends.
            Ref<SceneObject> ref(clone);
            wrapper->Play([ref] {
                if (auto* o = ref.Get()) Destroy(*o);
            });
        }
    }
}

void PointVfxParticle::FitClone(SceneObject& clone, Vector3 size) {
    if (auto* ps = clone.GetComponent<ParticleSystem>()) {
        ps->shapeType = ParticleSystemShapeType::Box;
        ps->shapeScale = size * 0.5f;
    }
}

void VolumeVfxParticle::FitClone(SceneObject& clone, Vector3 size) {
    auto* ps = clone.GetComponent<ParticleSystem>();
    if (!ps) return;
    ps->shapeType = ParticleSystemShapeType::Box;
    ps->shapeScale = size;
    const float sx = std::max(1.0f, size.x), sy = std::max(1.0f, size.y), sz = std::max(1.0f, size.z);
    const int m = ps->maxParticles;
    // The emitter keeps the true size, but the budget uses the raised axes. With m = 100 and a box
    // of 2 × 0.5 × 3 the product is 2 × 1 × 3 = 6, giving 700; the smallest boxes give 200.
    ps->maxParticles = m + m * static_cast<int>(std::floor(sx * sy * sz));
}

// ---- UI kind ----

void UiVfxParticle::PlayParticle(SceneObject* target) {
    auto* ps = GetComponent<ParticleSystem>();
    if (!target || !ps) return;
    ps->screenSpace = true;
    // Screen space: the template stands on the target's screen point (a UI target goes through its canvas).
    Vector3 at = target->position();
    if (auto* rt = target->GetComponent<UI::RectTransform>()) at = Vector3(rt->WorldToScreen(at));
    sceneObject().SetPosition({at.x, at.y, 0});
    ps->Play();
}

void UiVfxParticle::StopParticle() {
    if (auto* ps = GetComponent<ParticleSystem>()) ps->Stop();
}

// ---- pool ----

void VfxManager::RefreshParticleCache() {
    ++_rebuilds;
    _particleSystems.clear();
    for (auto* p : sceneObject().GetComponentsInChildren<VfxParticle>(true)) _particleSystems.emplace_back(p);
    _particlesDictionary.clear();
    for (auto& p : _particleSystems) {
        // If two live templates share a type, the later one in the list replaces the earlier.
        if (auto* v = p.Get(); v && !v->IsPendingDestroy()) _particlesDictionary[v->ParticleType] = p;
    }
    _hasMap = true;
}

bool VfxManager::TryGetParticle(ParticlesType type, VfxParticle*& particle) {
    particle = nullptr;
    if (!_hasMap) return false;
    auto live = [&]() -> VfxParticle* {
        auto it = _particlesDictionary.find(type);
        if (it == _particlesDictionary.end()) return nullptr;
        VfxParticle* v = it->second.Get();
        return v && !v->IsPendingDestroy() ? v : nullptr;
    };
    // A live entry costs no rebuild, while a type without a template causes one at every request.
    if ((particle = live())) return true;
    RefreshParticleCache();
    particle = live();
    return particle != nullptr;
}

void VfxManager::PlayParticle(ParticlesType type, SceneObject* target) {
    if (!target) return;
    VfxParticle* p = nullptr;
    if (TryGetParticle(type, p)) p->PlayParticle(target);
}

void VfxManager::StopParticle(ParticlesType type) {
    VfxParticle* p = nullptr;
    if (TryGetParticle(type, p)) p->StopParticle();
}

void VfxManager::MoveParticle(ParticlesType type, SceneObject* target) {
    if (!target) return;
    VfxParticle* p = nullptr;
    if (!TryGetParticle(type, p)) return;
    // Only an effect and a target that both have a RectTransform are moved; other pairs stay where
    // they are.
    if (!p->GetComponent<UI::RectTransform>() || !target->GetComponent<UI::RectTransform>()) return;
    p->sceneObject().SetPosition(target->position());
}

}  // namespace Quillmoor::HomeDesign
