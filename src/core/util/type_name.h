#pragma once
// Readable names of C++ types, as the game prints them: the full name with "." between
// namespaces ("Quillmoor.Core.App") and the short name without namespaces ("App").
// Looked up once per type and cached; safe from any thread.

#include <string>
#include <typeindex>
#include <typeinfo>

namespace Quillmoor::Core::Util {

class TypeName {
public:
    static const std::string& Full(std::type_index type);
    static const std::string& Short(std::type_index type);

    template <typename T>
    static const std::string& FullOf() { return Full(typeid(T)); }
    template <typename T>
    static const std::string& ShortOf() { return Short(typeid(T)); }
};

}  // namespace Quillmoor::Core::Util
