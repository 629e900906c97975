// The session's way back into a match: the resume before matchmaking, the rejoin of a known
// match, the reset that precedes an authoritative snapshot, and the per-device mark of a result
// already shown.

#include <exception>
#include <stdexcept>
#include <string>

#include "online/economy/online_match3_entry_fee.h"
#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "platform/prefs/player_prefs.h"
#include "platform/time/time.h"

namespace Quillmoor::Online {

namespace {
namespace S = ServerStrings;

// "matchId" of a resume answer: none when absent, null or empty; a value that is not a text is
// a malformed answer.
std::string ResumeMatchId(const Json& reply) {
    const Json* id = JsonRead::Member(reply, "matchId");
    if (!id || id->is_null()) return {};
    if (!id->is_string()) throw std::runtime_error("The match3_resume reply's matchId is not a string.");
    return id->get<std::string>();
}

const Json* ResumeResult(const Json& reply) {
    const Json* result = JsonRead::Member(reply, "result");
    if (!result || result->is_null()) return nullptr;
    if (!result->is_object()) throw std::runtime_error("The match3_resume reply's result is not an object.");
    return result;
}
}  // namespace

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
    _state.PendingCommandVersion = -1;
    _forfeitCommand.reset();
    _pendingCommandSentAt = -1;
    _forfeitRequested = false;
    _state.ClientPhase = OnlineClientPhase::Synchronizing;
    CloseInputGate();
}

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

Platform::Task<bool> OnlineMatch3Controller::TryResumeFromServerAsync() { return TryResumeCore(this, _life); }

Platform::Task<bool> OnlineMatch3Controller::TryResumeCore(OnlineMatch3Controller* self, std::weak_ptr<int> life) {
    const OnlineMatch3Hub hub = self->_hub;
    auto session = hub.session ? hub.session() : std::nullopt;
    auto network = self->_network;
    if (!session || !network) throw std::runtime_error("Nakama not connected.");
    auto ask = network->GetResumeInfoAsync(hub.client ? hub.client() : nullptr, *session);
    const Json reply = co_await ask;
    if (life.expired()) co_return false;
    const std::string matchId = ResumeMatchId(reply);
    const Json* result = ResumeResult(reply);
    if (matchId.empty()) co_return false;
    OnlineMatch3State& state = self->_state;
    state.LocalPlayerId = session->UserId();

    if (result) {
        if (Platform::PlayerPrefs::GetString(ResultSeenKeyPrefix + state.LocalPlayerId) == matchId) co_return false;
        state.MatchId = matchId;
        self->ResetForAuthoritativeRecovery();
        self->ApplyStateSync(*result);
        self->RememberResult();
        co_return true;
    }

    auto pay = OnlineMatch3EntryFee::TryPayEntryAsync(matchId, hub);
    const auto paid = co_await pay;
    if (life.expired()) co_return false;
    if (!paid.paid) throw std::runtime_error(paid.error);

    if (state.MatchId != matchId) state.StateVersion = 0;
    state.MatchId = matchId;
    state.GamePhase = std::string(S::Playing);
    state.UiPhase = OnlineMatch3UiPhase::InGame;
    state.LocalConnectionLost = true;
    state.ReconnectDeadline = static_cast<float>(Platform::Time::realtimeSinceStartup()) + ReconnectWindowSeconds;
    self->ResetForAuthoritativeRecovery();
    self->WireGameplayEvents();
    try {
        auto join = network->JoinMatchAsync(hub.client ? hub.client() : nullptr, *session, matchId);
        co_await join;
        if (life.expired()) co_return false;
        auto request = network->RequestStateAsync(self->_commandSender);
        co_await request;
    } catch (const std::exception& e) {
        if (life.expired()) co_return false;
        self->OnConnectionLost(std::string(e.what()));
    }
    co_return true;
}

Platform::Task<void> OnlineMatch3Controller::ReconnectToMatch(std::string matchId) {
    return ReconnectCore(this, _life, std::move(matchId));
}

Platform::Task<void> OnlineMatch3Controller::ReconnectCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                                           std::string matchId) {
    const OnlineMatch3Hub hub = self->_hub;
    auto session = hub.isConnected && hub.isConnected() && hub.session ? hub.session() : std::nullopt;
    auto network = self->_network;
    if (matchId.empty() || !session || !network) {
        OnlineLog::Error("Cannot reconnect — Nakama not connected or matchId missing.");
        co_return;
    }
    OnlineMatch3State& state = self->_state;
    state.MatchId = matchId;
    state.LocalPlayerId = session->UserId();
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
        auto request = network->RequestStateAsync(self->_commandSender);
        co_await request;
    } catch (const std::exception& e) {
        if (life.expired()) co_return;
        OnlineLog::Error("Reconnect failed: " + std::string(e.what()));
        state.ClientPhase = OnlineClientPhase::Disconnected;
    }
}

}  // namespace Quillmoor::Online
