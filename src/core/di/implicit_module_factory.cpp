/*
 * Makes a module in one of two ways, chosen by whether its type has an addComponent function: as a
 * component on a shared container object, or as a plain object from construct. The container is
 * resolved again before each component is added, so one that has gone is found or created anew.
 */
#include "core/di/implicit_module_factory.h"

#include "core/util/type_name.h"
#include "platform/scene/scene_object.h"

#include <stdexcept>
#include <string>

namespace Quillmoor::Core::DI {

ImplicitModuleFactory::ImplicitModuleFactory(Platform::SceneObject* container, bool persistence)
    : _gameObject(container), _persistence(persistence) {
    EnsureContainer();
}

Platform::SceneObject& ImplicitModuleFactory::EnsureContainer() {
    if (Platform::SceneObject* alive = _gameObject.Get()) return *alive;
    Platform::SceneObject* found = Platform::SceneObject::Find(ContainerName);
    if (!found) found = &Platform::SceneObject::Create(std::string(ContainerName));
    _gameObject = found;
    // A live container given to the constructor returns above, so it is not marked here but when
    // CreateMonoModule adds its first component.
    if (_persistence) Platform::DontDestroyOnLoad(*found);
    return *found;
}

ModulePtr ImplicitModuleFactory::CreateMonoModule(const ModuleType& type) {
    Platform::SceneObject& container = EnsureContainer();
    ModulePtr module = type.addComponent ? type.addComponent(container) : nullptr;
    // The component lives on the container, so keeping the container keeps the component.
    if (_persistence && module) Platform::DontDestroyOnLoad(container);
    return module;
}

ModulePtr ImplicitModuleFactory::CreateModule(const ModuleType& type) {
    if (type.addComponent) return CreateMonoModule(type);
    ModulePtr module = type.construct ? type.construct() : nullptr;
    // ModuleType::Of supplies a construct that returns null for abstract types and types without a
    // default constructor; they end here.
    if (!module)
        throw std::invalid_argument("No parameterless constructor defined for type '" + Util::TypeName::Full(type.type) + "'.");
    return module;
}

}  // namespace Quillmoor::Core::DI
