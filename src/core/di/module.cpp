/*
 * Names a module by its run-time type, so subclasses need no override.
 */
#include "core/di/module.h"

#include "core/util/type_name.h"

namespace Quillmoor::Core::DI {

std::string Module::ToString() const { return Util::TypeName::Short(typeid(*this)); }

}  // namespace Quillmoor::Core::DI
