// The session's turn results shown one after another by the turn presenter: pacing, the scores
// counting up, the acknowledgement, held snapshots and match ends, the time-outs and the forced
// finish, and the head-up texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/replay/online_turn_texts.h"
#include "replay_test_support.h"

namespace Quillmoor::Online::Testing {
namespace {

using Match3::Testing::CompletionMode;
namespace Texts = OnlineTurnTexts;

// Every test starts from a synced session at state version 1, so the results it sends begin at
// version 2. Only the first three columns of the 8 by 8 board hold blocks, listed from the bottom
// up. The sent messages are cleared last, which leaves the acknowledgement checks with only what
// the test itself causes.
class ReplayQueue : public ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        JoinAndSync(1);
        Fill({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}});
        network->sent.clear();
    }
    // Keeps the order of sending and any repeats, because some tests check that the same id went
    // out twice. The ids read "ack-2-2" and the like; Turn() gives a result the same number for
    // its version and its turn.
    std::vector<std::string> AckIds() const {
        std::vector<std::string> ids;
        for (const auto& c : network->sent)
            if (c.type == "presentation_ack") ids.push_back(c.commandId);
        return ids;
    }
    // Counts matching lines, not occurrences: each comparison adds 0 or 1, so a line that holds
    // the text twice still counts once.
    int LinesWith(std::string_view text) const {
        int n = 0;
        for (const auto& line : logLines) n += line.find(text) != std::string::npos;
        return n;
    }
    // Two clear operations of three cells each, written as [x, y]: all of column 0 in cascade 0,
    // then all of column 1 in cascade 1. The score estimate for them is 30 and then 60, which is
    // why a gain of 90 needs no correction in the score test.
    static Json ThreeClears() {
        return Json::parse(R"([{"op":"clear","cells":[[0,0],[0,1],[0,2]],"cascade":0},
                               {"op":"clear","cells":[[1,0],[1,1],[1,2]],"cascade":1}])");
    }
};

// Only a turn_resolved whose mover is the local player skips the pause. A bot, an unknown (empty)
// mover and a reshuffle, even one credited to "me", all wait between 0.35 and 0.4 seconds.
TEST_F(ReplayQueue, TheLocalPlayersResultStartsAtOnceAndEveryOtherAfterAPause) {
    struct Row {
        const char* type;
        const char* mover;
        bool paced;
    };
    const Row rows[] = {{"turn_resolved", "me", false},
                        {"turn_resolved", "rival", true},
                        {"turn_resolved", "__bot_7", true},
                        {"turn_resolved", "", true},
                        {"board_reshuffled", "me", true}};
    std::int32_t version = 2;
    for (const Row& row : rows) {
        Json turn = Turn(Json::array(), Json::object(), version, row.mover, "me");
        turn["type"] = row.type;
        // Read before the result is sent, so that a replay starting during Send itself would still
        // be seen as a change and give a wait of 0.
        const auto before = Applier().AnimationGeneration();
        Send(turn);
        const double waited = StepUntil([&] { return Applier().AnimationGeneration() != before; }, 2);
        if (row.paced) {
            EXPECT_GE(waited, 0.35) << row.type << " " << row.mover;
            EXPECT_LT(waited, 0.4) << row.type << " " << row.mover;
        } else {
            EXPECT_LT(waited, 0.02) << "one frame";
        }
        // The replay has to end before the next row, or that row's result would queue behind it
        // and the measured wait would include the rest of this one.
        StepUntil([&] { return !controller->IsTurnPresentationActive(); }, 3);
        ++version;
    }
}

// The first of the three results is taken up at once, so two are left waiting. Draining the queue
// sends a single acknowledgement, and it carries the version and turn of the last result, 4, not
// those of results 2 and 3.
TEST_F(ReplayQueue, ResultsQueueBehindTheOneShownAndEachOneIsAcknowledgedOnlyAtTheEnd) {
    for (std::int32_t v : {2, 3, 4}) Send(Turn(Json::array(), Json::object(), v, "rival", "me"));
    EXPECT_EQ(controller->QueuedTurnResultsAfterCurrent(), 2u);
    EXPECT_EQ(controller->ActivePresentationMoverId(), "rival");
    StepUntil([&] { return !controller->IsTurnPresentationActive(); }, 5);
    EXPECT_EQ(AckIds(), std::vector<std::string>{"ack-4-4"}) << "one acknowledgement when the queue drains";
    EXPECT_EQ(network->sent.back().expectedStateVersion, 4);
    EXPECT_EQ(network->sent.back().expectedTurnNumber, 4);
}

