#pragma once
// Component: behaviour attached to a SceneObject.
//   Lifecycle hooks (override what you need), in this fixed order:
//     Awake       once, when the object is first active in a live tree (after the whole tree being
//                 built or cloned exists, with Refs already remapped); parents before children
//     OnEnable    every time the component becomes enabled and its object active in the hierarchy
//     Start       once, before the component's first Update (in the first frame it is enabled)
//     Update      every frame (components in creation order); LateUpdate after all Updates
//     OnDisable   when disabled, deactivated or before destruction; children before parents
//     OnDestroy   once, when destroyed (only if Awake ran)
//   Application hooks: OnApplicationFocus(bool), OnApplicationPause(bool), OnApplicationQuit().
//   enabled() / SetEnabled(b), isActiveAndEnabled(), sceneObject(), name(),
//   GetComponent<T>() and friends (forward to the object).
//   Routines: StartRoutine(Routine) -> RoutineHandle, StopRoutine, StopAllRoutines. Routines stop when
//   the component is destroyed or its object leaves the active hierarchy (not when merely disabled).
//   Cloning: a copy-constructible component is cloned by copy; override RemapRefs to let the clone's
//   Refs into the cloned tree point at the clones (r.Remap(myRef_)). Copies start fresh (no hooks run).

#include <string>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"

namespace Quillmoor::Platform {

class SceneObject;
class SceneTree;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& sceneObject() const { return *owner_; }
    const std::string& name() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabledCalled_; }
    bool IsPendingDestroy() const { return pendingDestroy_; }
    bool IsDestroyed() const { return destroyed_; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle) { routines_.Stop(handle); }
    void StopAllRoutines() { routines_.StopAll(); }
    bool IsRoutineRunning(RoutineHandle handle) const { return routines_.IsRunning(handle); }

    // Clone support: point Refs that lead into the original tree at the clones.
    virtual void RemapRefs(const RefRemapper& remapper) { (void)remapper; }

protected:
    // A copy is a fresh, unattached component; derived classes get this through their default copies.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class SceneTree;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    std::size_t updateSlot_ = static_cast<std::size_t>(-1);
    RoutineRunner routines_;
};

}  // namespace Quillmoor::Platform
