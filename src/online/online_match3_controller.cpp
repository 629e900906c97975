/*
 * Runs the client side of an online match: it mirrors server events into _state, plays turn
 * results one after another and decides when the local player may move. RouteServerEvent drops
 * versioned events the state refuses and hands the rest to a handler; turn results and reshuffles
 * then enter _turnResultQueue, while a snapshot or normal match end that arrives during a
 * presentation can wait for FinishTurnQueue. The input gate is opened or shut from the resulting
 * state. BeginMatchAfterJoin resets versions and flags before it asks for the first snapshot.
 * Resumed coroutines and presentation callbacks test _life before touching the controller.
 */
#include "online/online_match3_controller.h"

#include <algorithm>
#include <cfloat>
#include <exception>

#include "match3/views/board_view_data_loader.h"
#include "match3/views/i_board_view.h"
#include "online/online_log.h"
#include "platform/time/time.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Online {

namespace S = ServerStrings;

namespace {
double Now() { return Platform::Time::realtimeSinceStartup(); }
}  // namespace

// ---- set-up and hand-offs ----

OnlineMatch3Hub OnlineMatch3Hub::FromNakamaController() {
    using Hub = Nakama::NakamaController;
    // The callbacks look the controller up on each call instead of capturing it, so the hub
    // follows an instance or session that comes or goes later.
    OnlineMatch3Hub hub;
    hub.isConnected = [] {
        const Hub* h = Hub::Instance();
        return h && h->IsConnected() && h->Session().has_value();
    };
    hub.localUserId = []() -> std::string {
        const Hub* h = Hub::Instance();
        return h && h->Session() ? h->Session()->UserId() : std::string();
    };
    hub.client = []() -> IOnlineMatch3NetworkClient::ServerClient {
        const Hub* h = Hub::Instance();
        return h ? h->Client() : nullptr;
    };
    hub.session = []() -> std::optional<IOnlineMatch3NetworkClient::Session> {
        const Hub* h = Hub::Instance();
        return h ? h->Session() : std::nullopt;
    };
    return hub;
}

OnlineMatch3Controller::OnlineMatch3Controller(std::shared_ptr<IOnlineMatch3NetworkClient> network,
                                               OnlineMatch3Hub hub, OnlineMatch3CommandSender commandSender)
    : _network(std::move(network)), _hub(std::move(hub)), _commandSender(std::move(commandSender)) {
    // Set-up goes on without data that is absent: a failed board view load is logged, and an empty
    // level config or catalog result leaves the member at its default.
    try {
        _boardViewData = Match3::View::LoadBoardViewData();
    } catch (const std::exception& e) {
        OnlineLog::Warn(std::string("Board view data not loaded: ") + e.what());
    }
    if (auto config = OnlineMatch3LevelConfig::LoadDefault()) _levelConfig = std::move(*config);
    if (auto catalog = OnlineMatch3LevelCatalog::LoadDefault()) _levelCatalog = std::move(*catalog);
    _swapRequestedConnection = _inputGate.SwapRequested.Subscribe(
        [this](std::int32_t fx, std::int32_t fy, std::int32_t tx, std::int32_t ty) { OnSwapRequested(fx, fy, tx, ty); });
    _tapRequestedConnection =
        _inputGate.TapRequested.Subscribe([this](std::int32_t x, std::int32_t y) { OnTapRequested(x, y); });
}

// Expires the weak pointers before any member is destroyed, so a completion that fires during the
// teardown returns at its life check.
OnlineMatch3Controller::~OnlineMatch3Controller() { _life.reset(); }

// ---- entry points ----

Platform::Task<void> OnlineMatch3Controller::BeginMatchAfterJoin(std::string matchId) {
    return BeginMatchAfterJoinCore(this, _life, std::move(matchId));
}

