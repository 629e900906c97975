#include "platform/nakama/socket.h"

#include <mutex>
#include <set>
#include <vector>

#include "platform/nakama/envelope.h"
#include "platform/net/transport_security.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/util/base64.h"

namespace Quillmoor::Platform::Nakama {

using nlohmann::json;

namespace {
// Pushes the server may send that nobody has to listen to; any other name is worth a log line.
const std::set<std::string> kKnownPushes = {"status_presence_event",
                                            "channel_message",
                                            "channel_presence_event",
                                            "matchmaker_matched",
                                            "match_data",
                                            "match_presence_event",
                                            "notifications",
                                            "stream_data",
                                            "stream_presence_event",
                                            "party",
                                            "party_close",
                                            "party_data",
                                            "party_presence_event",
                                            "party_join_request",
                                            "party_leader",
                                            "party_matchmaker_ticket",
                                            "match",
                                            "channel_message_ack",
                                            "pong"};

template <typename T>
void FailLater(TaskCompletionSource<T> done, std::exception_ptr e) {
    MainThread::Post([done, e]() mutable { done.TrySetException(e); });
}
}  // namespace

struct Socket::State : std::enable_shared_from_this<State> {
    enum class Phase { Idle, Connecting, Open, Closed };

    struct Request {
        TaskCompletionSource<Envelope> done;
        ITimerClock::TimerId timer = 0;
        std::string name;
    };

    ClientOptions connection;
    SocketOptions options;
    std::shared_ptr<IWebSocketTransport> transport;
    std::shared_ptr<ITimerClock> clock;
    std::shared_ptr<ILogger> logger;

    Phase phase = Phase::Idle;
    std::uint64_t generation = 0;  // handlers of an older connection do nothing

    std::mutex mutex;  // the pending requests and the cid counter
    std::map<std::string, std::shared_ptr<Request>> pending;
    std::uint64_t nextCid = 1;

    TaskCompletionSource<void> connectDone;
    ITimerClock::TimerId connectTimer = 0;
    ITimerClock::TimerId heartbeatTimer = 0, pongTimer = 0;
    std::string pingCid;
    std::chrono::milliseconds lastReceived{0};

    Event<> connected;
    Event<std::string> closed;
    Event<const SocketError&> error;
    std::map<std::string, std::shared_ptr<Event<const json&>>> pushes;

    void CancelTimer(ITimerClock::TimerId& id) {
        if (id) clock->Cancel(id);
        id = 0;
    }

    std::vector<std::shared_ptr<Request>> TakePending() {
        std::vector<std::shared_ptr<Request>> out;
        std::lock_guard lock(mutex);
        for (auto& [cid, r] : pending) out.push_back(r);
        pending.clear();
        return out;
    }

    void StopTimers(const std::vector<std::shared_ptr<Request>>& requests) {
        CancelTimer(connectTimer);
        CancelTimer(heartbeatTimer);
        CancelTimer(pongTimer);
        pingCid.clear();
        for (auto& r : requests) CancelTimer(r->timer);
    }

    // ---- requests ----
    Task<Envelope> Send(std::string name, json body, bool timed) {
        TaskCompletionSource<Envelope> done;
        auto task = done.GetTask();
        if (phase != Phase::Open) {
            FailLater(done, std::make_exception_ptr(
                                SocketError(SocketErrorKind::Disconnected, "the socket is not connected")));
            return task;
        }
        auto request = std::make_shared<Request>();
        request->done = done;
        request->name = name;
        std::string cid;
        {
            std::lock_guard lock(mutex);
            cid = std::to_string(nextCid++);
            pending.emplace(cid, request);
        }
        if (timed) {
            request->timer =
                clock->Schedule(options.requestTimeout, [weak = weak_from_this(), cid, gen = generation] {
                    if (auto self = weak.lock(); self && self->generation == gen) self->OnRequestTimeout(cid);
                });
        }
        if (!timed) pingCid = cid;  // only the heartbeat's ping waits without a limit of its own
        transport->Send(EncodeEnvelope({cid, std::move(name), std::move(body)}));
        return task;
    }