// With manual completion the test decides when each clear ends, so the score can be read between
// the two cascades: 0, then 30, then 90.
TEST_F(ReplayQueue, TheMoversScoreCountsUpWithTheClearsThenTheServersScoresHold) {
    Queue().SetMode(CompletionMode::Manual);
    Json turn = Turn(ThreeClears(), Json::object(), 2, "me", "rival");
    turn["scores"] = {{"me", 90}, {"rival", 5}};
    Send(turn);
    EXPECT_EQ(controller->GetDisplayedScore("me"), 0) << "the score before the turn";
    Step(0.01);
    // One completion for each of the three cells in the first clear; the operation's points show
    // only when all of them have finished.
    for (int i = 0; i < 3; ++i) Queue().CompleteNext();
    EXPECT_EQ(controller->GetDisplayedScore("me"), 30);
    // Gives the replay frames to reach the second clear. Without them its effects would not be
    // queued yet and CompleteAll would have nothing to finish.
    StepFor(0.25);
    Queue().CompleteAll();
    EXPECT_EQ(controller->GetDisplayedScore("me"), 90);
    EXPECT_EQ(controller->GetDisplayedScore("rival"), 0) << "only the mover counts up";
    StepUntil([&] { return controller->GetDisplayedScore("rival") == 5; }, 1);
    EXPECT_EQ(controller->GetDisplayedScore("rival"), 5) << "the server's scores, held";
    // The hold is timed from the frame that showed the rival's 5: the presentation is still active
    // a full second later and over within another 0.15 seconds.
    StepFor(1.0);
    EXPECT_TRUE(controller->IsTurnPresentationActive());
    StepFor(0.15);
    EXPECT_FALSE(controller->IsTurnPresentationActive());

    // A lower score adds nothing during the replay; the server's map sets it afterwards.
    Queue().SetMode(CompletionMode::Immediate);
    Json lower = Turn(ThreeClears(), Json::object(), 3, "me", "rival");
    lower["scores"] = {{"me", 40}, {"rival", 5}};
    Send(lower);
    std::vector<std::int32_t> shown;
    // Samples the score as each operation completes. The gain here would be 40 - 90 = -50, yet
    // both clears still show 90, and the drop to 40 comes only when the server's scores are set.
    auto watch = Applier().OperationCompleted.Subscribe([&](std::int32_t) { shown.push_back(controller->GetDisplayedScore("me")); });
    StepFor(0.5);
    EXPECT_EQ(shown, (std::vector<std::int32_t>{90, 90}));
    EXPECT_EQ(controller->GetDisplayedScore("me"), 40);
}

// The same empty replay by the local player, but with no "scores" in the result, so there is
// nothing to hold on screen and it is over and acknowledged within 0.05 seconds.
TEST_F(ReplayQueue, AResultWithoutScoresEndsWithoutTheHold) {
    Send(Turn(Json::array(), Json::object(), 2, "me", "rival"));
    StepFor(0.05);
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(AckIds(), std::vector<std::string>{"ack-2-2"});
}

// The acknowledgement is attempted once when the replay drains. Clearing the error afterwards does
// not bring it back; a snapshot of the same version whose lifecycle is "resolving" does, with the
// same id and without waiting for a frame.
TEST_F(ReplayQueue, AFailedAcknowledgementIsLoggedOnceAndNotRetriedAndAResolvingSnapshotAsksAgain) {
    network->sendError = "socket closed";
    Send(Turn(Json::array(), Json::object(), 2, "me", "rival"));
    StepFor(0.5);
    EXPECT_EQ(LinesWith("[OnlineMatch3] Presentation ack failed: socket closed"), 1);
    network->sendError.reset();
    StepFor(0.5);
    EXPECT_TRUE(AckIds().empty()) << "no retry";

    Json resolving = Snapshot(2);
    resolving["lifecycle"] = "resolving";
    Send(resolving);
    EXPECT_EQ(AckIds(), std::vector<std::string>{"ack-2-2"});
}

// A result of version 0 is still presented to its end, but the drain then sends no
// acknowledgement.
TEST_F(ReplayQueue, NoAcknowledgementBeforeTheFirstVersion) {
    Join();
    Send(Turn(Json::array(), Json::object(), 0, "me", "rival"));
    StepFor(0.5);
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_TRUE(AckIds().empty());
}

// ---- held events ----

