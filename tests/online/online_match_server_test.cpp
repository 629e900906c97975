// The online match handler (server/online_match3.lua) on the local server's core with a stepped
// clock: lifecycle, commands, joins, drops, bots, the end and bad input.
#include <gtest/gtest.h>

#include "online_match_server_fixture.h"

namespace Quillmoor::Online::MatchServerTest {
namespace {

using namespace std::chrono_literals;

// Bottom row: swapping (0,0) and (1,0) makes three 1s; column 4 is a hole.
const Json kRows = Json::array({"1212#", "3434#", "1212#", "1411#"});
// No swap makes a line: the first turn needs a reshuffle.
const Json kStuckRows = Json::array({"1212", "3434", "1212", "3434"});

// Two humans in one match on the fixed board. Most of the tests that need a plain two-player game
// start here, then steer it through `server` and read what each socket received.
struct Duel {
    // Declared before the sockets on purpose: members are destroyed in reverse order, so the
    // connections in `a` and `b` go before the core that opened them.
    MatchServer server;
    Socket a, b;
    std::string id;

    // `params` is laid over the defaults key by key, so a test names just what it changes:
    // {"targetScore", 10} adds a key, {"rows", ...} replaces the board. `env` reaches the server's
    // runtime settings, which have to be given before the core is built.
    explicit Duel(Json params = Json::object(), std::map<std::string, std::string> env = {}) : server(std::move(env)) {
        a = server.Connect(1);
        b = server.Connect(2);
        Json p{{"players", {a.userId, b.userId}}, {"playerCount", 2}, {"rows", kRows}, {"kinds", 4}, {"seed", 7}};
        for (auto& [k, v] : params.items()) p[k] = v;
        id = server.Create(p);
    }
    // Join empties the socket before it sends, so afterwards each socket still holds its own
    // snapshot and reply, and A's also holds what B's join caused.
    void JoinBoth() {
        server.Join(a, id);
        server.Join(b, id);
    }
    // Both joined and the first turn (A's) open.
    void ToFirstTurn() {
        // The pregame lasts 4 s, so 4100 ms ends it with one 100 ms tick to spare. Both sockets
        // are then emptied, so a test sees only what its own actions cause. A test that wants the
        // events of the opening itself calls JoinBoth and Run instead.
        JoinBoth();
        server.Run(4100ms);
        a.Take();
        b.Take();
    }
    // Asks the match for its state as one player and returns the newest snapshot. It moves the
    // clock on by one tick, counts as a command towards the rate limit, and empties the socket:
    // events that were waiting there end up in `last`, not in a later Take. With no answer it
    // records a failure and returns an empty object.
    Json Sync(Socket& s) {
        server.Send(s, id, Command("request_state", 0, 0, 0, 0, 0, 0, "rs"));
        server.Advance(100ms);
        last = Events(s.Take());
        auto sync = Last(last, "state_sync");
        EXPECT_TRUE(sync);
        return sync.value_or(Json::object());
    }
    std::vector<Json> last;
};

// One turn per player keeps the match to two turns, so a single test can walk through pregame,
// active turn, resolving and the end. Nobody moves, so all progress comes from time-outs and
// acknowledgements.
TEST(OnlineMatchServer, LifecycleOnTheSteppedClock) {
    Duel d(Json::object(), {{"online_match3_turns_per_player", "1"}});
    Json reply = d.server.Join(d.a, d.id);
    // Join looks through the received envelopes without removing them, so this Take still returns
    // the snapshot and the reply in the order they arrived.
    std::vector<Json> first = d.a.Take();
    // The joiner's snapshot comes before its join reply.
    ASSERT_GE(first.size(), 2u);
    EXPECT_TRUE(first[0].contains("match_data"));
    EXPECT_EQ(Events({first[0]})[0]["type"], "state_sync");
    EXPECT_TRUE(first[1].contains("match")) << first[1].dump();
    // The label travels as a string holding JSON, so it needs its own parse.
    const Json label = Json::parse(reply.value("label", "{}"));
    for (const char* k : {"levelId", "arenaId", "arenaDisplayNumber", "arenaDisplayName"}) EXPECT_TRUE(label.contains(k)) << k;

    d.server.Join(d.b, d.id);
    std::vector<Json> ev = Events(d.a.Take());
    ASSERT_TRUE(Last(ev, "state_sync"));
    EXPECT_EQ((*Last(ev, "state_sync"))["lifecycle"], "pregame");
    d.b.Take();

    // 3.8 s and then 0.3 s put the 4 s limit between two looks: too early shows up in the first,
    // too late in the second.
    d.server.Run(3800ms);
    EXPECT_FALSE(Last(Events(d.a.Take()), "state_sync")) << "the pregame lasts 4 s";
    d.server.Run(300ms);
    ev = Events(d.a.Take());
    auto active = Last(ev, "state_sync");
    ASSERT_TRUE(active);
    EXPECT_EQ((*active)["lifecycle"], "turn_active");
    EXPECT_EQ((*active)["currentPlayerId"], d.a.userId);
    EXPECT_EQ((*active)["turnSecondsRemaining"], 15);
    // Kept to show that the time-out raises the version by exactly one, and to address the
    // acknowledgement further down.
    const int version = (*active)["stateVersion"];

    // A silent player: keep-alives every 5 s, then a time-out turn after 15 s.
    int64_t lastEvent = d.server.NowMs(), widestGap = 0;
    // Stepped one tick at a time, not with Run, so that each event's arrival time is known to 100
    // ms. 151 steps make 15.1 s, just past the 15 s turn, and the loop stops at the first resolved
    // turn.
    std::vector<Json> turn;
    for (int i = 0; i < 151 && turn.empty(); ++i) {
        d.server.Advance(100ms);
        std::vector<Json> got = Events(d.b.Take());
        if (!got.empty()) {
            // The gap is measured whenever something arrives, the resolved turn included, so the
            // last stretch of silence counts too.
            widestGap = std::max(widestGap, d.server.NowMs() - lastEvent);
            lastEvent = d.server.NowMs();
        }
        for (const Json& e : got)
            if (e["type"] == "turn_resolved") turn.push_back(e);
    }
    EXPECT_LE(widestGap, 5000);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0]["turnReason"], "timeout");
    // A time-out changes nothing on the board, so there is nothing to present, yet the turn still
    // passes through "resolving" and waits for acknowledgements like a move.
    EXPECT_TRUE(turn[0]["operations"].empty());
    EXPECT_EQ(turn[0]["stateVersion"], version + 1);
    EXPECT_EQ(turn[0]["lifecycle"], "resolving");
    EXPECT_EQ(turn[0]["nextPlayerId"], d.b.userId);
    d.a.Take();

