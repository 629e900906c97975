#include "platform/render/sorting_layer.h"

#include <vector>

namespace Quillmoor::Platform {

namespace {
std::vector<std::string>& Names() {
    static std::vector<std::string> names{std::string(SortingLayer::DefaultName)};
    return names;
}
}  // namespace

int SortingLayer::NameToID(std::string_view name) {
    auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

std::string SortingLayer::IDToName(int id) {
    return IsValid(id) ? Names()[static_cast<std::size_t>(id)] : std::string();
}

bool SortingLayer::IsValid(int id) {
    return id >= 0 && static_cast<std::size_t>(id) < Names().size();
}

}  // namespace Quillmoor::Platform