TEST_F(ReplayQueue, ASnapshotDuringAReplayIsHeldTheLatestOneWinsAndItIsAppliedAfterTheDrain) {
    // Manual completion keeps turn 2 on screen while both snapshots arrive. Their turn numbers, 30
    // and 40, are far from their versions so that the mirror's TurnNumber tells which snapshot was
    // applied.
    Queue().SetMode(CompletionMode::Manual);
    Send(Turn(ThreeClears(), BoardJsonOf({{0, 0, 0}, {0, 0, 0}, {1, 2, 3}}), 2, "me", "rival"));
    Json first = Snapshot(3, "rival");
    first["turnNumber"] = 30;
    Json second = Snapshot(4, "rival");
    second["turnNumber"] = 40;
    Send(first);
    Send(second);
    EXPECT_TRUE(controller->HasDeferredStateSync());
    EXPECT_EQ(controller->State().TurnNumber, 2);
    // Effects are completed on every frame, since a later operation queues its own only once the
    // earlier one has ended. The limit of 100 frames, 5 seconds in all, makes a stuck replay fail
    // the checks below instead of looping forever.
    for (int frame = 0; frame < 100 && controller->IsTurnPresentationActive(); ++frame) {
        Queue().CompleteAll();
        Step(0.05);
    }
    EXPECT_FALSE(controller->HasDeferredStateSync());
    EXPECT_EQ(controller->State().TurnNumber, 40);
    EXPECT_EQ(controller->State().StateVersion, 4);

    // A held snapshot that a later queued turn overtook is dropped.
    Send(Turn(ThreeClears(), Json::object(), 5, "me", "rival"));
    Json stale = Snapshot(6, "rival");
    stale["turnNumber"] = 60;
    Send(stale);
    // Version 7 joins the queue behind the running turn 5 while snapshot 6 is held, so the mirror
    // is already past the snapshot by the time the queue drains.
    Send(Turn(Json::array(), Json::object(), 7, "rival", "me"));
    for (int frame = 0; frame < 100 && controller->IsTurnPresentationActive(); ++frame) {
        Queue().CompleteAll();
        Step(0.05);
    }
    EXPECT_FALSE(controller->HasDeferredStateSync());
    EXPECT_EQ(controller->State().TurnNumber, 7) << "version 6 is older than the mirror's 7";
}

