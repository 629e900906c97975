// The session's way back into a match and its teardown: the per-frame checks (heartbeat, command
// watchdog, the first snapshot's watch), the lost connection and its bounded recovery loop, the
// resume before matchmaking, the rejoin of a known match, the reset that precedes an
// authoritative snapshot, the per-device mark of a result already shown, and the resets for a
// rematch, after a failure, at the overlay's close and at destruction.
//
// Stale work stops by generation: every loss, new matchmaking, shutdown and destruction raises
// it, and a recovery loop compares it after each wait.

#include <exception>
#include <stdexcept>
#include <string>

#include "online/economy/online_match3_entry_fee.h"
#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "platform/prefs/player_prefs.h"
#include "platform/tasks/frame_scheduler.h"
#include "online/online_match3_timings.h"
#include "platform/time/time.h"
#include "platform/util/diag.h"

namespace Quillmoor::Online {

namespace {
namespace S = ServerStrings;

// The clock of the reconnect deadline, the heartbeat and the snapshot watch. The pending command
// is timed by unscaledTime instead, so its stamp must not be compared with this one.
double Now() { return Platform::Time::realtimeSinceStartup(); }

// "matchId" of a resume answer: none when absent, null or empty; a value that is not a text is
// a malformed answer.
std::string ResumeMatchId(const Json& reply) {
    // The difference between empty and malformed matters to the recovery loop: an empty id ends it
    // because the server holds no match, while the exception counts as a failed attempt and is
    // retried.
    const Json* id = JsonRead::Member(reply, "matchId");
    if (!id || id->is_null()) return {};
    if (!id->is_string()) throw std::runtime_error("The match3_resume reply's matchId is not a string.");
    return id->get<std::string>();
}

// Null means that the match has no result yet and has to be joined. Otherwise the pointer leads
// into the reply, which must stay alive while it is used.
const Json* ResumeResult(const Json& reply) {
    const Json* result = JsonRead::Member(reply, "result");
    if (!result || result->is_null()) return nullptr;
    if (!result->is_object()) throw std::runtime_error("The match3_resume reply's result is not an object.");
    return result;
}
}  // namespace

// Drops all that was queued, deferred or half shown, so that the next snapshot is applied to a
// clean start. It leaves MatchId, LocalPlayerId and StateVersion alone; callers set those
// themselves. With _hasInitialBoardSync false the heartbeat check also rests until a board has
// arrived.
void OnlineMatch3Controller::ResetForAuthoritativeRecovery() {
    _turnResultQueue.clear();
    StopTurnPresentation();
    if (_handoffs.abortPendingPresentation) _handoffs.abortPendingPresentation();
    _turnResultProcessorRunning = false;
    _deferredStateSync.reset();
    _deferredMatchEnd.reset();
    _presentationMoverId.clear();
    _presentationStep = OnlineTurnPresentationStep::None;
    _hasInitialBoardSync = false;
    _lastTurnResolvedVersion = 0;
    _state.PendingCommandId.clear();
    // No command is pending: the watchdog needs both a non-empty id and a send time above 0, so
    // neither an old id nor an old time may survive.
    _state.PendingCommandVersion = -1;
    _forfeitCommand.reset();
    _pendingCommandSentAt = -1;
    _forfeitRequested = false;
    _state.LocalPlayerLost = false;
    _state.ClientPhase = OnlineClientPhase::Synchronizing;
    CloseInputGate();
}

// Needs LocalPlayerId and MatchId to be set already, since they form the key and the value. One id
// is kept per player, so the next result replaces it, and an id already stored causes no write.
void OnlineMatch3Controller::RememberResult() {
    _state.LocalConnectionLost = false;
    _state.WaitingForReconnect = false;
    const std::string key = ResultSeenKeyPrefix + _state.LocalPlayerId;
    if (Platform::PlayerPrefs::GetString(key) != _state.MatchId) {
        Platform::PlayerPrefs::SetString(key, _state.MatchId);
        // Durable before the result counts as shown: a restart must not show it again.
        if (!Platform::PlayerPrefs::Save()) OnlineLog::Warn("The seen result was not saved.");
    }
    if (_handoffs.rememberResult) _handoffs.rememberResult();
}

// The work is done in a static coroutine that holds a weak reference to _life, so after each wait
// it can find out whether the controller still exists before using it.
Platform::Task<bool> OnlineMatch3Controller::TryResumeFromServerAsync() { return TryResumeCore(this, _life); }

Platform::Task<bool> OnlineMatch3Controller::TryResumeCore(OnlineMatch3Controller* self, std::weak_ptr<int> life) {
    // Copied before the first wait, so the later steps do not read the hub or the client through
    // self.
    const OnlineMatch3Hub hub = self->_hub;
    auto session = hub.session ? hub.session() : std::nullopt;
    auto network = self->_network;
    // Being unable to ask is an exception, whereas false means that the question was answered and
    // there is nothing to resume, or that the controller has gone or shut down meanwhile.
    if (!session || !network) throw std::runtime_error("Nakama not connected.");
    auto ask = network->GetResumeInfoAsync(hub.client ? hub.client() : nullptr, *session);
    const Json reply = co_await ask;
    // The life test stands first, because the shutdown flag can be read only while the controller
    // exists.
    if (life.expired() || self->_networkShutdownComplete) co_return false;
    const std::string matchId = ResumeMatchId(reply);
    const Json* result = ResumeResult(reply);
    if (matchId.empty()) co_return false;
    OnlineMatch3State& state = self->_state;
    state.LocalPlayerId = session->UserId();

    if (result) {
        // A result already shown on this device is not resumed again. The key uses the player id
        // assigned just above.
        if (Platform::PlayerPrefs::GetString(ResultSeenKeyPrefix + state.LocalPlayerId) == matchId) co_return false;
        // Must precede RememberResult, which stores the state's MatchId as the one seen.
        state.MatchId = matchId;
        self->ResetForAuthoritativeRecovery();
        self->ApplyStateSync(*result);
        self->RememberResult();
        co_return true;
    }

    // Payment is settled before the match state changes, so a refusal throws without having moved
    // the interface into the match.
    auto pay = OnlineMatch3EntryFee::TryPayEntryAsync(matchId, hub);
    const auto paid = co_await pay;
    if (life.expired() || self->_networkShutdownComplete) co_return false;
    if (!paid.paid) throw std::runtime_error(paid.error);

    // Another match starts counting from 0, while a return to the same match keeps the version
    // already reached.
    if (state.MatchId != matchId) state.StateVersion = 0;
    state.MatchId = matchId;
    state.GamePhase = std::string(S::Playing);
    state.UiPhase = OnlineMatch3UiPhase::InGame;
    state.LocalConnectionLost = true;
    state.ReconnectDeadline = static_cast<float>(Now() + OnlineMatch3Timings::Active().ReconnectDeadlineSeconds);
    self->ResetForAuthoritativeRecovery();
    // Wired before the join, so the handlers are in place when the match's first messages arrive.
    self->WireGameplayEvents();
    try {
        auto join = network->JoinMatchAsync(hub.client ? hub.client() : nullptr, *session, matchId);
        co_await join;
        if (life.expired() || self->_networkShutdownComplete) co_return false;
        self->WatchFirstSnapshot();
        auto request = network->RequestStateAsync(self->_commandSender);
        co_await request;
    } catch (const std::exception& e) {
        if (life.expired()) co_return false;
        // From here on a failure is treated as a lost connection, and the answer is still true
        // because the match goes on in recovery. MatchId and the playing phase were set above, as
        // OnConnectionLost requires.
        self->OnConnectionLost(std::string(e.what()));
    }
    co_return true;
}

Platform::Task<void> OnlineMatch3Controller::ReconnectToMatch(std::string matchId) {
    return ReconnectCore(this, _life, std::move(matchId));
}

// Joins a match whose id the caller already knows, without asking the server for resume
// information. The id is taken by value because the coroutine still needs it after the caller has
// returned.
Platform::Task<void> OnlineMatch3Controller::ReconnectCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                                           std::string matchId) {
    const OnlineMatch3Hub hub = self->_hub;
    auto session = hub.isConnected && hub.isConnected() && hub.session ? hub.session() : std::nullopt;
    auto network = self->_network;
    // Refused before the state is touched, so the caller keeps its former match data.
    if (matchId.empty() || !session || !network) {
        OnlineLog::Error("Cannot reconnect — Nakama not connected or matchId missing.");
        co_return;
    }
    OnlineMatch3State& state = self->_state;
    state.MatchId = matchId;
    state.LocalPlayerId = session->UserId();
    // Marks the board as not yet received and discards queued turns before joining, so that old
    // results do not play over the new snapshot.
    self->_hasInitialBoardSync = false;
    state.ClientPhase = OnlineClientPhase::Synchronizing;
    self->_lastTurnResolvedVersion = 0;
    self->_turnResultQueue.clear();
    self->_turnResultProcessorRunning = false;
    self->CloseInputGate();
    try {
        auto join = network->JoinMatchAsync(hub.client ? hub.client() : nullptr, *session, matchId);
        co_await join;
        if (life.expired()) co_return;
        self->WireGameplayEvents();
        if (self->_handoffs.setUpPresentationBoard) self->_handoffs.setUpPresentationBoard();
        self->WatchFirstSnapshot();
        auto request = network->RequestStateAsync(self->_commandSender);
        co_await request;
    } catch (const std::exception& e) {
        if (life.expired()) co_return;
        OnlineLog::Error("Reconnect failed: " + std::string(e.what()));
        // Unlike a resume, a failure here starts no recovery loop; it ends in the Disconnected
        // phase and a log entry.
        state.ClientPhase = OnlineClientPhase::Disconnected;
    }
}