// Takes matchId by value because a reference parameter could dangle after the coroutine suspends.
// After the co_await, self is not used, so life is needed just to decide whether to log.
Platform::Task<void> OnlineMatch3Controller::BeginMatchAfterJoinCore(OnlineMatch3Controller* self,
                                                                     std::weak_ptr<int> life, std::string matchId) {
    if (matchId.empty()) co_return;
    OnlineMatch3State& state = self->_state;
    state.MatchId = matchId;
    state.LocalPlayerId = self->_hub.localUserId ? self->_hub.localUserId() : std::string();
    self->_pregameCountdownCompleted = false;
    self->IsPregameCountdownActive = false;
    self->_hasInitialBoardSync = false;
    state.ClientPhase = OnlineClientPhase::Synchronizing;
    state.UiPhase = OnlineMatch3UiPhase::Waiting;
    self->_lastTurnResolvedVersion = 0;
    // The handlers raise StateVersion with std::max, so a left-over value would stick: after a
    // match that ended at 40, the new one's version 1 would still read as 40.
    state.StateVersion = 0;
    state.TurnNumber = 0;
    self->_turnResultQueue.clear();
    self->_turnResultProcessorRunning = false;
    self->CloseInputGate();
    // Handlers are wired before the request goes out, so its reply cannot arrive unheard.
    self->WireGameplayEvents();
    if (!self->_network) co_return;
    self->WatchFirstSnapshot();
    try {
        auto request = self->_network->RequestStateAsync(self->_commandSender);
        co_await request;
    } catch (const std::exception& e) {
        if (!life.expired()) OnlineLog::Error(std::string("Request state failed: ") + e.what());
    }
}

Platform::Task<void> OnlineMatch3Controller::StartOnlineMatch() { return StartOnlineMatchCore(this, _life); }

Platform::Task<void> OnlineMatch3Controller::StartOnlineMatchCore(OnlineMatch3Controller* self,
                                                                  std::weak_ptr<int> life) {
    const OnlineMatch3Hub& hub = self->_hub;
    auto session = hub.isConnected && hub.isConnected() && hub.session ? hub.session() : std::nullopt;
    if (!session || !self->_network) {
        OnlineLog::Error("Nakama not connected. Connect before starting online match.");
        co_return;
    }
    self->_state.ClientPhase = OnlineClientPhase::Connecting;
    self->_state.LocalPlayerId = hub.localUserId ? hub.localUserId() : std::string();
    self->_state.TargetPlayerCount = 2;
    // This copy of the shared pointer keeps the network client alive through the await even if the
    // controller is destroyed meanwhile.
    auto network = self->_network;
    try {
        auto create = network->ConnectAndCreateMatchAsync(hub.client ? hub.client() : nullptr, *session);
        const bool joined = co_await create;
        // Must come before the result is used, since both outcomes below write through self.
        if (life.expired()) co_return;
        if (!joined) {
            self->_state.ClientPhase = OnlineClientPhase::Disconnected;
            co_return;
        }
        self->WireGameplayEvents();
        const std::string matchId = network->MatchId();
        auto begin = self->BeginMatchAfterJoin(matchId);
        co_await begin;
        if (life.expired()) co_return;
        OnlineLog::Info("Match created. MatchId=" + matchId);
    } catch (const std::exception& e) {
        // The state stays where the failure left it; the online screens reset a failed session.
        if (!life.expired()) OnlineLog::Error(std::string("Starting the online match failed: ") + e.what());
    }
}

void OnlineMatch3Controller::BeginPregameCountdown() {
    IsPregameCountdownActive = true;
    CloseInputGate();
}

// Both flags are set before the input rule runs, because ShouldEnableLocalInput refuses input
// while the countdown is active or not completed.
void OnlineMatch3Controller::CompletePregameCountdown() {
    IsPregameCountdownActive = false;
    _pregameCountdownCompleted = true;
    _state.UiPhase = OnlineMatch3UiPhase::InGame;
    UpdateInputForCurrentTurn();
}

// ---- event routing ----

void OnlineMatch3Controller::WireGameplayEvents() {
    if (!_network) return;
    // Subscribed afresh each time, so a handler is never doubled.
    _serverEventConnection = _network->ServerEventReceived.Subscribe([this](const Json& e) { OnServerEvent(e); });
    _connectionLostConnection =
        _network->ConnectionLost.Subscribe([this](const std::string& reason) { OnConnectionLost(reason); });
    _eventsWired = true;
}

void OnlineMatch3Controller::UnwireGameplayEvents() {
    _serverEventConnection.Disconnect();
    _connectionLostConnection.Disconnect();
    _eventsWired = false;
}


// With `owned` the Json is moved into the shared object and no deep copy is made; without it the
// payload is copied. `payload` may refer to the moved object, so callers read nothing from it
// afterwards.
std::shared_ptr<const Json> OnlineMatch3Controller::Keep(const Json& payload, Json* owned) {
    return owned ? std::make_shared<const Json>(std::move(*owned)) : std::make_shared<const Json>(payload);
}