// A match that ends by "turns" lets the running replay finish: the end is only noted as deferred
// and the UI phase changes after the drain. The drain sends no acknowledgement, unlike that of an
// ordinary result.
TEST_F(ReplayQueue, AHeldMatchEndIsHandledAfterTheDrainWithoutAnAcknowledgement) {
    Queue().SetMode(CompletionMode::Manual);
    Send(Turn(ThreeClears(), Json::object(), 2, "me", "rival"));
    Json end = Event("match_end", 3);
    end["reason"] = "turns";
    end["winnerId"] = "me";
    Send(end);
    EXPECT_TRUE(controller->HasDeferredMatchEnd());
    EXPECT_NE(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    for (int frame = 0; frame < 100 && controller->IsTurnPresentationActive(); ++frame) {
        Queue().CompleteAll();
        Step(0.05);
    }
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    EXPECT_EQ(controller->State().WinnerId, "me");
    EXPECT_TRUE(AckIds().empty());
}

// Unlike an end by "turns", a forfeit is handled inside Send, with no frame in between. The
// result's board has columns 0 and 1 empty, so column 1 still holding 4, 5, 6 shows that the board
// was not synced to it.
TEST_F(ReplayQueue, AForfeitCutsTheReplayAtOnceAndTheBoardKeepsWhatItReached) {
    Queue().SetMode(CompletionMode::Manual);
    Send(Turn(ThreeClears(), BoardJsonOf({{0, 0, 0}, {0, 0, 0}, {1, 2, 3}}), 2, "me", "rival"));
    Step(0.01);
    for (int i = 0; i < 3; ++i) Queue().CompleteNext();  // the first clear ends
    Json end = Event("match_end", 3);
    end["reason"] = "forfeit";
    end["winnerId"] = "me";
    Send(end);
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    // Runs frames and the leftover completions after the cut, to show that late callbacks do not
    // start the replay again.
    StepFor(0.5);
    Queue().CompleteAll();
    StepFor(0.5);
    EXPECT_EQ(TypesOf(), (Columns{{0, 0, 0, 0, 0, 0, 0, 0}, {4, 5, 6, 0, 0, 0, 0, 0}, {1, 2, 3, 0, 0, 0, 0, 0},
                                  {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                  {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}))
        << "the second clear never ran and nothing rebuilt the board";
    EXPECT_TRUE(AckIds().empty());
}

// The gap is measured from the last turn result, not from the last snapshot: version 4 rebuilds
// although snapshot 3 came just before it, because the last result was 2.
TEST_F(ReplayQueue, OnlyASnapshotThatSkipsATurnRebuildsTheBoard) {
    Send(Turn(Json::array(), Json::object(), 2, "me", "rival"));
    StepFor(0.05);
    const int rebuilt = controller->SnapshotRebuildCount();
    Send(Snapshot(3, "rival"));
    EXPECT_EQ(controller->SnapshotRebuildCount(), rebuilt) << "version 3 follows turn 2";
    Send(Snapshot(4, "rival"));
    EXPECT_EQ(controller->SnapshotRebuildCount(), rebuilt + 1) << "version 4 after turn 2 missed one";
}

// ---- time-outs ----

TEST(ReplayTimeouts, ThePresentationTimeOutGrowsWithOperationsAndTheirSwaps) {
    // Without a usable operations array the limit is the base of 25 seconds. Each operation adds
    // 8, and so does each entry of its "swaps" array: 25 + 3 x 8 + 4 x 8 = 81. The fall's "swaps"
    // is a number, not an array, and adds nothing.
    EXPECT_FLOAT_EQ(OnlineTurnPresenter::GetPresentationTimeoutUnscaled(nullptr), 25);
    const Json empty = Json::parse(R"({"operations":[]})");
    EXPECT_FLOAT_EQ(OnlineTurnPresenter::GetPresentationTimeoutUnscaled(&empty), 25);
    const Json odd = Json::parse(R"({"operations":{"a":1}})");
    EXPECT_FLOAT_EQ(OnlineTurnPresenter::GetPresentationTimeoutUnscaled(&odd), 25);
    const Json three = Json::parse(R"({"operations":[{"op":"clear"},{"op":"reshuffle","swaps":[1,2,3,4]},
                                                      {"op":"fall","swaps":5}]})");
    EXPECT_FLOAT_EQ(OnlineTurnPresenter::GetPresentationTimeoutUnscaled(&three), 81);
}

TEST_F(ReplayQueue, AReplayThatNeverCompletesIsAbandonedAndTheBoardSyncedFromItsSnapshot) {
    Queue().SetMode(CompletionMode::Manual);  // nothing ever completes
    Send(Turn(ThreeClears(), BoardJsonOf({{6, 6}}), 2, "rival", "rival"));  // 25 s + 2 x 8 s
    // The limit is 41 seconds, and the rival's result also has its pause before the start, so 41.5
    // seconds of frames are not yet enough and 42.5 are. Half-second frames keep the test short.
    StepFor(41.5, 0.5);
    EXPECT_FALSE(Logged("[OnlineMatch3] Turn presentation timed out; syncing board from snapshot."));
    StepFor(1.0, 0.5);
    EXPECT_TRUE(Logged("[OnlineMatch3] Turn presentation timed out; syncing board from snapshot."));
    EXPECT_FALSE(Logged("watchdog")) << "not the local player's turn";
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 6);
    // Block 2 stood here, and the result's board lists only column 0, so an empty cell shows a
    // full rebuild and not just a patch of the listed cells.
    EXPECT_EQ(board->GetBlockTypeId(1, 0), std::nullopt);
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(AckIds(), std::vector<std::string>{"ack-2-2"});
}

// The next player is "me", which brings in the watchdog. It fires by 41.5 seconds, when the
// presenter's own time-out for the same operations and mover has not run out yet, so only the
// watchdog's line is logged. The finish runs twice, hence two equal acknowledgements.
TEST_F(ReplayQueue, OnTheLocalPlayersTurnTheWatchdogForcesTheFinishAndCompletesTwice) {
    Queue().SetMode(CompletionMode::Manual);
    Send(Turn(ThreeClears(), BoardJsonOf({{6, 6}}), 2, "rival", "me"));
    StepFor(40.5, 0.5);
    EXPECT_TRUE(controller->IsTurnPresentationActive());
    StepFor(1.0, 0.5);
    EXPECT_TRUE(Logged("[OnlineMatch3] Turn presentation watchdog — forcing unlock."));
    EXPECT_FALSE(Logged("Turn presentation timed out"));
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 6) << "rebuilt from the newest result";
    EXPECT_EQ(AckIds(), (std::vector<std::string>{"ack-2-2", "ack-2-2"}));
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::InputEnabled) << "the second run opens input";
}

