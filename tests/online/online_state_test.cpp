// The mirror's own rules: the server window, the local turn and the winner by score.

#include <gtest/gtest.h>

#include "online/online_match3_state.h"

namespace Quillmoor::Online {
namespace {

// Fills a fresh OnlineMatch3State by hand and checks the answers it derives from its fields, with
// no server involved. The window and turn tests set the lifecycle, connection and player fields,
// while the winner test passes a score map and an id order to a static function. An empty
// lifecycle counts as open, just like turn_active, but an unknown name keeps the window shut.
TEST(OnlineMatchState, TheServerWindowIsOpenOnlyForAnActiveTurnOnALiveConnection) {
    struct Row {
        const char* lifecycle;
        bool lost, away, open;
    };
    for (const auto& r : std::vector<Row>{{"turn_active", false, false, true},
                                          {"", false, false, true},
                                          {"resolving", false, false, false},
                                          {"pregame", false, false, false},
                                          {"something_new", false, false, false},
                                          {"turn_active", true, false, false},
                                          {"turn_active", false, true, false},
                                          {"", true, false, false}}) {
        OnlineMatch3State s;
        s.Lifecycle = r.lifecycle;
        s.LocalConnectionLost = r.lost;
        s.WaitingForReconnect = r.away;
        // Either flag alone pauses the connection, and a pause shuts the window whatever the
        // lifecycle says: turn_active with lost set is paused and not open.
        EXPECT_EQ(s.ConnectionPaused(), r.lost || r.away);
        EXPECT_EQ(s.ServerWindowOpen(), r.open) << r.lifecycle << " lost " << r.lost << " away " << r.away;
    }
}

TEST(OnlineMatchState, ItIsTheLocalTurnOnlyWhileTheGameIsPlayed) {
    OnlineMatch3State s;
    // GamePhase keeps its default here, so the next check also shows that a fresh state counts as
    // being played.
    s.LocalPlayerId = s.CurrentPlayerId = "me";
    EXPECT_TRUE(s.IsLocalPlayerTurn());
    s.GamePhase = "finished";
    EXPECT_FALSE(s.IsLocalPlayerTurn());
    s.GamePhase = "playing";
    s.CurrentPlayerId = "rival";
    EXPECT_FALSE(s.IsLocalPlayerTurn());
    // The phase is playing again and the two ids are equal, so only their emptiness can make this
    // false. Without that rule a state with no ids filled in would claim the local turn.
    s.LocalPlayerId = s.CurrentPlayerId = "";
    EXPECT_FALSE(s.IsLocalPlayerTurn());
}

TEST(OnlineMatchState, TheWinnerIsTheSingleTopScore) {
    struct Row {
        std::vector<std::pair<std::string, std::int32_t>> scores;
        std::vector<std::string> order;
        std::string winner;
    };
    // A shared top score gives no winner, as with 40, 40 and 10. The row with -5 against -7 needs
    // the best score to start from a real entry: starting at 0 would find nobody.
    const std::vector<Row> rows{
        {{{"a", 40}, {"b", 40}, {"c", 10}}, {"a", "b", "c"}, ""},
        {{{"a", 40}, {"b", 35}}, {"a", "b"}, "a"},
        {{{"a", 35}, {"b", 40}}, {"a", "b"}, "b"},
        {{{"b", 12}}, {"a", "b"}, "b"},  // a player without a score takes no part
        {{}, {"a", "b"}, ""},
        // No order: the map's own order, every scorer counts.
        {{{"z", 10}, {"a", 40}}, {}, "a"},
        {{{"z", 40}, {"a", 40}}, {}, ""},
        // With an order, a scorer outside it is ignored.
        {{{"a", 10}, {"b", 5}, {"ghost", 99}}, {"a", "b"}, "a"},
        {{{"a", -5}, {"b", -7}}, {"a", "b"}, "a"},
    };
    for (const auto& r : rows) {
        PlayerMap<std::int32_t> scores;
        for (const auto& [id, score] : r.scores) scores[id] = score;
        EXPECT_EQ(OnlineMatch3State::InferWinnerFromScores(&scores, &r.order), r.winner) << r.scores.size();
    }
    EXPECT_EQ(OnlineMatch3State::InferWinnerFromScores(nullptr, nullptr), "");
}

}  // namespace
}  // namespace Quillmoor::Online
