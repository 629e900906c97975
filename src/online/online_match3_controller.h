#pragma once
// OnlineMatch3Controller: the client side of one server-authoritative online match. It sends the
// local player's commands, accepts or drops each versioned server event, keeps the mirror, queues
// resolved turns for presentation, applies full snapshots, connection status and the match end,
// and decides when the local player may act.
//
// Sections: set-up and hand-offs · entry points · event routing · input rule · local commands ·
// turn queue. The local commands and the forfeit are in online/input/.
//
// The board replay, the level board, the names and the gameplay presentation are reached through
// OnlineMatch3Handoffs: small entry points that do nothing until the board and the screens fill
// them, so the routing here stands on its own.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "match3/level/board_data.h"
#include "match3/views/view_data.h"
#include "online/names/online_match3_match_names.h"
#include "online/online_json.h"
#include "online/online_match3_command_sender.h"
#include "online/input/online_match3_input_gate.h"
#include "online/online_match3_level_config.h"
#include "online/online_match3_network_client.h"
#include "online/online_match3_state.h"
#include "platform/scene/component.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {

enum class OnlineTurnPresentationStep : std::int32_t { None = 0, PauseBeforeBot = 1, AnimatingTurn = 2 };

// What the session asks of the game-server hub; FromNakamaController reads the running hub.
struct OnlineMatch3Hub {
    std::function<bool()> isConnected;  // connected with a session
    std::function<std::string()> localUserId;  // empty without hub or session
    std::function<IOnlineMatch3NetworkClient::ServerClient()> client;
    std::function<std::optional<IOnlineMatch3NetworkClient::Session>()> session;

    static OnlineMatch3Hub FromNakamaController();
};

// The later parts of the match the session hands work to. Every member may be left empty.
struct OnlineMatch3Handoffs {
    // Presents one queued turn result or reshuffle; `done` ends it (empty: ends at once).
    std::function<void(const Json& payload, std::function<void()> done)> presentTurn;
    // Drops the result being presented without ending it (its `done` is never called).
    std::function<void()> stopPresentation;
    std::function<void(const Json& board)> rebuildFromSnapshot;
    std::function<void()> abortPendingPresentation;
    std::function<bool()> isOptimisticSwapInProgress;
    // Plays the local player's accepted swap at once, before the server has answered.
    std::function<void(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY)>
        playOptimisticSwap;
    // Animates a refused swap back, then calls `done` (empty: at once).
    std::function<void(std::function<void()> done)> revertOptimisticSwap;
    std::function<void()> rememberResult;
    std::function<void(const std::string& reason)> connectionLost;
    // The level board for the server's level id and configuration (none when it sent none).
    std::function<void(const std::string& levelId, const Json* levelConfig)> ensureLevelBoard;
    std::function<void()> setUpPresentationBoard;
    // Drops the presentation board and the level board, and clears the board view's clip.
    std::function<void()> releaseBoard;
    std::function<void()> clearClip;
    // The overlay's close: the board view lets go of its layers, effects and tutorials.
    std::function<void()> disposeBoardView;
    std::function<void()> refreshClip;
    std::function<void()> attachGate;
    std::function<bool(const Json& levelConfig)> tryEnterPresentation;
    std::function<void(const Json* visualBoard)> setEnvironment;
};

class OnlineMatch3Controller : public Platform::Component {
public:
    using Command = OnlineMatch3Protocol::ClientCommand;

    explicit OnlineMatch3Controller(std::shared_ptr<IOnlineMatch3NetworkClient> network,
                                    OnlineMatch3Hub hub = OnlineMatch3Hub::FromNakamaController(),
                                    OnlineMatch3CommandSender commandSender = {});
    ~OnlineMatch3Controller() override;
    void OnDestroy() override;

