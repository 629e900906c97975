// Malformed server events: a bounded random run of mutated events of every type, fed both as
// objects and as socket text. Nothing may throw out of the handler, no handler may fail inside,
// and the mirror's version never goes down between the session's own resets.

#include <gtest/gtest.h>

#include <functional>

#include "platform/random/seeded_random.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online {
namespace {

using Testing::Event;
using Testing::Snapshot;

// At 400 events a session this makes 125 sessions, each opened by a fresh join.
constexpr int kExecutions = 50000;
constexpr int kEventsPerSession = 400;

// One well-formed event of each type, as the seed for mutation. Starting from valid shapes
// matters: one or two changed members then still leave enough intact to get past the first checks.
// `connection_status` is built with no version, so the loop's version rewrite has to look for the
// member first.
std::vector<Json> BaseEvents() {
    Json sync = Snapshot(3);
    sync["levelConfig"] = {{"id", "online_mask"}, {"width", 9}, {"height", 9}, {"playableMask", Json::array()}};
    sync["winnerId"] = "me";
    sync["isDraw"] = false;
    sync["playerLabels"] = {{"me", "Me"}, {"rival", "Rival"}};
    sync["disconnectedPlayers"] = {{"rival", 9000}};
    sync["serverTime"] = 1000;
    sync["visualBoard"] = {{"name", "arena"}};
    sync["board"]["cells"] = Json::array({{{"x", 0}, {"y", 0}, {"blockTypeId", 2}, {"boosterType", nullptr}}});
    Json turn = Event("turn_resolved", 4);
    turn["turnNumber"] = 4;
    turn["playerId"] = "me";
    turn["nextPlayerId"] = "rival";
    turn["gamePhase"] = "playing";
    turn["lifecycle"] = "resolving";
    turn["scores"] = {{"me", 30}, {"rival", 0}};
    turn["turnsRemaining"] = {{"me", 14}, {"rival", 15}};
    turn["operations"] = Json::array({{{"type", "swap"}, {"swaps", Json::array({1, 2})}}});
    turn["board"] = sync["board"];
    Json rejected = Event("swap_rejected", 4);
    rejected["commandId"] = "c1";
    rejected["currentPlayerId"] = "me";
    Json end = Event("match_end", 5);
    end["reason"] = "forfeit";
    end["scores"] = {{"me", 1}};
    end["winnerId"] = nullptr;
    Json reshuffle = Event("board_reshuffled", 5);
    reshuffle["playerId"] = "rival";
    reshuffle["operations"] = turn["operations"];
    Json status = Event("connection_status", std::nullopt);
    status["disconnectedPlayers"] = {{"a", 5000}, {"b", 9000}};
    status["serverTime"] = 2000;
    return {sync, turn, rejected, end, reshuffle, status};
}

// Builds arrays inside arrays, with `depth` counting the innermost empty one: 1 gives [], 3 gives
// [[[]]].
Json Nested(int depth) {
    Json j = Json::array();
    for (int i = 1; i < depth; ++i) j = Json::array({std::move(j)});
    return j;
}

Json Replacement(Platform::SeededRandom& rng) {
    switch (rng.Next(12)) {
        case 0: return nullptr;
        case 1: return "text";
        case 2: return "";
        case 3: return Json::array({1, "two", nullptr});
        case 4: return 1e300;
        // The 64-bit limits lie outside the 32-bit integer this test keeps versions in, and the
        // unsigned maximum does not fit a signed 64-bit integer either.
        case 5: return std::numeric_limits<std::int64_t>::max();
        case 6: return std::numeric_limits<std::int64_t>::min();
        case 7: return std::numeric_limits<std::uint64_t>::max();
        // Stops two levels short of the bound, leaving room for the event object and one object
        // inside it.
        case 8: return Nested(1 + rng.Next(OnlineMatch3Protocol::MaxEventDepth - 2));
        case 9: return Json::object({{"k", Json::object()}});
        case 10: return rng.Next(2) == 0;
        default: return -rng.Next(1000);
    }
}

// Swaps one member, here or in a nested object, for a hostile value.
void Mutate(Json& j, Platform::SeededRandom& rng) {
    // Walks down with a one in three chance a step, stopping where the picked member is not an
    // object. Arrays are not entered, so a list such as `operations` is replaced whole.
    Json* at = &j;
    while (at->is_object() && !at->empty() && rng.Next(3) == 0) {
        auto it = at->begin();
        std::advance(it, rng.Next(static_cast<std::int32_t>(at->size())));
        if (!it->is_object()) break;
        at = &*it;
    }
    // The walk can end on an empty object, which has no member to pick; the event then stays as it
    // was.
    if (!at->is_object() || at->empty()) return;
    auto it = at->begin();
    std::advance(it, rng.Next(static_cast<std::int32_t>(at->size())));
    *it = Replacement(rng);
}

class OnlineBadInput : public Testing::OnlineSessionFixture {};

TEST_F(OnlineBadInput, MutatedEventsNeverThrowFailOrLowerTheVersion) {
    // One seeded stream drives the choice of event, the mutations, the path and the held turns, so
    // a failure replays exactly. An extra draw anywhere shifts everything after it.
    Platform::SeededRandom rng(65);
    const auto bases = BaseEvents();
    std::function<void()> held;
    controller->Handoffs().presentTurn = [&](const Json&, std::function<void()> done) {
        // About one presentation in four is left open, so that later events arrive while a turn is
        // still being shown.
        if (rng.Next(4) == 0)
            held = std::move(done);
        else
            done();
    };
    int executions = 0, asText = 0, refusedText = 0;
    std::int32_t floor = 0;
    for (int i = 0; i < kExecutions; ++i) {
        if (i % kEventsPerSession == 0) {
            // The session's own reset: the only place the version may go back.
            held = nullptr;
            JoinAndSync(1 + rng.Next(5));
            floor = controller->State().StateVersion;
        }
        // A copy, so that mutations do not pile up in the base events from one round to the next.
        Json event = bases[static_cast<std::size_t>(rng.Next(static_cast<std::int32_t>(bases.size())))];
        // The base versions are fixed at 3 to 5 and would soon all be stale. Half the time the
        // version is set near the mirror's own, from two below it to a few above, giving old,
        // repeated, next and skipped versions. This comes before the mutations, which may still
        // overwrite it.
        if (event.contains("stateVersion") && rng.Next(2) == 0) event["stateVersion"] = floor + rng.Next(-2, 4);
        for (int m = 1 + rng.Next(3); m > 0; --m) Mutate(event, rng);

        if (rng.Next(3) == 0) {
            // The socket's path: text, with a nest beyond the bound now and then.
            std::string text = event.dump();
            // The extra member goes in just before the closing brace. Mutation replaces members
            // but removes none, so the comma has one before it and the text stays valid JSON: its
            // depth is what is wrong with it, not its syntax.
            if (rng.Next(8) == 0)
                text.insert(text.size() - 1, ",\"deep\":" + Nested(OnlineMatch3Protocol::MaxEventDepth + 1).dump());
            // Keeps size out of the question: a refusal below cannot come from the message limit.
            ASSERT_LE(text.size(), OnlineMatch3Protocol::MaxMessageBytes);
            ++asText;
            EXPECT_NO_THROW(refusedText += !network->InjectText(text));
        } else {
            EXPECT_NO_THROW(Send(event));
        }
        // The exchange empties `held` before the callback runs. If finishing one turn starts
        // another that is held too, the new callback is kept; clearing afterwards would lose it.
        if (held && rng.Next(3) == 0) std::exchange(held, nullptr)();
        ++executions;
        ASSERT_GE(controller->State().StateVersion, floor) << event.dump().substr(0, 400);
        // The floor follows the mirror up, so each step is measured against the one before and not
        // the start of the session: going 3, 6, 5 fails at the 5.
        floor = controller->State().StateVersion;
    }
    // An exception caught further in never reaches `EXPECT_NO_THROW`; the log shows it.
    EXPECT_FALSE(Logged("Server event not applied")) << "a handler failed on malformed input";
    // Proves that the run really reached the refusal of text.
    EXPECT_GT(refusedText, 0);
    EXPECT_EQ(executions, kExecutions);
    std::printf("[ bad input ] %d executions (%d as socket text, %d refused unparsed)\n", executions, asText,
                refusedText);
}

}  // namespace
}  // namespace Quillmoor::Online