// ---- per-frame checks ----

void OnlineMatch3Controller::RunPerFrameChecks() {
    if (_networkShutdownComplete) return;
    const auto& timings = OnlineMatch3Timings::Active();
    const double now = Now();
    // The heartbeat counts only once a board has arrived and while no recovery is running. A
    // _lastServerMessageAt of 0 means that no message has been timed yet, in which case only the
    // socket's own state decides.
    if (_hasInitialBoardSync && _state.GamePhase == S::Playing && !_recovering) {
        const bool connected = _network && _network->IsConnected();
        if (!connected || (_lastServerMessageAt > 0 && now - _lastServerMessageAt > timings.HeartbeatTimeoutSeconds)) {
            OnConnectionLost(connected ? "No server message for too long." : "The match socket is not connected.");
        }
    }
    // Also stops the frame in which the check above has just reported the loss, so no command is
    // rolled back in the middle of recovery.
    if (_state.LocalConnectionLost) return;
    if (!_state.PendingCommandId.empty() && _pendingCommandSentAt > 0 &&
        Platform::Time::unscaledTime() - _pendingCommandSentAt > timings.CommandTimeoutSeconds) {
        OnlineLog::Warn("No server response for the pending command; rolling back.");
        RecoverUnconfirmedCommand();
    }
    // A join whose first snapshot never came: asked again, then handled as a lost connection.
    if (_snapshotAskedAt >= 0 && !_hasInitialBoardSync && !_recovering && now - _snapshotAskedAt > SnapshotRetrySeconds) {
        // The watch is switched off before the loss is reported, so the same missing snapshot is
        // not reported again on the next frame.
        if (_snapshotAsks >= SnapshotRetries || !_network) {
            _snapshotAskedAt = -1;
            OnConnectionLost("No state arrived after the join.");
            return;
        }
        // Counted and stamped before sending, so each request gets a full waiting period. A
        // request that fails is merely logged, because the next timeout deals with it.
        ++_snapshotAsks;
        _snapshotAskedAt = now;
        auto request = _network->RequestStateAsync(_commandSender);
        request.OnCompleted([request] {
            if (request.Status() == Platform::TaskStatus::Faulted)
                OnlineLog::Warn("Request state failed: " + Platform::Diag::MessageOf(request.Exception()));
        });
    }
}

