#pragma once
// The closed list of module kinds a level may store: union keys 0 to 19 and their JSON type
// names. Nothing outside this list can be created from a record.

#include "match3/modules/base_module.h"

#include <optional>
#include <string_view>

namespace Quillmoor::Match3::Cells::Modules {

inline constexpr std::int32_t kUnionKeyCount = 20;

// The class name of a union key ("BlockModule" for 1); empty for keys without a class.
std::string_view ModuleClassName(std::int32_t unionKey);
// A new module made with its parameterless constructor; nullptr for keys without a class.
ModulePtr CreateModuleByKey(std::int32_t unionKey);
// Exact, case-sensitive match of a "type" name; nullptr when no kind has that name.
ModulePtr CreateModuleByTypeName(std::string_view typeName);

}  // namespace Quillmoor::Match3::Cells::Modules
