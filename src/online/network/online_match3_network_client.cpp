/*
 * Keeps a client's realtime match connection: connects the socket, creates or joins a match, pays
 * its entry and passes incoming events on. Async calls hand `this` and a shared Life to a body
 * function, so that a body resumed after a wait can tell whether the client still exists and still
 * wants the result. Connect, disconnect and leave take turns through one shared gate, and a new
 * connect first closes the socket another client left registered. Creating runs in order: connect,
 * create RPC, connection check, payment, accepted id, join. Incoming data is checked against the
 * accepted id before it is raised.
 */
#include "online/network/online_match3_network_client.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "online/economy/online_match3_entry_fee.h"
#include "online/online_log.h"
#include "online/online_match3_command_sender.h"
#include "platform/nakama/errors.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/async_gate.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Online {

namespace Nk = Platform::Nakama;
using Platform::Task;

// The scene object that owns a match socket and its push subscriptions; destroyed at clean-up.
class OnlineMatch3SocketHost : public Platform::Component {
public:
    std::shared_ptr<Nk::Socket> socket;
    // Clearing this list drops the handlers, which capture the client's raw pointer.
    std::shared_ptr<std::vector<Platform::ScopedConnection>> subscriptions =
        std::make_shared<std::vector<Platform::ScopedConnection>>();
};

