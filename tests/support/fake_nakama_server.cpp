/*
 * Puts the game server's core behind in-memory HTTP and WebSocket transports and lets a test
 * script what it answers. An HTTP request runs through the core, whose interceptor records it and
 * may replace the answer, and the result returns through the main-thread queue. A socket is a link
 * joining the client's handlers to a core connection: client frames go straight to the core, while
 * frames from the core are posted. The server and its transports share one block of scripted state
 * under a mutex, which is released before calling into the core because the interceptor takes it
 * again.
 */
#include "support/fake_nakama_server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <map>

#include "platform/net/transport_security.h"
#include "platform/tasks/main_thread_queue.h"

namespace Quillmoor::Testing {

namespace Nk = Platform::Nakama;
namespace Net = Platform::Net;
using GlimmarkServer::HttpRequest;
using GlimmarkServer::HttpResponse;
using GlimmarkServer::Json;

namespace {
// Compares sizes first, since std::equal reads as many characters from b as a has. The casts
// matter because tolower is undefined for negative char values.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
// Splits at the first '?', which lands in neither half: "/v2/x?a=1" gives "/v2/x" and "a=1".
// Routes and holds are matched on the first half, so a query never affects them.
std::pair<std::string, std::string> SplitTarget(const std::string& target) {
    const auto q = target.find('?');
    if (q == std::string::npos) return {target, ""};
    return {target.substr(0, q), target.substr(q + 1)};
}
}  // namespace

std::string FakeRequest::Header(std::string_view name) const {
    // The first match wins, and a missing header reads the same as an empty one.
    for (const auto& [k, v] : headers)
        if (SameNoCase(k, name)) return v;
    return {};
}

// One in-memory socket between a client transport and the core.
struct MemoryLink {
    std::mutex mutex;
    // Once cleared it is never set again; a reconnect makes a new link.
    bool live = true;  // handlers may still run
    Net::WebSocketHandlers handlers;
    std::unique_ptr<GlimmarkServer::RealtimeConnection> connection;
    // The link owns its sink and the sink refers back weakly, so the two do not keep each other
    // alive.
    std::shared_ptr<GlimmarkServer::RealtimeSink> sink;

    // Posts to the main thread; the handler runs only while the link lives.
    void PostText(std::string text, const std::shared_ptr<MemoryLink>& self) {
        // The captured pointer keeps the link until the handler has run. The live check happens at
        // that time, not when posting, so text still queued when the client closes is dropped.
        Platform::MainThread::Post([self, text = std::move(text)]() mutable {
            if (self->live && self->handlers.onText) self->handlers.onText(std::move(text));
        });
    }
    void PostClosed(Net::WebSocketCloseInfo info, const std::shared_ptr<MemoryLink>& self) {
        Platform::MainThread::Post([self, info] {
            bool wasLive;
            {
                std::lock_guard lock(self->mutex);
                // Reading and clearing the flag under one lock lets onClosed run at most once,
                // even if several closes were posted for this link.
                wasLive = self->live;
                self->live = false;
            }
            // Called after the lock is released, because the handler may close the transport,
            // which locks the same mutex.
            if (wasLive && self->handlers.onClosed) self->handlers.onClosed(info);
        });
    }
    // Moves the connection out under the lock, so a second call finds nothing and OnClosed is
    // called once. The connection is destroyed when this method returns.
    void EndConnection() {
        std::unique_ptr<GlimmarkServer::RealtimeConnection> gone;
        {
            std::lock_guard lock(mutex);
            gone = std::move(connection);
        }
        if (gone) gone->OnClosed();
    }
};

struct FakeNakamaServer::Shared {
    GlimmarkServer::Core* core = nullptr;
    mutable std::mutex mutex;
    // Keyed by method and path without the query.
    std::map<std::pair<std::string, std::string>, HttpResponse> routes;
    std::vector<std::pair<std::string, std::string>> holds;
    // A request kept from the core, with a copy of the completion source behind the task the
    // client is already waiting on.
    struct Held {
        HttpRequest request;
        Platform::TaskCompletionSource<Net::HttpResponse> done;
    };
    std::vector<Held> held;
    int failLogins = 0;
    bool ignorePing = false;
    bool holdJoins = false;
    // Weak, so a waiting join does not keep a closed socket's link alive.
    std::vector<std::pair<std::weak_ptr<MemoryLink>, std::string>> heldJoins;
    std::vector<FakeRequest> requests;
    std::vector<std::weak_ptr<MemoryLink>> links;

