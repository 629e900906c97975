#pragma once
// --auto-online 2|4 (with --server): once the home screen is up and connected, opens the online
// mode through its entry (not the gated icon), presses the lobby's player-count button, accepts
// any gem price, and prints the outcome of the search once the match is joined:
//   "matchmaking humans|bots MATCH_ID after S s" and one "opponent NAME" line per other player
// (or "matchmaking failed: TEXT" and exit code 1). It then plays its turns with the automatic
// player to the end screen, waits there for the reward's settlement and prints
//   "match MATCH_ID result win|loss|draw scores LOCAL:OTHERS coins N gems N"
// (the reward); with --matches N it presses "play again" until N matches are played, and a
// headless run then quits. With --auto-online-hold it prints "lobby ready" and presses only after
// a "go" line on standard input.
//   InstallAutoOnline(persistent, options) - the run on the persistent object
//   AutoOnlineExitCode()                   - 0, or 1 once the run failed

#include "main/command_line.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Main {

bool WantsAutoOnline(const CommandLineOptions& options);
void InstallAutoOnline(Platform::SceneObject& persistent, const CommandLineOptions& options);
int AutoOnlineExitCode();

}  // namespace Quillmoor::Main
