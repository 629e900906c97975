// The session's watchdogs and its way back into a match, on the headless host's stepped clock
// with a recording socket: the heartbeat, the command watchdog, the first snapshot's watch, a lost
// connection and its bounded recovery loop, the resume before matchmaking and the resets.
#include <gtest/gtest.h>

#include "online/economy/online_match3_reward_settler.h"
#include "online/online_match3_timings.h"
#include "online/recovery/online_match3_watchdog.h"
#include "platform/prefs/player_prefs.h"
#include "platform/time/time.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online::Testing {
namespace {

constexpr const char* kUnavailable = "مسابقه روی سرور در دسترس نیست. لطفاً دوباره تلاش کنید.";

class Recovery : public OnlineSessionFixture {
protected:
    void SetUp() override {
        OnlineSessionFixture::SetUp();
        controller->sceneObject().AddComponent<OnlineMatch3Watchdog>().Bind(*controller);
        // A server event at time 0 would read as none yet.
        Step(1);
    }
    // Frames of 0.5 s (exact in binary), so a limit is met exactly.
    void Wait(double seconds, double step = 0.5) {
        for (double done = 0; done + 1e-9 < seconds; done += step) Step(step);
    }
    // The server's keep-alive, every 5 s of the wait.
    void WaitKeptAlive(double seconds) {
        for (double done = 0; done < seconds; done += 5) {
            Send(Json{{"type", "connection_status"}, {"disconnectedPlayers", Json::object()}});
            Wait(std::min(5.0, seconds - done));
        }
    }
    std::string Log() const {
        std::string out;
        for (const auto& line : logLines) out += line + "\n";
        return out;
    }
    bool Lost() const { return controller->State().LocalConnectionLost; }
    Json Resume(std::string matchId) { return Json{{"matchId", std::move(matchId)}}; }
};

TEST_F(Recovery, TheHeartbeatCountsSilenceAboveTenSecondsAsALoss) {
    JoinAndSync();
    network->resumeInfo = Resume("match-1");
    Wait(10);
    EXPECT_FALSE(Lost());
    EXPECT_EQ(network->disconnectCalls, 0);
    Step(0.125);
    EXPECT_TRUE(Lost());
    EXPECT_TRUE(controller->Recovering());
    EXPECT_EQ(network->disconnectCalls, 1);
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::InGame);
    EXPECT_NEAR(controller->State().ReconnectDeadline, Platform::Time::realtimeSinceStartup() + 45, 0.01);
    // The loop rejoined and asked for the state; the snapshot ends the loss.
    ASSERT_FALSE(network->joined.empty()) << Log();
    EXPECT_EQ(network->joined.back(), "match-1");
    EXPECT_EQ(network->SentTypes().back(), "request_state");
    Send(Snapshot(5));
    EXPECT_FALSE(Lost());
    Wait(2.5);
    EXPECT_FALSE(controller->Recovering());
    Send(Snapshot(6));
    // No second loss while the server speaks.
    WaitKeptAlive(20);
    EXPECT_FALSE(Lost());
}

TEST_F(Recovery, ASocketThatIsNotConnectedIsALossAndTheChecksHaveTheirTimes) {
    // Before the first snapshot: no heartbeat.
    Join();
    network->connected = false;
    Wait(4);
    EXPECT_FALSE(Lost());
    // With one: a closed socket is a loss at once.
    network->connected = true;
    Send(Snapshot(1));
    network->connected = false;
    Step(0.5);
    EXPECT_TRUE(Lost());
}

TEST_F(Recovery, NoHeartbeatAfterTheEnd) {
    JoinAndSync();
    Send(Json{{"type", "match_end"}, {"stateVersion", 2}, {"winnerId", "me"}, {"scores", {{"me", 10}, {"rival", 0}}}});
    Wait(30);
    EXPECT_FALSE(Lost());
    EXPECT_EQ(network->disconnectCalls, 0);
}

TEST_F(Recovery, ALossIsIgnoredWithoutAMatchForAFinishedOneAndDuringARecovery) {
    // Without a match id.
    controller->OnConnectionLost("gone");
    EXPECT_FALSE(Lost());
    // A finished match.
    JoinAndSync();
    Send(Json{{"type", "match_end"}, {"stateVersion", 2}, {"winnerId", "me"}});
    controller->OnConnectionLost("gone");
    EXPECT_FALSE(Lost());
    EXPECT_EQ(controller->RecoveryGeneration(), 0);
}