namespace {

const char* const kInvalidInvite = "دعوت معتبر نیست یا ساخت مسابقه ناموفق بود؛ دوباره دعوت بفرستید.";
const char* const kNotInMatch = "Not connected to match";
constexpr double kReconnectDelaySeconds = OnlineMatch3NetworkClient::ReconnectDelayMs / 1000.0;

struct Statics {
    // One gate for all clients, so connecting, disconnecting and leaving do not overlap even
    // between two of them. Held by pointer, so ResetStatics can replace the struct by assignment.
    std::unique_ptr<Platform::AsyncGate> gate = std::make_unique<Platform::AsyncGate>();
    // The socket any client connected last, and whose it is.
    std::weak_ptr<Nk::Socket> shared;
    // Weak, so the registry does not prolong the owner's Life. The callback below captures the
    // owner's raw pointer, so this must be locked and its alive flag read before calling it.
    std::weak_ptr<OnlineMatch3NetworkClient::Life> sharedOwnerLife;
    std::function<void(const std::shared_ptr<Nk::Socket>&)> sharedOwnerClosed;
};

Statics& S() {
    static Statics statics;
    return statics;
}

// The text for the player or the log: the server's or the library's message, without prefixes.
std::string MessageOf(const std::exception& e) {
    if (auto* s = dynamic_cast<const Nk::SocketError*>(&e)) return s->Message();
    if (auto* a = dynamic_cast<const Nk::ApiError*>(&e); a && !a->Message().empty()) return a->Message();
    return e.what();
}

// The whole failure: its text and every cause nested in it.
void AppendCauses(const std::exception& e, std::string& out) {
    // A nesting error made outside a handler holds nothing: rethrowing that would terminate.
    const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
    if (!nested || !nested->nested_ptr()) return;
    try {
        // Each level goes one cause deeper: A wrapping B wrapping C gives "A", then a line for B
        // and a line for C. A cause that is not a std::exception ends the chain silently.
        nested->rethrow_nested();
    } catch (const std::exception& inner) {
        out += "\n  caused by: ";
        out += inner.what();
        AppendCauses(inner, out);
    } catch (...) {
    }
}

std::string FullText(const std::exception& e) {
    std::string out = e.what();
    AppendCauses(e, out);
    return out;
}

bool IsBlank(const std::string& text) {
    // The unsigned type matters: std::isspace is undefined for most negative values, which bytes
    // above 0x7F can give as plain char.
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

}  // namespace

void OnlineMatch3NetworkClient::ResetStatics() {
    S() = Statics{};
}

OnlineMatch3NetworkClient::OnlineMatch3NetworkClient(OnlineMatch3Hub hub, Options options)
    : _hub(std::move(hub)), _options(std::move(options)) {}

// Bodies still waiting hold their own reference to the Life, so `alive` and `generation` must
// change before the client goes: that is how they learn not to touch it. The clean-up does not
// wait for the gate, since a destructor cannot await.
OnlineMatch3NetworkClient::~OnlineMatch3NetworkClient() {
    _life->alive = false;
    ++_life->generation;
    _sessionCancellation.Cancel();
    CleanupSocketInternal();
}

bool OnlineMatch3NetworkClient::IsConnected() const {
    return _socket && _socket->IsConnected();
}

// ---- lifecycle ----

void OnlineMatch3NetworkClient::RaiseError(const std::string& text) {
    ConnectionError.Raise(text);
}

// Makes running attempts outdated: their remembered generation no longer matches, and a create RPC
// under way is cancelled. The socket is not closed here; that is left to CleanupSocketInternal.
void OnlineMatch3NetworkClient::InvalidateSession() {
    ++_life->generation;
    _sessionCancellation.Cancel();
    _currentMatch.reset();
    _acceptedMatchId.clear();
    LastCreatedLevelId.clear();
    LastArenaId.clear();
    LastArenaDisplayName.clear();
    LastVisualBoardName.clear();
    LastArenaDisplayNumber = 0;
}

void OnlineMatch3NetworkClient::AttachHandlers() {
    auto* host = _ownedDispatcher.Get();
    // The flag prevents a second set of subscriptions, which would raise each event twice. The
    // handlers capture `this`, so they must be cleared before the client goes.
    if (!_socket || !host || _handlersAttached) return;
    host->subscriptions->emplace_back(_socket->OnMatchData(
        [this](const Nk::MatchData& data) { OnReceivedMatchState(data); },
        [](const std::string& why) { OnlineLog::Error("Failed to parse server event: " + why); }));
    host->subscriptions->emplace_back(
        _socket->OnMatchmakerMatched([this](const Nk::MatchmakerMatched& m) { MatchmakerMatched.Raise(m); }));
    host->subscriptions->emplace_back(
        _socket->Closed().Subscribe([this](std::string reason) { OnSocketClosed(reason); }));
    _handlersAttached = true;
}

void OnlineMatch3NetworkClient::DetachHandlers() {
    if (!_handlersAttached) return;
    if (auto* host = _ownedDispatcher.Get()) host->subscriptions->clear();
    _handlersAttached = false;
}

// Closes and forgets this client's socket, its host object and its match. It leaves the generation
// alone, so EnsureBody can call it between attempts without outdating itself.
void OnlineMatch3NetworkClient::CleanupSocketInternal() {
    if (!_socket) return;
    // A second reference keeps the socket alive and comparable after the host and the member let
    // go of theirs.
    auto closing = _socket;
    DetachHandlers();
    // The library's close is immediate and raises nothing: no wait to bound here.
    if (closing->IsConnected()) closing->Close();
    if (auto* host = _ownedDispatcher.Get()) {
        host->subscriptions->clear();
        host->socket.reset();
        host->sceneObject().SetActive(false);
        Platform::Destroy(host->sceneObject());
    }
    _ownedDispatcher = nullptr;
    if (_socket == closing) _socket.reset();
    // Another client may have registered a newer socket meanwhile; its entry must stay.
    if (S().shared.lock() == closing) {
        S().shared.reset();
        S().sharedOwnerLife.reset();
        S().sharedOwnerClosed = nullptr;
    }
    _currentMatch.reset();
    _acceptedMatchId.clear();
}

// State is cleared before listeners hear of the loss, so a listener that reconnects at once starts
// with the new generation and its state is not wiped afterwards.
void OnlineMatch3NetworkClient::OnSocketClosed(const std::string& reason) {
    OnlineLog::Info("Socket closed: " + reason);
    InvalidateSession();
    ConnectionLost.Raise(reason);
}

Task<void> OnlineMatch3NetworkClient::CloseStaleSharedSocketAsync() {
    auto stale = S().shared.lock();
    auto ownerLife = S().sharedOwnerLife.lock();
    auto ownerClosed = S().sharedOwnerClosed;
    // With no earlier socket or owner there is nothing to settle, and the connect skips the pause.
    if (!stale && !ownerLife) co_return;
    if (stale && stale->IsConnected()) {
        stale->Close();
        // Its owner hears of the close as it would of one from the far side (our close raises
        // nothing), after this step, on the main thread.
        if (ownerLife && ownerClosed) {
            std::weak_ptr<Life> weak = ownerLife;
            // The post keeps its own reference to the socket, which the owner's callback compares
            // with its current one; if the owner has a newer socket by then, the notice does
            // nothing.
            Platform::MainThread::Post([weak, ownerClosed, stale] {
                if (auto life = weak.lock(); life && life->alive) ownerClosed(stale);
            });
        }
    }
    S().shared.reset();
    S().sharedOwnerLife.reset();
    S().sharedOwnerClosed = nullptr;
    auto pause = Platform::DelayRealtime(kReconnectDelaySeconds);
    co_await pause;
}

Task<bool> OnlineMatch3NetworkClient::EnsureSocketConnectedAsync(ServerClient client, std::optional<Session> session) {
    // The body gets its own shared copy of the Life, because it may resume after this client is
    // destroyed; the other public calls that start a body do the same.
    return EnsureBody(this, _life, std::move(client), std::move(session));
}

Task<bool> OnlineMatch3NetworkClient::EnsureBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                                 ServerClient client, std::optional<Session> session) {
    if (!client || !session) {
        self->RaiseError("Nakama client or session is missing.");
        co_return false;
    }
    // Remembered before the first wait, so a disconnect or destruction during the wait for the
    // gate is noticed.
    const std::int32_t generation = life->generation;
    auto acquire = S().gate->AcquireAsync();
    auto permit = co_await acquire;  // released however this ends
    if (life->generation != generation) co_return false;
    // InvalidateSession leaves the source cancelled; without a fresh one the next create RPC would
    // start with a cancelled token.
    if (self->_sessionCancellation.IsCancellationRequested()) self->_sessionCancellation = {};
    if (self->_socket && self->_socket->IsConnected()) co_return true;

    auto stale = CloseStaleSharedSocketAsync();
    co_await stale;
    if (life->generation != generation) co_return false;
    // A socket the far side closed is still held here and must go before a new one is made.
    if (self->_socket) self->CleanupSocketInternal();

    for (int attempt = 1; attempt <= ConnectRetryCount; ++attempt) {
        auto transport = self->_options.transport ? self->_options.transport(self->_options.socket) : nullptr;
        auto socket = std::make_shared<Nk::Socket>(client->Options(), std::move(transport), nullptr, nullptr,
                                                   self->_options.socket);
        auto& object = Platform::SceneObject::Create(SocketObjectName);
        Platform::DontDestroyOnLoad(object);
        auto& host = object.AddComponent<OnlineMatch3SocketHost>();
        host.socket = socket;
        self->_ownedDispatcher = &host;
        self->_socket = socket;
        self->AttachHandlers();
        // Registered before the connect, so the next client through the gate finds it; after a
        // failed attempt CleanupSocketInternal removes the entry.
        S().shared = socket;
        S().sharedOwnerLife = life;
        S().sharedOwnerClosed = [self](const std::shared_ptr<Nk::Socket>& closed) {
            // A socket already replaced or detached is ignored, so an old notice cannot end a
            // newer session.
            if (self->_socket == closed && self->_handlersAttached)
                self->OnSocketClosed("the socket was closed for a newer match connection");
        };

        // The texts are carried out of the handler because co_await is not allowed inside a catch
        // block, and a retry has to wait.
        std::string message, full;
        try {
            auto connect = socket->ConnectAsync(*session, true, self->_options.connectTimeout, "en");
            co_await connect;
        } catch (const std::exception& e) {
            message = MessageOf(e);
            full = FullText(e);
            if (message.empty()) message = e.what();
        }
        // On a mismatch the client may be gone, so `self` is not touched; a disconnect or the
        // destructor removes the socket itself.
        if (life->generation != generation) co_return false;
        if (full.empty()) {
            OnlineLog::Info("Socket connected");
            co_return true;
        }
        // Failures before the last are logged as warnings and retried after the pause, with a new
        // socket and host; the last one is raised as a ConnectionError.
        if (attempt < ConnectRetryCount) {
            OnlineLog::Warn("Socket connect attempt " + std::to_string(attempt) + "/" +
                            std::to_string(ConnectRetryCount) + " failed: " + message);
            self->CleanupSocketInternal();
            auto pause = Platform::DelayRealtime(kReconnectDelaySeconds);
            co_await pause;
            if (life->generation != generation) co_return false;
            continue;
        }
        OnlineLog::Error("Socket connect failed: " + message + "\n" + full);
        self->RaiseError(message);
        self->CleanupSocketInternal();
    }
    co_return false;
}