    // ---- set-up and hand-offs ----
    OnlineMatch3Handoffs& Handoffs() { return _handoffs; }
    OnlineMatch3State& State() { return _state; }
    const OnlineMatch3State& State() const { return _state; }
    IOnlineMatch3NetworkClient* NetworkClient() const { return _network.get(); }
    OnlineMatch3CommandSender& CommandSender() { return _commandSender; }
    OnlineMatch3InputGate& InputGate() { return _inputGate; }
    OnlineMatch3LevelConfig& LevelConfig() { return _levelConfig; }
    const OnlineMatch3LevelCatalog& LevelCatalog() const { return _levelCatalog; }
    const Match3::View::BoardViewData& BoardViewData() const { return _boardViewData; }
    const Json* LastLevelConfig() const { return _lastLevelConfig ? &*_lastLevelConfig : nullptr; }
    std::int32_t BoardWidth() const { return _levelConfig.width; }
    std::int32_t BoardHeight() const { return _levelConfig.height; }

    // ---- entry points ----
    // Starts the session of a joined match: resets, wires the socket and asks for the state once.
    Platform::Task<void> BeginMatchAfterJoin(std::string matchId);
    // Creates a match on the server and begins it; needs a connected hub.
    Platform::Task<void> StartOnlineMatch();
    // Continues the match the server still holds for this player ("match3_resume"), or shows a
    // finished one's result once per device. False when there is nothing to resume; fails when
    // the resume call or the entry fails. A failed join becomes a lost connection.
    Platform::Task<bool> TryResumeFromServerAsync();
    // Rejoins a known match by id and asks for its state.
    Platform::Task<void> ReconnectToMatch(std::string matchId);
    // Drops everything a server snapshot is about to replace; version, scores and players stay.
    void ResetForAuthoritativeRecovery();
    // Marks a finished match's result as seen on this device (durably) and ends the lost marks.
    void RememberResult();
    static constexpr const char* ResultSeenKeyPrefix = "OnlineMatch3.ResultSeen.";
    static constexpr const char* MatchUnavailableText = "مسابقه روی سرور در دسترس نیست. لطفاً دوباره تلاش کنید.";
    // The first snapshot of a join: asked again this often, this many times, then the join counts
    // as a lost connection.
    static constexpr double SnapshotRetrySeconds = 5.0;
    static constexpr int SnapshotRetries = 3;
    // Clears the match-scoped state before new matchmaking; a running recovery ends.
    void PrepareForNewMatchmaking();
    // Leaves the current match (a failed leave is only logged) and forgets it.
    Platform::Task<void> LeaveActiveMatchForRematchAsync();
    // Drops a failed session (its error text stays for the screens) and disconnects.
    Platform::Task<void> ResetFailedSessionAsync();
    // The last teardown when the overlay closes; a second call only clears the clip.
    Platform::Task<void> ShutdownForOverlayCloseAsync();
    bool Recovering() const { return _recovering; }
    std::int32_t RecoveryGeneration() const { return _recoveryGeneration; }
    bool NetworkShutdownComplete() const { return _networkShutdownComplete; }
    // The per-frame checks (OnlineMatch3Watchdog runs them on the root): the heartbeat, the
    // command watchdog and the first snapshot's watch.
    void RunPerFrameChecks();
    void BeginPregameCountdown();
    void CompletePregameCountdown();
    void SetPendingDisplayNames(std::optional<PlayerMap<std::string>> names) {
        _names.SetPendingDisplayNames(names ? std::make_shared<PlayerMap<std::string>>(std::move(*names)) : nullptr);
    }
    const PlayerMap<std::string>& MatchDisplayNames() const { return _names.DisplayNames(); }
    // The players' names and avatars of this match (the screens hand theirs in here).
    OnlineMatch3MatchNames& Names() { return _names; }