    void OnRequestTimeout(const std::string& cid) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard lock(mutex);
            auto it = pending.find(cid);
            if (it == pending.end()) return;
            request = it->second;
            pending.erase(it);
        }
        request->timer = 0;
        request->done.TrySetException(
            std::make_exception_ptr(TimeoutError("Socket request " + request->name)));
        ArmHeartbeat();
    }

    // ---- heartbeat ----
    void ArmHeartbeat() {
        if (phase != Phase::Open || heartbeatTimer || !pingCid.empty()) return;
        const auto idle = clock->Now() - lastReceived;
        const auto wait = idle >= options.heartbeat ? std::chrono::milliseconds(0) : options.heartbeat - idle;
        heartbeatTimer = clock->Schedule(wait, [weak = weak_from_this(), gen = generation] {
            if (auto self = weak.lock(); self && self->generation == gen) self->OnHeartbeat();
        });
    }

    void OnHeartbeat() {
        heartbeatTimer = 0;
        if (phase != Phase::Open) return;
        bool busy;
        {
            std::lock_guard lock(mutex);
            busy = !pending.empty();
        }
        const auto idle = clock->Now() - lastReceived;
        if (busy || idle < options.heartbeat) {
            // Waiting requests have their own limits: look again a full period later. Otherwise a
            // frame came since the timer was set: wait out the rest of the idle time.
            const auto wait = busy ? options.heartbeat : options.heartbeat - idle;
            heartbeatTimer = clock->Schedule(wait, [weak = weak_from_this(), gen = generation] {
                if (auto self = weak.lock(); self && self->generation == gen) self->OnHeartbeat();
            });
            return;
        }
        Send("ping", json::object(), false).OnCompleted([] {});  // the pong deadline watches it
        pongTimer = clock->Schedule(options.heartbeat, [weak = weak_from_this(), gen = generation] {
            if (auto self = weak.lock(); self && self->generation == gen) self->OnPongDeadline();
        });
    }

    void OnPongDeadline() {
        pongTimer = 0;
        if (phase != Phase::Open || pingCid.empty()) return;
        transport->Close();
        Drop("heartbeat timeout", SocketErrorKind::Heartbeat, true);
    }

    // ---- transport events ----
    void OnOpen() {
        if (phase != Phase::Connecting) return;
        CancelTimer(connectTimer);
        phase = Phase::Open;
        lastReceived = clock->Now();
        ArmHeartbeat();
        connectDone.TrySetResult();
        connected.Raise();
    }

    void OnConnectTimeout(std::chrono::milliseconds limit) {
        connectTimer = 0;
        if (phase != Phase::Connecting) return;
        ++generation;
        transport->Close();
        phase = Phase::Closed;
        connectDone.TrySetException(std::make_exception_ptr(SocketError(
            SocketErrorKind::Connect, "connect timed out after " + std::to_string(limit.count()) + " ms")));
    }

    void OnTransportClosed(const Net::WebSocketCloseInfo& info) {
        if (phase == Phase::Connecting) {
            CancelTimer(connectTimer);
            phase = Phase::Closed;
            connectDone.TrySetException(std::make_exception_ptr(SocketError(
                SocketErrorKind::Connect,
                info.error.empty() ? "the server closed the socket while it opened" : info.error)));
            return;
        }
        if (phase != Phase::Open) return;
        if (info.clean) {
            std::string reason = "closed by the server";
            if (info.code)
                reason +=
                    " (" + std::to_string(info.code) + (info.reason.empty() ? "" : " " + info.reason) + ")";
            Drop(reason, SocketErrorKind::Disconnected, false);
        } else {
            Drop(info.error.empty() ? "the connection was lost" : info.error, SocketErrorKind::Transport,
                 true);
        }
    }

    // The open socket ended without the owner asking: fail what waits, tell the listeners once.
    void Drop(const std::string& reason, SocketErrorKind kind, bool failure) {
        if (phase != Phase::Open) return;
        phase = Phase::Closed;
        ++generation;
        auto requests = TakePending();
        StopTimers(requests);
        SocketError e(kind, reason);
        for (auto& r : requests) r->done.TrySetException(std::make_exception_ptr(e));
        if (failure) error.Raise(e);
        closed.Raise(reason);
    }

    void OnText(std::string text) {
        if (phase != Phase::Open) return;
        lastReceived = clock->Now();
        if (text.size() > options.maxMessageBytes) {
            transport->Close();
            return Drop("Unable to read data from the transport connection: a message is over the limit of " +
                            std::to_string(options.maxMessageBytes) + " bytes.",
                        SocketErrorKind::Transport, true);
        }
        std::string why;
        auto envelope = DecodeEnvelope(text, &why);
        if (!envelope) {
            logger->WarnFormat("Dropped a socket frame ({0}): {1}", {why, LogExcerpt(text)});
            return;
        }
        if (!envelope->cid.empty()) return OnReply(std::move(*envelope), text);
        auto listeners = pushes.find(envelope->name);
        if (listeners != pushes.end()) {
            auto event = listeners->second;  // a listener may add listeners while this runs
            event->Raise(envelope->body);
        } else if (!kKnownPushes.count(envelope->name)) {
            logger->WarnFormat("Dropped an unknown socket message: {0}", {LogExcerpt(text)});
        }
    }

    void OnReply(Envelope envelope, const std::string& text) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard lock(mutex);
            auto it = pending.find(envelope.cid);
            if (it != pending.end()) {
                request = it->second;
                pending.erase(it);
            }
        }
        if (!request) {
            logger->WarnFormat("Dropped a socket reply for an unknown cid: {0}", {LogExcerpt(text)});
            return;
        }
        CancelTimer(request->timer);
        if (envelope.cid == pingCid) {
            pingCid.clear();
            CancelTimer(pongTimer);
        }
        if (envelope.name == "error") {
            int code = 0;  // the server leaves a code of 0 out
            std::string message;
            if (envelope.body.is_object()) {
                if (auto c = envelope.body.find("code"); c != envelope.body.end() && c->is_number_integer())
                    code = c->get<int>();
                if (auto m = envelope.body.find("message"); m != envelope.body.end() && m->is_string())
                    message = m->get<std::string>();
            }
            request->done.TrySetException(
                std::make_exception_ptr(SocketError(SocketErrorKind::Server, message, code)));
        } else {
            request->done.TrySetResult(std::move(envelope));
        }
        ArmHeartbeat();
    }
};