Task<void> OnlineMatch3NetworkClient::DisconnectAsync() {
    return DisconnectBody(this, _life);
}

Task<void> OnlineMatch3NetworkClient::DisconnectBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life) {
    // Invalidated before the gate, so a connect in progress stops at its next generation check and
    // frees the gate sooner.
    self->InvalidateSession();
    auto acquire = S().gate->AcquireAsync();
    auto permit = co_await acquire;
    // Tests `alive` and not the generation: a second disconnect moves the generation, yet the
    // socket still has to be closed.
    if (!life->alive) co_return;
    self->CleanupSocketInternal();
}

Task<void> OnlineMatch3NetworkClient::LeaveCurrentMatchIfAnyAsync() {
    return LeaveBody(this, _life);
}

Task<void> OnlineMatch3NetworkClient::LeaveBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life) {
    auto acquire = S().gate->AcquireAsync();
    auto permit = co_await acquire;
    if (!life->alive || !self->IsConnected() || !self->_currentMatch) co_return;
    // Copied first, since resetting the match destroys its id. The match is forgotten before the
    // request goes out, so commands sent during the wait fail with kNotInMatch.
    const std::string matchId = self->_currentMatch->matchId;
    self->_currentMatch.reset();
    self->_acceptedMatchId.clear();
    try {
        auto leave = self->_socket->LeaveMatchAsync(matchId);
        co_await leave;
        OnlineLog::Info("Left match " + matchId + " before matchmaking");
        // The permit is held through the pause, so a connect or disconnect waits for its end. A
        // failed leave is logged, not thrown, and skips the pause.
        auto pause = Platform::DelayRealtime(kReconnectDelaySeconds);
        co_await pause;
    } catch (const std::exception& e) {
        OnlineLog::Warn("Leave match before matchmaking: " + MessageOf(e));
    }
}