    // One acknowledgement is not enough; the other never comes, so 8 s end the wait.
    d.server.Send(d.a, d.id, Command("presentation_ack", 0, 0, 0, 0, version + 1, 1, "ack"));
    // 7.8 s without a new turn, then one within the next 0.4 s: the 8 s limit lies between.
    d.server.Run(7800ms);
    EXPECT_FALSE(Last(Events(d.b.Take()), "state_sync"));
    d.server.Run(400ms);
    auto next = Last(Events(d.b.Take()), "state_sync");
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["currentPlayerId"], d.b.userId);
    d.a.Take();

    // B is silent too; both acknowledge at once and the used-up turns end the match in a draw.
    d.server.Run(15100ms);
    auto second = Last(Events(d.a.Take()), "turn_resolved");
    ASSERT_TRUE(second);
    d.b.Take();
    // Pointers, because a Socket owns its connection through a unique_ptr and cannot be copied
    // into the list.
    for (Socket* s : {&d.a, &d.b})
        d.server.Send(*s, d.id, Command("presentation_ack", 0, 0, 0, 0, (*second)["stateVersion"], (*second)["turnNumber"]));
    d.server.Advance(100ms);
    auto end = Last(Events(d.a.Take()), "match_end");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["isDraw"], true);
    // A draw may leave the winner out or send it as null; both pass.
    EXPECT_FALSE(end->contains("winnerId") && !(*end)["winnerId"].is_null());
    // If nothing is stored, value_or gives a null Json whose member is null as well, so the
    // comparison fails cleanly instead of reading an empty optional. The other tests read stored
    // records the same way.
    EXPECT_EQ(d.server.Stored(d.a.userId, "result:" + d.id).value_or(Json())["outcome"], "draw");
}

