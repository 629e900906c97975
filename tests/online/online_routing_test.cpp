// The session's routing of server events: the version rule, full snapshots, connection status,
// the match end and the winner, through OnServerEvent as the socket delivers them.

#include <gtest/gtest.h>

#include <functional>

#include "platform/time/time.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online {
namespace {

using Testing::Event;
using Testing::Snapshot;

class OnlineRouting : public Testing::OnlineSessionFixture {
protected:
    void SetUp() override {
        OnlineSessionFixture::SetUp();
        // Stands in for the board's replay of a turn. It records what the session hands over and
        // then decides when the replay ends, because the session learns that only from the done
        // callback.
        controller->Handoffs().presentTurn = [this](const Json& payload, std::function<void()> done) {
            presented.push_back(JsonRead::String(payload, "type").value_or(""));
            lastPresented = payload;
            // With holdPresentation set, done is kept in held and the replay stays open until the
            // test calls it. Otherwise done runs inside the handoff, so a turn is already finished
            // when Send returns.
            if (holdPresentation)
                held = std::move(done);
            else
                done();
        };
    }
    std::vector<std::string> presented;
    Json lastPresented;
    bool holdPresentation = false;
    std::function<void()> held;
};

// ---- the version rule ----

struct VersionRow {
    const char* name;
    const char* type;
    std::int32_t delta;  // the event's version against the mirror's 5
    // Id of the command still waiting for its answer; empty means none is waiting.
    const char* pending;
    const char* commandId;
    // Whether the event is expected to change the mirror, not whether it is received.
    bool applied;
};

class OnlineVersionRule : public OnlineRouting, public ::testing::WithParamInterface<VersionRow> {};

// Brings the mirror to version 5, sends one event at 5 plus the row's delta, and reads from the
// state whether it was applied.
TEST_P(OnlineVersionRule, OnlyEventsTheMirrorAcceptsAreApplied) {
    const VersionRow& row = GetParam();
    JoinAndSync(5);
    auto& state = controller->State();
    state.PendingCommandId = row.pending;
    // The waiting command counts as sent at the mirror's own version 5; -1 is the value that goes
    // with no command.
    state.PendingCommandVersion = row.pending[0] ? 5 : -1;
    const bool gameOver = std::string(row.type) == "match_end";

    Json e = Event(row.type, 5 + row.delta);
    e["commandId"] = row.commandId;
    // The turn number 99 and the rival as current player are values the mirror does not hold after
    // the sync, so finding them there proves that the event was applied.
    e["turnNumber"] = 99;
    e["nextPlayerId"] = "rival";
    e["currentPlayerId"] = "rival";
    Send(e);

    const bool queued = !presented.empty();
    // Each kind of event leaves a different trace. An end shows in the game phase, a reshuffle in
    // the presentation list, a rejection in the current player, and a snapshot or a resolved turn
    // in the turn number.
    const bool applied = gameOver ? state.GamePhase == "finished"
                         : std::string(row.type) == "board_reshuffled" ? queued
                         : std::string(row.type) == "swap_rejected"    ? state.CurrentPlayerId == "rival"
                                                                       : state.TurnNumber == 99;
    EXPECT_EQ(applied, row.applied);
    // The version moves only with an applied, newer event: delta 1 gives 6, delta 0 stays at 5,
    // and a refused event leaves 5 whatever its delta.
    EXPECT_EQ(state.StateVersion, row.applied ? 5 + std::max(0, row.delta) : 5);
}

// At an equal version the kinds part ways. Snapshots, ends and reshuffles pass, a resolved turn
// does not, and a rejection passes only when it names the waiting command. One version older is
// refused for each kind, one newer is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineVersionRule,
    ::testing::Values(VersionRow{"OlderSync", "state_sync", -1, "", "", false},
                      VersionRow{"EqualSync", "state_sync", 0, "", "", true},
                      VersionRow{"NewerSync", "state_sync", 1, "", "", true},
                      VersionRow{"OlderTurn", "turn_resolved", -1, "", "", false},
                      VersionRow{"EqualTurn", "turn_resolved", 0, "", "", false},
                      VersionRow{"NewerTurn", "turn_resolved", 1, "", "", true},
                      VersionRow{"OlderEnd", "match_end", -1, "", "", false},
                      VersionRow{"EqualEnd", "match_end", 0, "", "", true},
                      VersionRow{"NewerEnd", "match_end", 1, "", "", true},
                      VersionRow{"OlderReshuffle", "board_reshuffled", -1, "", "", false},
                      VersionRow{"EqualReshuffle", "board_reshuffled", 0, "", "", true},
                      VersionRow{"NewerReshuffle", "board_reshuffled", 1, "", "", true},
                      VersionRow{"OlderRejection", "swap_rejected", -1, "p1", "p1", false},
                      VersionRow{"EqualRejectionOfThePending", "swap_rejected", 0, "p1", "p1", true},
                      VersionRow{"EqualRejectionOfAnother", "swap_rejected", 0, "p1", "p2", false},
                      VersionRow{"EqualRejectionWithoutPending", "swap_rejected", 0, "", "", false},
                      VersionRow{"NewerRejectionWithoutPending", "swap_rejected", 1, "", "x", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The socket hands its parsed event over by value: the queue keeps it without a copy, whole.
TEST_F(OnlineRouting, AnEventGivenAwayIsPresentedWhole) {
    for (const char* type : {"turn_resolved", "board_reshuffled"}) {
        JoinAndSync(5);
        Json event = Event(type, 6);
        event["operations"] = Json::array({{{"type", "clear"}, {"cascade", 0}, {"cells", Json::array({{{"x", 1}}})}}});
        // Copied before the move, because the event's content can't be relied on once it has been
        // given away.
        const Json expected = event;
        controller->OnServerEvent(std::move(event));
        ASSERT_FALSE(presented.empty()) << type;
        EXPECT_EQ(lastPresented, expected) << type;
        EXPECT_EQ(controller->State().StateVersion, 6) << type;
    }
}

TEST_F(OnlineRouting, UnversionedEventsPassUncheckedButNeverLowerTheVersion) {
    // Missing, 0, or not a 32-bit JSON integer: all read as unversioned.
    for (const Json& version : {Json(), Json(0), Json("7"), Json(5.0), Json(4294967296LL), Json(-3), Json::array()}) {
        // Joining anew for each value undoes the turn number 42 of the round before, which would
        // otherwise make the next check pass by itself.
        JoinAndSync(5);
        Json turn = Event("turn_resolved", std::nullopt);
        // The null entry stands for a missing field, so nothing is written and the event goes out
        // without the key.
        if (!version.is_null()) turn["stateVersion"] = version;
        turn["turnNumber"] = 42;
        Send(turn);
        EXPECT_EQ(controller->State().TurnNumber, 42) << version.dump();
        // An unversioned turn is applied, but the mirror stays at 5. Taking over a 0 or -3 would
        // let old events in again.
        EXPECT_EQ(controller->State().StateVersion, 5) << version.dump();
    }
}

TEST_F(OnlineRouting, ASnapshotOrEndWithoutAVersionKeepsTheMirrorsSoADelayedTurnIsStillRefused) {
    JoinAndSync(8);
    Json sync = Snapshot(8);
    // Taking the key out leaves an otherwise complete snapshot, so the missing version is the only
    // difference from a normal one.
    sync.erase("stateVersion");
    Send(sync);
    EXPECT_EQ(controller->State().StateVersion, 8);
    Send(Event("match_end", std::nullopt));
    EXPECT_EQ(controller->State().StateVersion, 8);
    // Version 7 is below the mirror's 8. Had the snapshot or the end reset the version to 0, this
    // turn would count as newer and be played after the match is over.
    Json late = Event("turn_resolved", 7);
    late["turnNumber"] = 77;
    Send(late);
    EXPECT_NE(controller->State().TurnNumber, 77);
    EXPECT_TRUE(presented.empty());
}

TEST_F(OnlineRouting, ConnectionStatusIsNeverVersionTestedAndUnknownOrMissingEventsAreIgnored) {
    JoinAndSync(5);
    // Version 1 is far below the mirror's 5, and a turn or a snapshot with it would be refused.
    // The status is applied all the same.
    Json status = Event("connection_status", 1);
    status["disconnectedPlayers"] = {{"rival", 9000}};
    Send(status);
    EXPECT_TRUE(controller->State().WaitingForReconnect);

    // Time has to move on first, otherwise a refreshed message time would equal the old one and
    // neither check below could tell them apart.
    Step(2.0);
    const double before = controller->LastServerMessageAt();
    // None of these is a JSON object, so they don't even count as a sign of life from the server.
    for (const Json& junk : {Json(), Json::array({1, 2}), Json("state_sync"), Json(7)}) Send(junk);
    EXPECT_EQ(controller->LastServerMessageAt(), before);

    // An object of an unknown type does count as a message and refreshes the time, but neither its
    // version nor its turn number reaches the mirror. Taking over 40 would shut out the real
    // events that follow.
    Json unknown = Event("score_changed", 40);
    unknown["turnNumber"] = 40;
    Send(unknown);
    EXPECT_EQ(controller->State().StateVersion, 5);
    EXPECT_EQ(controller->State().TurnNumber, 5);
    EXPECT_GT(controller->LastServerMessageAt(), before);
}

// ---- full snapshots ----

TEST_F(OnlineRouting, ASnapshotFillsTheMirrorWithItsDefaults) {
    Join();
    Json sync = Snapshot(3, "rival");
    sync["turnTimeoutSeconds"] = 30;
    sync["turnSecondsRemaining"] = 12.5;
    sync["lifecycle"] = "resolving";
    sync["targetPlayerCount"] = 4;
    sync["lastTurnReason"] = "timeout";
    sync["playerLabels"] = {{"rival", "Dara"}};
    sync["levelConfig"] = {{"id", "online_mask"}};
    sync["arenaId"] = "arena-2";
    sync["arenaDisplayNumber"] = 2;
    Send(sync);
    auto& s = controller->State();
    EXPECT_EQ(s.TurnTimeoutSeconds, 30);
    EXPECT_FLOAT_EQ(s.TurnSecondsRemaining, 12.5f);
    EXPECT_EQ(s.Lifecycle, "resolving");
    EXPECT_EQ(s.TargetPlayerCount, 4);
    EXPECT_EQ(s.LastTurnReason, "timeout");
    EXPECT_EQ(s.PlayerLabels.find("rival")->second, "Dara");
    EXPECT_EQ(s.LevelId, "online_mask");
    EXPECT_EQ(s.ArenaId, "arena-2");
    EXPECT_EQ(s.ArenaDisplayNumber, 2);
    EXPECT_EQ(s.TargetScore, 1500);  // from the level configuration record
    EXPECT_EQ(s.PlayerOrder, (std::vector<std::string>{"me", "rival"}));

    // The second snapshot leaves out most fields. Some fall back to a default, others keep what
    // the first one set, and the checks below pin down which do what.
    Json bare = Json::object();
    bare["type"] = "state_sync";
    bare["stateVersion"] = 4;
    bare["lifecycle"] = "";
    // A score that is not a number is dropped, so the score table ends up empty and holds no 0 for
    // that player.
    bare["scores"] = {{"me", "many"}};
    bare["arenaId"] = "";
    Send(bare);
    EXPECT_EQ(s.GamePhase, "playing");
    // The earlier 30 is not kept: a snapshot without a turn timeout puts back the default of 15.
    EXPECT_EQ(s.TurnTimeoutSeconds, 15);
    EXPECT_FLOAT_EQ(s.TurnSecondsRemaining, 0);
    EXPECT_EQ(s.Lifecycle, "resolving");  // an empty lifecycle keeps the old one
    // The player count keeps its old 4 when the field is missing, unlike the timeout, the scores
    // and the player order, which are replaced.
    EXPECT_EQ(s.TargetPlayerCount, 4);
    EXPECT_TRUE(s.Scores.empty());
    EXPECT_TRUE(s.PlayerOrder.empty());
    EXPECT_EQ(s.TurnNumber, 0);
    EXPECT_EQ(s.LastTurnReason, "");
    EXPECT_EQ(s.ArenaId, "arena-2");
}

TEST_F(OnlineRouting, ASnapshotSettlesOnlyACommandSentBeforeIt) {
    JoinAndSync(5);
    auto& s = controller->State();
    s.PendingCommandId = "c1";
    // The command counts as sent at version 6. A snapshot at 6 may have been made before the
    // server saw the command, so only version 7 settles it.
    s.PendingCommandVersion = 6;
    Send(Snapshot(6));
    EXPECT_EQ(s.PendingCommandId, "c1");
    Send(Snapshot(7));
    EXPECT_EQ(s.PendingCommandId, "");
    EXPECT_EQ(s.PendingCommandVersion, -1);
    // The send time is cleared together with the id and the version; the three belong together,
    // and -1 means nothing is waiting.
    EXPECT_EQ(controller->PendingCommandSentAt(), -1);
}

TEST_F(OnlineRouting, TheBoardIsRebuiltOnTheFirstSnapshotWhileSynchronizingAndAfterAMissedTurn) {
    Join();
    Send(Snapshot(1));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(controller->HasInitialBoardSync());
    // The first snapshot is also acknowledged to the server, and that is the one command sent so
    // far.
    EXPECT_EQ(network->SentTypes(), (std::vector<std::string>{"presentation_ack"}));
    Send(Snapshot(2));
    // Version 2 directly follows 1 and the board has been synchronized already, so the state is
    // updated and the board left standing.
    EXPECT_EQ(rebuilds, 1);

    // While the client is synchronizing, even a snapshot at the version it already holds rebuilds
    // the board.
    controller->State().ClientPhase = OnlineClientPhase::Synchronizing;
    Send(Snapshot(2));
    EXPECT_EQ(rebuilds, 2);

    // The fixture ends the replay at once, so the turn is complete when Send returns and its
    // version 3 becomes the mark for spotting a gap.
    Json turn = Event("turn_resolved", 3);
    turn["nextPlayerId"] = "rival";
    Send(turn);
    EXPECT_EQ(controller->LastTurnResolvedVersion(), 3);
    Send(Snapshot(4, "rival"));
    EXPECT_EQ(rebuilds, 2);  // the next version: nothing missed
    Send(Snapshot(5, "rival"));
    EXPECT_EQ(rebuilds, 3);  // version 4 of a turn never came

    Json noBoard = Snapshot(6);
    // The board is a string here. The other fields are still applied, as the turn number 6 shows,
    // but there is nothing to build from, so the initial sync stays open.
    noBoard["board"] = "lost";
    // Joining again starts the match state over, which is why the initial sync counts as missing
    // below although it was reached earlier.
    Join();
    Send(noBoard);
    EXPECT_EQ(rebuilds, 3);
    EXPECT_FALSE(controller->HasInitialBoardSync());
    EXPECT_EQ(controller->State().TurnNumber, 6);
}

TEST_F(OnlineRouting, ThePregameLifecycleShowsTheCountdownUntilItCompletes) {
    Join();
    Json pregame = Snapshot(1);
    pregame["lifecycle"] = "pregame";
    Send(pregame);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::Countdown);
    // The snapshot shows the countdown but doesn't finish it; it takes a later snapshot or
    // CompletePregameCountdown to do that.
    EXPECT_FALSE(controller->PregameCountdownCompleted());
    controller->BeginPregameCountdown();
    // A repeated pregame snapshot must neither end the running countdown nor open the input.
    Send(pregame);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::Countdown);
    EXPECT_FALSE(controller->InputGate().Enabled());

    // The server moving on completes the countdown by itself.
    Send(Snapshot(2));
    EXPECT_TRUE(controller->PregameCountdownCompleted());
    EXPECT_FALSE(controller->IsPregameCountdownActive);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::InGame);
    EXPECT_TRUE(controller->InputGate().Enabled());