// An exception from a handler ends here as a log line and does not reach the network's event
// source; fields changed before the throw keep their new values.
void OnlineMatch3Controller::RouteServerEvent(const Json& payload, Json* owned) {
    try {
        if (!payload.is_object()) return;
        _lastServerMessageAt = Now();
        const std::string type = JsonRead::String(payload, "type").value_or("");
        // Handled ahead of the version test, so a change in who is connected takes effect whatever
        // its version.
        if (type == "connection_status") {
            ApplyConnectionStatus(payload);
            return;
        }
        const std::int32_t version = JsonRead::Int(payload, "stateVersion").value_or(0);
        const std::string commandId = JsonRead::String(payload, "commandId").value_or("");
        if (version >= 1 && !_state.AcceptServerEvent(type, version, commandId)) return;
        if (type == "state_sync")
            ApplyStateSync(payload);
        else if (type == "turn_resolved")
            HandleTurnResolved(payload, version, owned);
        else if (type == "swap_rejected")
            HandleSwapRejected(payload, version);
        else if (type == "match_end")
            HandleMatchEnd(payload, version);
        else if (type == "board_reshuffled")
            HandleBoardReshuffled(payload, version, owned);
    } catch (const std::exception& e) {
        OnlineLog::Error(std::string("Server event not applied: ") + e.what());
    }
}

void OnlineMatch3Controller::ApplyConnectionStatus(const Json& payload) {
    const Json* away = JsonRead::Object(payload, "disconnectedPlayers");
    _state.WaitingForReconnect = away && !away->empty();
    if (_state.WaitingForReconnect && !_state.LocalConnectionLost) {
        // Both times are server milliseconds, so their difference does not depend on the local
        // clock. With serverTime 100000 and deadlines 130000 and 145000, the earliest gives 30
        // seconds from Now(); one already past gives 0.
        const double serverTime = JsonRead::Number(payload, "serverTime").value_or(0);
        double earliest = DBL_MAX;
        for (const auto& [player, deadline] : away->items())
            if (deadline.is_number()) earliest = std::min(earliest, deadline.get<double>());
        // Deadlines that are not numbers give no window; the last one shown stays.
        if (earliest != DBL_MAX)
            _state.ReconnectDeadline = static_cast<float>(Now() + std::max(0.0, (earliest - serverTime) / 1000.0));
    }
    if (_state.ConnectionPaused())
        CloseInputGate();
    else
        UpdateInputForCurrentTurn();
}

// A payload without a lifecycle keeps the old one. Any phase other than Pregame also ends the
// countdown, so a client that joins a running match is not held behind it.
void OnlineMatch3Controller::ApplyLifecycle(const Json& payload) {
    if (auto lifecycle = JsonRead::String(payload, "lifecycle"); lifecycle && !lifecycle->empty())
        _state.Lifecycle = *lifecycle;
    if (_state.Lifecycle != S::Pregame) {
        IsPregameCountdownActive = false;
        _pregameCountdownCompleted = true;
    }
}

void OnlineMatch3Controller::ApplyNames(const Json& payload) {
    const auto labels = JsonRead::StringMap(payload, "playerLabels");
    _names.ApplySnapshot(_state.MatchId, _state.PlayerOrder, labels ? &*labels : nullptr,
                         _hub.localUserId ? _hub.localUserId() : std::string());
    _state.PlayerLabels = _names.DisplayNames();
}

void OnlineMatch3Controller::ApplyWinnerFromPayload(const Json& payload, bool isMatchEnd) {
    // The end of a player who left a match the others play on names it the loser: no winner yet,
    // and its missing winner must not read as a draw.
    if (auto loser = JsonRead::String(payload, "loserId");
        loser && !loser->empty() && *loser == _state.LocalPlayerId) {
        _state.WinnerId.clear();
        _state.IsDraw = false;
        _state.LocalPlayerLost = true;
        return;
    }
    if (JsonRead::Bool(payload, "isDraw").value_or(false)) {
        _state.WinnerId.clear();
        _state.IsDraw = true;
        return;
    }
    // An absent winnerId and an explicit null differ: null in a match end means a draw, null in a
    // snapshot or turn changes nothing, and an absent field lets the scores decide below.
    const Json* winner = JsonRead::Member(payload, "winnerId");
    if (isMatchEnd && winner && winner->is_null()) {
        _state.WinnerId.clear();
        _state.IsDraw = true;
        return;
    }
    if (winner && winner->is_string() && !winner->get_ref<const std::string&>().empty()) {
        _state.WinnerId = winner->get<std::string>();
        _state.IsDraw = false;
    }
    // Takes the winner from the scores if the game is finished, the field is absent and no winner
    // is known, so a winner already named is not replaced.
    if (!winner && _state.GamePhase == S::Finished && _state.WinnerId.empty())
        _state.WinnerId = OnlineMatch3State::InferWinnerFromScores(&_state.Scores, &_state.PlayerOrder);
}

