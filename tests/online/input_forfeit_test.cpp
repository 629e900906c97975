// Giving up a match: the forfeit command and the wait for the server's match end.

#include <gtest/gtest.h>

#include <string>

#include "support/online/online_test_support.h"

namespace Quillmoor::Online {
namespace {

using Platform::TaskStatus;
using Testing::Event;

// Fixture for ForfeitAsync, which sends one command and then checks at short intervals whether the
// match has finished or changed. The returned task moves only when a test steps time, so its
// status can be read between two checks.
class InputForfeit : public Testing::OnlineSessionFixture {
protected:
    // Call it only on a faulted task, since std::rethrow_exception needs a non-null exception.
    // Both uses assert the Faulted status first.
    std::string Failure(const Platform::Task<void>& task) const {
        try {
            std::rethrow_exception(task.Exception());
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    Json ForfeitEnd() const {
        Json end = Event("match_end", 9);
        end["reason"] = "forfeit";
        end["winnerId"] = "rival";
        return end;
    }
};

TEST_F(InputForfeit, NoMatchOrAFinishedOneSendsNothingAndSucceeds) {
    auto withoutMatch = controller->ForfeitAsync();
    EXPECT_EQ(withoutMatch.Status(), TaskStatus::Succeeded);
    JoinAndSync(5);
    // The phase is set by hand, so the call sees a finished match without any match_end event. The
    // request flag must stay false in both cases, as it would close input.
    controller->State().GamePhase = "finished";
    auto finished = controller->ForfeitAsync();
    EXPECT_EQ(finished.Status(), TaskStatus::Succeeded);
    EXPECT_TRUE(network->attempted.empty());
    EXPECT_FALSE(controller->ForfeitRequested());
}

TEST_F(InputForfeit, TheServersMatchEndOrANewMatchEndsTheWaitAtItsNextCheck) {
    // The first pass ends the wait by the server's match end, the second by a changed match id.
    // Both join again, and the request flag left by the pass before is dropped first.
    for (bool newMatch : {false, true}) {
        JoinAndSync(5);
        controller->SetForfeitRequested(false);
        auto forfeit = controller->ForfeitAsync();
        ASSERT_EQ(network->CountSent("forfeit"), 1u);
        EXPECT_TRUE(controller->ForfeitRequested());
        EXPECT_FALSE(controller->InputGate().Enabled());
        Send(Testing::Snapshot(6));
        EXPECT_FALSE(controller->InputGate().Enabled()) << "input stays closed from the request on";
        // Long enough for several checks, none of which may end the wait while the match is still
        // playing.
        Step(0.35);
        EXPECT_EQ(forfeit.Status(), TaskStatus::Running);
        if (newMatch)
            controller->State().MatchId = "match-2";
        else
            Send(ForfeitEnd());
        EXPECT_EQ(forfeit.Status(), TaskStatus::Running) << "ends at the next check";
        // Just over a tenth of a second, enough to reach the next check. The event itself changes
        // only the state; the task notices it here.
        Step(0.11);
        EXPECT_EQ(forfeit.Status(), TaskStatus::Succeeded) << newMatch;
    }
}

TEST_F(InputForfeit, TwoCallsResendTheSameCommandAndAnUnansweredOneTimesOut) {
    JoinAndSync(5);
    network->sendError = "offline";
    auto first = controller->ForfeitAsync();
    ASSERT_EQ(first.Status(), TaskStatus::Faulted);
    EXPECT_EQ(Failure(first), "offline");
    // The flag survives the failed send, so input stays closed and the second call repeats the
    // stored command and its id.
    EXPECT_TRUE(controller->ForfeitRequested());
    network->sendError.reset();
    auto second = controller->ForfeitAsync();
    ASSERT_EQ(network->attempted.size(), 2u);
    EXPECT_EQ(network->attempted[0], network->attempted[1]);
    EXPECT_EQ(network->sent.back().type, "forfeit");

    // 119 steps of 0.1 s make 11.9 s and the task still waits; up to three more reach 12.2 s, by
    // which time it must have failed. The small margin absorbs rounding in the summed time.
    for (int i = 0; i < 119 && second.Status() == TaskStatus::Running; ++i) Step(0.1);
    EXPECT_EQ(second.Status(), TaskStatus::Running) << "119 waits";
    for (int i = 0; i < 3 && second.Status() == TaskStatus::Running; ++i) Step(0.1);
    ASSERT_EQ(second.Status(), TaskStatus::Faulted);
    EXPECT_EQ(Failure(second), "Server has not confirmed the forfeit yet.");
    EXPECT_TRUE(controller->ForfeitRequested());
}

TEST_F(InputForfeit, AMatchEndIsNoLongerHeldBackByARunningReplay) {
    JoinAndSync(5);
    // Keeps the completion callback without calling it, so the replay counts as running for the
    // rest of the test.
    controller->Handoffs().presentTurn = [this](const Json&, std::function<void()> done) { heldDone = std::move(done); };
    Json turn = Event("turn_resolved", 6);
    turn["nextPlayerId"] = "rival";
    turn["playerId"] = "me";
    Send(turn);
    ASSERT_TRUE(controller->IsTurnPresentationActive());
    auto forfeit = controller->ForfeitAsync();
    Json end = Event("match_end", 7);
    end["reason"] = "score";
    Send(end);
    // The match end arrives in the middle of the replay and is applied at once. Held back, it
    // would leave the phase unfinished and the forfeit waiting. Its reason is "score", so any
    // match end will do.
    EXPECT_FALSE(controller->HasDeferredMatchEnd());
    EXPECT_EQ(controller->State().GamePhase, "finished");
    Step(0.11);
    EXPECT_EQ(forfeit.Status(), TaskStatus::Succeeded);
}

}  // namespace
}  // namespace Quillmoor::Online
