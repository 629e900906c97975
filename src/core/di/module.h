#pragma once
// Modules: the app's long-lived services, and the contents of a match-3 cell.

#include <functional>
#include <memory>
#include <string>

namespace Quillmoor::Core::DI {

class IContext;

class IModule {
public:
    virtual ~IModule() = default;
    virtual void OnRegister(IContext& context) = 0;
    virtual void Init() = 0;
};

using ModulePtr = std::shared_ptr<IModule>;

// A module that loads before the app runs; it reports itself through onLoaded, at once or later,
// on the main thread.
class ILoadable {
public:
    virtual ~ILoadable() = default;
    virtual void Load(std::function<void(IModule& loaded)> onLoaded) = 0;
};

// The base of plain modules (owned by their context).
class Module : public IModule {
public:
    // The module type's short name, without namespace.
    virtual std::string ToString() const;
    void OnRegister(IContext&) override {}
    void Init() override {}
};

}  // namespace Quillmoor::Core::DI