void OnlineMatch3Controller::SettlePendingCommand() {
    _state.PendingCommandId.clear();
    _state.PendingCommandVersion = -1;
    _pendingCommandSentAt = -1;
    // A settled command is no longer in flight: left in these phases, the input rule would
    // keep the gate shut for the rest of the match.
    if (_state.ClientPhase == OnlineClientPhase::CommandSent || _state.ClientPhase == OnlineClientPhase::WaitingForServer)
        _state.ClientPhase = OnlineClientPhase::WaitingForTurn;
}

// Applies a full snapshot in a fixed order: mirrored fields, level and board hand-offs, a rebuild
// if needed, the acknowledgement, the UI phase and last the input gate, which depends on the
// fields before it.
void OnlineMatch3Controller::ApplyStateSync(const Json& payload) {
    if (IsTurnPresentationActive()) {
        // Holds one snapshot, so a later one replaces it; FinishTurnQueue applies it if it is not
        // out of date by then.
        _deferredStateSync = payload;
        return;
    }
    // The phase as the snapshot found it: the input rule below moves it on.
    const bool synchronizing = _state.ClientPhase == OnlineClientPhase::Synchronizing;
    // Cleared first because ApplyConnectionStatus computes no reconnect deadline while the local
    // connection counts as lost.
    _state.LocalConnectionLost = false;
    ApplyConnectionStatus(payload);
    _lastServerMessageAt = Now();

    const std::int32_t version = JsonRead::Int(payload, "stateVersion").value_or(0);
    // Never lowered: a delayed older turn must not be accepted after this snapshot.
    _state.StateVersion = std::max(_state.StateVersion, version);
    _state.TurnNumber = JsonRead::Int(payload, "turnNumber").value_or(0);
    _state.CurrentPlayerId = JsonRead::String(payload, "currentPlayerId").value_or("");
    _state.GamePhase = JsonRead::String(payload, "gamePhase").value_or(std::string(S::Playing));
    _state.PlayerOrder = JsonRead::StringList(payload, "playerOrder").value_or(std::vector<std::string>{});
    // A snapshot replaces these maps outright, so a missing field empties them, whereas
    // HandleTurnResolved keeps the old values when a field is missing.
    _state.Scores = JsonRead::IntMap(payload, "scores").value_or(PlayerMap<std::int32_t>{});
    _state.TurnsRemaining = JsonRead::IntMap(payload, "turnsRemaining").value_or(PlayerMap<std::int32_t>{});

    ApplyNames(payload);

    if (auto count = JsonRead::Int(payload, "targetPlayerCount")) _state.TargetPlayerCount = *count;
    _state.TurnTimeoutSeconds = JsonRead::Int(payload, "turnTimeoutSeconds").value_or(15);
    ApplyLifecycle(payload);
    _state.TurnSecondsRemaining = static_cast<float>(JsonRead::Number(payload, "turnSecondsRemaining").value_or(0));
    if (_state.ServerWindowOpen()) _state.TurnCountdownDisplay = _state.TurnSecondsRemaining;
    _state.LastTurnReason = JsonRead::String(payload, "lastTurnReason").value_or("");

    // Runs after GamePhase, PlayerOrder and Scores are set, since a finished snapshot without a
    // winnerId takes its winner from them.
    ApplyWinnerFromPayload(payload, false);

    if (OnlineMatch3ProtocolPolicy::ShouldClearPendingCommand(_state.PendingCommandId, _state.PendingCommandVersion,
                                                              version))
        SettlePendingCommand();

    const Json* levelConfig = JsonRead::Object(payload, "levelConfig");
    std::string levelId;
    if (levelConfig) {
        _lastLevelConfig = *levelConfig;
        levelId = JsonRead::String(*levelConfig, "id").value_or("");
    }
    if (!levelId.empty()) _state.LevelId = levelId;
    if (auto arena = JsonRead::String(payload, "arenaId"); arena && !arena->empty()) _state.ArenaId = *arena;
    if (auto number = JsonRead::Int(payload, "arenaDisplayNumber"); number && *number > 0)
        _state.ArenaDisplayNumber = *number;
    if (auto name = JsonRead::String(payload, "arenaDisplayName"); name && !name->empty()) _state.ArenaDisplayName = *name;
    if (_handoffs.ensureLevelBoard) _handoffs.ensureLevelBoard(levelId, levelConfig);
    if (_state.TargetScore < 1 && _levelConfig.targetScore > 0) _state.TargetScore = _levelConfig.targetScore;
    if (_handoffs.refreshClip) _handoffs.refreshClip();
    if (_handoffs.setUpPresentationBoard) _handoffs.setUpPresentationBoard();

    const Json* board = JsonRead::Object(payload, "board");
    // Finds a gap after the last resolved turn. After version 7, a snapshot at 8 gives 8 < 8 and
    // no gap, but one at 9 gives 8 < 9 and a rebuild. The 64-bit sum cannot overflow at the
    // largest version, and 0 means no turn has been seen yet.
    const bool missedTurn = _lastTurnResolvedVersion >= 1 &&
                            static_cast<std::int64_t>(_lastTurnResolvedVersion) + 1 < static_cast<std::int64_t>(version);
    if (board && (!_hasInitialBoardSync || synchronizing || missedTurn)) {
        // Queued results are dropped and the running presentation stopped before the rebuild, so
        // none of them plays on top of the new board.
        _turnResultQueue.clear();
        StopTurnPresentation();
        if (_handoffs.abortPendingPresentation) _handoffs.abortPendingPresentation();
        if (_handoffs.rebuildFromSnapshot) _handoffs.rebuildFromSnapshot(*board);
        if (_handoffs.attachGate) _handoffs.attachGate();
        _hasInitialBoardSync = true;
        _snapshotAskedAt = -1;
        ++_snapshotRebuildCount;
        OnApplyCompleted();
        if (levelConfig && _handoffs.tryEnterPresentation) {
            _handoffs.tryEnterPresentation(*levelConfig);
            if (_handoffs.refreshClip) _handoffs.refreshClip();
        }
    }

    // Reports back even if no rebuild happened, as long as nothing is being presented. After a
    // rebuild OnApplyCompleted has already sent one, and this repeat has the same id.
    if (_state.Lifecycle == S::Resolving && !IsTurnPresentationActive()) SendPresentationAck();

    if (_handoffs.setEnvironment) _handoffs.setEnvironment(JsonRead::Object(payload, "visualBoard"));

    if (_state.GamePhase == S::Finished) {
        RememberResult();
        _state.UiPhase = OnlineMatch3UiPhase::MatchEnd;
    } else if (!_pregameCountdownCompleted && _hasInitialBoardSync) {
        _state.UiPhase = OnlineMatch3UiPhase::Countdown;
    } else {
        _state.UiPhase = OnlineMatch3UiPhase::InGame;
    }

    if (IsTurnPresentationActive() || IsPregameCountdownActive)
        CloseInputGate();
    else
        UpdateInputForCurrentTurn();
}

