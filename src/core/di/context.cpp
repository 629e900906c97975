#include "core/di/context.h"

#include "core/util/type_name.h"

#include <stdexcept>

namespace Quillmoor::Core::DI {

Context::Context(std::shared_ptr<IModuleFactory> moduleFactory) : _moduleFactory(std::move(moduleFactory)) {}

void Context::AddToMap(const ModulePtr& module) {
    if (!module) throw std::invalid_argument("Value cannot be null. (Parameter 'module')");
    const auto& object = *module;
    const std::type_index type = typeid(object);
    if (!Modules.TryAdd(type, module))
        throw std::invalid_argument("An item with the same key has already been added. Key: " + Util::TypeName::Full(type));
}

ModulePtr Context::RegisterModule(const ModuleType& type) {
    ModulePtr module = _moduleFactory->CreateModule(type);
    if (!module) throw std::logic_error("The module factory made nothing for " + Util::TypeName::Full(type.type));
    module->OnRegister(*this);
    AddToMap(module);
    return module;
}

ModulePtr Context::FindModule(std::type_index type) const {
    const ModulePtr* found = Modules.Find(type);
    return found ? *found : nullptr;
}

ModulePtr Context::RemoveModule(std::type_index type) {
    ModulePtr found = FindModule(type);
    if (found) Modules.Remove(type);
    return found;
}

void Context::Init() {
    Modules.ForEach([](const std::type_index&, const ModulePtr& module) { module->Init(); });
}

std::vector<ModulePtr> Context::AllModules() const {
    std::vector<ModulePtr> out;
    out.reserve(Modules.Size());
    Modules.ForEach([&out](const std::type_index&, const ModulePtr& module) { out.push_back(module); });
    return out;
}

void Context::AddInstance(ModulePtr module) { AddToMap(module); }

void Context::RemoveInstance(const IModule& module) { Modules.Remove(typeid(module)); }

}  // namespace Quillmoor::Core::DI
