#pragma once
// The local game server without its sockets. A request goes in and a response comes out; a
// realtime connection is a pair of message callbacks. `net_server.h` puts these on real sockets,
// tests and benchmarks call them directly, and in-memory transports can be built on them.
//
// Sections: options · HTTP values · realtime · server functions · Core (handlers, test API).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "store.h"
#include "tokens.h"
#include "wire.h"

namespace GlimmarkServer {

#ifndef GLIMMARK_SERVER_KEY
#define GLIMMARK_SERVER_KEY "defaultkey"
#endif

inline constexpr const char* kDefaultEncryptionKey = "defaultencryptionkey";
inline constexpr const char* kDefaultRefreshEncryptionKey = "defaultrefreshencryptionkey";

struct ServerOptions {
    std::string serverKey = GLIMMARK_SERVER_KEY;
    std::string httpKey = "defaulthttpkey";
    // Fixed development defaults, so tokens outlive a restart as on a real server. Anyone can sign
    // a token with them: a server others reach needs keys of its own.
    std::string encryptionKey = kDefaultEncryptionKey;
    std::string refreshEncryptionKey = kDefaultRefreshEncryptionKey;
    int64_t tokenExpirySec = 604800;
    int64_t refreshTokenExpirySec = 2 * 604800;
    size_t maxRequestBytes = 262144;  // HTTP bodies
    size_t maxMessageBytes = 4096;    // realtime frames from a client
    int luaPoolSize = 4;
    std::filesystem::path statePath;  // empty: nothing is kept
    // The state file is rewritten off the request path, at most this often (and at once after a
    // quiet spell); a crash of the program loses at most the changes of the last interval.
    std::chrono::milliseconds stateWriteInterval{100};
    std::filesystem::path webRoot;    // empty: no static files
    std::map<std::string, std::string> runtimeEnv;  // `context.env` of server functions and matches
    // The matchmaker, with Nakama's names and defaults.
    int matchmakerIntervalSec = 15;
    int matchmakerMaxIntervals = 2;
    int matchmakerMaxTickets = 3;
    // Test programs only: POST /test/close_sockets?user_id=… (server key) ends that user's sockets,
    // POST /test/refuse_upgrades?ms=N refuses socket upgrades for N ms (0: takes them again), and
    // POST /test/group_open?group_id=…&open=true|false opens or closes a group.
    bool testRoutes = false;
};

// ---- HTTP values ----
struct HttpRequest {
    std::string method;  // "GET", "POST", …
    std::string target;  // path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(std::string_view name) const;  // case-insensitive; "" when absent
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool dropConnection = false;  // tests: the connection ends with no answer at all
};

struct RecordedRequest {
    std::string kind;    // "http" or "ws"
    std::string method;  // HTTP method; for "ws" the envelope's message name
    std::string path;
    std::string query;
    std::string body;    // cut at 4 KiB
};

// ---- realtime ----
// What a connection sends through. May be called from any thread.
class RealtimeSink {
public:
    virtual ~RealtimeSink() = default;
    virtual void Send(std::string text) = 0;
    // Ends the connection; code 0 sends a close frame without a status (seen as 1005).
    virtual void Close(int code) = 0;
};

// One open socket's callbacks, called by its transport one at a time.
class RealtimeConnection {
public:
    virtual ~RealtimeConnection() = default;
    // Once the upgrade is accepted, before the client can read it: pushes that greet a new socket go out here.
    virtual void OnOpened() = 0;
    virtual void OnText(std::string_view frame) = 0;
    virtual void OnClosed() = 0;
    virtual const std::string& SessionId() const = 0;
};

struct RealtimeSessionInfo {
    std::string sessionId, userId, username;
    std::optional<std::string> status;  // nothing: not visible
    std::map<std::string, std::string> vars;  // the session token's
    std::shared_ptr<RealtimeSink> sink;
};

// A message handler for one envelope name. `body` is the message member, `cid` may be empty.
// Return the reply envelope (without cid; the caller adds it), or nothing for no reply.
struct RealtimeCall {
    const RealtimeSessionInfo& session;
    const std::string& cid;
    const Json& body;
    std::vector<std::function<void()>> afterReply;  // run once the reply went out
};
using RealtimeHandler = std::function<std::optional<Json>(RealtimeCall&)>;

// A socket error: `code` of the realtime error enum (0–7).
struct RealtimeError : std::runtime_error {
    RealtimeError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

// Thrown by a handler whose message cannot be read: the socket closes with `code` (0: no status).
struct RealtimeClose : std::runtime_error {
    explicit RealtimeClose(int code) : std::runtime_error("close"), code(code) {}
    int code;
};

// ---- server functions ----
struct RpcContext {
    std::string userId, username;  // empty for server-to-server calls
    std::map<std::string, std::string> vars;
    std::string executionMode = "rpc";
    std::string sessionId;  // a realtime hook's socket
};

// A failure raised by a server function: a gRPC code and its message.
struct RpcFailure {
    int code = kInternal;
    std::string message;
};

struct RpcOutcome {
    bool found = true;
    std::optional<RpcFailure> failure;
    std::string payload;
};

// A server function written in C++; throw ApiError to fail with a code.
using CppRpc = std::function<std::string(const RpcContext&, const std::string& payload)>;

class LuaRuntime;
class MatchRuntime;
class Matchmaker;
struct MatchSummary;
struct RealtimeBeforeResult;
struct ChatState;

// A socket's place in one channel, as the test API reads it.
struct ChannelPresence {
    std::string channelId, sessionId;
    bool persistence = false, hidden = false;
};

// ---- the server ----
// A user as the REST replies give it (users, friends, group members); "online" only when true.
nlohmann::ordered_json ApiUserJson(const Account& a, bool online = false);
// The same user as its dumped text, appended without building the tree.
void AppendApiUserJson(std::string& out, const Account& a, bool online = false);

class Core {
public:
    explicit Core(ServerOptions options = {});
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Loads every module of the folder into the Lua pool; throws std::runtime_error with the file
    // and line of a module that does not load.
    void LoadRuntime(const std::filesystem::path& folder);
    // Reads the state file (when the options name one that exists) and a seed file.
    void LoadState();
    void ApplySeed(const std::filesystem::path& seedFile);