void OnlineMatch3Controller::HandleTurnResolved(const Json& payload, std::int32_t version, Json* owned) {
    // Freezes the scores on show before the new ones arrive, so they do not run ahead of the
    // animation: if a turn takes a player from 300 to 420, GetDisplayedScore still returns 300.
    // With turns already queued, the first frozen copy stays.
    if (!_displayedScores) _displayedScores = _state.Scores;
    _state.StateVersion = std::max(_state.StateVersion, version);
    _state.TurnNumber = JsonRead::Int(payload, "turnNumber").value_or(0);
    _state.CurrentPlayerId = JsonRead::String(payload, "nextPlayerId").value_or("");
    _state.GamePhase = JsonRead::String(payload, "gamePhase").value_or(std::string(S::Playing));
    if (auto scores = JsonRead::IntMap(payload, "scores")) _state.Scores = std::move(*scores);
    if (auto turns = JsonRead::IntMap(payload, "turnsRemaining")) _state.TurnsRemaining = std::move(*turns);
    SettlePendingCommand();
    if (JsonRead::String(payload, "turnReason") == "move") _state.LastTurnReason.clear();
    if (auto timeout = JsonRead::Int(payload, "turnTimeoutSeconds")) _state.TurnTimeoutSeconds = *timeout;
    ApplyLifecycle(payload);
    if (auto remaining = JsonRead::Number(payload, "turnSecondsRemaining"))
        _state.TurnSecondsRemaining = static_cast<float>(*remaining);
    if (_state.ServerWindowOpen()) _state.TurnCountdownDisplay = _state.TurnSecondsRemaining;
    if (_state.GamePhase == S::Finished) ApplyWinnerFromPayload(payload, false);
    _lastTurnResolvedVersion = version;

    const Json* operations = JsonRead::Array(payload, "operations");
    // CurrentPlayerId already names the next player here. If that is the local player, the gate is
    // shut by hand, because this turn's presentation has not started and the input rule could open
    // it for a moment.
    if (_state.IsLocalPlayerTurn() && operations && !operations->empty()) {
        _state.ClientPhase = OnlineClientPhase::ApplyingResult;
        CloseInputGate();
    } else {
        UpdateInputForCurrentTurn();
    }
    _lastTurnResultPayload = Keep(payload, owned);  // last use of `payload`: it may be moved
    // Last step, since a presenter that ends at once can run the queue to its end inside this call
    // and set the phase and gate itself.
    EnqueueTurnResult(_lastTurnResultPayload);
}

