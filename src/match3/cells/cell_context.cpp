#include "match3/cells/cell_context.h"

#include "match3/modules/restriction_module.h"

namespace Quillmoor::Match3::Cells {
namespace {
std::shared_ptr<Core::DI::IModuleFactory> SharedFactory() {
    static auto factory = std::make_shared<Core::DI::ModuleFactory>();
    return factory;
}
}  // namespace

CellContext::CellContext() : Context(SharedFactory()) { entries_.reserve(6); }

void CellContext::Refresh() {
    entries_.clear();
    Modules.ForEach([this](const std::type_index&, const Core::DI::ModulePtr& m) {
        auto* base = dynamic_cast<Modules::BaseModule*>(m.get());
        if (!base) return;
        entries_.push_back({&typeid(*base), base, dynamic_cast<Modules::RestrictionModule*>(base)});
    });
}

Core::DI::ModulePtr CellContext::RegisterModule(const Core::DI::ModuleType& type) {
    auto m = Context::RegisterModule(type);
    Refresh();
    return m;
}

Core::DI::ModulePtr CellContext::RemoveModule(std::type_index type) {
    auto m = Context::RemoveModule(type);
    Refresh();
    return m;
}

void CellContext::AddInstance(Core::DI::ModulePtr module) {
    Context::AddInstance(std::move(module));
    Refresh();
}

void CellContext::RemoveInstance(const Core::DI::IModule& module) {
    Context::RemoveInstance(module);
    Refresh();
}

Modules::ModulePtr CellContext::Entry(const Modules::BaseModule& module) const {
    const Core::DI::ModulePtr* found = Modules.Find(std::type_index(typeid(module)));
    return found ? std::dynamic_pointer_cast<Modules::BaseModule>(*found) : nullptr;
}

}  // namespace Quillmoor::Match3::Cells
