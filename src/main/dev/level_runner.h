#pragma once
// The developer's headless level runner: `glimmark --play-level ID --seed N --moves-script FILE`
// or `... --auto`. Plays a built-in level without a window and prints how it ended.

#include <string>

#include "main/command_line.h"

namespace Quillmoor::Main {

// True when the command line asks for the level runner.
bool WantsLevelRunner(const CommandLineOptions& options);
// Plays and prints one line: "<Win|Lose|Unfinished> moves=.. remaining=.. frames=..".
// 0 for a finished level, 1 for an unfinished one, 2 for a bad request.
int RunLevelRunner(const CommandLineOptions& options);

}  // namespace Quillmoor::Main