// Called after a join and before its state request. That first request is not counted, so
// SnapshotRetries is the number of repeats after it; a time of -1 switches the watch off.
void OnlineMatch3Controller::WatchFirstSnapshot() {
    _snapshotAskedAt = Now();
    _snapshotAsks = 0;
}

// ---- lost connection and recovery ----

void OnlineMatch3Controller::OnConnectionLost(const std::string& reason) {
    // The _recovering test lets several reports of one loss start a single loop. A finished match
    // or an empty id leaves nothing to recover.
    if (_networkShutdownComplete || _state.MatchId.empty() || _state.GamePhase == S::Finished || _recovering) return;
    OnlineLog::Warn("Connection lost: " + reason);
    _recovering = true;
    _state.LocalConnectionLost = true;
    // Set once per loss. The loop's retries do not extend it, which is what keeps recovery
    // bounded.
    _state.ReconnectDeadline = static_cast<float>(Now() + OnlineMatch3Timings::Active().ReconnectDeadlineSeconds);
    _state.UiPhase = OnlineMatch3UiPhase::InGame;
    CloseInputGate();
    // Taken before the handoff runs: if the handoff closes the session and raises the generation,
    // the loop below starts out already stale.
    const std::int32_t generation = ++_recoveryGeneration;
    if (_handoffs.connectionLost) _handoffs.connectionLost(reason);
    // Not awaited, because the caller is often a frame check. The coroutine catches the failures
    // of its own network steps.
    auto loop = RecoverConnectionCore(this, _life, generation);
    (void)loop;
}

