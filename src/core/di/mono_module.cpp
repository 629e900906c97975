/*
 * Names a component module by its dynamic type, not as MonoModule.
 */
#include "core/di/mono_module.h"

#include "core/util/type_name.h"

namespace Quillmoor::Core::DI {

std::string MonoModule::ToString() const { return Util::TypeName::Short(typeid(*this)); }

}  // namespace Quillmoor::Core::DI