TEST_F(Recovery, ASecondLossDuringARecoveryStartsNoSecondLoop) {
    JoinAndSync();
    network->resumeAnswers = {"no route to host"};
    network->resumeInfo = Resume("match-1");
    controller->OnConnectionLost("gone");
    EXPECT_EQ(controller->RecoveryGeneration(), 1);
    controller->OnConnectionLost("again");
    EXPECT_EQ(controller->RecoveryGeneration(), 1);
    EXPECT_TRUE(Logged("[OnlineMatch3] Recovery retry: no route to host"));
    // The retry 2 s later rejoins.
    EXPECT_TRUE(network->joined.empty());
    Wait(2.5);
    EXPECT_EQ(network->joined.size(), 1u);
    EXPECT_EQ(network->resumeCalls, 2);
}

// A loop that a newer generation outran ends at its next check and leaves the newer loop's mark.
TEST_F(Recovery, ANewerLossEndsTheOlderLoopWhichLeavesRecoveringAlone) {
    JoinAndSync();
    network->resumeInfo = Resume("match-2");
    controller->OnConnectionLost("first");
    ASSERT_TRUE(controller->Recovering());
    controller->PrepareForNewMatchmaking();
    EXPECT_FALSE(controller->Recovering());
    JoinAndSync(2);
    controller->OnConnectionLost("second");
    EXPECT_EQ(controller->RecoveryGeneration(), 3);
    const int calls = network->resumeCalls;
    Wait(2.5);
    // Only the newer loop asked again; it still runs.
    EXPECT_EQ(network->resumeCalls, calls + 1);
    EXPECT_TRUE(controller->Recovering());
}

TEST_F(Recovery, TheRecoveryRetriesWhileTheServerNamesAnotherMatchAndGivesUpAtTheDeadline) {
    JoinAndSync();
    network->resumeInfo = Resume("match-2");
    controller->OnConnectionLost("gone");
    Wait(10);
    EXPECT_TRUE(Logged("[OnlineMatch3] Recovery retry: "));
    EXPECT_GE(network->resumeCalls, 5);
    EXPECT_TRUE(network->joined.empty());
    EXPECT_TRUE(controller->Recovering());
    // Bounded: 45 s after the loss it ends with the error.
    Wait(40);
    EXPECT_FALSE(controller->Recovering());
    EXPECT_EQ(controller->State().LastError, kUnavailable);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::Error);
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Disconnected);
    EXPECT_FALSE(controller->HasInitialBoardSync());
    const int calls = network->resumeCalls;
    Wait(10);
    EXPECT_EQ(network->resumeCalls, calls);
}

TEST_F(Recovery, ARecoveryThatFindsNoMatchShowsTheError) {
    JoinAndSync();
    network->resumeInfo = Json::object();
    controller->OnConnectionLost("gone");
    EXPECT_EQ(controller->State().LastError, kUnavailable);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::Error);
    EXPECT_FALSE(controller->Recovering());
}

TEST_F(Recovery, ARecoveryThatFindsTheFinishedResultAppliesItAndRemembersIt) {
    JoinAndSync();
    Json final = Snapshot(9);
    final["gamePhase"] = "finished";
    final["winnerId"] = "rival";
    network->resumeInfo = Json{{"matchId", "match-1"}, {"result", final}};
    controller->OnConnectionLost("gone");
    EXPECT_FALSE(Lost());
    EXPECT_FALSE(controller->Recovering());
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    EXPECT_EQ(controller->State().WinnerId, "rival");
    EXPECT_EQ(Platform::PlayerPrefs::GetString("OnlineMatch3.ResultSeen.me"), "match-1");
    EXPECT_TRUE(network->joined.empty());
}

TEST_F(Recovery, MalformedResumeRepliesAreFailedAttempts) {
    JoinAndSync();
    network->resumeAnswers = {Json{{"matchId", 7}}, Json{{"matchId", "match-1"}, {"result", "done"}},
                              Json{{"matchId", "match-1"}, {"result", Json::array()}}};
    network->resumeInfo = Resume("match-1");
    controller->OnConnectionLost("gone");
    Wait(8.5);
    EXPECT_GE(network->resumeCalls, 4);
    EXPECT_FALSE(network->joined.empty());
    EXPECT_FALSE(Logged("Recovery ended"));
}