    bool ForfeitRequested() const { return _forfeitRequested; }
    void SetForfeitRequested(bool requested) { _forfeitRequested = requested; }
    // Sends "forfeit" (the same command id on every call for one match) and waits for the
    // server's match end; fails when the send fails or no end came within 120 waits of 100 ms.
    Platform::Task<void> ForfeitAsync();
    bool IsPregameCountdownActive = false;
    bool PregameCountdownCompleted() const { return _pregameCountdownCompleted; }
    bool HasInitialBoardSync() const { return _hasInitialBoardSync; }
    std::int32_t LastTurnResolvedVersion() const { return _lastTurnResolvedVersion; }
    double LastServerMessageAt() const { return _lastServerMessageAt; }
    double PendingCommandSentAt() const { return _pendingCommandSentAt; }
    // Board snapshots applied so far (each one rebuilds the view-only board).
    int SnapshotRebuildCount() const { return _snapshotRebuildCount; }

    // ---- event routing ----
    // One op-code-2 object: the version rule, then the handler of its type. Never throws.
    // A turn is kept for its presentation: given by value it is moved there, not copied.
    void OnServerEvent(const Json& payload) { RouteServerEvent(payload, nullptr); }
    void OnServerEvent(Json&& payload) { RouteServerEvent(payload, &payload); }
    void OnConnectionLost(const std::string& reason);
    void WireGameplayEvents();
    void UnwireGameplayEvents();

    // ---- input rule ----
    bool ShouldEnableLocalInput() const;
    bool CanAcceptLocalInput() const;
    bool ShouldShowNotYourTurnMessage() const;
    void UpdateInputForCurrentTurn();
    void CloseInputGate() { _inputGate.Close(); }

    // ---- local commands ----
    // The gate's accepted swap and tap: each becomes the one pending command.
    void OnSwapRequested(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY);
    void OnTapRequested(std::int32_t x, std::int32_t y);
    // Sends with one retry of the same command; a second failure rolls it back.
    Platform::Task<void> SendCommandSafeAsync(Command command);
    // Drops the pending command and takes its optimistic swap back; input reopens in this turn.
    void RecoverUnconfirmedCommand();