    void Record(FakeRequest r) {
        std::lock_guard lock(mutex);
        // Beyond 100000 entries new requests are dropped and the earliest stay.
        if (requests.size() < 100000) requests.push_back(std::move(r));
    }

    // Returning nullopt lets the core answer the request itself.
    std::optional<HttpResponse> Intercept(const HttpRequest& req) {
        auto [path, query] = SplitTarget(req.target);
        FakeRequest r{"http", req.method, path, query, req.body, req.headers};
        // Must come before the lock below, since Record takes the same non-recursive mutex.
        Record(std::move(r));
        std::lock_guard lock(mutex);
        // Checked before the routes, so a pending failure wins over a route set for the same path.
        // With a count of 2, two logins get the 500 and the third goes on to the routes or the
        // core.
        if (failLogins > 0 && req.method == "POST" && path == "/v2/account/authenticate/device") {
            --failLogins;
            HttpResponse res;
            res.status = 500;
            res.headers.emplace_back("Content-Type", "application/json");
            res.body = R"({"code":13,"message":"Error finding or creating user account."})";
            return res;
        }
        if (auto it = routes.find({req.method, path}); it != routes.end()) return it->second;
        return std::nullopt;
    }

    // The dropConnection flag is not carried over; callers turn it into a transport error
    // themselves.
    static Net::HttpResponse ToClient(const HttpResponse& r) {
        Net::HttpResponse out;
        out.status = r.status;
        out.headers = r.headers;
        out.body.assign(r.body.begin(), r.body.end());
        return out;
    }
};

namespace {

class MemoryHttpTransport final : public Nk::IHttpTransport {
public:
    explicit MemoryHttpTransport(std::shared_ptr<FakeNakamaServer::Shared> shared)
        : shared_(std::move(shared)) {}

    Platform::Task<Net::HttpResponse> Send(Net::HttpRequest request) override {
        Platform::TaskCompletionSource<Net::HttpResponse> done;
        auto task = done.GetTask();
        auto parts = Net::SplitUrl(request.url);
        HttpRequest req;
        req.method = request.method;
        req.target = parts ? parts->target : "/";
        req.headers = request.headers;
        req.body = request.body;
        auto path = SplitTarget(req.target).first;
        {
            // A held request returns its unfinished task before the core sees it. It has no effect
            // on the server yet and shows up in Requests() only once it is released.
            std::lock_guard lock(shared_->mutex);
            for (const auto& [m, p] : shared_->holds) {
                if (m == req.method && p == path) {
                    shared_->held.push_back({req, done});
                    return task;
                }
            }
        }
        // Runs outside the lock, because the interceptor locks the same mutex.
        HttpResponse res = shared_->core->Handle(req);
        Net::HttpResponse out = FakeNakamaServer::Shared::ToClient(res);
        if (res.dropConnection) {
            // Clears the status, headers and body, so the client sees a transport error and no
            // trace of the reply.
            out = {};
            out.transport = Net::HttpTransportError::Other;
            out.transportMessage = "the connection was closed without a reply";
        }
        // A body of exactly the limit passes: with a limit of 10, 10 bytes go through and 11
        // become TooLarge.
        if (static_cast<std::int64_t>(out.body.size()) > request.maxBodyBytes) {
            out = {};
            out.transport = Net::HttpTransportError::TooLarge;
            out.transportMessage = "the body is over the limit";
        }
        // Posted rather than completed here, so the caller has its task before the result arrives.
        Platform::MainThread::Post([done, out]() mutable { done.TrySetResult(std::move(out)); });
        return task;
    }

private:
    std::shared_ptr<FakeNakamaServer::Shared> shared_;
};

class MemorySink final : public GlimmarkServer::RealtimeSink {
public:
    explicit MemorySink(std::weak_ptr<MemoryLink> link) : link_(std::move(link)) {}
    void Send(std::string text) override {
        // Text for a link that no longer exists is dropped.
        if (auto l = link_.lock()) l->PostText(std::move(text), l);
    }
    void Close(int code) override {
        auto l = link_.lock();
        if (!l) return;
        Net::WebSocketCloseInfo info;
        info.clean = true;
        // 1005 is the WebSocket code for a close that carried no status; other codes pass
        // unchanged.
        info.code = code == 0 ? 1005 : code;
        l->PostClosed(info, l);
        // Posted after the close notice, so the client's handler runs first. Ending the connection
        // right here could destroy it while its own code is still calling Close.
        Platform::MainThread::Post([l] { l->EndConnection(); });
    }

private:
    std::weak_ptr<MemoryLink> link_;
};

class MemoryWebSocketTransport final : public Nk::IWebSocketTransport {
public:
    explicit MemoryWebSocketTransport(std::shared_ptr<FakeNakamaServer::Shared> shared)
        : shared_(std::move(shared)) {}
    ~MemoryWebSocketTransport() override { Close(); }

