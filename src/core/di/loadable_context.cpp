/*
 * Collects the registered modules that are also ILoadable, starts them in order of registration,
 * and turns their reports into a progress value. Reports may arrive late, so the callback reaches
 * the context through a weak handle.
 */
#include "core/di/loadable_context.h"

namespace Quillmoor::Core::DI {

LoadableContext::LoadableContext(std::shared_ptr<IModuleFactory> moduleFactory)
    : Context(std::move(moduleFactory)), _self(std::make_shared<LoadableContext*>(this)) {}

LoadableContext::~LoadableContext() { *_self = nullptr; }

ModulePtr LoadableContext::RegisterModule(const ModuleType& type) {
    ModulePtr module = Context::RegisterModule(type);
    // The list shares ownership with the module; types that are not ILoadable fail the cast and
    // are skipped.
    if (auto loadable = std::dynamic_pointer_cast<ILoadable>(module)) _loadableList.push_back(std::move(loadable));
    return module;
}

void LoadableContext::Load(std::function<void(IModule& loaded)> onLoaded) {
    _loadedModuleCount = 0;
    _totalLoadable = static_cast<int>(_loadableList.size());
    auto callback = [self = std::weak_ptr<LoadableContext*>(_self), onLoaded](IModule& loaded) {
        if (auto alive = self.lock(); alive && *alive) (*alive)->OnModuleLoaded();
        if (onLoaded) onLoaded(loaded);
    };
    // The length is read again at each step: modules registered during the pass load in it too.
    for (std::size_t i = 0; i < _loadableList.size(); ++i) {
        // A copy, because a module registered during Load can make the vector reallocate.
        std::shared_ptr<ILoadable> loadable = _loadableList[i];
        loadable->Load(callback);
    }
}

void LoadableContext::OnModuleLoaded() {
    _loadedModuleCount += 1;
    // With four loadables, the third report gives 3 / 4 = 0.75.
    _loadProgress = _loadedModuleCount / static_cast<float>(_totalLoadable);
    LoadProgress.Raise(_loadProgress);
}

}  // namespace Quillmoor::Core::DI
