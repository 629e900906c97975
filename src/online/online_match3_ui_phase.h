#pragma once
// The phases of the online screens. The match session writes Waiting, Countdown, InGame,
// MatchEnd and Error into its mirror; the online screens draw from it and set the rest.

#include <cstdint>

namespace Quillmoor::Online {

enum class OnlineMatch3UiPhase : std::int32_t {
    Lobby = 0,
    Matchmaking = 1,
    MatchFound = 2,
    Waiting = 3,
    Countdown = 4,
    InGame = 5,
    MatchEnd = 6,
    Error = 7,
};

}  // namespace Quillmoor::Online