// A target of 10 is low enough for the one legal move at the end to finish the match. Up to then
// the test spends about 3 s, well inside A's 15 s turn, so no time-out changes the version or the
// player in between.
TEST(OnlineMatchServer, RefusedSwapsGoToTheSenderOnly) {
    Duel d(Json{{"targetScore", 10}});
    d.ToFirstTurn();
    const Json sync = d.Sync(d.a);
    const int v = sync["stateVersion"], t = sync["turnNumber"];
    ASSERT_EQ(sync["currentPlayerId"], d.a.userId);
    // Each row spoils one thing in a swap. The first three use the legal swap (0,0)-(1,0), which
    // turns the bottom row 1411 into 4111, and get the sender, version or turn wrong. The others
    // have the right sender and numbers but a bad pair: (3,0)-(4,0) reaches into the hole column,
    // and (0,3)-(1,3) turns the top row 1212 into 2112, which lines up nothing.
    struct Row {
        const char* what;
        bool fromB;
        int fx, fy, tx, ty, version, turn;
    } rows[] = {
        {"not the current player", true, 0, 0, 1, 0, v, t},
        {"stale version", false, 0, 0, 1, 0, v - 1, t},
        {"stale turn", false, 0, 0, 1, 0, v, t + 1},
        {"not adjacent", false, 0, 0, 2, 0, v, t},
        {"outside the mask", false, 3, 0, 4, 0, v, t},
        {"matching nothing", false, 0, 3, 1, 3, v, t},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Socket& sender = r.fromB ? d.b : d.a;
        Socket& other = r.fromB ? d.a : d.b;
        // The row's name doubles as the command id, so the refusal can be tied to its command.
        d.server.Send(sender, d.id, Command("swap", r.fx, r.fy, r.tx, r.ty, r.version, r.turn, r.what));
        d.server.Advance(100ms);
        std::vector<Json> got = Events(sender.Take());
        ASSERT_EQ(Types(got), std::vector<std::string>{"swap_rejected"});
        EXPECT_EQ(got[0]["commandId"], r.what);
        EXPECT_EQ(got[0]["currentPlayerId"], d.a.userId);
        // A refusal leaves the version as it was. That is why all the rows, and the legal move
        // later, can share the same `v` and `t`.
        EXPECT_EQ(got[0]["stateVersion"], v);
        EXPECT_TRUE(Events(other.Take()).empty());
    }

    // "request_state" answers that presence only.
    d.Sync(d.b);
    EXPECT_TRUE(Events(d.a.Take()).empty());

    // A flood in one second: at most 10 handled.
    d.server.Advance(1000ms);
    d.a.Take();
    for (int i = 0; i < 100; ++i) d.server.Send(d.a, d.id, Command("request_state", 0, 0, 0, 0, 0, 0, "f" + std::to_string(i)));
    d.server.Advance(100ms);
    // Exactly ten answers and nothing else: the other 90 are dropped without a refusal.
    EXPECT_EQ(Types(Events(d.a.Take())), std::vector<std::string>(10, "state_sync"));

    // The move resolves for everyone; the target reached ends the match after both acknowledged.
    d.server.Advance(1000ms);
    d.a.Take();
    d.b.Take();
    d.server.Send(d.a, d.id, Command("swap", 0, 0, 1, 0, v, t, "move"));
    d.server.Advance(100ms);
    std::vector<Json> seen = Events(d.b.Take());
    auto resolved = Last(seen, "turn_resolved");
    ASSERT_TRUE(resolved);
    EXPECT_EQ((*resolved)["turnReason"], "move");
    EXPECT_EQ((*resolved)["playerId"], d.a.userId);
    EXPECT_FALSE((*resolved)["operations"].empty());
    EXPECT_EQ((*resolved)["operations"][0]["op"], "swap");
    EXPECT_GT((*resolved)["scores"][d.a.userId].get<int>(), 0);
    // One turn used from the default of 15, as this match sets no turn count.
    EXPECT_EQ((*resolved)["turnsRemaining"][d.a.userId], 14);
    // Both players must get the same event. Json keeps its keys sorted, so equal content gives
    // equal text.
    EXPECT_EQ(Last(Events(d.a.Take()), "turn_resolved")->dump(), resolved->dump());
    for (Socket* s : {&d.a, &d.b})
        d.server.Send(*s, d.id, Command("presentation_ack", 0, 0, 0, 0, (*resolved)["stateVersion"], (*resolved)["turnNumber"]));
    d.server.Advance(100ms);
    auto end = Last(Events(d.b.Take()), "match_end");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["reason"], "completed");
    EXPECT_EQ((*end)["winnerId"], d.a.userId);
    Json result = d.server.Stored(d.a.userId, "result:" + d.id).value_or(Json());
    EXPECT_EQ(result["outcome"], "win");
    EXPECT_EQ(result["winnerId"], d.a.userId);
    EXPECT_EQ(result["isDraw"], false);
    EXPECT_EQ(result["matchId"], d.id);
    EXPECT_EQ(d.server.Stored(d.b.userId, "result:" + d.id).value_or(Json())["outcome"], "loss");
    EXPECT_EQ(d.server.Stored(d.a.userId, "stats").value_or(Json())["wins"], 1);
}