Socket::Socket(const ClientOptions& connection, std::shared_ptr<IWebSocketTransport> transport,
               std::shared_ptr<ITimerClock> clock, std::shared_ptr<ILogger> logger, SocketOptions options)
    : state_(std::make_shared<State>()) {
    state_->connection = connection;
    state_->options = options;
    if (!transport) {
        Net::WebSocketOptions ws;
        ws.maxMessageBytes = options.maxMessageBytes;
        ws.caFile = connection.caFile;
        ws.allowInsecure = connection.allowInsecure;
        transport = std::make_shared<BeastWebSocketTransport>(ws);
    }
    state_->transport = std::move(transport);
    state_->clock = clock ? std::move(clock) : RealTimerClock::Shared();
    state_->logger = logger ? std::move(logger) : std::make_shared<NullLogger>();
}

Socket::~Socket() {
    Close();
}

std::string Socket::BuildUrl(const ClientOptions& connection, const std::string& token, bool appearOnline,
                             const std::string& lang) {
    const bool v6 = connection.host.find(':') != std::string::npos;
    return std::string(connection.scheme == "https" ? "wss" : "ws") + "://" +
           (v6 ? "[" + connection.host + "]" : connection.host) + ":" + std::to_string(connection.port) +
           "/ws?lang=" + PercentEncode(lang) + "&status=" + (appearOnline ? "true" : "false") +
           "&token=" + PercentEncode(token);
}