    Join();
    Send(pregame);
    controller->BeginPregameCountdown();
    // The other way out: the countdown ends locally while the last snapshot still says pregame,
    // and the screen moves to the game without waiting for the server.
    controller->CompletePregameCountdown();
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::InGame);
    EXPECT_TRUE(controller->PregameCountdownCompleted());

    Json finished = Snapshot(3);
    finished["gamePhase"] = "finished";
    int remembered = 0;
    // Counts the handoffs, since a finished snapshot should pass the result on exactly once.
    controller->Handoffs().rememberResult = [&] { ++remembered; };
    Send(finished);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    EXPECT_EQ(remembered, 1);
}

TEST_F(OnlineRouting, ASnapshotDuringAReplayWaitsAndOnlyTheNewestCurrentOneApplies) {
    JoinAndSync(5);
    // Keeps the replay of the next turn open, so both snapshots arrive in the middle of it.
    holdPresentation = true;
    Json turn = Event("turn_resolved", 6);
    turn["nextPlayerId"] = "rival";
    Send(turn);
    ASSERT_TRUE(controller->IsTurnPresentationActive());
    Json first = Snapshot(6, "rival");
    // The turn numbers 61 and 71 differ from the versions on purpose: they tell which of the two
    // snapshots was applied in the end.
    first["turnNumber"] = 61;
    Json second = Snapshot(7, "rival");
    second["turnNumber"] = 71;
    Send(first);
    Send(second);
    EXPECT_TRUE(controller->HasDeferredStateSync());
    // The turn itself raised the version to 6 when it was accepted. The waiting snapshot's 7 must
    // not show before it is applied.
    EXPECT_EQ(controller->State().StateVersion, 6);
    // Ending the replay applies the waiting snapshot within this call. The newer one has replaced
    // the older, so 71 is what remains.
    held();
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(controller->State().TurnNumber, 71);
    EXPECT_EQ(controller->State().StateVersion, 7);
}