// ---- creating and joining ----

Task<bool> OnlineMatch3NetworkClient::ConnectAndCreateMatchAsync(ServerClient client, Session session) {
    auto connect = EnsureSocketConnectedAsync(client, session);
    // `this` is used again after the wait, so the Life is copied first to tell whether the client
    // still exists.
    auto life = _life;
    const bool connected = co_await connect;
    if (!connected || !life->alive) co_return false;
    auto create = CreateMatchWithBotsAsync(std::move(client), std::move(session), 2, false);
    co_return co_await create;
}

Task<bool> OnlineMatch3NetworkClient::CreateMatchWithBotsAsync(ServerClient client, std::optional<Session> session,
                                                               std::int32_t playerCount, bool fillBots) {
    return CreateBody(this, _life, std::move(client), std::move(session), playerCount, fillBots);
}

void OnlineMatch3NetworkClient::Accept(Match match) {
    // The id is read before the move takes it out of `match`. The label is applied last, so its
    // non-empty arena fields replace those from the create reply.
    _acceptedMatchId = match.matchId;
    _currentMatch = std::move(match);
    ApplyArenaFromMatchLabel(_currentMatch);
}

Task<bool> OnlineMatch3NetworkClient::CreateBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                                 ServerClient client, std::optional<Session> session,
                                                 std::int32_t playerCount, bool fillBots) {
    const std::int32_t generation = life->generation;
    try {
        // A missing client or session is reported once: by EnsureBody when a connect is needed,
        // otherwise by the check below.
        if (!self->IsConnected()) {
            auto ensure = self->EnsureSocketConnectedAsync(client, session);
            const bool connected = co_await ensure;
            if (!connected) co_return false;
        }
        if (life->generation != generation) co_return false;
        if (!client || !session) {
            self->RaiseError("Nakama client or session is missing.");
            co_return false;
        }
        const auto config = self->_options.levelConfig ? self->_options.levelConfig() : std::nullopt;
        Json request;
        request["playerCount"] = playerCount;
        request["fillBots"] = fillBots;
        // A score under 1 or no config sends null; the key itself is present either way.
        if (config && config->targetScore >= 1)
            request["targetScore"] = config->targetScore;
        else
            request["targetScore"] = nullptr;
        // InvalidateSession cancels this token; the handler at the end keeps quiet then, because
        // the generation has moved too.
        auto call = client->RpcAsync(*session, std::string(OnlineMatch3Protocol::RpcCreateMatch), request.dump(),
                                     self->_sessionCancellation.Token());
        const Nk::RpcResult result = co_await call;
        if (life->generation != generation) co_return false;

        Json reply;
        if (!Platform::ParseJsonWithin(result.payload, OnlineMatch3Protocol::MaxEventDepth, reply) ||
            !reply.is_object())
            throw std::runtime_error("The match3_create reply is not a JSON object.");
        if (const auto error = JsonRead::String(reply, "error"); error && !error->empty()) {
            self->RaiseError(JsonRead::String(reply, "message").value_or(*error));
            co_return false;
        }
        const std::string matchId = JsonRead::String(reply, "matchId").value_or("");
        self->ApplyArenaFields(reply);
        if (matchId.empty()) {
            self->RaiseError("Failed to create match: empty matchId");
            co_return false;
        }
        OnlineLog::Info("RPC match3_create OK. matchId=" + matchId + " level=" + self->LastCreatedLevelId);

        // The socket may have dropped during the RPC. It is settled before paying, so a lost
        // connection ends the attempt before the fee is asked for.
        auto ensure = self->EnsureSocketConnectedAsync(client, session);
        const bool connected = co_await ensure;
        if (!connected) {
            if (life->generation == generation) self->RaiseError("Socket disconnected before joining match.");
            co_return false;
        }
        if (life->generation != generation) co_return false;

        auto pay = OnlineMatch3EntryFee::TryPayEntryAsync(matchId, self->_hub);
        const auto paid = co_await pay;
        if (!paid.paid) throw std::runtime_error(paid.error);
        // Thrown into the handler below, which says nothing for an outdated attempt, so the call
        // returns false.
        if (life->generation != generation) throw Platform::TaskCanceled();

        // Set before the join goes out: the handler's join broadcast arrives before the reply.
        self->_acceptedMatchId = matchId;
        auto join = self->_socket->JoinMatchAsync(matchId);
        Match match = co_await join;
        if (life->generation != generation) co_return false;
        self->Accept(std::move(match));
        OnlineLog::Info("Joined match " + self->MatchId() + " level=" + self->LastCreatedLevelId +
                        " arena=" + std::to_string(self->LastArenaDisplayNumber));
        co_return true;
    } catch (const std::exception& e) {
        // An outdated attempt neither reports nor touches `self`, which may be gone.
        if (life->generation == generation) {
            OnlineLog::Error("Create match failed: " + MessageOf(e) + "\n" + FullText(e));
            self->RaiseError(MessageOf(e));
        }
    }
    co_return false;
}

