#pragma once
// --online-debug create|join:MATCH_ID|bots (with --server): the "OnlineMatch3Debug" scene plays
// one online match on the online root, before the online screens exist. It connects, first asks
// the server for a running match to continue, else creates a two-player match (and prints
// "match MATCH_ID"), joins a known one, or plays against a server bot. --auto-play makes the
// local moves (a swap that lines up three, else a random neighbour swap); --print-events prints
// each server event on a line. At the end it settles the result, prints
// "result win|loss|draw scores A:B coins N" (scores in seat order) and quits.
//   OnlineDebugMode::Parse(text)        - the flag's value, or none
//   RegisterOnlineMatch3DebugScene(...) - the scene; load kOnlineMatch3DebugScene next
//   OnlineMatch3DebugExitCode()         - 0, or 1 once the run failed

#include <iosfwd>
#include <optional>
#include <string>

#include "main/command_line.h"

namespace Quillmoor::Platform {
class Engine;
}

namespace Quillmoor::Main {

inline constexpr const char* kOnlineMatch3DebugScene = "OnlineMatch3Debug";

struct OnlineDebugMode {
    enum class Kind { Create, Join, Bots } kind = Kind::Create;
    std::string matchId;  // Join only

    static std::optional<OnlineDebugMode> Parse(const std::string& text);
};

bool WantsOnlineMatch3Debug(const CommandLineOptions& options);
void RegisterOnlineMatch3DebugScene(Platform::Engine& engine, const CommandLineOptions& options, std::ostream& out);
int OnlineMatch3DebugExitCode();

}  // namespace Quillmoor::Main