// ---- connection status ----

TEST_F(OnlineRouting, AnAwayPlayerPausesTheMatchUntilTheEarliestDeadline) {
    JoinAndSync(5);
    ASSERT_TRUE(controller->InputGate().Enabled());
    // Moves the local clock on, so the deadline has to be worked out from the current local time
    // and not from its start.
    Step(4.0);
    const double now = Platform::Time::realtimeSinceStartup();
    Json status = Event("connection_status", std::nullopt);
    // Deadlines and server time are both server milliseconds, and only their difference is used.
    // The earliest deadline counts: (5000 - 2000) / 1000 gives 3 seconds from now, where player b
    // alone would give 7.
    status["disconnectedPlayers"] = {{"a", 5000}, {"b", 9000}};
    status["serverTime"] = 2000;
    Send(status);
    auto& s = controller->State();
    EXPECT_TRUE(s.WaitingForReconnect);
    EXPECT_NEAR(s.ReconnectDeadline, now + 3.0, 1e-3);
    EXPECT_FALSE(s.ServerWindowOpen());
    EXPECT_FALSE(controller->InputGate().Enabled());

    Json sync = Snapshot(6);
    // A snapshot that still lists the absent players must not open the input by the way, although
    // it is a normal playing state with the local player's turn.
    sync["disconnectedPlayers"] = status["disconnectedPlayers"];
    Send(sync);
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_FALSE(controller->ShouldEnableLocalInput());

    Json back = Event("connection_status", std::nullopt);
    // An empty object says that nobody is away. It is sent explicitly, and it ends the pause and
    // opens the input at once.
    back["disconnectedPlayers"] = Json::object();
    Send(back);
    EXPECT_FALSE(s.WaitingForReconnect);
    EXPECT_TRUE(controller->InputGate().Enabled());
}

