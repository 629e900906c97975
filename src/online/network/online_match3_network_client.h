#pragma once
// OnlineMatch3NetworkClient: one online match's own realtime socket to the game server, apart
// from the hub's. It connects with retries behind a process-wide gate, creates matches through
// "match3_create", pays the entry and joins (by id, after a create, or from a matchmaker result),
// leaves and disconnects, sends op-code 1 commands and op-code 3 quick-chat payloads, and hands
// on op codes 2 and 4 of the one match it accepted. Main thread only.
//
// Stale work stops by generation: every invalidation raises it, and each operation compares it
// after every wait. One socket is live per process: a new connect closes the one left before.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/online_match3_controller.h"
#include "online/online_match3_network_client.h"
#include "platform/nakama/socket.h"
#include "platform/scene/ref.h"
#include "platform/tasks/cancellation.h"

namespace Quillmoor::Online {

class OnlineMatch3SocketHost;

// The match socket's settings: keep-alive 10 s, the largest message 262,144 bytes.
struct OnlineMatch3NetworkClientOptions {
    Platform::Nakama::SocketOptions socket{std::chrono::seconds(10), std::chrono::seconds(10), 262144};
    std::chrono::milliseconds connectTimeout{8000};
    // Tests wrap the transport; none: the socket makes its own.
    std::function<std::shared_ptr<Platform::Nakama::IWebSocketTransport>(const Platform::Nakama::SocketOptions&)>
        transport;
    // The online level configuration (its target score goes with "match3_create").
    std::function<std::optional<OnlineMatch3LevelConfig>()> levelConfig = [] {
        return OnlineMatch3LevelConfig::LoadDefault();
    };
};

class OnlineMatch3NetworkClient : public IOnlineMatch3NetworkClient {
public:
    static constexpr int ConnectRetryCount = 3;
    static constexpr int ReconnectDelayMs = 350;
    static constexpr std::int64_t OpCodeQuickChatSend = 3;
    static constexpr std::int64_t OpCodeQuickChat = 4;
    static constexpr const char* SocketObjectName = "[Online Match3 Socket]";
    static constexpr const char* RpcResume = "match3_resume";

    using Options = OnlineMatch3NetworkClientOptions;

    OnlineMatch3NetworkClient() : OnlineMatch3NetworkClient(OnlineMatch3Hub::FromNakamaController()) {}
    explicit OnlineMatch3NetworkClient(OnlineMatch3Hub hub, Options options = {});
    ~OnlineMatch3NetworkClient() override;
    OnlineMatch3NetworkClient(const OnlineMatch3NetworkClient&) = delete;
    OnlineMatch3NetworkClient& operator=(const OnlineMatch3NetworkClient&) = delete;

    Platform::Task<bool> EnsureSocketConnectedAsync(ServerClient client, std::optional<Session> session);
    Platform::Task<bool> ConnectAndCreateMatchAsync(ServerClient client, Session session) override;
    Platform::Task<bool> CreateMatchWithBotsAsync(ServerClient client, std::optional<Session> session,
                                                  std::int32_t playerCount, bool fillBots);
    Platform::Task<bool> JoinMatchmakerResultAsync(std::optional<Platform::Nakama::MatchmakerMatched> matched,
                                                   ServerClient client, std::optional<Session> session);
    Platform::Task<void> JoinMatchAsync(ServerClient client, Session session, std::string matchId) override;
    Platform::Task<Json> GetResumeInfoAsync(ServerClient client, Session session) override;
    Platform::Task<void> LeaveCurrentMatchIfAnyAsync() override;
    Platform::Task<void> DisconnectAsync() override;

    Platform::Task<void> SendCommandAsync(const OnlineMatch3Protocol::ClientCommand& command) override;
    Platform::Task<void> RequestStateAsync(OnlineMatch3CommandSender& sender) override;
    Platform::Task<void> SendQuickChatAsync(const Json& payload);

    void ApplyArenaFromMatchLabel(const std::optional<Platform::Nakama::Match>& match);
    void ApplyArenaFromCurrentMatch() { ApplyArenaFromMatchLabel(_currentMatch); }

    bool IsConnected() const override;
    std::string MatchId() const override { return _currentMatch ? _currentMatch->matchId : std::string(); }
    Platform::Nakama::Socket* Socket() const { return _socket.get(); }
    const std::string& AcceptedMatchId() const { return _acceptedMatchId; }
    std::int32_t SessionGeneration() const { return _life->generation; }

    Platform::Event<const Json&> QuickChatReceived;
    Platform::Event<const std::string&> ConnectionError;
    Platform::Event<const Platform::Nakama::MatchmakerMatched&> MatchmakerMatched;

    std::string LastCreatedLevelId;
    std::string LastArenaId;
    std::int32_t LastArenaDisplayNumber = 0;
    std::string LastArenaDisplayName;
    std::string LastVisualBoardName;

    // The process-wide gate and shared socket (the online reset point calls this).
    static void ResetStatics();

    // Whether a destroyed client's coroutines may still touch it; the generation lives here so a
    // check after a wait never reads a destroyed client.
    struct Life {
        bool alive = true;
        std::int32_t generation = 0;
    };

private:
    using Match = Platform::Nakama::Match;

    bool Changed(std::int32_t generation) const { return _life->generation != generation; }
    void InvalidateSession();
    void AttachHandlers();
    void DetachHandlers();
    void CleanupSocketInternal();
    void OnSocketClosed(const std::string& reason);
    void OnReceivedMatchState(const Platform::Nakama::MatchData& data);
    void ApplyArenaFields(const Json& fields);
    void RaiseError(const std::string& text);
    void Accept(Match match);
    static Platform::Task<void> CloseStaleSharedSocketAsync();

    // Coroutine bodies: state by value, the life token checked before `this` after each wait.
    static Platform::Task<bool> EnsureBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                           ServerClient client, std::optional<Session> session);
    static Platform::Task<bool> CreateBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                           ServerClient client, std::optional<Session> session,
                                           std::int32_t playerCount, bool fillBots);
    static Platform::Task<bool> MatchmakerBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                               std::optional<Platform::Nakama::MatchmakerMatched> matched,
                                               ServerClient client, std::optional<Session> session);
    static Platform::Task<void> JoinBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                         ServerClient client, Session session, std::string matchId);
    static Platform::Task<void> LeaveBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life);
    static Platform::Task<void> DisconnectBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life);

    OnlineMatch3Hub _hub;
    Options _options;
    std::shared_ptr<Life> _life = std::make_shared<Life>();
    std::shared_ptr<Platform::Nakama::Socket> _socket;
    Platform::Ref<OnlineMatch3SocketHost> _ownedDispatcher;
    std::optional<Match> _currentMatch;
    std::string _acceptedMatchId;
    bool _handlersAttached = false;
    Platform::CancellationTokenSource _sessionCancellation;
};

}  // namespace Quillmoor::Online