    void Connect(const std::string& url, Net::WebSocketHandlers handlers) override {
        // Ends any earlier socket without calling its onClosed.
        Close();
        auto link = std::make_shared<MemoryLink>();
        link->handlers = std::move(handlers);
        link_ = link;
        auto parts = Net::SplitUrl(url);
        HttpRequest upgrade;
        upgrade.method = "GET";
        upgrade.target = parts ? parts->target : "/";
        upgrade.headers = {{"Upgrade", "websocket"}};
        link->sink = std::make_shared<MemorySink>(link);
        auto opened = shared_->core->OpenRealtime(upgrade, link->sink);
        // A refused upgrade reaches the client as onClosed with no onOpen before it, and the link
        // is not added to the list that DropSockets walks.
        if (auto* refused = std::get_if<HttpResponse>(&opened)) {
            Net::WebSocketCloseInfo info;
            // The words of the real transport, which callers read the status from.
            info.error = "Unable to connect to the remote server: the WebSocket upgrade failed: The WebSocket handshake "
                         "was declined by the remote peer (HTTP " + std::to_string(refused->status) + ").";
            link->PostClosed(info, link);
            return;
        }
        link->connection = std::move(std::get<0>(opened));
        {
            std::lock_guard lock(shared_->mutex);
            shared_->links.push_back(link);
        }
        Platform::MainThread::Post([link] {
            if (link->live && link->handlers.onOpen) link->handlers.onOpen();
        });
        link->connection->OnOpened();  // its greeting frames are posted after the open
    }

    void Send(std::string text) override {
        auto link = link_;
        // Sending on a closed socket does nothing.
        if (!link || !link->live) return;
        std::string name;
        // Parsing without exceptions: malformed text yields a value that is not an object, so the
        // name stays empty and the text still goes on to the core.
        auto json = Json::parse(text, nullptr, false);
        if (json.is_object())
            for (auto it = json.begin(); it != json.end(); ++it)
                if (it.key() != "cid") name = it.key();
        // Recorded before the checks below, so ignored pings and held joins are listed too. The
        // name is the key beside "cid": {"cid":"1","channel_join":{}} is recorded as
        // "channel_join".
        shared_->Record(FakeRequest{"ws", name, "/ws", "", text, {}});
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->ignorePing && name == "ping") return;
            if (shared_->holdJoins && name == "channel_join") {
                shared_->heldJoins.emplace_back(link, text);
                return;
            }
        }
        GlimmarkServer::RealtimeConnection* connection;
        {
            std::lock_guard lock(link->mutex);
            connection = link->connection.get();
        }
        if (connection) connection->OnText(text);
    }

    void Close() override {
        // Moving the pointer out leaves it empty, so closing twice is harmless.
        auto link = std::move(link_);
        if (!link) return;
        {
            std::lock_guard lock(link->mutex);
            // Cleared before the connection ends, so a close asked for by the client triggers no
            // handler, not even onClosed.
            link->live = false;
        }
        link->EndConnection();
    }

private:
    std::shared_ptr<FakeNakamaServer::Shared> shared_;
    std::shared_ptr<MemoryLink> link_;
};

}  // namespace

FakeNakamaServer::FakeNakamaServer(std::vector<std::pair<std::string, std::string>> luaModules,
                                   GlimmarkServer::ServerOptions options)
    : core_(std::move(options)), shared_(std::make_shared<Shared>()) {
    shared_->core = &core_;
    // The modules must be on disk before LoadRuntime reads the folder.
    for (const auto& [name, text] : luaModules) std::ofstream(dir_ / name) << text;
    core_.LoadRuntime(dir_.Path());
    // Weak, so the core's callback does not own the shared state.
    std::weak_ptr<Shared> weak = shared_;
    core_.SetHttpInterceptor([weak](const HttpRequest& req) -> std::optional<HttpResponse> {
        if (auto s = weak.lock()) return s->Intercept(req);
        return std::nullopt;
    });
}

FakeNakamaServer::~FakeNakamaServer() {
    // The loopback server uses the core, so it stops first. The in-memory connections are ended
    // next, while the core still exists to receive their OnClosed.
    if (net_) net_->Stop();
    net_.reset();
    core_.SetHttpInterceptor(nullptr);
    std::vector<std::shared_ptr<MemoryLink>> links;
    {
        std::lock_guard lock(shared_->mutex);
        for (auto& w : shared_->links)
            if (auto l = w.lock()) links.push_back(l);
        shared_->links.clear();
    }
    for (auto& l : links) {
        {
            std::lock_guard lock(l->mutex);
            // Stops handlers still in the queue from running after the server is gone; clients get
            // no onClosed here.
            l->live = false;
        }
        l->EndConnection();
    }
}