void OnlineMatch3Controller::HandleSwapRejected(const Json& payload, std::int32_t version) {
    const std::string commandId = JsonRead::String(payload, "commandId").value_or("");
    // While a command is pending, a rejection for a different id is ignored; with nothing pending,
    // any rejection is applied.
    if (!_state.PendingCommandId.empty() && commandId != _state.PendingCommandId) return;
    _state.StateVersion = std::max(_state.StateVersion, version);
    _state.CurrentPlayerId = JsonRead::String(payload, "currentPlayerId").value_or("");
    SettlePendingCommand();
    // The gate stays shut while the swap is moved back; the callback then runs the input rule
    // through EnterWaitingForTurn, unless the controller has gone.
    _state.ClientPhase = OnlineClientPhase::ApplyingResult;
    CloseInputGate();
    Match3::View::BoardViewServices::PlayAudio("WrongSwitch");
    if (_handoffs.revertOptimisticSwap) {
        std::weak_ptr<int> life = _life;
        _handoffs.revertOptimisticSwap([this, life] {
            if (!life.expired()) EnterWaitingForTurn();
        });
    } else {
        EnterWaitingForTurn();
    }
}

void OnlineMatch3Controller::EnterWaitingForTurn() {
    _state.ClientPhase = OnlineClientPhase::WaitingForTurn;
    UpdateInputForCurrentTurn();
}

void OnlineMatch3Controller::HandleMatchEnd(const Json& payload, std::int32_t version) {
    const bool byForfeit = JsonRead::String(payload, "reason") == S::ReasonForfeit;
    // An ordinary end waits for the animation so that the last move is seen; a forfeit, local or
    // from the server, is applied at once.
    if (!_forfeitRequested && !byForfeit && IsTurnPresentationActive()) {
        _deferredMatchEnd = payload;
        CloseInputGate();
        return;
    }
    if (byForfeit) {
        _turnResultQueue.clear();
        StopTurnPresentation();
        if (_handoffs.abortPendingPresentation) _handoffs.abortPendingPresentation();
    }
    _state.PendingCommandId.clear();
    _state.GamePhase = std::string(S::Finished);
    // Never lowered, so a delayed older turn cannot be accepted after the end.
    _state.StateVersion = std::max(_state.StateVersion, version);
    RememberResult();
    if (auto scores = JsonRead::IntMap(payload, "scores")) _state.Scores = std::move(*scores);
    ApplyWinnerFromPayload(payload, true);
    _state.ClientPhase = OnlineClientPhase::WaitingForTurn;
    _state.UiPhase = OnlineMatch3UiPhase::MatchEnd;
    CloseInputGate();
    OnlineLog::Info("Match finished. Winner: " + _state.WinnerId);
}

void OnlineMatch3Controller::HandleBoardReshuffled(const Json& payload, std::int32_t version, Json* owned) {
    _state.StateVersion = std::max(_state.StateVersion, version);
    // Gate and phase are set before queueing, because the queue may finish inside
    // EnqueueTurnResult and choose the next phase; set afterwards, they would overwrite it.
    CloseInputGate();
    _state.ClientPhase = OnlineClientPhase::ApplyingResult;
    EnqueueTurnResult(Keep(payload, owned));
}

// ---- input rule ----

