#pragma once
// The client's mirror of the server's match state, with the few client-side marks that belong
// with it (connection, client and UI phases, the pending command). The session writes it from
// server events; the screens, the input gate and the quick chat read it. Its only decisions:
// whether a versioned event is accepted, whether the connection is paused, whether the server
// takes moves now, whether it is the local player's turn, and who leads by score.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/online_json.h"
#include "online/online_match3_ui_phase.h"

namespace Quillmoor::Online {

enum class OnlineClientPhase : std::int32_t {
    Disconnected = 0,
    Connecting = 1,
    Synchronizing = 2,
    WaitingForTurn = 3,
    InputEnabled = 4,
    CommandSent = 5,
    WaitingForServer = 6,
    ApplyingResult = 7,
    Animating = 8,
    Reconciling = 9,
};

namespace ServerStrings {
inline constexpr std::string_view Playing = "playing";
inline constexpr std::string_view Finished = "finished";
inline constexpr std::string_view TurnActive = "turn_active";
inline constexpr std::string_view Resolving = "resolving";
inline constexpr std::string_view Pregame = "pregame";
inline constexpr std::string_view ReasonForfeit = "forfeit";
}  // namespace ServerStrings

class OnlineMatch3State {
public:
    std::string MatchId;
    std::string LevelId;
    std::string ArenaId;
    std::int32_t ArenaDisplayNumber = 0;
    std::string ArenaDisplayName;
    std::int32_t StateVersion = 0;
    std::int32_t TurnNumber = 0;
    std::string CurrentPlayerId;
    std::string LocalPlayerId;
    std::int32_t TargetPlayerCount = 2;
    std::vector<std::string> PlayerOrder;
    PlayerMap<std::int32_t> Scores;
    PlayerMap<std::int32_t> TurnsRemaining;
    PlayerMap<std::string> PlayerLabels;
    std::string GamePhase = std::string(ServerStrings::Playing);
    OnlineClientPhase ClientPhase = OnlineClientPhase::Disconnected;
    OnlineMatch3UiPhase UiPhase = OnlineMatch3UiPhase::Lobby;
    std::string PendingCommandId;
    std::string WinnerId;
    std::string LastError;
    bool LocalConnectionLost = false;
    bool WaitingForReconnect = false;
    float ReconnectDeadline = 0;  // real time since start-up, seconds
    std::int32_t TargetScore = 0;
    std::int32_t TurnTimeoutSeconds = 15;
    float TurnSecondsRemaining = 0;
    float TurnCountdownDisplay = 0;
    std::string LastTurnReason;
    std::string Lifecycle = std::string(ServerStrings::TurnActive);
    bool IsDraw = false;
    // Out of a match the others play on (a forfeit, a removal): a loss with no winner yet.
    bool LocalPlayerLost = false;
    std::int32_t PendingCommandVersion = -1;

    // Asked only for versions of 1 or more: older refused, newer accepted; an equal version only
    // for a full state, a match end, a reshuffle, or the rejection of the pending command.
    bool AcceptServerEvent(std::string_view type, std::int32_t version, std::string_view commandId) const;
    bool ShouldAcceptServerMessage(std::int32_t version) const { return version > StateVersion; }
    bool ConnectionPaused() const { return LocalConnectionLost || WaitingForReconnect; }
    // The server takes moves: not paused and the lifecycle is empty or "turn_active".
    bool ServerWindowOpen() const;
    bool IsLocalPlayerTurn() const;
    // The single top score, walked in `order` (or the map's own order when there is none); none on
    // a tie for the top.
    static std::string InferWinnerFromScores(const PlayerMap<std::int32_t>* scores,
                                             const std::vector<std::string>* order);
};

}  // namespace Quillmoor::Online
