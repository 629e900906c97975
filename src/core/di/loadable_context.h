#pragma once
// A context whose loadable modules are loaded in one pass, reporting loaded/total progress.

#include "core/di/context.h"
#include "platform/util/event.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quillmoor::Core::DI {

class LoadableContext : public Context {
public:
    explicit LoadableContext(std::shared_ptr<IModuleFactory> moduleFactory);
    ~LoadableContext() override;

    // Raised after each loadable module reports loaded, before the caller's callback; the value is
    // loaded/total, where the total is fixed when the pass starts (so a module that reports twice or
    // joins during the pass pushes it above 1).
    Platform::Event<float> LoadProgress;

    ModulePtr RegisterModule(const ModuleType& type) override;
    // Starts every loadable's Load, one after another without waiting.
    void Load(std::function<void(IModule& loaded)> onLoaded);

    float Progress() const { return _loadProgress; }
    int TotalLoadable() const { return _totalLoadable; }

private:
    void OnModuleLoaded();

    std::vector<std::shared_ptr<ILoadable>> _loadableList;
    float _loadedModuleCount = 0;
    float _loadProgress = 0;
    int _totalLoadable = 0;
    std::shared_ptr<LoadableContext*> _self;  // lets late callbacks see that the context is gone
};

}  // namespace Quillmoor::Core::DI
