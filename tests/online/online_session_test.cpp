// The session's entry points and its input rule.

#include <gtest/gtest.h>

#include <functional>

#include "platform/util/event.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online {
namespace {

using Testing::Event;
using Testing::Snapshot;

// Gives the suite its name and the table below a type to take by reference. The rows reach
// controller and network through that reference, so these have to be public in the fixture.
class OnlineSession : public Testing::OnlineSessionFixture {};

// ---- the input rule ----

TEST_F(OnlineSession, EachConditionOfTheInputRuleAloneKeepsInputClosed) {
    // spoil breaks one condition on a session whose input has just been seen open.
    struct Row {
        const char* name;
        std::function<void(OnlineSession&)> spoil;
    };
    // Most rows write the state directly, so that nothing else moves with it. The countdown row
    // joins afresh, takes a pregame snapshot and then sets the lifecycle to turn_active by hand,
    // which leaves the countdown that never ran as the reason. The replay row keeps the
    // presentation's completion without calling it; its event names "me" as next, so the turn
    // itself would allow input.
    const std::vector<Row> rows{
        {"forfeit requested", [](OnlineSession& t) { t.controller->SetForfeitRequested(true); }},
        {"socket down", [](OnlineSession& t) { t.network->connected = false; }},
        {"countdown on screen", [](OnlineSession& t) { t.controller->IsPregameCountdownActive = true; }},
        {"countdown not run",
         [](OnlineSession& t) {
             t.Join();
             Json pregame = Snapshot(5);
             pregame["lifecycle"] = "pregame";
             t.Send(pregame);
             t.controller->State().Lifecycle = "turn_active";
         }},
        {"the rival's turn", [](OnlineSession& t) { t.controller->State().CurrentPlayerId = "rival"; }},
        {"game over", [](OnlineSession& t) { t.controller->State().GamePhase = "finished"; }},
        {"server window closed", [](OnlineSession& t) { t.controller->State().Lifecycle = "resolving"; }},
        {"a command pending", [](OnlineSession& t) { t.controller->State().PendingCommandId = "c1"; }},
        {"a replay running",
         [](OnlineSession& t) {
             t.controller->Handoffs().presentTurn = [&t](const Json&, std::function<void()> done) {
                 t.heldDone = std::move(done);
             };
             Json turn = Event("turn_resolved", 6);
             turn["nextPlayerId"] = "me";
             turn["turnNumber"] = 6;
             t.Send(turn);
         }},
        {"command sent", [](OnlineSession& t) { t.controller->State().ClientPhase = OnlineClientPhase::CommandSent; }},
        {"waiting for the server",
         [](OnlineSession& t) { t.controller->State().ClientPhase = OnlineClientPhase::WaitingForServer; }},
    };
    // The forfeit and the socket are put back before the join, since rows above may have changed
    // them and the session must open again for the next one.
    for (const auto& row : rows) {
        controller->SetForfeitRequested(false);
        network->connected = true;
        JoinAndSync(5);
        // Without this check a row could pass because input had been closed all along.
        ASSERT_TRUE(controller->ShouldEnableLocalInput()) << row.name;
        ASSERT_TRUE(controller->CanAcceptLocalInput()) << row.name;
        EXPECT_TRUE(controller->InputGate().Enabled());
        EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::InputEnabled);
        row.spoil(*this);
        EXPECT_FALSE(controller->ShouldEnableLocalInput()) << row.name;
        EXPECT_FALSE(controller->CanAcceptLocalInput()) << row.name;
        // The completion held by the replay row is dropped without being called; the assertions at
        // the top of the loop show that the next join opens input all the same.
        controller->Handoffs().presentTurn = nullptr;
        heldDone = nullptr;
    }
}

// The two questions differ: ShouldEnableLocalInput() stays true during an optimistic swap, while
// CanAcceptLocalInput() also asks about the swap and the client phase.
TEST_F(OnlineSession, InputIsAcceptedOnlyWhenNoSwapIsInFlightAndThePhaseAwaitsAMove) {
    JoinAndSync(5);
    bool swapping = true;
    // Captures swapping by reference, so changing the variable below is enough to end the swap.
    controller->Handoffs().isOptimisticSwapInProgress = [&] { return swapping; };
    EXPECT_TRUE(controller->ShouldEnableLocalInput());
    EXPECT_FALSE(controller->CanAcceptLocalInput());
    swapping = false;
    // WaitingForTurn is accepted because the snapshot has already made it the local player's turn;
    // the other conditions hold throughout, so the phase alone decides.
    for (auto [phase, accepted] : std::vector<std::pair<OnlineClientPhase, bool>>{
             {OnlineClientPhase::InputEnabled, true},
             {OnlineClientPhase::WaitingForTurn, true},
             {OnlineClientPhase::ApplyingResult, false},
             {OnlineClientPhase::Synchronizing, false},
             {OnlineClientPhase::Disconnected, false}}) {
        controller->State().ClientPhase = phase;
        EXPECT_EQ(controller->CanAcceptLocalInput(), accepted) << static_cast<int>(phase);
    }
}