bool OnlineMatch3Controller::ShouldEnableLocalInput() const {
    const auto phase = _state.ClientPhase;
    return !_forfeitRequested && _network && _network->IsConnected() && !IsPregameCountdownActive &&
           _pregameCountdownCompleted && _state.IsLocalPlayerTurn() && _state.GamePhase == S::Playing &&
           _state.ServerWindowOpen() && _state.PendingCommandId.empty() && !IsTurnPresentationActive() &&
           phase != OnlineClientPhase::CommandSent && phase != OnlineClientPhase::WaitingForServer;
}

bool OnlineMatch3Controller::CanAcceptLocalInput() const {
    const auto phase = _state.ClientPhase;
    // Stricter than the gate's own rule: a paused connection or a swap still in progress refuses
    // input even when the gate is open. An unset hand-off counts as no swap.
    const bool swapInFlight = _handoffs.isOptimisticSwapInProgress && _handoffs.isOptimisticSwapInProgress();
    return ShouldEnableLocalInput() && !_state.ConnectionPaused() && !swapInFlight &&
           (phase == OnlineClientPhase::WaitingForTurn || phase == OnlineClientPhase::InputEnabled);
}

bool OnlineMatch3Controller::ShouldShowNotYourTurnMessage() const {
    const std::string displayed = DisplayedTurnPlayerId();
    return _state.GamePhase == S::Playing && !_state.LocalPlayerId.empty() && !displayed.empty() &&
           displayed != _state.LocalPlayerId;
}

void OnlineMatch3Controller::UpdateInputForCurrentTurn() {
    if (ShouldEnableLocalInput()) {
        if (_handoffs.attachGate) _handoffs.attachGate();
        _state.ClientPhase = OnlineClientPhase::InputEnabled;
        _inputGate.Enable();
        return;
    }
    CloseInputGate();
    const auto phase = _state.ClientPhase;
    if (phase != OnlineClientPhase::CommandSent && phase != OnlineClientPhase::WaitingForServer)
        _state.ClientPhase =
            IsTurnPresentationActive() ? OnlineClientPhase::ApplyingResult : OnlineClientPhase::WaitingForTurn;
}

// ---- turn queue ----

std::string OnlineMatch3Controller::DisplayedTurnPlayerId() const {
    // If A moved and B is next, A is shown while the turn plays and, with the server window shut,
    // for as long as the lifecycle is Resolving; after that B is shown.
    if (IsTurnPresentationActive() && !_presentationMoverId.empty()) return _presentationMoverId;
    if (!_state.ServerWindowOpen() && _state.Lifecycle == S::Resolving && _lastTurnResultPayload)
        if (auto mover = JsonRead::String(*_lastTurnResultPayload, "playerId")) return *mover;
    return _state.CurrentPlayerId;
}

std::int32_t OnlineMatch3Controller::GetDisplayedScore(const std::string& playerId) const {
    if (playerId.empty()) return 0;
    const PlayerMap<std::int32_t>& scores = _displayedScores ? *_displayedScores : _state.Scores;
    auto it = scores.find(playerId);
    return it == scores.end() ? 0 : it->second;
}

void OnlineMatch3Controller::EnqueueTurnResult(std::shared_ptr<const Json> payload) {
    _turnResultQueue.push_back(std::move(payload));
    if (_turnResultProcessorRunning) return;
    _turnResultProcessorRunning = true;
    ContinueTurnQueue();
}

void OnlineMatch3Controller::ContinueTurnQueue() {
    // A presenter that ends at once calls back into here; the running loop takes the next result.
    if (_inTurnQueueLoop) return;
    _inTurnQueueLoop = true;
    // Ends when a presentation is in progress, whose callback starts it again, or when a hand-off
    // has stopped the processor from inside.
    while (_turnResultProcessorRunning && !_presentingTurn) {
        if (_turnResultQueue.empty()) {
            FinishTurnQueue();
            break;
        }
        // Held in a member so the reference given to the presenter stays valid while the turn
        // plays.
        _presentedPayload = std::move(_turnResultQueue.front());
        _turnResultQueue.pop_front();
        const Json& payload = *_presentedPayload;
        _presentationStep = OnlineTurnPresentationStep::AnimatingTurn;
        _presentationMoverId = JsonRead::String(payload, "playerId").value_or("");
        if (!_handoffs.presentTurn) continue;
        // Set before the call, since a presenter that ends at once would otherwise find it false
        // and its completion would be ignored.
        _presentingTurn = true;
        // Ties the callback to this turn. If it starts as generation 5 and a stop raises the count
        // to 6, a late completion still holds 5 and is ignored; a second call for a finished turn
        // fails on _presentingTurn.
        const std::int32_t generation = ++_presentationGeneration;
        std::weak_ptr<int> life = _life;
        _handoffs.presentTurn(payload, [this, life, generation] {
            if (life.expired() || generation != _presentationGeneration || !_presentingTurn) return;
            _presentingTurn = false;
            ContinueTurnQueue();
        });
    }
    _inTurnQueueLoop = false;
}