Task<void> Socket::ConnectAsync(const Session& session, bool appearOnline, std::chrono::milliseconds timeout,
                                std::string lang) {
    auto& s = *state_;
    if (s.phase == State::Phase::Connecting || s.phase == State::Phase::Open) {
        TaskCompletionSource<void> done;
        FailLater(done, std::make_exception_ptr(
                            SocketError(SocketErrorKind::Connect, "the socket is already connected")));
        return done.GetTask();
    }
    s.connectDone = TaskCompletionSource<void>();
    auto task = s.connectDone.GetTask();
    const std::string scheme = s.connection.scheme == "https" ? "wss" : "ws";
    if (auto why = Net::CheckTransportSecurity(scheme, s.connection.host, s.connection.allowInsecure)) {
        FailLater(s.connectDone, std::make_exception_ptr(SocketError(SocketErrorKind::Connect, *why)));
        return task;
    }
    s.phase = State::Phase::Connecting;
    const auto gen = ++s.generation;
    std::weak_ptr<State> weak = state_;
    s.connectTimer = s.clock->Schedule(timeout, [weak, gen, timeout] {
        if (auto self = weak.lock(); self && self->generation == gen) self->OnConnectTimeout(timeout);
    });
    Net::WebSocketHandlers handlers;
    handlers.onOpen = [weak, gen] {
        if (auto self = weak.lock(); self && self->generation == gen) self->OnOpen();
    };
    handlers.onText = [weak, gen](std::string text) {
        if (auto self = weak.lock(); self && self->generation == gen) self->OnText(std::move(text));
    };
    handlers.onClosed = [weak, gen](const Net::WebSocketCloseInfo& info) {
        if (auto self = weak.lock(); self && self->generation == gen) self->OnTransportClosed(info);
    };
    s.transport->Connect(BuildUrl(s.connection, session.AuthToken(), appearOnline, lang),
                         std::move(handlers));
    return task;
}

void Socket::Close() {
    auto& s = *state_;
    if (s.phase != State::Phase::Connecting && s.phase != State::Phase::Open) return;
    const bool wasConnecting = s.phase == State::Phase::Connecting;
    s.phase = State::Phase::Closed;
    ++s.generation;
    auto requests = s.TakePending();
    s.StopTimers(requests);
    s.transport->Close();
    // No event fires here or later; what still waited fails at the next drain.
    SocketError closed(SocketErrorKind::Disconnected, "the socket was closed");
    for (auto& r : requests) FailLater(r->done, std::make_exception_ptr(closed));
    if (wasConnecting)
        FailLater(s.connectDone, std::make_exception_ptr(SocketError(
                                     SocketErrorKind::Connect, "the socket was closed while it opened")));
}

bool Socket::IsConnected() const {
    return state_->phase == State::Phase::Open;
}

Task<Envelope> Socket::SendAsync(std::string name, json body) {
    return state_->Send(std::move(name), std::move(body), true);
}

void Socket::SendWithoutReply(std::string name, json body) {
    if (state_->phase != State::Phase::Open) return;
    state_->transport->Send(EncodeEnvelope({"", std::move(name), std::move(body)}));
}

Task<RpcResult> Socket::RpcAsync(std::string id, std::string payload) {
    auto task = SendAsync("rpc", json{{"id", id}, {"payload", std::move(payload)}});
    Envelope reply;
    try {
        reply = co_await task;
    } catch (...) {
        LogRpcFailure(*state_->logger, id, std::current_exception());
        throw;
    }
    RpcResult result;
    result.id = id;
    if (reply.body.is_object()) {
        if (auto it = reply.body.find("payload"); it != reply.body.end() && it->is_string())
            result.payload = it->get<std::string>();
    }
    co_return result;
}

Task<void> Socket::UpdateStatusAsync(std::optional<std::string> status) {
    json body = json::object();
    if (status) body["status"] = *status;
    auto task = SendAsync("status_update", std::move(body));
    co_await task;
}

Task<void> Socket::PingAsync() {
    auto task = SendAsync("ping", json::object());
    co_await task;
}

namespace {
json MetadataJson(const std::map<std::string, std::string>& metadata) {
    json out = json::object();
    for (const auto& [k, v] : metadata) out[k] = v;
    return out;
}

Match MatchOf(const Envelope& reply) {
    if (!reply.body.is_object()) throw ReplyError("the match reply is not an object");
    return ApiCodec::ReadMatch(reply.body);
}
}  // namespace

Task<Match> Socket::JoinMatchAsync(std::string matchId, std::map<std::string, std::string> metadata) {
    json body{{"match_id", std::move(matchId)}};
    if (!metadata.empty()) body["metadata"] = MetadataJson(metadata);
    auto task = SendAsync("match_join", std::move(body));
    Envelope reply = co_await task;
    co_return MatchOf(reply);
}

Task<Match> Socket::JoinMatchByTokenAsync(std::string token, std::map<std::string, std::string> metadata) {
    json body{{"token", std::move(token)}};
    if (!metadata.empty()) body["metadata"] = MetadataJson(metadata);
    auto task = SendAsync("match_join", std::move(body));
    Envelope reply = co_await task;
    co_return MatchOf(reply);
}

