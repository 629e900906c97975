#pragma once
// The app context's factory: component modules (MonoModule subclasses) become components of the
// container object "_ModuleContainer"; every other module is constructed plainly.

#include "core/di/module_factory.h"
#include "platform/scene/ref.h"

#include <string_view>

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Core::DI {

class ImplicitModuleFactory : public IModuleFactory {
public:
    static constexpr std::string_view ContainerName = "_ModuleContainer";

    // With persistence the container and its components survive scene changes.
    ImplicitModuleFactory(Platform::SceneObject* container, bool persistence);

    // The container while it lives; else the active object named "_ModuleContainer", else a new one.
    Platform::SceneObject& EnsureContainer();
    ModulePtr CreateMonoModule(const ModuleType& type);
    ModulePtr CreateModule(const ModuleType& type) override;

private:
    Platform::Ref<Platform::SceneObject> _gameObject;
    bool _persistence;
};

}  // namespace Quillmoor::Core::DI