// Takes away what the frame checks act on: the heartbeat needs a received board, and the snapshot
// watch needs a time of 0 or more. Otherwise a match just given up would be reported lost again.
void OnlineMatch3Controller::StopWatchingLostMatch() {
    _hasInitialBoardSync = false;
    _snapshotAskedAt = -1;
    _state.ClientPhase = OnlineClientPhase::Disconnected;
}

Platform::Task<void> OnlineMatch3Controller::RecoverConnectionCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                                                   std::int32_t generation) {
    // Life is tested before the generation, so a destroyed controller is not read. It must be
    // asked after each wait, before self or the state is used.
    auto current = [&] { return !life.expired() && self->_recoveryGeneration == generation; };
    auto network = self->_network;
    try {
        // The old socket is closed before a new join. If that fails, the loop ends without
        // retrying, and clearing _recovering lets a later report of the loss start another one.
        if (network) {
            auto disconnect = network->DisconnectAsync();
            co_await disconnect;
        }
    } catch (const std::exception& e) {
        if (current()) {
            OnlineLog::Warn(std::string("Recovery ended: ") + e.what());
            self->_recovering = false;
        }
        co_return;
    }
    const auto& timings = OnlineMatch3Timings::Active();
    while (current() && self->_state.GamePhase != S::Finished) {
        OnlineMatch3State& state = self->_state;
        // Bounded: past the reconnect deadline the match is given up.
        if (Now() > state.ReconnectDeadline) {
            // The deadline is tested between attempts, so one already under way may finish after
            // it. Leaving the loop here also clears _recovering at the end.
            state.LastError = MatchUnavailableText;
            state.UiPhase = OnlineMatch3UiPhase::Error;
            self->StopWatchingLostMatch();
            break;
        }
        try {
            // Read anew on each attempt, so a client or session replaced in the meantime is picked
            // up. The reference is not used after the first wait; client and session are local
            // copies.
            const OnlineMatch3Hub& hub = self->_hub;
            auto client = hub.client ? hub.client() : nullptr;
            auto session = hub.session ? hub.session() : std::nullopt;
            // A missing client fails in the socket client's own call, as an attempt.
            if (!session || !network) throw std::runtime_error("Nakama not connected.");
            auto ask = network->GetResumeInfoAsync(client, *session);
            const Json reply = co_await ask;
            if (!current()) co_return;
            const std::string matchId = ResumeMatchId(reply);
            const Json* result = ResumeResult(reply);
            // A clear answer that no match is held ends recovery at once instead of repeating the
            // question until the deadline.
            if (matchId.empty()) {
                state.LastError = MatchUnavailableText;
                state.UiPhase = OnlineMatch3UiPhase::Error;
                self->StopWatchingLostMatch();
                break;
            }
            // Another match's id counts as a failed attempt: the state is left as it was and the
            // question is asked again after the pause.
            if (matchId != state.MatchId) throw std::runtime_error("The server holds another match: " + matchId);
            self->ResetForAuthoritativeRecovery();
            // The match ended while the player was away. Its final state is applied and marked as
            // seen, and there is no need to join.
            if (result) {
                self->ApplyStateSync(*result);
                self->RememberResult();
                break;
            }
            self->WireGameplayEvents();
            auto join = network->JoinMatchAsync(client, *session, matchId);
            co_await join;
            if (!current()) co_return;
            self->WatchFirstSnapshot();
            auto request = network->RequestStateAsync(self->_commandSender);
            co_await request;
            if (!current()) co_return;
            // Sending the state request is not yet proof of recovery. If the flag is still set at
            // this point, the loop pauses and makes a complete new attempt.
            if (!state.LocalConnectionLost) break;
        } catch (const std::exception& e) {
            if (!current()) co_return;
            OnlineLog::Warn(std::string("Recovery retry: ") + e.what());
        }
        // Follows a failed attempt and an unconfirmed one alike. The setting is in milliseconds
        // and the delay in seconds, so 500 becomes 0.5.
        auto pause = Platform::DelayRealtime(timings.RecoveryRetryDelayMs / 1000.0);
        co_await pause;
    }
    // A newer loss or new matchmaking owns the flag by now if the generation has moved on, so a
    // stale loop must leave it alone.
    if (current()) self->_recovering = false;
}