    // ---- turn queue ----
    bool IsTurnPresentationActive() const { return _turnResultProcessorRunning; }
    OnlineTurnPresentationStep PresentationStep() const { return _presentationStep; }
    const std::string& ActivePresentationMoverId() const { return _presentationMoverId; }
    std::size_t QueuedTurnResultsAfterCurrent() const { return _turnResultQueue.size(); }
    std::string DisplayedTurnPlayerId() const;
    std::int32_t GetDisplayedScore(const std::string& playerId) const;
    const Json* LastTurnResultPayload() const { return _lastTurnResultPayload.get(); }
    bool HasDeferredStateSync() const { return _deferredStateSync.has_value(); }
    bool HasDeferredMatchEnd() const { return _deferredMatchEnd.has_value(); }
    bool HasDisplayedScores() const { return _displayedScores.has_value(); }
    // While scores are displayed (a replay runs): one player's entry, or the whole map.
    void SetDisplayedScore(const std::string& playerId, std::int32_t score);
    void ShowDisplayedScores(PlayerMap<std::int32_t> scores);
    // Empties the queue, rebuilds the newest result's board and runs the completion steps twice:
    // once while the queue still counts as running, then with input opened where the rule allows.
    void ForceFinishTurnPresentation();

private:
    // `owned` is the payload itself when the caller gave it away, else null.
    void RouteServerEvent(const Json& payload, Json* owned);
    static std::shared_ptr<const Json> Keep(const Json& payload, Json* owned);
    void ApplyConnectionStatus(const Json& payload);
    void ApplyStateSync(const Json& payload);
    void ApplyLifecycle(const Json& payload);
    void ApplyNames(const Json& payload);
    void ApplyWinnerFromPayload(const Json& payload, bool isMatchEnd);
    void HandleTurnResolved(const Json& payload, std::int32_t version, Json* owned);
    void HandleSwapRejected(const Json& payload, std::int32_t version);
    void MarkPending(const Command& command);
    static Platform::Task<void> SendCommandSafeCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                                    Command command);
    static Platform::Task<void> ForfeitCore(OnlineMatch3Controller* self, std::weak_ptr<int> life);
    void HandleMatchEnd(const Json& payload, std::int32_t version);
    void HandleBoardReshuffled(const Json& payload, std::int32_t version, Json* owned);
    void SettlePendingCommand();
    void EnterWaitingForTurn();

    void EnqueueTurnResult(std::shared_ptr<const Json> payload);
    void ContinueTurnQueue();
    void FinishTurnQueue();
    void StopTurnPresentation();
    void OnApplyCompleted();
    void SendPresentationAck();

    static Platform::Task<void> BeginMatchAfterJoinCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                                        std::string matchId);
    static Platform::Task<void> StartOnlineMatchCore(OnlineMatch3Controller* self, std::weak_ptr<int> life);
    static Platform::Task<void> RecoverConnectionCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                                      std::int32_t generation);
    static Platform::Task<void> LeaveForRematchCore(OnlineMatch3Controller* self, std::weak_ptr<int> life);
    static Platform::Task<void> ResetFailedCore(OnlineMatch3Controller* self, std::weak_ptr<int> life);
    void StopWatchingLostMatch();
    void WatchFirstSnapshot();
    static Platform::Task<bool> TryResumeCore(OnlineMatch3Controller* self, std::weak_ptr<int> life);
    static Platform::Task<void> ReconnectCore(OnlineMatch3Controller* self, std::weak_ptr<int> life,
                                              std::string matchId);

    std::shared_ptr<int> _life = std::make_shared<int>(0);
    OnlineMatch3State _state;
    std::shared_ptr<IOnlineMatch3NetworkClient> _network;
    OnlineMatch3Hub _hub;
    OnlineMatch3CommandSender _commandSender;
    OnlineMatch3InputGate _inputGate;
    OnlineMatch3Handoffs _handoffs;
    OnlineMatch3LevelConfig _levelConfig;
    Match3::View::BoardViewData _boardViewData;
    OnlineMatch3LevelCatalog _levelCatalog;

    Platform::ScopedConnection _serverEventConnection;
    Platform::ScopedConnection _connectionLostConnection;
    bool _eventsWired = false;

    std::optional<PlayerMap<std::int32_t>> _displayedScores;
    bool _hasInitialBoardSync = false;
    std::int32_t _lastTurnResolvedVersion = 0;
    double _pendingCommandSentAt = -1;
    // Shared with the queue: a result of many operations is copied once.
    std::shared_ptr<const Json> _lastTurnResultPayload;
    std::deque<std::shared_ptr<const Json>> _turnResultQueue;
    std::shared_ptr<const Json> _presentedPayload;  // alive while its presentation runs
    bool _turnResultProcessorRunning = false;
    bool _presentingTurn = false;
    bool _inTurnQueueLoop = false;
    std::int32_t _presentationGeneration = 0;
    OnlineTurnPresentationStep _presentationStep = OnlineTurnPresentationStep::None;
    std::string _presentationMoverId;
    bool _pregameCountdownCompleted = false;
    bool _forfeitRequested = false;
    std::optional<Command> _forfeitCommand;
    Platform::ScopedConnection _swapRequestedConnection;
    Platform::ScopedConnection _tapRequestedConnection;
    std::optional<Json> _lastLevelConfig;
    OnlineMatch3MatchNames _names;
    double _lastServerMessageAt = 0;
    std::optional<Json> _deferredStateSync;
    std::optional<Json> _deferredMatchEnd;
    int _snapshotRebuildCount = 0;
    bool _recovering = false;
    std::int32_t _recoveryGeneration = 0;
    bool _networkShutdownComplete = false;
    // Real time the first snapshot of a join was last asked for (-1: not waiting), and how often.
    double _snapshotAskedAt = -1;
    int _snapshotAsks = 0;
};

}  // namespace Quillmoor::Online