// The swap's limit is 3 seconds, bracketed here by 2.9 and 3.2. The result, although it has no
// operations, cannot finish while the swap is tracked, nor after the abort until the swap's queued
// moves have completed.
TEST_F(ReplayQueue, AnOptimisticSwapStillRunningAfterThreeSecondsIsAborted) {
    Queue().SetMode(CompletionMode::Manual);
    Applier().PlayOptimisticSwap(0, 0, 0, 1);
    Send(Turn(Json::array(), Json::object(), 2, "me", "rival"));
    StepFor(2.9, 0.1);
    EXPECT_FALSE(Logged("Optimistic swap timed out"));
    StepFor(0.3, 0.1);
    EXPECT_TRUE(Logged("[OnlineMatch3] Optimistic swap timed out; aborting presentation."));
    EXPECT_FALSE(Applier().IsTrackingOptimisticSwap());
    StepFor(0.1);
    EXPECT_TRUE(controller->IsTurnPresentationActive()) << "the swap's moves are still pending effects";
    Queue().CompleteAll();
    StepFor(0.1);
    EXPECT_FALSE(controller->IsTurnPresentationActive());
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 1) << "the aborted swap exchanged nothing";
}

// ---- head-up texts ----

TEST_F(ReplayQueue, TheTurnTextsFollowTheirTableFirstMatchWins) {
    // The rows are in order of priority, and several would also fit a later one: the pending
    // command has the rival as mover, the reshuffle has "me", and the bot is an opponent too, with
    // the same title but its own explanation.
    struct Row {
        const char* name;
        const char* type;
        const char* mover;
        bool pendingCommand;
        std::string_view title;
        std::string_view explanation;
    };
    const Row rows[] = {
        {"pending command", "turn_resolved", "rival", true, Texts::WaitingForServerTitle,
         Texts::WaitingForServerExplanation},
        {"reshuffle", "board_reshuffled", "me", false, Texts::ReshuffleTitle, Texts::ReshuffleExplanation},
        {"bot", "turn_resolved", "__bot_3", false, Texts::OpponentMoveTitle, Texts::BotMoveExplanation},
        {"local", "turn_resolved", "me", false, Texts::LocalMoveTitle, Texts::LocalMoveExplanation},
        {"opponent", "turn_resolved", "rival", false, Texts::OpponentMoveTitle, Texts::SyncingExplanation},
    };
    EXPECT_EQ(presenter->GetTurnPresentationTitle(), "") << "no presentation";
    EXPECT_EQ(presenter->GetTurnPresentationExplanation(), "");
    std::int32_t version = 2;
    for (const Row& row : rows) {
        // Manual completion keeps each replay from ending while its texts are read.
        Queue().SetMode(CompletionMode::Manual);
        Json turn = Turn(ThreeClears(), Json::object(), version++, row.mover, "me");
        turn["type"] = row.type;
        Send(turn);
        // Much shorter than the pause before a paced result, so the texts have to be right during
        // that pause already.
        StepFor(0.02);
        if (row.pendingCommand) controller->State().PendingCommandId = "cmd";
        EXPECT_EQ(presenter->GetTurnPresentationTitle(), row.title) << row.name;
        EXPECT_EQ(presenter->GetTurnPresentationExplanation(), row.explanation) << row.name;
        EXPECT_EQ(controller->DisplayedTurnPlayerId(), row.mover) << row.name;
        // Cleared before the next row, where a command still pending would win over that row's own
        // texts.
        controller->State().PendingCommandId.clear();
        Queue().SetMode(CompletionMode::Immediate);
        Queue().CompleteAll();
        StepUntil([&] { return !controller->IsTurnPresentationActive(); }, 3);
        StepFor(0.6);  // past a reshuffle's notice
    }
    EXPECT_EQ(controller->DisplayedTurnPlayerId(), "me") << "the mirror's current player";
    // The last result was the rival's and named "me" as next, so the two answers differ and the
    // switch made by the lifecycle is visible.
    controller->State().Lifecycle = "resolving";
    EXPECT_EQ(controller->DisplayedTurnPlayerId(), "rival") << "the last result's mover while the server resolves";
}

// The non-joiner is invisible in an editor, so it is written as an escape here; a text that lost
// it, or had a space in its place, would look almost the same but not be found.
TEST(ReplayTexts, PersianWordsKeepTheirZeroWidthNonJoiners) {
    EXPECT_NE(std::string(Texts::ReshuffleTitle).find("قاطی\u200cپاطی!"), std::string::npos);
    EXPECT_NE(std::string(Texts::ReshuffleExplanation).find("جابه\u200cجایی"), std::string::npos);
    EXPECT_NE(std::string(Texts::SyncingExplanation).find("همگام\u200cسازی"), std::string::npos);
    EXPECT_NE(std::string(Texts::LocalMoveExplanation).find("مهره\u200cهای جدید"), std::string::npos);
    EXPECT_EQ(std::string(Texts::BotMoveExplanation).find("\n\n"), std::string::npos) << "single line breaks";
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
