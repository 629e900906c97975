#pragma once
// SortingLayer: the named sorting layers. "Default" has id 0; other names get ids as they are
// first asked for, and a layer's id is also its place in the sorting (higher ids draw later).

#include <string>
#include <string_view>

namespace Quillmoor::Platform {

struct SortingLayer {
    static constexpr std::string_view DefaultName = "Default";
    // The id of a layer name, adding the layer when it is new.
    static int NameToID(std::string_view name);
    // The name of an id; empty for an id no layer has.
    static std::string IDToName(int id);
    static bool IsValid(int id);
};

}  // namespace Quillmoor::Platform