void OnlineMatch3Controller::FinishTurnQueue() {
    // Presentation state is cleared first, because ApplyStateSync and HandleMatchEnd would hold
    // their message again if a presentation still counted as active.
    _presentationStep = OnlineTurnPresentationStep::None;
    _presentationMoverId.clear();
    _turnResultProcessorRunning = false;
    _displayedScores.reset();
    if (auto held = std::exchange(_deferredStateSync, std::nullopt)) {
        // A snapshot older than the events accepted since is dropped: held at 9 with the state at
        // 11, 9 >= 11 fails.
        if (JsonRead::Int(*held, "stateVersion").value_or(0) >= _state.StateVersion) ApplyStateSync(*held);
    }
    if (auto end = std::exchange(_deferredMatchEnd, std::nullopt)) {
        HandleMatchEnd(*end, _state.StateVersion);
        return;
    }
    OnApplyCompleted();
}

void OnlineMatch3Controller::StopTurnPresentation() {
    // Raised before stopPresentation, so a completion fired from inside that call is already out
    // of date. The queue is left as it is; callers empty it first.
    ++_presentationGeneration;
    _presentingTurn = false;
    if (_handoffs.stopPresentation) _handoffs.stopPresentation();
    _turnResultProcessorRunning = false;
    _presentationStep = OnlineTurnPresentationStep::None;
    _presentationMoverId.clear();
    _displayedScores.reset();
}

void OnlineMatch3Controller::SetDisplayedScore(const std::string& playerId, std::int32_t score) {
    // Works on the frozen copy, so it has no effect once that copy is released at the end of a
    // presentation.
    if (_displayedScores && !playerId.empty()) (*_displayedScores)[playerId] = score;
}

void OnlineMatch3Controller::ShowDisplayedScores(PlayerMap<std::int32_t> scores) {
    _displayedScores = std::move(scores);
}

void OnlineMatch3Controller::ForceFinishTurnPresentation() {
    _turnResultQueue.clear();
    ++_presentationGeneration;
    _presentingTurn = false;
    _displayedScores.reset();
    if (_handoffs.stopPresentation) _handoffs.stopPresentation();
    if (_handoffs.abortPendingPresentation) _handoffs.abortPendingPresentation();
    // Held by value: a rebuild hand-off may feed events back in.
    auto last = _lastTurnResultPayload;
    // Uses the board of the newest resolved turn, even if that turn was still queued and not yet
    // shown. Without a board or a rebuild hand-off, the board stays as it is.
    if (const Json* board = last ? JsonRead::Object(*last, "board") : nullptr; board && _handoffs.rebuildFromSnapshot)
        _handoffs.rebuildFromSnapshot(*board);
    OnApplyCompleted();
    _presentationStep = OnlineTurnPresentationStep::None;
    _presentationMoverId.clear();
    _turnResultProcessorRunning = false;
    // Repeated now that the presentation step and running flag are cleared, because the input rule
    // depends on IsTurnPresentationActive; the acknowledgement goes out again under the same id.
    OnApplyCompleted();
}

void OnlineMatch3Controller::OnApplyCompleted() {
    if (_handoffs.attachGate) _handoffs.attachGate();
    if (_handoffs.refreshClip) _handoffs.refreshClip();
    UpdateInputForCurrentTurn();
    SendPresentationAck();
}

void OnlineMatch3Controller::SendPresentationAck() {
    if (!_network || _state.StateVersion <= 0) return;
    auto ack = OnlineMatch3CommandSender::CreatePresentationAck(_state.StateVersion, _state.TurnNumber);
    auto sent = _network->SendCommandAsync(ack);
    // The callback captures the task and not the controller, so it stays valid if the controller
    // goes first. A failure is logged and not retried here.
    sent.OnCompleted([sent] {
        if (sent.Status() == Platform::TaskStatus::Faulted)
            OnlineLog::Warn("Presentation ack failed: " + Platform::Diag::MessageOf(sent.Exception()));
    });
}

}  // namespace Quillmoor::Online
