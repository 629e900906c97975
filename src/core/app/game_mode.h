#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Quillmoor::HomeDesign::Controllers {

// The launch mode of a run. Only Offline changes behaviour elsewhere; None opens the developer chooser.
enum class GameMode : std::int32_t { None = 0, RemoteHost = 1, LocalHost = 2, Offline = 3, Match3 = 4 };

std::string_view ToString(GameMode mode);
// Accepts the names above in any letter case, or their numbers.
std::optional<GameMode> ParseGameMode(std::string_view text);

}  // namespace Quillmoor::HomeDesign::Controllers