    HttpResponse Handle(const HttpRequest& request);
    // Opens a realtime connection for an upgrade request: the connection, or the HTTP refusal.
    std::variant<std::unique_ptr<RealtimeConnection>, HttpResponse> OpenRealtime(
        const HttpRequest& upgrade, std::shared_ptr<RealtimeSink> sink);
    // Adds or replaces the handler of one envelope name (later features plug in here).
    void SetRealtimeHandler(const std::string& name, RealtimeHandler handler);
    // Sessions of a user that are connected now.
    std::vector<RealtimeSessionInfo> SessionsOf(const std::string& userId) const;
    // Users with a session that shows a status, in one pass over the sessions.
    std::set<std::string> UsersShowingStatus() const;
    std::vector<RealtimeSessionInfo> AllSessions() const;

    // Runs a server function as the given caller: C++ functions first, then Lua.
    RpcOutcome CallRpc(const std::string& id, const RpcContext& context, const std::string& payload);

    // ---- for tests ----
    void RegisterRpc(const std::string& id, CppRpc function);
    Account SeedAccount(const std::string& deviceId, const std::string& userId, const std::string& username = "");
    std::string IssueToken(const std::string& userId, int64_t expirySec = 0);  // 0: the configured expiry
    // Sees every HTTP request before the server does; an answer it gives replaces the server's.
    using HttpInterceptor = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
    void SetHttpInterceptor(HttpInterceptor interceptor);
    std::vector<RecordedRequest> RecordedRequests() const;
    void ClearRecordedRequests();
    // Fixes the clock behind "Date", times and token expiry; nothing restores the system clock.
    void SetNow(std::optional<std::chrono::system_clock::time_point> now);
    int64_t NowSeconds() const;