// A join the server refuses ("match_finished", "not_a_player", "Match not found") is a failed
// attempt, retried until the deadline.
TEST_F(Recovery, ARefusedJoinIsRetried) {
    JoinAndSync();
    network->resumeInfo = Resume("match-1");
    network->joinError = "match_finished";
    controller->OnConnectionLost("gone");
    Wait(4.5);
    EXPECT_TRUE(Logged("[OnlineMatch3] Recovery retry: match_finished"));
    EXPECT_GE(network->resumeCalls, 2);
    EXPECT_TRUE(controller->Recovering());
    network->joinError.reset();
    Wait(2.5);
    EXPECT_FALSE(network->joined.empty());
}

TEST_F(Recovery, AnUnansweredCommandIsRolledBackAfterEighteenSeconds) {
    JoinAndSync();
    OnlineMatch3Protocol::ClientCommand swap = controller->CommandSender().CreateSwap(1, 1, 1, 2, 1, 1);
    controller->State().PendingCommandId = swap.commandId;
    auto sent = controller->SendCommandSafeAsync(swap);
    ASSERT_TRUE(sent.IsCompleted());
    WaitKeptAlive(18);
    EXPECT_EQ(controller->State().PendingCommandId, swap.commandId);
    Send(Json{{"type", "connection_status"}, {"disconnectedPlayers", Json::object()}});
    Step(0.5);
    EXPECT_TRUE(controller->State().PendingCommandId.empty());
    EXPECT_TRUE(Logged("[OnlineMatch3] No server response for the pending command; rolling back."));
}

TEST_F(Recovery, AFirstSnapshotThatNeverComesIsAskedForThreeTimesThenCountsAsALoss) {
    network->resumeInfo = Resume("match-1");
    Join();
    Wait(5);
    EXPECT_EQ(network->CountSent("request_state"), 0u);
    Wait(15.5);
    EXPECT_EQ(network->CountSent("request_state"), 3u);
    EXPECT_FALSE(Lost());
    Wait(5);
    EXPECT_TRUE(Lost());
    ASSERT_FALSE(network->joined.empty());
    EXPECT_EQ(network->joined.back(), "match-1");
}

TEST_F(Recovery, ResumeAnswersFalseWithoutAMatchAndShowsAnUnseenResultOnce) {
    network->resumeInfo = Json::object();
    auto none = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(none.IsCompletedSuccessfully());
    EXPECT_FALSE(none.Result());

    Json final = Snapshot(9);
    final["gamePhase"] = "finished";
    final["winnerId"] = "me";
    network->resumeInfo = Json{{"matchId", "match-7"}, {"result", final}};
    auto first = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_TRUE(first.Result());
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    EXPECT_EQ(controller->State().MatchId, "match-7");
    EXPECT_EQ(Platform::PlayerPrefs::GetString("OnlineMatch3.ResultSeen.me"), "match-7");
    auto second = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_FALSE(second.Result());
    EXPECT_TRUE(network->joined.empty());

    network->resumeAnswers = {"the call failed"};
    network->resumeCalls = 0;
    auto failed = controller->TryResumeFromServerAsync();
    EXPECT_EQ(failed.Status(), Platform::TaskStatus::Faulted);
}

// The server ended the match while this client heard nothing: the heartbeat calls it a loss, the
// recovery's resume finds the result and shows it, and nobody tries to join the ended match.
TEST_F(Recovery, AMatchEndedDuringTheSilenceIsShownOnceAndNotJoinedAgain) {
    JoinAndSync();
    Json final = Snapshot(9);
    final["gamePhase"] = "finished";
    final["winnerId"] = "rival";
    network->resumeInfo = Json{{"matchId", "match-1"}, {"result", final}};
    Wait(10.5);
    EXPECT_EQ(network->disconnectCalls, 1);
    EXPECT_EQ(network->resumeCalls, 1);
    EXPECT_FALSE(Lost());
    EXPECT_FALSE(controller->Recovering());
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
    EXPECT_EQ(controller->State().GamePhase, "finished");
    EXPECT_EQ(Platform::PlayerPrefs::GetString("OnlineMatch3.ResultSeen.me"), "match-1");
    Wait(60);
    EXPECT_EQ(network->resumeCalls, 1);
    EXPECT_TRUE(network->joined.empty());
    EXPECT_FALSE(Logged("Recovery retry"));
    // Seen: a later resume (the next start) shows nothing.
    auto later = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(later.IsCompletedSuccessfully());
    EXPECT_FALSE(later.Result());
    EXPECT_TRUE(network->joined.empty());
}