Task<bool> OnlineMatch3NetworkClient::JoinMatchmakerResultAsync(std::optional<Nk::MatchmakerMatched> matched,
                                                                ServerClient client, std::optional<Session> session) {
    return MatchmakerBody(this, _life, std::move(matched), std::move(client), std::move(session));
}

Task<bool> OnlineMatch3NetworkClient::MatchmakerBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                                     std::optional<Nk::MatchmakerMatched> matched,
                                                     ServerClient client, std::optional<Session> session) {
    const std::int32_t generation = life->generation;
    try {
        bool connected = true;
        // Without a client or session the connection already open is used as it is.
        if (client && session) {
            auto ensure = self->EnsureSocketConnectedAsync(client, session);
            connected = co_await ensure;
        }
        if (!connected || !self->IsConnected()) {
            if (life->generation == generation) self->RaiseError("Socket not connected.");
            co_return false;
        }
        if (life->generation != generation) co_return false;
        const std::string matchId = matched ? matched->matchId : std::string();
        if (matchId.empty()) throw std::runtime_error(kInvalidInvite);

        auto pay = OnlineMatch3EntryFee::TryPayEntryAsync(matchId, self->_hub);
        const auto paid = co_await pay;
        if (!paid.paid) throw std::runtime_error(paid.error);
        if (life->generation != generation) co_return false;

        // Set before the join so that events arriving ahead of its reply can pass the accepted-id
        // check.
        self->_acceptedMatchId = matchId;
        // A hook-made match comes with its id; a token is the relayed form.
        auto join = matched->token.empty() ? self->_socket->JoinMatchAsync(matchId)
                                           : self->_socket->JoinMatchByTokenAsync(matched->token);
        Match match = co_await join;
        if (life->generation != generation) co_return false;
        self->Accept(std::move(match));
        OnlineLog::Info("Joined matchmaker match " + self->MatchId() + " level=" + self->LastCreatedLevelId +
                        " arena=" + std::to_string(self->LastArenaDisplayNumber));
        co_return true;
    } catch (const std::exception& e) {
        if (life->generation == generation) {
            OnlineLog::Error("Join matchmaker match failed: " + MessageOf(e) + "\n" + FullText(e));
            self->RaiseError(MessageOf(e));
        }
    }
    co_return false;
}