// Who may sit down, and when a player counts as gone. The stored entry cost makes the match ask
// for a paid entry before it lets a player in.
TEST(OnlineMatchServer, JoinsAndPresences) {
    MatchServer server;
    server.core().Data().WriteObjects(std::nullopt, {{"online_match3", "rewards", "00000000-0000-0000-0000-000000000000",
                                                      Json{{"entryCoinCost", 20}, {"entryGemCost", 1}}, std::nullopt, 2, 0}});
    Socket a = server.Connect(1), b = server.Connect(2), stranger = server.Connect(3);
    std::string id = server.Create({{"players", {a.userId, b.userId}}, {"playerCount", 2}});
    // The stranger has not paid either, yet hears "not_a_player": the seat is checked before the
    // entry.
    EXPECT_EQ(server.Join(stranger, id)["error"]["message"], "not_a_player");
    EXPECT_EQ(server.Join(stranger, id)["error"]["code"], 5);
    EXPECT_EQ(server.Join(a, id)["error"]["message"], "entry_not_paid");
    // The record that marks an entry as paid is found by match and user, so each player needs one
    // of their own.
    for (const std::string& u : {a.userId, b.userId})
        server.core().Data().WriteObjects(std::nullopt, {{"online_match3", "settled:" + id + ":" + u + ":entry", u, Json{{"paid", true}}, "*", 0, 0}});
    EXPECT_TRUE(server.Join(a, id).contains("match_id"));

    // A second socket that joins before the first one's leave keeps the player present.
    Socket a2 = server.Connect(1);
    EXPECT_TRUE(server.Join(a2, id).contains("match_id"));
    EXPECT_TRUE(server.Join(b, id).contains("match_id"));
    b.Take();
    // Only the first socket leaves; `a2` belongs to the same user and is still in the match. The 6
    // s that follow run past the pregame and give a wrong drop time to be reported.
    a.Send(Json{{"cid", "l"}, {"match_leave", {{"match_id", id}}}});
    server.Run(6000ms);
    for (const Json& e : Events(b.Take())) {
        if (e["type"] == "connection_status") {
            EXPECT_TRUE(e["disconnectedPlayers"].empty()) << e.dump();
        }
    }
    const int64_t left = server.NowMs();
    // Now the user's last socket leaves. The status is read without moving the clock, so it has to
    // be sent on the leave itself, and its value is a deadline in milliseconds: the time of
    // leaving plus 30 s.
    a2.Send(Json{{"cid", "l"}, {"match_leave", {{"match_id", id}}}});
    auto status = Last(Events(b.Take()), "connection_status");
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["disconnectedPlayers"][a.userId], left + 30000);
}

