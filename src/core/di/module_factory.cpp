/*
 * Builds modules through their type's construct function and turns a null result, as abstract
 * types give, into an exception that names the type.
 */
#include "core/di/module_factory.h"

#include "core/util/type_name.h"

#include <stdexcept>

namespace Quillmoor::Core::DI {

ModulePtr ModuleFactory::CreateModule(const ModuleType& type) {
    ModulePtr module = type.construct ? type.construct() : nullptr;
    if (!module)
        throw std::invalid_argument("No parameterless constructor defined for type '" + Util::TypeName::Full(type.type) + "'.");
    return module;
}

}  // namespace Quillmoor::Core::DI