TEST_F(OnlineSession, TheNotYourTurnNoticeShowsOnlyForAnotherPlayersTurnInPlay) {
    JoinAndSync(5);
    EXPECT_FALSE(controller->ShouldShowNotYourTurnMessage());
    // The second argument is the player whose turn it is. The later steps put back the playing
    // phase before clearing the local id, so that each silences the notice by itself.
    Send(Snapshot(6, "rival"));
    EXPECT_TRUE(controller->ShouldShowNotYourTurnMessage());
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::WaitingForTurn);
    controller->State().GamePhase = "finished";
    EXPECT_FALSE(controller->ShouldShowNotYourTurnMessage());
    controller->State().GamePhase = "playing";
    controller->State().LocalPlayerId = "";
    EXPECT_FALSE(controller->ShouldShowNotYourTurnMessage());
}

// ---- entry points ----

TEST_F(OnlineSession, BeginningAJoinedMatchResetsTheSessionAndAsksForTheStateOnce) {
    // An empty match id ends at once in the lobby with nothing sent.
    auto none = controller->BeginMatchAfterJoin("");
    EXPECT_TRUE(none.IsCompletedSuccessfully());
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Disconnected);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::Lobby);
    EXPECT_TRUE(network->sent.empty());

    // Leaves traces of an earlier match, versions 7 and 8 and a countdown on screen, so that the
    // zeros and false flags checked below can only come from the reset.
    JoinAndSync(7);
    Json turn = Event("turn_resolved", 8);
    turn["nextPlayerId"] = "me";
    Send(turn);
    ASSERT_EQ(controller->LastTurnResolvedVersion(), 8);
    controller->IsPregameCountdownActive = true;
    network->sent.clear();
    // Counted after the first wiring, as the number that a second wiring must not exceed.
    const auto subscriptions = Platform::LiveSubscriptionCount();

    // A changed user shows that the local player's id is read again when the match begins.
    localUserId = "me-again";
    auto begun = controller->BeginMatchAfterJoin("match-2");
    EXPECT_TRUE(begun.IsCompletedSuccessfully());
    const auto& s = controller->State();
    EXPECT_EQ(s.MatchId, "match-2");
    EXPECT_EQ(s.LocalPlayerId, "me-again");
    EXPECT_EQ(s.ClientPhase, OnlineClientPhase::Synchronizing);
    EXPECT_EQ(s.UiPhase, OnlineMatch3UiPhase::Waiting);
    EXPECT_EQ(s.StateVersion, 0);
    EXPECT_EQ(s.TurnNumber, 0);
    EXPECT_EQ(controller->LastTurnResolvedVersion(), 0);
    EXPECT_FALSE(controller->HasInitialBoardSync());
    EXPECT_FALSE(controller->IsPregameCountdownActive);
    EXPECT_FALSE(controller->PregameCountdownCompleted());
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_EQ(network->SentTypes(), (std::vector<std::string>{"request_state"}));
    EXPECT_EQ(network->sent[0].expectedStateVersion, 0);
    // Wired again without doubling: one snapshot, one rebuild.
    EXPECT_EQ(Platform::LiveSubscriptionCount(), subscriptions);
    const int before = rebuilds;
    // Version 1 is lower than the 8 reached before, so the rebuild also shows that the old match's
    // version no longer counts.
    network->Inject(Snapshot(1, "me-again"));
    EXPECT_EQ(rebuilds, before + 1);
}

// The failure goes to the log and not to the caller: the task still completes successfully, so
// code that waits on it learns nothing of the error.
TEST_F(OnlineSession, AFailedStateRequestIsLoggedAndLeavesTheSessionSynchronizing) {
    network->sendError = "Not connected to match";
    auto begun = controller->BeginMatchAfterJoin("match-1");
    EXPECT_TRUE(begun.IsCompletedSuccessfully());
    EXPECT_TRUE(Logged("[OnlineMatch3] Request state failed: Not connected to match"));
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Synchronizing);
}