// ---- new matchmaking, rematch, reset, shutdown ----

void OnlineMatch3Controller::PrepareForNewMatchmaking() {
    // Raising the generation makes a loop that is still waiting stop at its next check. MatchId is
    // left in place here; the callers clear it themselves.
    _recovering = false;
    ++_recoveryGeneration;
    _state.LocalConnectionLost = false;
    _state.WaitingForReconnect = false;
    _lastServerMessageAt = 0;
    _snapshotAskedAt = -1;
    _deferredMatchEnd.reset();
    _deferredStateSync.reset();
    _forfeitCommand.reset();
    _forfeitRequested = false;
    _turnResultQueue.clear();
    StopTurnPresentation();
    // The board is rebuilt from the last result's snapshot, so nothing stays half-moved.
    if (const Json* board = _lastTurnResultPayload ? JsonRead::Object(*_lastTurnResultPayload, "board") : nullptr;
        board && _handoffs.rebuildFromSnapshot)
        _handoffs.rebuildFromSnapshot(*board);
    // Comes after the rebuild, so whatever presentation was still pending is dropped once the
    // board stands in its settled state.
    if (_handoffs.abortPendingPresentation) _handoffs.abortPendingPresentation();
    _turnResultProcessorRunning = false;
    CloseInputGate();
    _state.PendingCommandId.clear();
    // A finished phase left from the last match would make OnConnectionLost ignore losses in the
    // next one.
    _state.GamePhase = std::string(S::Playing);
    _state.WinnerId.clear();
    _state.IsDraw = false;
    _state.LocalPlayerLost = false;
    _state.LastError.clear();
    _state.StateVersion = 0;
    _state.TurnNumber = 0;
    _presentationMoverId.clear();
    _presentationStep = OnlineTurnPresentationStep::None;
    _state.TurnCountdownDisplay = 0;
}

Platform::Task<void> OnlineMatch3Controller::LeaveActiveMatchForRematchAsync() { return LeaveForRematchCore(this, _life); }

Platform::Task<void> OnlineMatch3Controller::LeaveForRematchCore(OnlineMatch3Controller* self, std::weak_ptr<int> life) {
    // Done before the wait, so an old recovery loop is outdated before the match is left.
    self->PrepareForNewMatchmaking();
    auto network = self->_network;
    if (network) {
        try {
            auto leave = network->LeaveCurrentMatchIfAnyAsync();
            co_await leave;
        } catch (const std::exception& e) {
            // Failing to leave does not hold up the rematch: the error is logged and the local
            // match data is cleared regardless.
            OnlineLog::Warn(std::string("Leave match before rematch: ") + e.what());
        }
    }
    if (life.expired()) co_return;
    self->_state.MatchId.clear();
    self->_state.ClientPhase = OnlineClientPhase::Disconnected;
    self->_hasInitialBoardSync = false;
    self->_lastTurnResolvedVersion = 0;
}