// ---- the match end and the winner ----

TEST_F(OnlineRouting, TheWinnerMatrix) {
    struct Row {
        const char* name;
        // A function and not a finished event, so that the event is built when its row runs.
        std::function<Json()> event;
        // The winner already in the mirror when the event arrives, which shows whether the event
        // replaces, clears or keeps it.
        const char* winnerBefore;
        const char* winner;
        bool draw;
    };
    // Wraps a change to a plain end into an event maker. The returned lambda outlives this call,
    // so it holds fill by value; a reference would dangle.
    auto end = [](std::function<void(Json&)> fill) {
        return [fill] {
            // Version 9 is above the mirror's 5, so the version rule lets each row through and
            // only the winner rule is tested.
            Json e = Event("match_end", 9);
            fill(e);
            return e;
        };
    };
    auto finishedSync = [](std::function<void(Json&)> fill) {
        return [fill] {
            Json e = Snapshot(9);
            e["gamePhase"] = "finished";
            fill(e);
            return e;
        };
    };
    // A null winner means different things by event: in an end it is a draw and clears the earlier
    // winner, in a snapshot it says nothing. An empty string says nothing in an end either. Scores
    // are looked at only when no winner is known.
    const std::vector<Row> rows{
        {"a draw wins over a winner id", end([](Json& e) { e["isDraw"] = true, e["winnerId"] = "me"; }), "", "", true},
        {"a draw in a snapshot too", finishedSync([](Json& e) { e["isDraw"] = true, e["winnerId"] = "me"; }), "", "", true},
        {"a null winner ends in a draw", end([](Json& e) { e["winnerId"] = nullptr; }), "rival", "", true},
        {"a null winner in a snapshot changes nothing",
         finishedSync([](Json& e) { e["winnerId"] = nullptr; }), "rival", "rival", false},
        {"a named winner", end([](Json& e) { e["winnerId"] = "rival"; }), "", "rival", false},
        {"an empty winner changes nothing", end([](Json& e) { e["winnerId"] = ""; }), "me", "me", false},
        {"a tie for the top infers none", finishedSync([](Json& e) {
             // The two leaders share 40 points. That gives neither a winner nor a draw, because a
             // draw has to be stated by the server.
             e["playerOrder"] = {"me", "rival", "third"};
             e["scores"] = {{"me", 40}, {"rival", 40}, {"third", 10}};
         }), "", "", false},
        {"the top score wins", finishedSync([](Json& e) { e["scores"] = {{"me", 40}, {"rival", 35}}; }), "", "me", false},
        {"a single scorer wins", finishedSync([](Json& e) { e["scores"] = {{"rival", 3}}; }), "", "rival", false},
        {"without an order every scorer counts", finishedSync([](Json& e) {
             // With an order present, a scorer outside it such as "zed" could be left out. Without
             // one, both are compared and 40 beats 10.
             e.erase("playerOrder");
             e["scores"] = {{"zed", 10}, {"rival", 40}};
         }), "", "rival", false},
        {"a winner so far is kept", finishedSync([](Json& e) { e["scores"] = {{"me", 40}, {"rival", 35}}; }),
         "rival", "rival", false},
        {"an end without winner infers it from its scores",
         end([](Json& e) { e["scores"] = {{"me", 1}, {"rival", 2}}; }), "", "rival", false},
    };
    for (const auto& row : rows) {
        // A fresh join brings the mirror back to 5 and to a running game, so no row sees the
        // result of the row before.
        JoinAndSync(5);
        controller->State().WinnerId = row.winnerBefore;
        controller->State().IsDraw = false;
        Send(row.event());
        EXPECT_EQ(controller->State().WinnerId, row.winner) << row.name;
        EXPECT_EQ(controller->State().IsDraw, row.draw) << row.name;
        EXPECT_EQ(controller->State().GamePhase, "finished") << row.name;
    }
}