    Store& Data() { return store_; }
    const ServerOptions& Options() const { return options_; }
    size_t RealtimeSessionCount() const;

    // ---- matches, for tests ----
    // Closes every socket of the user (status 1000) and ends its sessions at once.
    void CloseSocketsOf(const std::string& userId);
    // Tests: every session token used so far is refused from now on, as a restarted real server
    // refuses the sessions its previous process issued (it keeps them in memory only).
    void ForgetUsedSessions();
    // While held, pushes to the user's sessions wait (replies still go out); release sends them in order.
    void HoldPushes(const std::string& userId);
    void ReleasePushes(const std::string& userId);
    std::vector<MatchSummary> LiveMatches() const;
    // Runs every match tick and matchmaker interval due by the core's clock; a fixed clock
    // (SetNow) runs them only here. Answers how many match ticks ran.
    size_t RunDueTicks();
    MatchRuntime& Matches() { return *matches_; }
    Matchmaker& Matchmaking() { return *matchmaker_; }

    // ---- chat (channels.cpp, status.cpp) ----
    // The one path of a channel message: stored when `persist`, pushed to every member of the
    // channel. The modules' message sends come here too.
    ChannelMessage SendChannelMessage(const std::string& channelId, const std::string& senderId,
                                      const std::string& username, const std::string& content, bool persist,
                                      int code = 0);
    // Delivers to every socket of each user, one envelope per user in the given order; persistent
    // ones are kept. Ids and times left empty are filled. The modules' and social sends come here.
    std::vector<Notification> SendNotifications(std::vector<Notification> notifications);
    // For tests: history and stored notifications put in place without any push.
    void SeedMessage(ChannelMessage message);
    void SeedNotification(Notification notification);
    // The channels a user's sockets are in now.
    std::vector<ChannelPresence> PresencesOf(const std::string& userId) const;
    // Closes every socket of the user with that close code (0: none) and ends its sessions.
    void CloseSocketsOf(const std::string& userId, int code);
    // Refuses socket upgrades (503) until the core's clock passes the time.
    void RefuseUpgradesFor(std::chrono::milliseconds span);
    bool UpgradesRefused() const;
    // While held, channel joins wait before they are answered; the count is those waiting.
    void HoldChannelJoins(bool hold);
    size_t ChannelJoinsInFlight() const;
    // The next `count` calls of the server function run as usual, but their reply is lost: no
    // envelope over the socket, a connection ended without an answer over HTTP.
    void DropRpcReplies(const std::string& id, int count = 1);

