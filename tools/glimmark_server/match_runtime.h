#pragma once
// Authoritative matches: each runs a Lua match handler in a state of its own and ticks on the
// core's clock. The realtime messages around them (match_realtime.cpp) call in here; what a
// handler broadcasts goes out through `Hooks::push`.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lua_runtime.h"
#include "server_core.h"

namespace GlimmarkServer {

inline constexpr const char* kMatchNode = "glimmark";

struct MatchMember {
    std::string userId, sessionId, username;
};

struct MatchSummary {
    std::string matchId, label, handler;
    int tickRate = 0;
    std::vector<MatchMember> presences;
};

// A match id as the socket sends it: "<uuid>.<node>", the node empty for a relayed match.
struct MatchIdParts {
    std::string uuid, node;
};
std::optional<MatchIdParts> ParseMatchId(const std::string& text);

class MatchRuntime : public MatchHost {
public:
    struct Hooks {
        std::function<int64_t()> nowMillis;
        std::function<void(const std::string& sessionId, const std::string& text)> push;
        std::function<bool()> clockFixed;  // while true, ticks run only through RunDueTicks
        // Ends a session's socket: a handler's error drops its match's clients, as on a real server.
        std::function<void(const std::string& sessionId)> disconnect;
    };
    // Messages a match holds for its next tick; more are dropped, as on a real server.
    static constexpr size_t kInputQueueSize = 128;

    MatchRuntime(LuaRuntime& lua, Hooks hooks);
    ~MatchRuntime() override;
    // Ends the tick thread; later calls still work.
    void Stop();

    std::string CreateMatch(const std::string& module, const Json& params) override;
    std::optional<Json> GetMatch(const std::string& id) override;
    std::string SignalMatch(const std::string& id, const std::string& data) override;

    // A join: the reply's `match` member and the presence event for `notify` (sent after the reply).
    struct Joined {
        Json match;
        std::optional<std::string> event;
        std::vector<std::string> notify;
    };
    // Throws RealtimeError (4 unknown or ended match, 5 refused).
    Joined Join(const MatchMember& who, const std::string& matchId, const std::map<std::string, std::string>& metadata);
    void Leave(const std::string& sessionId, const std::string& matchId);
    // Queues a member's message for the match's next tick; anything else is dropped.
    void Data(const MatchMember& who, const std::string& matchId, int64_t opCode, std::string data, bool reliable);
    void SessionClosed(const std::string& sessionId);

    size_t RunDueTicks();
    std::vector<MatchSummary> Live() const;

    struct Match;
    // A push to one session (the dispatcher's broadcasts).
    void PushText(const std::string& sessionId, const std::string& text);

private:
    std::shared_ptr<Match> Find(const std::string& id) const;
    void End(Match& m, bool failed);
    // After a match's lock is let go: drops the clients of a match that failed.
    void Settle(Match& m);
    size_t RunTicks(bool catchUp);
    bool Tick(Match& m);
    void RemoveMember(Match& m, const std::string& sessionId, int reason);
    // The end of a callback that answers only a state (`results` of them on the stack, or an
    // error): false when the match ended.
    bool AfterState(Match& m, int which, bool ok, int results, const std::string& error);
    void TickLoop();

    LuaRuntime& lua_;
    Hooks hooks_;
    mutable std::mutex mutex_;  // guards the matches and the tick thread's flags
    std::map<std::string, std::shared_ptr<Match>> matches_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread ticker_;
};

}  // namespace GlimmarkServer
