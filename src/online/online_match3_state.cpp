/*
 * Answers questions about the match from the mirror's own fields without changing them. Events are
 * judged by version first and by type only on a tie, and the turn and window checks compare stored
 * strings.
 */
#include "online/online_match3_state.h"

#include <climits>

namespace Quillmoor::Online {

bool OnlineMatch3State::AcceptServerEvent(std::string_view type, std::int32_t version,
                                          std::string_view commandId) const {
    if (version < StateVersion) return false;
    if (version > StateVersion) return true;
    if (type == "match_end" || type == "state_sync" || type == "board_reshuffled") return true;
    // Without the empty test, a rejection that carries no id would match the empty string that
    // stands for no pending command.
    if (type == "swap_rejected") return !PendingCommandId.empty() && PendingCommandId == commandId;
    return false;
}

bool OnlineMatch3State::ServerWindowOpen() const {
    if (ConnectionPaused()) return false;
    return Lifecycle.empty() || Lifecycle == ServerStrings::TurnActive;
}

bool OnlineMatch3State::IsLocalPlayerTurn() const {
    return !LocalPlayerId.empty() && LocalPlayerId == CurrentPlayerId && GamePhase == ServerStrings::Playing;
}

std::string OnlineMatch3State::InferWinnerFromScores(const PlayerMap<std::int32_t>* scores,
                                                     const std::vector<std::string>* order) {
    if (!scores || scores->empty()) return {};
    // Declared outside the branch because both order and leader may point into it until the return
    // copies the id.
    std::vector<std::string> keys;
    if (!order || order->empty()) {
        keys.reserve(scores->size());
        for (const auto& [id, score] : *scores) keys.push_back(id);
        order = &keys;
    }
    std::int64_t best = INT_MIN, second = INT_MIN;
    const std::string* leader = nullptr;
    for (const std::string& id : *order) {
        auto it = scores->find(id);
        if (it == scores->end()) continue;
        const std::int64_t score = it->second;
        if (score > best) {
            // The old best becomes the runner-up. Scores 30, 50, 50 go from best 50 and second 30
            // to 50 and 50, so nobody leads.
            second = best;
            best = score;
            leader = &id;
        } else if (score > second) {
            second = score;
        }
    }
    if (!leader || best == second) return {};
    return *leader;
}

}  // namespace Quillmoor::Online