// Follows one player through a drop, a return and a final drop, then the finished match until it
// is removed.
TEST(OnlineMatchServer, DropsResultsAndTheEndGrace) {
    Duel d;
    d.ToFirstTurn();
    d.server.core().CloseSocketsOf(d.a.userId);
    const int64_t dropped = d.server.NowMs();
    auto status = Last(Events(d.b.Take()), "connection_status");
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["disconnectedPlayers"][d.a.userId], dropped + 30000);

    // Back within the window: cleared.
    d.server.Run(10000ms);
    d.a = d.server.Connect(1);
    EXPECT_TRUE(d.server.Join(d.a, d.id).contains("match_id"));
    EXPECT_EQ(Events(d.a.Take())[0]["type"], "state_sync");
    status = Last(Events(d.b.Take()), "connection_status");
    ASSERT_TRUE(status);
    EXPECT_TRUE((*status)["disconnectedPlayers"].empty());

    // Not back: the other player wins.
    d.server.core().CloseSocketsOf(d.a.userId);
    // The 30 s window plus one tick. The turns that time out meanwhile do not end the match, since
    // each player has far more than that.
    d.server.Run(30100ms);
    auto end = Last(Events(d.b.Take()), "match_end");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["reason"], "disconnect");
    EXPECT_EQ((*end)["winnerId"], d.b.userId);
    EXPECT_EQ(d.server.Stored(d.a.userId, "result:" + d.id).value_or(Json())["outcome"], "loss");
    EXPECT_EQ(d.server.Stored(d.b.userId, "stats").value_or(Json())["wins"], 1);
    // The win is also counted on the leaderboard, where the score is the number of wins.
    auto page = d.server.core().Data().ListRecords("multiplayer_leaderboard", {d.b.userId}, 1, "");
    ASSERT_FALSE(page.ownerRecords.empty());
    EXPECT_EQ(page.ownerRecords[0].score, 1);

    // Within the grace: the final state; a finished match refuses joins.
    const Json final = d.Sync(d.b);
    EXPECT_EQ(final["gamePhase"], "finished");
    EXPECT_EQ(final["winnerId"], d.b.userId);
    d.a = d.server.Connect(1);
    EXPECT_EQ(d.server.Join(d.a, d.id)["error"]["message"], "match_finished");
    // The context tells a server function who is calling; resume takes no match id and finds the
    // match by this user.
    GlimmarkServer::RpcContext asA;
    asA.userId = d.a.userId;
    Json resume = Json::parse(d.server.core().CallRpc("match3_resume", asA, "{}").payload);
    EXPECT_EQ(resume["matchId"], d.id);
    EXPECT_EQ(resume["result"]["gamePhase"], "finished");

    // After the grace the match is gone; resume still answers the result.
    d.server.Run(30100ms);
    EXPECT_TRUE(d.server.core().LiveMatches().empty());
    EXPECT_EQ(d.server.Join(d.b, d.id)["error"]["message"], "Match not found");
    resume = Json::parse(d.server.core().CallRpc("match3_resume", asA, "{}").payload);
    EXPECT_EQ(resume["result"]["winnerId"], d.b.userId);
}

// Plays a human that never moves but acknowledges every turn, until the match ends.
std::vector<Json> PlayOut(MatchServer& server, Socket& human, const std::string& id, std::chrono::seconds limit) {
    // Returns the events in the order received. If `limit` runs out first, the list does not end
    // in "match_end", which is why callers check the last entry.
    std::vector<Json> all;
    // Ten steps of 100 ms to the second: 300 s give at most 3000 steps.
    for (int i = 0; i < limit.count() * 10; ++i) {
        server.Advance(100ms);
        for (Json& e : Events(human.Take())) {
            // Adds the arrival time, which the event itself need not carry, so callers can measure
            // how long a turn took.
            e["at"] = server.NowMs();
            // Without this each turn would wait out the 8 s limit for acknowledgements.
            if (e["type"] == "turn_resolved")
                server.Send(human, id, Command("presentation_ack", 0, 0, 0, 0, e["stateVersion"], e["turnNumber"]));
            all.push_back(e);
            if (e["type"] == "match_end") return all;
        }
    }
    return all;
}

// Bots must fill the empty seats, move by themselves and at a steady pace, with two seats as with
// four.
TEST(OnlineMatchServer, BotsPlayToTheEnd) {
    for (int seats : {2, 4}) {
        SCOPED_TRACE(seats);
        MatchServer server(std::map<std::string, std::string>{{"online_match3_turns_per_player", "3"}});
        Socket human = server.Connect(1);
        // A score no move reaches: a lucky cascade must not end the match before every bot played.
        std::string id = server.Create({{"players", {human.userId}}, {"playerCount", seats}, {"fillBots", true},
                                        {"targetScore", 2147483647}});
        server.Join(human, id);
        std::vector<Json> events = PlayOut(server, human, id, 300s);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back()["type"], "match_end");
        int botMoves = 0;
        int64_t turnStart = 0;
        for (const Json& e : events) {
            // An active snapshot marks the start of a turn; the bot's move is timed from there.
            if (e["type"] == "state_sync" && e.value("lifecycle", "") == "turn_active") {
                turnStart = e["at"];
                EXPECT_EQ(e["playerOrder"].size(), static_cast<size_t>(seats));
            }
            // rfind with position 0 tests the prefix only, so an id with "__bot_" further in does
            // not count.
            if (e["type"] == "turn_resolved" && e["playerId"].get<std::string>().rfind("__bot_", 0) == 0) {
                ++botMoves;
                EXPECT_EQ(e["turnReason"], "move");
                // A bot thinks for about 1.2 s. The upper bound leaves 200 ms, two ticks, for the
                // steps of the clock.
                EXPECT_GE(e["at"].get<int64_t>() - turnStart, 1200);
                EXPECT_LE(e["at"].get<int64_t>() - turnStart, 1400);
            }
        }
        // A lower bound: with four seats, at least three moves for the three bots.
        EXPECT_GE(botMoves, seats - 1);
    }
}