Platform::Task<void> OnlineMatch3Controller::ResetFailedSessionAsync() { return ResetFailedCore(this, _life); }

Platform::Task<void> OnlineMatch3Controller::ResetFailedCore(OnlineMatch3Controller* self, std::weak_ptr<int> life) {
    self->_deferredMatchEnd.reset();
    self->UnwireGameplayEvents();
    self->StopTurnPresentation();
    // Dropped before PrepareForNewMatchmaking, which would otherwise rebuild the board from it
    // just before the board is released below.
    self->_lastTurnResultPayload.reset();
    // Kept aside because PrepareForNewMatchmaking clears LastError, and the reason for the failure
    // has to outlast the reset.
    const std::string error = self->_state.LastError;
    self->PrepareForNewMatchmaking();
    self->_state.LastError = error;
    self->_state.MatchId.clear();
    self->_state.CurrentPlayerId.clear();
    self->_state.ClientPhase = OnlineClientPhase::Disconnected;
    self->_state.Scores.clear();
    self->_hasInitialBoardSync = false;
    self->_pregameCountdownCompleted = false;
    self->IsPregameCountdownActive = false;
    self->_lastTurnResolvedVersion = 0;
    if (self->_handoffs.clearClip) self->_handoffs.clearClip();
    if (self->_handoffs.releaseBoard) self->_handoffs.releaseBoard();
    // Opens the controller for use again: while this flag is set, frame checks and loss reports
    // return at once.
    self->_networkShutdownComplete = false;
    auto network = self->_network;
    if (!network) co_return;
    // The controller is not used after this wait, which is why no life test follows. An exception
    // from the disconnect reaches whoever awaits the reset.
    auto disconnect = network->DisconnectAsync();
    co_await disconnect;
    (void)life;
}

Platform::Task<void> OnlineMatch3Controller::ShutdownForOverlayCloseAsync() {
    _recovering = false;
    ++_recoveryGeneration;
    if (_handoffs.clearClip) _handoffs.clearClip();
    // A second close still outdates recovery and clears the clip, but the teardown below runs
    // once.
    if (_networkShutdownComplete) return Platform::CompletedTask();
    // Set before the teardown, so a loss reported while the socket closes does not start a new
    // recovery.
    _networkShutdownComplete = true;
    _snapshotAskedAt = -1;
    _turnResultQueue.clear();
    StopTurnPresentation();
    if (_handoffs.abortPendingPresentation) _handoffs.abortPendingPresentation();
    _turnResultProcessorRunning = false;
    CloseInputGate();
    UnwireGameplayEvents();
    if (_handoffs.releaseBoard) _handoffs.releaseBoard();
    if (_handoffs.disposeBoardView) _handoffs.disposeBoardView();
    if (!_network) return Platform::CompletedTask();
    // The local teardown is complete by now; the caller can await the returned task to learn when
    // the socket has closed.
    return _network->DisconnectAsync();
}

void OnlineMatch3Controller::OnDestroy() {
    ++_recoveryGeneration;
    if (_handoffs.clearClip) _handoffs.clearClip();
    if (_handoffs.releaseBoard) _handoffs.releaseBoard();
    // After an overlay close the queue, events and socket have been dealt with, so just the clip
    // and the board are handed back here.
    if (_networkShutdownComplete) return;
    _turnResultQueue.clear();
    StopTurnPresentation();
    _turnResultProcessorRunning = false;
    UnwireGameplayEvents();
    // Not awaited: the root is going; the socket closes on its own time.
    if (_network) {
        auto disconnect = _network->DisconnectAsync();
        // Captures the task and not the controller, because the completion may run after the
        // controller has been destroyed.
        disconnect.OnCompleted([disconnect] {
            if (disconnect.Status() == Platform::TaskStatus::Faulted)
                OnlineLog::Warn("Disconnect failed: " + Platform::Diag::MessageOf(disconnect.Exception()));
        });
    }
}

}  // namespace Quillmoor::Online
