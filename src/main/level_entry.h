#pragma once
// --enter-level N: once the boot reaches "MainMenu", campaign level N is entered through the
// puzzle controller with the level windows and the offline profile; after a win the next level
// follows, after any other exit the same one again. The entry until the home screen's play
// button exists.

#include "main/command_line.h"

#include <optional>
#include <ostream>
#include <string>

namespace Quillmoor::Main {

// The level number of "--enter-level", or why it is refused ("" when the flag is absent).
std::optional<std::int32_t> EnterLevelNumber(const CommandLineOptions& options, std::string* error = nullptr);
// Enters the level when the main menu becomes active; with `autoPlay` (--auto-start) the start
// window's Play is pressed a second after it opened; with `playOutput` (--print-play) the windows'
// buttons and each rest's best move are printed there.
void WireLevelEntry(std::int32_t level, std::optional<std::int32_t> seed, bool autoPlay = false,
                    std::ostream* playOutput = nullptr);

}  // namespace Quillmoor::Main