// Four seats, two humans and two bots: a forfeit ends the match for that player alone; the others
// play it out without the forfeiting seat.
TEST(OnlineMatchServer, AForfeitInAFourSeatMatchLetsTheOthersPlayOn) {
    MatchServer server(std::map<std::string, std::string>{{"online_match3_turns_per_player", "2"}});
    Socket a = server.Connect(1), b = server.Connect(2);
    const std::string id = server.Create({{"players", {a.userId, b.userId}}, {"playerCount", 4}, {"fillBots", true}});
    server.Join(a, id);
    server.Join(b, id);
    server.Run(4100ms);
    a.Take();
    b.Take();
    server.Send(a, id, Command("forfeit", 0, 0, 0, 0, 0, 0, "ff"));
    server.Advance(100ms);
    auto own = Last(Events(a.Take()), "match_end");
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["reason"], "forfeit");

    std::vector<Json> rest = PlayOut(server, b, id, 300s);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back()["type"], "match_end");
    // PlayOut stops at the first end it sees. Had A's forfeit ended the match for B as well, that
    // end would be the last entry, with this reason.
    EXPECT_NE(rest.back()["reason"], "forfeit");
    for (const Json& e : rest) {
        if (e["type"] == "match_end" && &e != &rest.back()) ADD_FAILURE() << "an early end: " << e.dump();
        // Not all events name a current player, and a const Json must not be indexed by a missing
        // key, hence the check first.
        if (e.contains("currentPlayerId")) {
            EXPECT_NE(e["currentPlayerId"], a.userId) << e.dump();
        }
        if (e["type"] == "turn_resolved") {
            EXPECT_NE(e["playerId"], a.userId) << e.dump();
        }
    }
    // Only that B has a result: who wins depends on how the bots play. A's loss is certain.
    EXPECT_TRUE(server.Stored(b.userId, "result:" + id).has_value());
    EXPECT_EQ(server.Stored(a.userId, "result:" + id).value_or(Json())["outcome"], "loss");
}

// The forfeiting player of a four-seat match has its loss at once, not when the others finish:
// its result and resume record are written, its own end names it the loser (no null winner that
// reads as a draw), its settlement is paid, and no later event tells it the match runs on.
TEST(OnlineMatchServer, AFourSeatForfeiterHasItsLossAtOnce) {
    MatchServer server(std::map<std::string, std::string>{{"online_match3_turns_per_player", "2"}});
    Socket a = server.Connect(1), b = server.Connect(2);
    const std::string id = server.Create({{"players", {a.userId, b.userId}}, {"playerCount", 4}, {"fillBots", true}});
    server.Join(a, id);
    server.Join(b, id);
    server.Run(4100ms);
    a.Take();
    b.Take();
    server.Send(a, id, Command("forfeit", 0, 0, 0, 0, 0, 0, "ff"));
    server.Advance(100ms);
    const std::vector<Json> mine = Events(a.Take());
    // Exactly one event: the end, with no snapshot or status beside it.
    ASSERT_EQ(Types(mine), std::vector<std::string>{"match_end"});
    const Json& own = mine[0];
    EXPECT_EQ(own["reason"], "forfeit");
    EXPECT_EQ(own["loserId"], a.userId);
    EXPECT_EQ(own["isDraw"], false);
    EXPECT_FALSE(own.contains("winnerId")) << own.dump();

    // Before the match ends.
    EXPECT_FALSE(server.core().LiveMatches().empty());
    EXPECT_EQ(server.Stored(a.userId, "result:" + id).value_or(Json())["outcome"], "loss");
    // The record under "active" has the same content that resume answers with, so both are
    // checked.
    const Json active = server.Stored(a.userId, "active").value_or(Json());
    EXPECT_EQ(active["finished"], true);
    EXPECT_EQ(active["result"]["gamePhase"], "finished");
    EXPECT_EQ(active["result"]["loserId"], a.userId);
    GlimmarkServer::RpcContext asA;
    asA.userId = a.userId;
    const Json resume = Json::parse(server.core().CallRpc("match3_resume", asA, "{}").payload);
    EXPECT_EQ(resume["matchId"], id);
    EXPECT_EQ(resume["result"]["loserId"], a.userId);
    // The settlement id is made of match, user and outcome, and the call repeats the match and the
    // outcome.
    const std::string settlement = id + ":" + a.userId + ":loss";
    const Json settled = Json::parse(
        server.core()
            .CallRpc("online_match3_settle", asA, Json{{"settlementId", settlement}, {"matchId", id}, {"outcome", "loss"}}.dump())
            .payload);
    EXPECT_EQ(settled["success"], true) << settled.dump();
    // Asked, the match answers the forfeiter with its own end.
    server.Send(a, id, Command("request_state", 0, 0, 0, 0, 0, 0, "rs"));
    server.Advance(100ms);
    const auto asked = Last(Events(a.Take()), "state_sync");
    ASSERT_TRUE(asked);
    EXPECT_EQ((*asked)["gamePhase"], "finished");
    EXPECT_EQ((*asked)["loserId"], a.userId);

    std::vector<Json> rest = PlayOut(server, b, id, 300s);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back()["type"], "match_end");
    // A's socket stayed open throughout, so silence here means that nothing was sent, not that
    // nothing could arrive.
    EXPECT_TRUE(Events(a.Take()).empty()) << "the forfeiter heard the others' match";
    // The end of the match leaves the forfeiter's records as they were.
    EXPECT_EQ(server.Stored(a.userId, "result:" + id).value_or(Json())["outcome"], "loss");
    EXPECT_EQ(server.Stored(a.userId, "active").value_or(Json())["result"]["loserId"], a.userId);
    EXPECT_TRUE(server.Stored(b.userId, "result:" + id).has_value());
}