Task<void> OnlineMatch3NetworkClient::JoinMatchAsync(ServerClient client, Session session, std::string matchId) {
    return JoinBody(this, _life, std::move(client), std::move(session), std::move(matchId));
}

// Unlike the create and matchmaker paths it throws: runtime_error for a failed connect or refused
// payment, TaskCanceled when a disconnect or closed socket outdated the attempt. The caller must
// handle both.
Task<void> OnlineMatch3NetworkClient::JoinBody(OnlineMatch3NetworkClient* self, std::shared_ptr<Life> life,
                                               ServerClient client, Session session, std::string matchId) {
    const std::int32_t generation = life->generation;
    auto ensure = self->EnsureSocketConnectedAsync(client, session);
    const bool connected = co_await ensure;
    if (!connected) throw std::runtime_error("Socket not connected");
    if (life->generation != generation) throw Platform::TaskCanceled();
    auto pay = OnlineMatch3EntryFee::TryPayEntryAsync(matchId, self->_hub);
    const auto paid = co_await pay;
    if (!paid.paid) throw std::runtime_error(paid.error);
    if (life->generation != generation) throw Platform::TaskCanceled();
    self->_acceptedMatchId = matchId;
    auto join = self->_socket->JoinMatchAsync(matchId);
    Match match = co_await join;
    if (life->generation != generation) throw Platform::TaskCanceled();
    self->Accept(std::move(match));
    OnlineLog::Info("Joined match " + self->MatchId());
}

// Uses the RPC alone: no socket, no gate and no change to client state, so it works before a
// connect. A reply object is returned as it is, an error object included.
Task<Json> OnlineMatch3NetworkClient::GetResumeInfoAsync(ServerClient client, Session session) {
    if (!client) throw std::runtime_error("Nakama client or session is missing.");
    auto call = client->RpcAsync(session, RpcResume, "{}");
    const Nk::RpcResult result = co_await call;
    Json reply;
    if (!Platform::ParseJsonWithin(result.payload, OnlineMatch3Protocol::MaxEventDepth, reply) || !reply.is_object())
        throw std::runtime_error("The match3_resume reply is not a JSON object.");
    co_return reply;
}

// ---- arena ----