std::shared_ptr<Nk::IHttpTransport> FakeNakamaServer::HttpTransport() {
    return std::make_shared<MemoryHttpTransport>(shared_);
}

std::shared_ptr<Nk::IWebSocketTransport> FakeNakamaServer::WebSocketTransport() {
    return std::make_shared<MemoryWebSocketTransport>(shared_);
}

Nk::ClientOptions FakeNakamaServer::MemoryOptions() const {
    Nk::ClientOptions o;
    o.scheme = "http";
    o.host = "127.0.0.1";
    o.port = 7350;
    o.serverKey = core_.Options().serverKey;
    return o;
}

std::uint16_t FakeNakamaServer::Start(const std::string& certificateFile, const std::string& privateKeyFile) {
    GlimmarkServer::NetServerOptions o;
    // Port 0 asks the system for a free port; Start returns the one chosen.
    o.port = 0;
    o.certificateFile = certificateFile;
    o.privateKeyFile = privateKeyFile;
    net_ = std::make_unique<GlimmarkServer::NetServer>(core_, o);
    port_ = net_->Start();
    return port_;
}

Nk::ClientOptions FakeNakamaServer::NetOptions(const std::string& host) const {
    Nk::ClientOptions o = MemoryOptions();
    o.host = host;
    // Zero until Start has run, so call that first.
    o.port = port_;
    return o;
}

void FakeNakamaServer::SetRoute(const std::string& method, const std::string& path, int status,
                                std::string body) {
    HttpResponse res;
    res.status = status;
    res.body = std::move(body);
    std::lock_guard lock(shared_->mutex);
    // A second call for the same method and path replaces the first answer.
    shared_->routes[{method, path}] = std::move(res);
}

void FakeNakamaServer::ClearRoutes() {
    std::lock_guard lock(shared_->mutex);
    shared_->routes.clear();
}

void FakeNakamaServer::SetRpc(const std::string& id, GlimmarkServer::CppRpc fn) {
    core_.RegisterRpc(id, std::move(fn));
}

void FakeNakamaServer::HoldRequests(const std::string& method, const std::string& path) {
    std::lock_guard lock(shared_->mutex);
    // Only the in-memory HTTP transport consults this list.
    shared_->holds.emplace_back(method, path);
}

std::size_t FakeNakamaServer::HeldCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->held.size();
}

void FakeNakamaServer::ReleaseHeld() {
    std::vector<Shared::Held> held;
    {
        std::lock_guard lock(shared_->mutex);
        // Taken together with clearing the holds under one lock, so a request sent afterwards goes
        // straight through.
        held.swap(shared_->held);
        shared_->holds.clear();
    }
    // Answers in order of arrival, using the routes and failures in force now rather than when
    // each request was sent.
    for (auto& h : held) {
        HttpResponse res = core_.Handle(h.request);
        Net::HttpResponse out = Shared::ToClient(res);
        if (res.dropConnection) {
            out = {};
            out.transport = Net::HttpTransportError::Other;
            out.transportMessage = "the connection was closed without a reply";
        }
        Platform::MainThread::Post([done = h.done, out]() mutable { done.TrySetResult(std::move(out)); });
    }
}

// The server went away mid-call: what it held never gets an answer, only a broken connection.
void FakeNakamaServer::DropHeld() {
    std::vector<Shared::Held> held;
    {
        std::lock_guard lock(shared_->mutex);
        held.swap(shared_->held);
        shared_->holds.clear();
    }
    // These never reach the core, so they have no effect there and are not recorded.
    for (auto& h : held) {
        Net::HttpResponse out;
        out.transport = Net::HttpTransportError::Other;
        out.transportMessage = "the connection was reset";
        Platform::MainThread::Post([done = h.done, out]() mutable { done.TrySetResult(std::move(out)); });
    }
}

void FakeNakamaServer::FailNextDeviceLogins(int count) {
    std::lock_guard lock(shared_->mutex);
    // Replaces the remaining count instead of adding to it; 0 cancels pending failures.
    shared_->failLogins = count;
}