Task<void> Socket::LeaveMatchAsync(std::string matchId) {
    auto task = SendAsync("match_leave", json{{"match_id", std::move(matchId)}});
    co_await task;
}

void Socket::SendMatchData(const std::string& matchId, std::int64_t opCode, std::string_view data, bool reliable) {
    json body{{"match_id", matchId}, {"op_code", std::to_string(opCode)}};
    if (!data.empty()) body["data"] = Base64Encode(data);
    if (reliable) body["reliable"] = true;
    SendWithoutReply("match_data_send", std::move(body));
}

Task<MatchmakerTicket> Socket::AddMatchmakerAsync(MatchmakerAdd request) {
    json body{{"min_count", request.minCount}, {"max_count", request.maxCount}, {"query", request.query}};
    if (!request.stringProperties.empty()) body["string_properties"] = MetadataJson(request.stringProperties);
    if (!request.numericProperties.empty()) {
        json numeric = json::object();
        for (const auto& [k, v] : request.numericProperties) numeric[k] = v;
        body["numeric_properties"] = std::move(numeric);
    }
    if (request.countMultiple) body["count_multiple"] = *request.countMultiple;
    auto task = SendAsync("matchmaker_add", std::move(body));
    Envelope reply = co_await task;
    if (reply.name != "matchmaker_ticket" || !reply.body.is_object())
        throw ReplyError("matchmaker_add was not answered with a ticket");
    MatchmakerTicket ticket;
    if (auto it = reply.body.find("ticket"); it != reply.body.end() && it->is_string())
        ticket.ticket = it->get<std::string>();
    co_return ticket;
}

Task<void> Socket::RemoveMatchmakerAsync(std::string ticket) {
    auto task = SendAsync("matchmaker_remove", json{{"ticket", std::move(ticket)}});
    co_await task;
}

Connection Socket::OnMatchData(std::function<void(const MatchData&)> listener,
                               std::function<void(const std::string&)> unreadable) {
    std::weak_ptr<State> weak = state_;
    return OnPush("match_data", [weak, listener = std::move(listener), unreadable = std::move(unreadable)](
                                    const json& body) {
        MatchData data;
        try {
            data = ApiCodec::ReadMatchData(body);
        } catch (const std::exception& e) {
            if (unreadable) return unreadable(e.what());
            if (auto self = weak.lock()) self->logger->WarnFormat("Dropped match data: {0}", {e.what()});
            return;
        }
        listener(data);
    });
}

Connection Socket::OnMatchmakerMatched(std::function<void(const MatchmakerMatched&)> listener) {
    std::weak_ptr<State> weak = state_;
    return OnPush("matchmaker_matched", [weak, listener = std::move(listener)](const json& body) {
        MatchmakerMatched matched;
        try {
            matched = ApiCodec::ReadMatchmakerMatched(body);
        } catch (const std::exception& e) {
            if (auto self = weak.lock()) self->logger->WarnFormat("Dropped a matchmaker result: {0}", {e.what()});
            return;
        }
        listener(matched);
    });
}

// ---- chat and status ----

namespace {
template <typename T>
T ReplyOf(const Envelope& reply, const char* name, T (*read)(const Json&)) {
    if (reply.name != name) throw ReplyError(std::string("the reply is not `") + name + "`");
    return read(reply.body);
}
json IdList(const std::vector<std::string>& ids) {
    json out = json::array();
    for (const auto& id : ids) out.push_back(id);
    return out;
}
}  // namespace

Task<Channel> Socket::JoinChatAsync(std::string target, ChannelType type, bool persistence, bool hidden) {
    auto task = SendAsync("channel_join", json{{"target", std::move(target)},
                                                {"type", static_cast<int>(type)},
                                                {"persistence", persistence},
                                                {"hidden", hidden}});
    Envelope reply = co_await task;
    co_return ReplyOf(reply, "channel", &ApiCodec::ReadChannel);
}

Task<void> Socket::LeaveChatAsync(std::string channelId) {
    auto task = SendAsync("channel_leave", json{{"channel_id", std::move(channelId)}});
    co_await task;
}

Task<ChannelMessageAck> Socket::WriteChatMessageAsync(std::string channelId, std::string content) {
    auto task =
        SendAsync("channel_message_send", json{{"channel_id", std::move(channelId)}, {"content", std::move(content)}});
    Envelope reply = co_await task;
    co_return ReplyOf(reply, "channel_message_ack", &ApiCodec::ReadChannelMessageAck);
}