// ToFirstTurn would throw away the events of interest, so the test joins and runs the pregame
// itself.
TEST(OnlineMatchServer, ABoardWithoutAMoveIsReshuffledFirst) {
    Duel d(Json{{"rows", kStuckRows}});
    d.JoinBoth();
    d.server.Run(4100ms);
    std::vector<Json> ev = Events(d.a.Take());
    auto shuffle = Last(ev, "board_reshuffled");
    ASSERT_TRUE(shuffle);
    EXPECT_EQ((*shuffle)["operations"][0]["op"], "reshuffle");
    EXPECT_FALSE((*shuffle)["operations"][0]["swaps"].empty());
    EXPECT_TRUE(shuffle->contains("board"));
    // The reshuffle is credited to the player whose turn is about to open.
    EXPECT_EQ((*shuffle)["playerId"], d.a.userId);
    // The snapshot comes last, so it shows the board after the reshuffle.
    EXPECT_EQ(Types(ev).back(), "state_sync");
}

TEST(OnlineMatchServer, BadInputIsIgnoredAndTheMatchStillEnds) {
    Duel d;
    d.ToFirstTurn();
    // A second match in which A has a seat but never joins. The forfeit sent to it below must not
    // end it.
    std::string other = d.server.Create({{"players", {d.a.userId}}, {"fillBots", true}});
    // Text that does not parse, JSON that is no object, fields of the wrong type, missing
    // coordinates, an unknown type, an empty message and a cell off the board. The padded one is
    // 2924 bytes, 3900 characters in base64.
    const std::vector<std::string> bad = {
        "not json",
        "[1,2,3]",
        R"({"type":5})",
        R"({"type":"swap","fromX":"a","fromY":0,"toX":1,"toY":0,"expectedStateVersion":"x"})",
        R"({"type":"swap","commandId":7})",
        R"({"type":"dance"})",
        // As large as a socket frame lets through once base64 wraps it.
        R"({"type":"swap","pad":")" + std::string(2900, 'x') + R"("})",
        "",
        R"({"type":"tap","fromX":99,"fromY":-1})",
    };
    // Nine messages, one under the limit of ten a second, so the rate limit is not what stops
    // them.
    for (const std::string& bytes : bad) d.server.SendRaw(d.a, d.id, bytes);
    d.server.Send(d.a, other, Command("forfeit"));
    d.server.Advance(1100ms);
    ASSERT_EQ(d.server.core().LiveMatches().size(), 2u);
    std::vector<Json> got = Events(d.a.Take());
    for (const Json& e : got) EXPECT_NE(e["type"], "match_end") << e.dump();

    // Still playing: a forfeit ends it for the other player, and later commands do nothing.
    d.server.Advance(1000ms);  // a new second for the rate
    const Json sync = d.Sync(d.a);
    EXPECT_EQ(sync["gamePhase"], "playing");
    d.server.Send(d.a, d.id, Command("forfeit", 0, 0, 0, 0, 0, 0, "ff"));
    d.server.Advance(100ms);
    std::vector<Json> seenByB = Events(d.b.Take());
    auto end = Last(seenByB, "match_end");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["reason"], "forfeit");
    EXPECT_EQ((*end)["winnerId"], d.b.userId);
    // After the end a swap gets no answer at all, not even a refusal, while a state request is
    // still served.
    d.server.Send(d.b, d.id, Command("swap", 0, 0, 1, 0, sync["stateVersion"], sync["turnNumber"]));
    d.server.SendRaw(d.b, d.id, "[]");
    d.server.Advance(100ms);
    EXPECT_TRUE(Events(d.b.Take()).empty());
    EXPECT_EQ(d.Sync(d.b)["gamePhase"], "finished");
}