void FakeNakamaServer::DropSockets() {
    std::vector<std::shared_ptr<MemoryLink>> links;
    {
        std::lock_guard lock(shared_->mutex);
        for (auto& w : shared_->links)
            if (auto l = w.lock()) links.push_back(l);
        shared_->links.clear();
    }
    for (auto& l : links) {
        Net::WebSocketCloseInfo info;
        info.error = "An existing connection was forcibly closed by the remote host.";
        // The client hears of the loss when the queue runs, while the core loses the connection at
        // once. Frames queued before this are still delivered, since the link stays live until the
        // posted close.
        l->PostClosed(info, l);
        l->EndConnection();
    }
}

void FakeNakamaServer::SetIgnorePing(bool ignore) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ignorePing = ignore;
    }
    // On real sockets too: the core's handler answers nothing.
    if (ignore) {
        core_.SetRealtimeHandler(
            "ping", [](GlimmarkServer::RealtimeCall&) -> std::optional<Json> { return std::nullopt; });
    } else {
        // Puts back a handler that answers with an empty pong.
        core_.SetRealtimeHandler("ping", [](GlimmarkServer::RealtimeCall&) -> std::optional<Json> {
            return Json{{"pong", Json::object()}};
        });
    }
}

void FakeNakamaServer::ShiftDate(std::chrono::seconds shift) {
    // Counted from the real clock, so shifts do not add up: 60 seconds set twice is still 60.
    core_.SetNow(std::chrono::system_clock::now() + shift);
}

void FakeNakamaServer::SendToSockets(const std::string& frame) {
    for (const auto& session : core_.AllSessions())
        if (session.sink) session.sink->Send(frame);
}

void FakeNakamaServer::CloseSocketsOf(const std::string& userId, int code) {
    core_.CloseSocketsOf(userId, code);
}

void FakeNakamaServer::RefuseSocketsFor(std::chrono::milliseconds span) {
    core_.RefuseUpgradesFor(span);
}

void FakeNakamaServer::HoldChannelJoins(bool hold) {
    // In memory a join reaches the core on the main thread, which must not wait: the fake keeps
    // the frames itself. The loopback sockets wait in the core.
    std::vector<std::pair<std::weak_ptr<MemoryLink>, std::string>> held;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->holdJoins = hold;
        // Swapped out only on release, so holding again keeps the joins already waiting.
        if (!hold) held.swap(shared_->heldJoins);
    }
    // The core must stop holding before the replay below, or it would hold these joins in turn.
    core_.HoldChannelJoins(hold);
    for (auto& [weak, frame] : held) {
        auto link = weak.lock();
        // Joins whose socket has closed meanwhile are skipped. The others go directly to the
        // connection, so they are not recorded twice.
        if (!link || !link->live) continue;
        GlimmarkServer::RealtimeConnection* connection;
        {
            std::lock_guard lock(link->mutex);
            connection = link->connection.get();
        }
        if (connection) connection->OnText(frame);
    }
}

std::size_t FakeNakamaServer::ChannelJoinsInFlight() const {
    std::size_t held;
    {
        std::lock_guard lock(shared_->mutex);
        // Joins kept here have not reached the core, so the sum counts none twice. One whose
        // socket has closed still counts until the release.
        held = shared_->heldJoins.size();
    }
    return held + core_.ChannelJoinsInFlight();
}

void FakeNakamaServer::DropRpcReplies(const std::string& id, int count) {
    core_.DropRpcReplies(id, count);
}

void FakeNakamaServer::SeedMessage(GlimmarkServer::ChannelMessage message) {
    core_.SeedMessage(std::move(message));
}

void FakeNakamaServer::SeedNotification(GlimmarkServer::Notification notification) {
    core_.SeedNotification(std::move(notification));
}

std::vector<GlimmarkServer::ChannelPresence> FakeNakamaServer::PresencesOf(const std::string& userId) const {
    return core_.PresencesOf(userId);
}

std::size_t FakeNakamaServer::OpenSocketCount() const {
    return core_.RealtimeSessionCount();
}

std::vector<FakeRequest> FakeNakamaServer::Requests() const {
    std::lock_guard lock(shared_->mutex);
    // Returns a copy, which stays valid while further requests come in.
    return shared_->requests;
}

std::vector<FakeRequest> FakeNakamaServer::Requests(const std::string& kind,
                                                    const std::string& method) const {
    std::vector<FakeRequest> out;
    for (auto& r : Requests())
        if (r.kind == kind && (method.empty() || r.method == method)) out.push_back(r);
    return out;
}

void FakeNakamaServer::ClearRequests() {
    std::lock_guard lock(shared_->mutex);
    shared_->requests.clear();
}

}  // namespace Quillmoor::Testing