void OnlineMatch3NetworkClient::ApplyArenaFields(const Json& fields) {
    // A missing or empty field leaves the earlier value, so a sparse match label does not erase
    // what the create reply gave.
    if (auto v = JsonRead::String(fields, "levelId"); v && !v->empty()) LastCreatedLevelId = *v;
    if (auto v = JsonRead::String(fields, "arenaId"); v && !v->empty()) LastArenaId = *v;
    if (const Json* n = JsonRead::Member(fields, "arenaDisplayNumber"); n && !n->is_null()) {
        if (auto i = JsonRead::AsInt(*n)) {
            LastArenaDisplayNumber = *i;
        } else {
            // When AsInt declines the value, its text is tried and must be a whole number: "12"
            // gives 12, while "12a" or a number beyond 32 bits leaves the field unchanged.
            const std::string text = n->is_string() ? n->get<std::string>() : n->dump();
            std::int32_t parsed = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
            if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
                LastArenaDisplayNumber = parsed;
        }
    }
    if (auto v = JsonRead::String(fields, "arenaDisplayName"); v && !v->empty()) LastArenaDisplayName = *v;
}

void OnlineMatch3NetworkClient::ApplyArenaFromMatchLabel(const std::optional<Match>& match) {
    if (!match || match->label.empty()) return;
    Json label;
    if (!Platform::ParseJsonWithin(match->label, OnlineMatch3Protocol::MaxEventDepth, label) || !label.is_object()) {
        OnlineLog::Warn("Failed to parse match label: the label is not a JSON object");
        return;
    }
    ApplyArenaFields(label);
}

// ---- receiving ----

void OnlineMatch3NetworkClient::OnReceivedMatchState(const Nk::MatchData& data) {
    if (data.opCode != OnlineMatch3Protocol::OpCodeServerEvent && data.opCode != OpCodeQuickChat) return;
    if (!OnlineMatch3ProtocolPolicy::ShouldDeliverMatchMessage(_acceptedMatchId, data.matchId)) return;
    try {
        std::optional<Json> payload;
        std::string type;
        OnlineMatch3Protocol::TryParseServerEvent(data.data, payload, type);
        if (!payload) throw std::runtime_error("the data is not a JSON object");
        // A "visualBoard" that is not an object counts as absent: the event itself still matters.
        if (const Json* board = JsonRead::Object(*payload, "visualBoard")) {
            // A blank name keeps the last board name. The name is stored before the event is
            // raised, so listeners can already read it.
            if (auto name = JsonRead::String(*board, "name"); name && !IsBlank(*name)) LastVisualBoardName = *name;
        }
        if (data.opCode == OpCodeQuickChat)
            QuickChatReceived.Raise(*payload);
        else
            ServerEventReceived.Raise(*payload);
    } catch (const std::exception& e) {
        OnlineLog::Error(std::string("Failed to parse server event: ") + e.what());
    }
}

// ---- sending ----

Task<void> OnlineMatch3NetworkClient::SendCommandAsync(const OnlineMatch3Protocol::ClientCommand& command) {
    // Without a socket or joined match the failure comes through the returned task, so the caller
    // sees it on awaiting.
    if (!_socket || !_currentMatch)
        return Task<void>::FromException(std::make_exception_ptr(std::runtime_error(kNotInMatch)));
    _socket->SendMatchData(_currentMatch->matchId, OnlineMatch3Protocol::OpCodeClientCommand, command.Serialize());
    return Platform::CompletedTask();
}

Task<void> OnlineMatch3NetworkClient::RequestStateAsync(OnlineMatch3CommandSender& sender) {
    return SendCommandAsync(sender.CreateRequestState());
}

Task<void> OnlineMatch3NetworkClient::SendQuickChatAsync(const Json& payload) {
    if (!IsConnected() || !_currentMatch)
        return Task<void>::FromException(std::make_exception_ptr(std::runtime_error(kNotInMatch)));
    // Outgoing chat has its own op code; incoming chat is recognised by OpCodeQuickChat in
    // OnReceivedMatchState.
    _socket->SendMatchData(_currentMatch->matchId, OpCodeQuickChatSend, payload.dump());
    return Platform::CompletedTask();
}

}  // namespace Quillmoor::Online