TEST_F(OnlineRouting, AMatchEndClosesInputAndWaitsForAReplayUnlessItIsAForfeit) {
    JoinAndSync(5);
    holdPresentation = true;
    Json turn = Event("turn_resolved", 6);
    // The turn goes to the local player, so the closed input and the waiting phase further down
    // come from the match end and not from the turn order.
    turn["nextPlayerId"] = "me";
    Send(turn);
    Json end = Event("match_end", 7);
    end["winnerId"] = "me";
    Send(end);
    // The end is kept back while the replay runs, and the phase stays "playing" so that the last
    // turn can be seen to its end.
    EXPECT_TRUE(controller->HasDeferredMatchEnd());
    EXPECT_EQ(controller->State().GamePhase, "playing");
    // Finishing the replay applies the end that was kept back, in the same call.
    held();
    EXPECT_EQ(controller->State().GamePhase, "finished");
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::WaitingForTurn);
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_TRUE(Logged("[OnlineMatch3] Match finished. Winner: me"));

    JoinAndSync(5);
    // holdPresentation is still set, so this replay stays open as well. This time held is not
    // called: the forfeit has to end it.
    Send(turn);
    int aborted = 0;
    controller->Handoffs().abortPendingPresentation = [&] { ++aborted; };
    Json forfeit = Event("match_end", 8);
    forfeit["reason"] = "forfeit";
    forfeit["winnerId"] = "rival";
    Send(forfeit);
    // The replay is no longer active although its done callback never ran. A forfeit doesn't wait:
    // it aborts the presentation once and applies its winner and version 8 immediately.
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(controller->State().WinnerId, "rival");
    EXPECT_EQ(controller->State().StateVersion, 8);
}

}  // namespace
}  // namespace Quillmoor::Online
