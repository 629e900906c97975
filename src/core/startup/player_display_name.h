#pragma once
// The rules of a player's display name: trimmed, never blank or invisible, at most 80 UTF-16 units.

#include <string>
#include <string_view>

namespace Quillmoor::HomeDesign::Controllers {

class PlayerDisplayName {
public:
    static constexpr std::string_view Default = "Glimmark";
    static constexpr int MaxUtf16Units = 80;

    // Trims white space; a missing, blank or invisible name becomes the default; a longer name is cut
    // at 80 units (79 when the 80th would split a surrogate pair) and trimmed again.
    static std::string Normalize(std::string_view value);
    static std::string Trim(std::string_view value);
    static bool IsBlank(std::string_view value);
};

}  // namespace Quillmoor::HomeDesign::Controllers