Task<ChannelMessageAck> Socket::UpdateChatMessageAsync(std::string channelId, std::string messageId,
                                                       std::string content) {
    auto task = SendAsync("channel_message_update", json{{"channel_id", std::move(channelId)},
                                                          {"message_id", std::move(messageId)},
                                                          {"content", std::move(content)}});
    Envelope reply = co_await task;
    co_return ReplyOf(reply, "channel_message_ack", &ApiCodec::ReadChannelMessageAck);
}

Task<ChannelMessageAck> Socket::RemoveChatMessageAsync(std::string channelId, std::string messageId) {
    auto task = SendAsync("channel_message_remove",
                          json{{"channel_id", std::move(channelId)}, {"message_id", std::move(messageId)}});
    Envelope reply = co_await task;
    co_return ReplyOf(reply, "channel_message_ack", &ApiCodec::ReadChannelMessageAck);
}

Task<Status> Socket::FollowUsersAsync(std::vector<std::string> userIds, std::vector<std::string> usernames) {
    json body = json::object();
    if (!userIds.empty()) body["user_ids"] = IdList(userIds);
    if (!usernames.empty()) body["usernames"] = IdList(usernames);
    auto task = SendAsync("status_follow", std::move(body));
    Envelope reply = co_await task;
    co_return ReplyOf(reply, "status", &ApiCodec::ReadStatus);
}

Task<void> Socket::UnfollowUsersAsync(std::vector<std::string> userIds) {
    auto task = SendAsync("status_unfollow", json{{"user_ids", IdList(userIds)}});
    co_await task;
}

namespace {
// A push listener that reads the body first; what does not read is logged and dropped.
template <typename T>
std::function<void(const json&)> TypedPush(std::weak_ptr<Socket::State> weak, const char* what,
                                           T (*read)(const Json&), std::function<void(const T&)> listener) {
    return [weak, what, read, listener = std::move(listener)](const json& body) {
        T value;
        try {
            value = read(body);
        } catch (const std::exception& e) {
            if (auto self = weak.lock()) self->logger->WarnFormat("Dropped {0}: {1}", {what, LogExcerpt(e.what())});
            return;
        }
        listener(value);
    };
}
}  // namespace

Connection Socket::OnChannelMessage(std::function<void(const ChannelMessage&)> listener) {
    return OnPush("channel_message",
                  TypedPush(std::weak_ptr<State>(state_), "a channel message", &ApiCodec::ReadChannelMessage,
                            std::move(listener)));
}

Connection Socket::OnChannelPresence(std::function<void(const ChannelPresenceEvent&)> listener) {
    return OnPush("channel_presence_event",
                  TypedPush(std::weak_ptr<State>(state_), "a channel presence event",
                            &ApiCodec::ReadChannelPresenceEvent, std::move(listener)));
}

Connection Socket::OnStatusPresence(std::function<void(const StatusPresenceEvent&)> listener) {
    return OnPush("status_presence_event",
                  TypedPush(std::weak_ptr<State>(state_), "a status presence event",
                            &ApiCodec::ReadStatusPresenceEvent, std::move(listener)));
}

Connection Socket::OnNotification(std::function<void(const Notification&)> listener) {
    // The whole batch reads before any callback, so a damaged batch delivers none of it.
    using Batch = std::vector<Notification>;
    std::function<void(const Batch&)> each = [listener = std::move(listener)](const Batch& batch) {
        for (const auto& n : batch) listener(n);
    };
    return OnPush("notifications", TypedPush(std::weak_ptr<State>(state_), "a notification batch",
                                             &ApiCodec::ReadNotifications, std::move(each)));
}

Connection Socket::OnPush(const std::string& name, std::function<void(const json&)> listener) {
    auto& event = state_->pushes[name];
    if (!event) event = std::make_shared<Event<const json&>>();
    return event->Subscribe(std::move(listener));
}

EventSink<> Socket::Connected() {
    return state_->connected.Sink();
}
EventSink<std::string> Socket::Closed() {
    return state_->closed.Sink();
}
EventSink<const SocketError&> Socket::Error() {
    return state_->error.Sink();
}

}  // namespace Quillmoor::Platform::Nakama