    // Writes the state file now, through to the disk, when anything changed since the last write
    // (a clean stop does this after the last request). False when it could not be written.
    bool FlushState();

private:
    friend class RealtimeSession;
    HttpResponse Route(const HttpRequest& request, const std::string& path, const Query& query);
    void Record(RecordedRequest r);
    void RegisterSession(const RealtimeSessionInfo& info);
    void UnregisterSession(const std::string& sessionId);
    void PushToUser(const std::string& userId, const Json& envelope);
    void SetStatus(const std::string& sessionId, std::optional<std::string> status);
    void InstallDefaultRealtimeHandlers();
    void InstallMatchHandlers();  // match_realtime.cpp
    void InstallMatchmakerHandlers();  // matchmaker_realtime.cpp
    void InstallChatHandlers();  // channels.cpp
    void InstallChatBackend();  // channels.cpp: what the modules' nk.channel_* reach
    void InstallStatusHandlers();  // status.cpp
    HttpResponse RouteChat(const HttpRequest& request, const std::vector<std::string>& parts, const Query& query,
                           const std::string& userId);
    // friends_api.cpp: /v2/friend and /v2/friend/block.
    HttpResponse RouteFriends(const HttpRequest& request, const std::vector<std::string>& parts, const Query& query,
                              const std::string& userId, const std::string& username,
                              const std::map<std::string, std::string>& vars);
    // groups_api.cpp: /v2/group…, /v2/user/{id}/group, the groups' nk functions and notices.
    HttpResponse RouteGroups(const HttpRequest& request, const std::vector<std::string>& parts, const Query& query,
                             const std::string& userId, const std::string& username,
                             const std::map<std::string, std::string>& vars);
    void InstallGroupFunctions();
    // Whether the user may join and read the group's channel (superadmin, admin or member).
    bool GroupChatMember(const std::string& groupId, const std::string& userId) const;
    // The notice of each change to the group's channel, and the leavers out of it.
    void PostGroupNotices(const std::string& groupId, const std::vector<GroupChange>& changes);
    // Every socket of the user leaves the channel; the others present see the leave.
    void RemoveUserFromChannel(const std::string& channelId, const std::string& userId);
    // Whether `owner` holds `other` as blocked.
    bool BlockedBy(const std::string& owner, const std::string& other) const;
    // A closed session's channel leaves and follows (before its status leave goes out).
    void ChatSessionClosed(const RealtimeSessionInfo& gone);
    // A status event to the user's sockets and to the sockets following the user.
    void PushStatusEvent(const std::string& userId, const std::string& text);
    // Whether this reply of the server function is one to lose (counts it down).
    bool TakeRpcReplyDrop(const std::string& id);
    // The before hook of a handled envelope, when the modules registered one (rt_hooks.cpp).
    std::optional<RealtimeBeforeResult> RealtimeBefore(const std::string& name, const RealtimeSessionInfo& who,
                                                       const std::string& cid, const Json& body);
    // The matched hook's answer for a formed match.
    std::optional<std::string> MatchmakerMatched(const std::vector<struct MatchmakerEntry>& entries);
    // A push to one session, unless its user's pushes are held.
    void PushToSession(const std::string& sessionId, const std::string& text);
    bool ClockFixed() const;
    // Claims of a valid, unrevoked session token whose user exists.
    std::optional<TokenClaims> VerifySession(const std::string& token);
    // Wakes the state writer when the data moved since it last looked.
    void StateChanged();
    void StateWriterLoop();
    // One write of the state file when anything changed; `toDevice` waits until it is on the disk.
    bool WriteState(bool toDevice);

    ServerOptions options_;
    Store store_;
    std::unique_ptr<LuaRuntime> lua_;
    std::unique_ptr<MatchRuntime> matches_;  // stopped in ~Core: its ticks push through the sessions
    std::unique_ptr<Matchmaker> matchmaker_;  // stopped first: its matched hook creates matches
    std::shared_ptr<ChatState> chat_;  // channels and follows; its own lock, never held with mutex_
    mutable std::mutex mutex_;  // guards everything below
    std::map<std::string, CppRpc> cppRpcs_;
    std::map<std::string, int> droppedRpcReplies_;  // lower-case id: replies still to lose
    std::map<std::string, RealtimeHandler> realtimeHandlers_;
    std::map<std::string, RealtimeSessionInfo> sessions_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> heldPushes_;  // user: (session, text)
    std::deque<RecordedRequest> recorded_;
    std::optional<std::chrono::system_clock::time_point> fixedNow_;
    HttpInterceptor interceptor_;
    std::map<std::string, TokenClaims> verifiedTokens_;  // signature checks already done
    std::set<std::string> forgottenTokens_;               // ForgetUsedSessions
    std::string Issued(std::string token);
    std::mutex saveMutex_;  // one write at a time; guards the three below
    uint64_t savedRevision_ = 0;
    bool savedToDevice_ = true;  // the last write waited for the disk
    bool saveFailing_ = false;   // a failed write is logged once, not at every retry
    std::atomic<uint64_t> notifiedRevision_{0};
    std::mutex writerMutex_;  // guards the two below
    bool writerWake_ = false, writerStop_ = false;
    std::condition_variable writerCv_;
    std::thread writer_;
};

}  // namespace GlimmarkServer