// A player out of a match the others play on: its own end and its resumed result name it the
// loser, which is a loss, not the draw a missing winner would make.
TEST_F(Recovery, AnEndThatNamesTheLocalPlayerTheLoserIsALoss) {
    JoinAndSync();
    Send(Json{{"type", "match_end"}, {"stateVersion", 2}, {"reason", "forfeit"}, {"isDraw", false}, {"loserId", "me"},
              {"scores", {{"me", 40}, {"rival", 0}}}});
    EXPECT_EQ(controller->State().GamePhase, "finished");
    EXPECT_FALSE(controller->State().IsDraw);
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(controller->State()), "loss");

    // Another player's loss is not this one's; a fresh match forgets it.
    controller->PrepareForNewMatchmaking();
    JoinAndSync();
    Send(Json{{"type", "match_end"}, {"stateVersion", 2}, {"winnerId", nullptr}, {"loserId", "rival"}});
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(controller->State()), "draw");

    // The same through a resumed result, whose scores alone would make this player the winner.
    controller->PrepareForNewMatchmaking();
    Json final = Snapshot(9);
    final["gamePhase"] = "finished";
    final["scores"] = {{"me", 40}, {"rival", 0}};
    final["isDraw"] = false;
    final["loserId"] = "me";
    network->resumeInfo = Json{{"matchId", "match-9"}, {"result", final}};
    auto resumed = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(resumed.IsCompletedSuccessfully());
    EXPECT_TRUE(resumed.Result());
    EXPECT_EQ(OnlineMatch3RewardSettler::ResolveOutcome(controller->State()), "loss");
}

TEST_F(Recovery, ReconnectWithoutAHubLogsAndAFailedJoinDisconnects) {
    hubConnected = false;
    auto none = controller->ReconnectToMatch("match-1");
    EXPECT_TRUE(Logged("[OnlineMatch3] Cannot reconnect — Nakama not connected or matchId missing."));
    hubConnected = true;
    network->joinError = "Match not found";
    auto failed = controller->ReconnectToMatch("match-1");
    EXPECT_TRUE(Logged("[OnlineMatch3] Reconnect failed: Match not found"));
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Disconnected);
}

TEST_F(Recovery, TheResetsKeepWhatTheScreensNeed) {
    int released = 0, cleared = 0, disposed = 0;
    controller->Handoffs().releaseBoard = [&] { ++released; };
    controller->Handoffs().clearClip = [&] { ++cleared; };
    controller->Handoffs().disposeBoardView = [&] { ++disposed; };
    JoinAndSync();
    network->leaveError = "socket closed";
    auto leave = controller->LeaveActiveMatchForRematchAsync();
    ASSERT_TRUE(leave.IsCompletedSuccessfully());
    EXPECT_TRUE(Logged("[OnlineMatch3] Leave match before rematch: socket closed"));
    EXPECT_TRUE(controller->State().MatchId.empty());
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::Disconnected);
    EXPECT_EQ(network->leaveCalls, 1);

    JoinAndSync();
    controller->State().LastError = "broken";
    auto reset = controller->ResetFailedSessionAsync();
    ASSERT_TRUE(reset.IsCompletedSuccessfully());
    EXPECT_EQ(controller->State().LastError, "broken");
    EXPECT_TRUE(controller->State().MatchId.empty());
    EXPECT_EQ(network->disconnectCalls, 1);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(disposed, 0);

    JoinAndSync();
    const int generation = controller->RecoveryGeneration();
    auto closed = controller->ShutdownForOverlayCloseAsync();
    EXPECT_EQ(network->disconnectCalls, 2);
    auto again = controller->ShutdownForOverlayCloseAsync();
    EXPECT_EQ(network->disconnectCalls, 2);
    // The second close only clears the clip.
    EXPECT_EQ(released, 2);
    EXPECT_EQ(cleared, 3);
    // Only the first close lets the board view go.
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(controller->RecoveryGeneration(), generation + 2);
    // Shut down: no checks and no losses.
    controller->OnConnectionLost("gone");
    EXPECT_FALSE(Lost());
    // The root's destruction after the test must not count into this test's locals.
    controller->Handoffs().releaseBoard = nullptr;
    controller->Handoffs().clearClip = nullptr;
    controller->Handoffs().disposeBoardView = nullptr;
}

TEST_F(Recovery, DestroyingTheRootDisconnectsWithoutWaiting) {
    JoinAndSync();
    Platform::Destroy(controller->sceneObject());
    Step(0.5);
    EXPECT_EQ(network->disconnectCalls, 1);
    controller = nullptr;
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
