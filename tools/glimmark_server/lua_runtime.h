#pragma once
// Runs the game's Nakama Lua modules: every `.lua` of a folder loads as a module, as a real server
// loads them, into each state of a small pool. Calls take the states in turn, so a module that
// keeps state in globals misbehaves here as it does on a server with its VM pool.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server_core.h"

struct lua_State;

namespace GlimmarkServer {

// What nk.match_create, nk.match_get and nk.match_signal reach; the match runtime fills it at boot.
// Each call throws std::runtime_error with the message the Lua caller gets.
class MatchHost {
public:
    virtual ~MatchHost() = default;
    // The new match's id.
    virtual std::string CreateMatch(const std::string& module, const Json& params) = 0;
    // {match_id, authoritative, label, size, tick_rate, handler_name}; nothing for an ended or unknown match.
    virtual std::optional<Json> GetMatch(const std::string& id) = 0;
    virtual std::string SignalMatch(const std::string& id, const std::string& data) = 0;
};

using RuntimeEnv = std::map<std::string, std::string>;

// What a realtime before hook made of a message.
struct RealtimeBeforeResult {
    enum Outcome { Pass, Refused, Disabled };
    Outcome outcome = Pass;
    Json envelope;        // Pass: the envelope to go on with
    std::string message;  // Refused: the error's message
};

class LuaRuntime {
public:
    using MillisClock = std::function<int64_t()>;
    LuaRuntime(Store& store, MillisClock nowMillis, int poolSize);
    ~LuaRuntime();

    // Throws std::runtime_error("<file>:<line>: <reason>") when a module does not load.
    void Load(const std::filesystem::path& folder);
    bool Has(const std::string& id) const;
    RpcOutcome Call(const std::string& id, const RpcContext& context, const std::string& payload);
    // Runs the before hook of a REST message ("WriteStorageObjects") as Nakama runs it: the hook
    // gets the request by its API field names, unset fields left out; its error fails the call
    // with the error's code (13 for a plain error), nil refuses it as not found, and the table it
    // returns is the request from then on. Without a hook the request goes on as it came.
    // Throws ApiError.
    Json BeforeRequest(const std::string& message, const RpcContext& context, const Json& request);
    size_t PoolSize() const { return states_.size(); }
    // Runs the after hook of a REST message that succeeded, as (context, outgoing, incoming) with
    // no outgoing message; a failing hook is logged and changes nothing for the caller.
    void AfterRequest(const std::string& message, const RpcContext& context, const Json& incoming);
    // The before hook of a realtime message ("matchmakeradd": the envelope's message in lower-case
    // CamelCase). The hook gets the envelope ({"cid", "<message>": {...}}) and answers it, changed
    // or not; an error refuses the message, nil turns it off. Without a hook the envelope goes on.
    bool HasRealtimeBefore(const std::string& id) const;
    RealtimeBeforeResult BeforeRealtime(const std::string& id, const RpcContext& context, const Json& envelope);
    // The matchmaker's matched hook with `entries` ([{presence, properties}]): the match id it
    // answered, or nothing without a hook or for nil. Throws std::runtime_error for an error or
    // an answer that is not a match id.
    std::optional<std::string> MatchmakerMatched(const Json& entries);

    // Both before Load: the host of nk.match_* and the context's `env`.
    void SetMatchHost(MatchHost* host) { matchHost_ = host; }
    // What nk.notification_send reaches: the server's one notification path.
    using NotificationSender = std::function<void(Notification)>;
    void SetNotificationSender(NotificationSender sender) { notificationSender_ = std::move(sender); }
    // Whether a user has a visible socket now: the `online` of nk.friends_list's users.
    using OnlineCheck = std::function<bool(const std::string& userId)>;
    void SetOnlineCheck(OnlineCheck check) { onlineCheck_ = std::move(check); }
    // What nk.channel_id_build, nk.channel_message_send and nk.stream_user_list reach: the
    // server's channels. Each throws std::runtime_error with the server's text for a refusal.
    struct ChatBackend {
        std::function<std::string(const std::string& sender, const std::string& target, int type)> channelIdBuild;
        // The ack: channel_id, message_id, code, username, create_time, update_time, persistent.
        std::function<Json(const std::string& channelId, const std::string& content, const std::string& senderId,
                           const std::string& username, bool persist)>
            channelMessageSend;
        // The presences of a stream: user_id, session_id, username, persistence, hidden.
        std::function<Json(int mode, const std::string& subject, const std::string& subcontext,
                           const std::string& label, bool includeHidden, bool includeNotHidden)>
            streamUserList;
    };
    void SetChatBackend(ChatBackend backend) { chatBackend_ = std::move(backend); }
    // Further nk functions the server fills in, by name (before Load): the Lua arguments come as
    // a JSON array (nil as null), the results go back in order; std::runtime_error raises.
    using HostedFunction = std::function<Json(const Json& args)>;
    void SetHostedFunction(const std::string& name, HostedFunction fn) { hosted_[name] = std::move(fn); }
    void SetEnv(RuntimeEnv env) { env_ = std::move(env); }
    const RuntimeEnv& Env() const { return env_; }

    struct State;
    // A state of its own for one match: every module compiled into package.preload but none run,
    // strings without methods, and registrations ignored. Throws std::runtime_error before Load.
    std::shared_ptr<State> NewMatchState() const;
    static lua_State* Handle(State& state);

private:
    Store& store_;
    MillisClock nowMillis_;
    int poolSize_;
    std::vector<std::unique_ptr<State>> states_;
    std::set<std::string> rpcIds_;
    std::set<std::string> beforeIds_;  // lower-case message names
    std::set<std::string> afterIds_;
    std::set<std::string> rtBeforeIds_;
    bool matchedHook_ = false;
    std::atomic<size_t> next_{0};
    MatchHost* matchHost_ = nullptr;
    NotificationSender notificationSender_;
    OnlineCheck onlineCheck_;
    ChatBackend chatBackend_;
    std::map<std::string, HostedFunction> hosted_;
    RuntimeEnv env_;
    std::filesystem::path folder_;
    struct Module {
        std::string name, chunk, text;
    };
    std::vector<Module> modules_;  // in name order
    bool loaded_ = false;
};

// Lua values and JSON, as nk.json_encode and nk.json_decode convert them; both throw
// std::runtime_error for what the other side cannot hold.
Json LuaToJson(lua_State* L, int index);
void LuaPushJson(lua_State* L, const Json& value);
// The context table of a match (`match_*` members are the caller's to add).
void LuaPushEnv(lua_State* L, const RuntimeEnv& env);

}  // namespace GlimmarkServer
