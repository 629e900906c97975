/*
 * Holds the single event that reports cleared modules, created on first use, and looks up a
 * module's full class name.
 */
#include "match3/modules/base_module.h"

#include "core/util/type_name.h"

namespace Quillmoor::Match3::Cells::Modules {

Platform::Event<BaseModule*>& BaseModule::Cleared() {
    static Platform::Event<BaseModule*> event;
    return event;
}

void BaseModule::InvokeClearEvent(BaseModule* module) {
    if (!Cleared().Empty()) Cleared().Raise(module);
}

// The class is polymorphic, so typeid of the object names the derived class, not BaseModule.
const std::string& BaseModule::FullTypeName() const { return Core::Util::TypeName::Full(typeid(*this)); }

void ResetModuleStatics() { BaseModule::Cleared().Clear(); }

}  // namespace Quillmoor::Match3::Cells::Modules