// Four attempts on one session. Without a hub, create is not called. A create that returns false
// goes back to Disconnected, whereas one that fails with an error is logged and leaves the phase
// at Connecting. The last succeeds and goes on to ask for the state.
TEST_F(OnlineSession, StartingAMatchNeedsAConnectedHub) {
    hubConnected = false;
    auto refused = controller->StartOnlineMatch();
    EXPECT_TRUE(refused.IsCompletedSuccessfully());
    EXPECT_TRUE(Logged("[OnlineMatch3] Nakama not connected. Connect before starting online match."));
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Disconnected);
    EXPECT_EQ(network->createCalls, 0);

    hubConnected = true;
    network->createResult = false;
    auto failed = controller->StartOnlineMatch();
    EXPECT_TRUE(failed.IsCompletedSuccessfully());
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Disconnected);
    EXPECT_EQ(controller->State().TargetPlayerCount, 2);

    network->createError = "match3_create refused";
    auto thrown = controller->StartOnlineMatch();
    EXPECT_TRUE(thrown.IsCompletedSuccessfully());
    EXPECT_TRUE(Logged("[OnlineMatch3] Starting the online match failed: match3_create refused"));
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Connecting);

    network->createError.reset();
    network->createResult = true;
    network->matchId = "match-9";
    auto started = controller->StartOnlineMatch();
    EXPECT_TRUE(started.IsCompletedSuccessfully());
    EXPECT_EQ(controller->State().MatchId, "match-9");
    EXPECT_EQ(controller->State().LocalPlayerId, "me");
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Synchronizing);
    // The sent list was not cleared in between, so a single request also shows that the three
    // attempts before it sent nothing.
    EXPECT_EQ(network->SentTypes(), (std::vector<std::string>{"request_state"}));
    EXPECT_TRUE(Logged("[OnlineMatch3] Match created. MatchId=match-9"));
}

TEST_F(OnlineSession, ARefusedSwapOfThePendingCommandReopensInputWithoutARebuild) {
    JoinAndSync(5);
    // A reference to the live state, so the checks below see what the events change.
    auto& s = controller->State();
    s.PendingCommandId = "c1";
    s.PendingCommandVersion = 5;
    s.ClientPhase = OnlineClientPhase::WaitingForServer;
    std::function<void()> revertDone;
    // Keeps the completion so that the test can look at the session while the swap is still being
    // undone.
    controller->Handoffs().revertOptimisticSwap = [&](std::function<void()> done) { revertDone = std::move(done); };
    Json other = Event("swap_rejected", 6);
    other["commandId"] = "c2";
    Send(other);
    EXPECT_EQ(s.PendingCommandId, "c1");  // names another command
    // Its version 5 is below the 6 of the refusal just before, yet it must be handled, because it
    // names the pending command.
    Json rejected = Event("swap_rejected", 5);
    rejected["commandId"] = "c1";
    rejected["currentPlayerId"] = "me";
    Send(rejected);
    EXPECT_EQ(s.PendingCommandId, "");
    // Input stays closed until the revert reports its end; otherwise a new move could start on a
    // board still being put back.
    EXPECT_EQ(s.ClientPhase, OnlineClientPhase::ApplyingResult);
    EXPECT_FALSE(controller->InputGate().Enabled());
    ASSERT_TRUE(revertDone);
    revertDone();
    EXPECT_EQ(s.ClientPhase, OnlineClientPhase::InputEnabled);
    EXPECT_TRUE(controller->InputGate().Enabled());
    // The one rebuild is that of the snapshot in JoinAndSync; the refusal itself adds none.
    EXPECT_EQ(rebuilds, 1);
}

// No presentTurn handler is set, so the presentation ends at once and the acknowledgement goes out
// within Send().
TEST_F(OnlineSession, EveryPresentedTurnEndsWithItsAcknowledgement) {
    JoinAndSync(5);
    Json turn = Event("turn_resolved", 6);
    turn["turnNumber"] = 4;
    turn["nextPlayerId"] = "rival";
    turn["scores"] = {{"me", 120}, {"rival", 0}};
    Send(turn);
    // The command id is built from the state version and the turn number, 6 and 4 here, and the
    // coordinates are zero as no swap is meant. The comparison is on text, so the order of the
    // fields counts too.
    EXPECT_EQ(network->sentJson, (std::vector<std::string>{
                                     R"({"commandId":"ack-6-4","type":"presentation_ack","fromX":0,"fromY":0,)"
                                     R"("toX":0,"toY":0,"expectedStateVersion":6,"expectedTurnNumber":4})"}));
    EXPECT_EQ(controller->State().Scores.find("me")->second, 120);
    EXPECT_EQ(controller->State().CurrentPlayerId, "rival");
    EXPECT_EQ(controller->GetDisplayedScore("me"), 120);

    // A failed acknowledgement is only logged.
    network->sendError = "socket closed";
    Json next = Event("turn_resolved", 7);
    next["nextPlayerId"] = "me";
    Send(next);
    EXPECT_TRUE(Logged("[OnlineMatch3] Presentation ack failed: socket closed"));
}

}  // namespace
}  // namespace Quillmoor::Online
