#pragma once
// Socket: one realtime connection to the game server (JSON envelopes over a WebSocket).
//   ConnectAsync opens ws(s)://host:port/ws?lang=…&status=…&token=… and ends once the socket is open.
//   Requests carry cid "1", "2", … and end with the reply of their cid; an `error` envelope fails
//   that request alone with a Server SocketError. Pushes (no cid) go to the listeners of their
//   message name, in order.
//   Heartbeat: after 10 s without a frame and with nothing pending a `ping` goes out; no answer
//   within 10 s more closes the socket with "heartbeat timeout".
//   A drop fails every pending request and raises Closed once. Every continuation, event and push
//   runs on the main thread; nothing runs inside ConnectAsync or Close, and no event or push after
//   Close returns (requests still pending then fail at a later drain).
//   An unreadable frame, an unknown envelope or a reply to an unknown cid is logged (200
//   characters) and dropped.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/nakama/api_types.h"
#include "platform/nakama/client.h"
#include "platform/nakama/envelope.h"
#include "platform/nakama/errors.h"
#include "platform/nakama/session.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform::Nakama {

struct SocketOptions {
    std::chrono::milliseconds heartbeat{10000};  // idle time before a ping, and the wait for its pong
    std::chrono::milliseconds requestTimeout{10000};
    std::size_t maxMessageBytes = 4 * 1024 * 1024;
};

class Socket {
public:
    // The address, TLS settings and insecure-transport permission come from the client options
    // (http → ws, https → wss). Without a transport the Beast one is made.
    explicit Socket(const ClientOptions& connection, std::shared_ptr<IWebSocketTransport> transport = nullptr,
                    std::shared_ptr<ITimerClock> clock = nullptr, std::shared_ptr<ILogger> logger = nullptr,
                    SocketOptions options = {});
    ~Socket();  // closes without raising anything
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    Task<void> ConnectAsync(const Session& session, bool appearOnline = false,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10),
                            std::string lang = "en");
    void Close();
    bool IsConnected() const;

    // A request of any message; the reply envelope (its name is empty for a bare reply).
    Task<Envelope> SendAsync(std::string name, nlohmann::json body);
    // A message without cid; nothing comes back.
    void SendWithoutReply(std::string name, nlohmann::json body);

    Task<RpcResult> RpcAsync(std::string id, std::string payload);
    Task<void> UpdateStatusAsync(std::optional<std::string> status);
    Task<void> PingAsync();

    // ---- matches ----
    // `match_join` by id or by a matchmaker token, answered by `match`; a refusal is a Server
    // SocketError with the server's code and message (4 not found, 5 refused, 3 a bad id/token).
    Task<Match> JoinMatchAsync(std::string matchId, std::map<std::string, std::string> metadata = {});
    Task<Match> JoinMatchByTokenAsync(std::string token, std::map<std::string, std::string> metadata = {});
    Task<void> LeaveMatchAsync(std::string matchId);
    // `match_data_send` without a cid (nothing comes back): op code as a decimal string, data as
    // base64. Nothing goes out unless the socket is open.
    void SendMatchData(const std::string& matchId, std::int64_t opCode, std::string_view data,
                       bool reliable = true);
    Task<MatchmakerTicket> AddMatchmakerAsync(MatchmakerAdd request);
    Task<void> RemoveMatchmakerAsync(std::string ticket);
    // Typed pushes. One that does not read goes to `unreadable` with the reason (or is logged
    // and dropped without one).
    Connection OnMatchData(std::function<void(const MatchData&)> listener,
                           std::function<void(const std::string& why)> unreadable = {});
    Connection OnMatchmakerMatched(std::function<void(const MatchmakerMatched&)> listener);

    // ---- chat and status ----
    // `channel_join`, answered by `channel`; a refusal is a Server SocketError with the server's text.
    Task<Channel> JoinChatAsync(std::string target, ChannelType type, bool persistence = false,
                                bool hidden = false);
    Task<void> LeaveChatAsync(std::string channelId);
    // `content` is JSON text (an object); the sender's own `channel_message` push comes first.
    Task<ChannelMessageAck> WriteChatMessageAsync(std::string channelId, std::string content);
    Task<ChannelMessageAck> UpdateChatMessageAsync(std::string channelId, std::string messageId,
                                                   std::string content);
    Task<ChannelMessageAck> RemoveChatMessageAsync(std::string channelId, std::string messageId);
    // `status_follow` by ids and/or user names, answered by `status` (nobody online: no presences).
    Task<Status> FollowUsersAsync(std::vector<std::string> userIds, std::vector<std::string> usernames = {});
    Task<void> UnfollowUsersAsync(std::vector<std::string> userIds);
    // Typed pushes; one that does not read is logged and dropped. A `notifications` push calls the
    // listener once per notification, in the batch's order.
    Connection OnChannelMessage(std::function<void(const ChannelMessage&)> listener);
    Connection OnChannelPresence(std::function<void(const ChannelPresenceEvent&)> listener);
    Connection OnStatusPresence(std::function<void(const StatusPresenceEvent&)> listener);
    Connection OnNotification(std::function<void(const Notification&)> listener);

    // Pushes of one message name (the message member of the envelope).
    Connection OnPush(const std::string& name, std::function<void(const nlohmann::json& body)> listener);

    EventSink<> Connected();
    EventSink<std::string> Closed();        // the reason
    EventSink<const SocketError&> Error();  // a failure of the open socket

    // The address ConnectAsync opens (tests check its form; it holds the token: never log it).
    static std::string BuildUrl(const ClientOptions& connection, const std::string& token, bool appearOnline,
                                const std::string& lang);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace Quillmoor::Platform::Nakama
