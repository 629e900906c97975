#include "match3/cells/cell_context.h"

namespace Quillmoor::Match3::Cells {
namespace {
std::shared_ptr<Core::DI::IModuleFactory> SharedFactory() {
    static auto factory = std::make_shared<Core::DI::ModuleFactory>();
    return factory;
}
}  // namespace

CellContext::CellContext() : Context(SharedFactory()) {}

Modules::ModulePtr CellContext::Entry(const Modules::BaseModule& module) const {
    const Core::DI::ModulePtr* found = Modules.Find(std::type_index(typeid(module)));
    return found ? std::dynamic_pointer_cast<Modules::BaseModule>(*found) : nullptr;
}

}  // namespace Quillmoor::Match3::Cells
