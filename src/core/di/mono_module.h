#pragma once
// The base of modules that must be scene components (per-frame time, scene references, owned
// objects). They live on the container object of an ImplicitModuleFactory; the context holds a
// non-owning handle.

#include "core/di/module.h"
#include "core/di/module_factory.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

#include <string>

namespace Quillmoor::Core::DI {

class MonoModule : public Platform::Component, public IModule {
public:
    // The module type's short name, without namespace.
    virtual std::string ToString() const;
    void OnRegister(IContext&) override {}
    void Init() override {}
};

// Adds a T to the container. The context's pointer shares only the component's liveness handle:
// the scene object owns the component.
template <typename T>
ModulePtr AddModuleComponent(Platform::SceneObject& container) {
    T& component = container.template AddComponent<T>();
    std::shared_ptr<Platform::detail::ObjectHandle> handle = component.Handle();
    return ModulePtr(handle, static_cast<IModule*>(&component));
}

}  // namespace Quillmoor::Core::DI
