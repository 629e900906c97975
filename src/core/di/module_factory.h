#pragma once
// Factories that make the modules a context registers.

#include "core/di/module.h"

#include <type_traits>
#include <typeindex>

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Core::DI {

class MonoModule;

// How to make a module of one type, for factories that only see it at run time.
struct ModuleType {
    std::type_index type;
    ModulePtr (*construct)();                            // a new T (plain modules)
    ModulePtr (*addComponent)(Platform::SceneObject&);   // adds T as a component; null unless T is a MonoModule

    template <typename T>
    static const ModuleType& Of();
};

// Defined with MonoModule (core/di/mono_module.h).
template <typename T>
ModulePtr AddModuleComponent(Platform::SceneObject& container);

template <typename T>
const ModuleType& ModuleType::Of() {
    static_assert(std::is_base_of_v<IModule, T>, "a module implements IModule");
    static const ModuleType info{
        typeid(T),
        []() -> ModulePtr {
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) return std::make_shared<T>();
            else return nullptr;
        },
        []() -> ModulePtr (*)(Platform::SceneObject&) {
            if constexpr (std::is_base_of_v<MonoModule, T>) return &AddModuleComponent<T>;
            else return nullptr;
        }(),
    };
    return info;
}

class IModuleFactory {
public:
    virtual ~IModuleFactory() = default;

    template <typename T>
    std::shared_ptr<T> Create() {
        return std::dynamic_pointer_cast<T>(CreateModule(ModuleType::Of<T>()));
    }
    virtual ModulePtr CreateModule(const ModuleType& type) = 0;
};

// Constructs every module with its parameterless constructor (cell contexts, serialisable contexts).
class ModuleFactory : public IModuleFactory {
public:
    ModulePtr CreateModule(const ModuleType& type) override;
};

}  // namespace Quillmoor::Core::DI