// The way a client makes and finds a match through server functions, without the test's direct
// Create.
TEST(OnlineMatchServer, CreateAndResumeServerFunctions) {
    MatchServer server;
    Socket a = server.Connect(1);
    GlimmarkServer::RpcContext asA;
    asA.userId = a.userId;
    EXPECT_EQ(server.core().CallRpc("match3_resume", asA, "{}").payload, "{}");
    Json created = Json::parse(server.core().CallRpc("match3_create", asA, R"({"playerCount":2,"fillBots":false,"targetScore":null})").payload);
    ASSERT_TRUE(created.contains("matchId")) << created.dump();
    for (const char* k : {"levelId", "arenaId", "arenaDisplayName"}) EXPECT_FALSE(created.value(k, "").empty()) << k;
    EXPECT_GE(created.value("arenaDisplayNumber", 0), 1);
    // Resume finds the match as soon as it is made, before its creator has joined.
    EXPECT_EQ(Json::parse(server.core().CallRpc("match3_resume", asA, "{}").payload)["matchId"], created["matchId"]);

    // The open seat goes to the first user who joins by id; a third is a stranger.
    Socket b = server.Connect(2), c = server.Connect(3);
    const std::string id = created["matchId"];
    EXPECT_TRUE(server.Join(a, id).contains("match_id"));
    EXPECT_TRUE(server.Join(b, id).contains("match_id"));
    EXPECT_EQ(server.Join(c, id)["error"]["message"], "not_a_player");
    auto pregame = Last(Events(a.Take()), "state_sync");
    ASSERT_TRUE(pregame);
    EXPECT_EQ((*pregame)["lifecycle"], "pregame");
    // Two strings in braces make a Json array; the outer parentheses keep the comma from splitting
    // the macro's arguments.
    EXPECT_EQ((*pregame)["playerOrder"], (Json{a.userId, b.userId}));

    // A client cannot lay its own result (or paid entry) beside the handler's.
    GlimmarkServer::HttpRequest put{"PUT", "/v2/storage", {{"Authorization", "Bearer " + server.core().IssueToken(a.userId)}},
                                    Json{{"objects", {{{"collection", "online_match3"}, {"key", "result:" + id}, {"value", R"({"outcome":"win"})"}}}}}.dump()};
    // The request carries A's own token and goes through the HTTP handler, unlike WriteObjects in
    // the tests, which names no user. It is refused, and the second check shows that nothing was
    // stored.
    EXPECT_EQ(server.core().Handle(put).status, 403);
    EXPECT_FALSE(server.Stored(a.userId, "result:" + id));
}

// The match is made without bots and nobody takes the second seat. Creating and joining happen at
// the same clock time, so the 20 s count from both; a player who joined and dropped has 30 s
// instead.
TEST(OnlineMatchServer, ASeatNeverTakenCountsAsADrop) {
    MatchServer server;
    Socket a = server.Connect(1);
    GlimmarkServer::RpcContext asA;
    asA.userId = a.userId;
    const std::string id = Json::parse(server.core().CallRpc("match3_create", asA, R"({"playerCount":2})").payload)["matchId"];
    server.Join(a, id);
    // 19.9 s without an end, then one within 0.2 s, so the limit of 20 s lies between. The player
    // who waited gets the win.
    server.Run(19900ms);
    EXPECT_FALSE(Last(Events(a.Take()), "match_end"));
    server.Run(200ms);
    auto end = Last(Events(a.Take()), "match_end");
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)["reason"], "disconnect");
    EXPECT_EQ((*end)["winnerId"], a.userId);
    EXPECT_EQ(server.Stored(a.userId, "result:" + id).value_or(Json())["outcome"], "win");
}

}  // namespace
}  // namespace Quillmoor::Online::MatchServerTest
