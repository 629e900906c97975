// Authoritative matches.
//   ids        - "<uuid>.<node>"
//   a match    - its Lua state, callbacks, members and queued messages
//   dispatcher - broadcast_message, match_kick, match_label_update
//   runtime    - create, get, signal, join, leave, data, ticks
#include "match_runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <climits>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/device/device.h"
#include "platform/util/diag.h"

namespace GlimmarkServer {

using OJson = nlohmann::ordered_json;
namespace Diag = Quillmoor::Platform::Diag;

namespace {
// Counted in bytes, not characters: a label of 2048 bytes passes and one of 2049 is refused, both
// from match_init and from match_label_update.
constexpr size_t kMaxLabelBytes = 2048;
// A real-time tick that fell this far behind (a stalled machine) is skipped, not caught up.
constexpr int64_t kMaxLagMs = 1000;

// The values index both kCallbackNames and Match::fn, so the enum and the name list must keep the
// same order. CreateMatch refuses a module that lacks one of these functions.
enum Callback { kInit, kJoinAttempt, kJoin, kLeave, kLoop, kTerminate, kSignal, kCallbackCount };
const char* const kCallbackNames[kCallbackCount] = {"match_init", "match_join_attempt", "match_join", "match_leave",
                                                    "match_loop", "match_terminate", "match_signal"};

// Scripts see these numbers as the `reason` field of the presences given to match_leave. A kicked
// member gets the same reason as one that left by itself.
enum LeaveReason { kReasonLeave = 3, kReasonDisconnect = 4 };
}  // namespace

// ---- ids ----

std::optional<MatchIdParts> ParseMatchId(const std::string& text) {
    // Splits at the first dot, so "<uuid>.a.b" has the node "a.b", and "<uuid>." parses with an
    // empty node; callers that need a node check it themselves. Only the uuid is lower-cased.
    size_t dot = text.find('.');
    if (dot == std::string::npos) return std::nullopt;
    MatchIdParts parts{text.substr(0, dot), text.substr(dot + 1)};
    if (!IsUuid(parts.uuid)) return std::nullopt;
    std::transform(parts.uuid.begin(), parts.uuid.end(), parts.uuid.begin(), ::tolower);
    return parts;
}

// ---- a match ----

struct MatchRuntime::Match {
    // One match_data_send waiting for the next match_loop. The sender is a copy, so the message
    // still names it if it leaves before the tick.
    struct Message {
        MatchMember sender;
        int64_t opCode = 0;
        std::string data;
        bool reliable = false;
        int64_t receivedMs = 0;
    };

    MatchRuntime* owner = nullptr;
    std::string id, module;
    std::shared_ptr<LuaRuntime::State> vm;
    lua_State* L = nullptr;
    // Registry references, one for each Callback value, filled by CreateMatch.
    int fn[kCallbackCount] = {};
    int ctxRef = LUA_NOREF, dispatcherRef = LUA_NOREF, stateRef = LUA_NOREF;
    int tickRate = 1;
    int64_t tick = 0;
    // ticksScheduled is the number of the next tick to run, counted from scheduleStartMs. It is
    // apart from `tick`, the number scripts see, which is not reset when the schedule restarts.
    int64_t scheduleStartMs = 0, ticksScheduled = 0;  // tick n is due at start + n * 1000 / rate
    // A copy of the next due time that RunTicks and TickLoop read without taking `run`, so looking
    // at a match never waits for its callback.
    std::atomic<int64_t> nextDueMs{0};

    std::timed_mutex run;  // the Lua state: one callback at a time
    std::atomic<std::thread::id> runner{};  // the thread inside a callback

    // Never held while Lua runs, since the dispatcher functions take it from inside callbacks.
    // Where both are needed, `run` is taken first.
    mutable std::mutex info;  // guards the members below
    std::string label;
    std::vector<MatchMember> presences;  // in join order
    std::vector<Message> inbox;
    std::vector<MatchMember> kicked;  // their match_leave runs at the next tick
    bool ended = false;
    std::vector<std::string> dropSessions;  // to disconnect once the lock is let go

    ~Match() {
        // The state holds the refs; closing it frees them all.
        vm.reset();
    }

    bool Ended() const {
        std::lock_guard lock(info);
        return ended;
    }
    // The caller holds `info`.
    bool IsMember(const std::string& sessionId) const {
        return std::any_of(presences.begin(), presences.end(), [&](const MatchMember& p) { return p.sessionId == sessionId; });
    }
    // Computed from the start each time, so rounding does not add up: at 30 ticks a second ticks
    // 1, 2 and 3 fall due 33, 66 and 100 ms after the start. Adding 33 ms per tick would drift.
    int64_t PeriodDue(int64_t n) const { return scheduleStartMs + n * 1000 / tickRate; }
};

namespace {

using Match = MatchRuntime::Match;

std::string ErrorText(lua_State* L, int index) {
    // lua_tostring gives null for a table, nil or boolean, which a script can raise through
    // error().
    const char* s = lua_tostring(L, index);
    return s ? s : "(error object is not a string)";
}

// Sets a field of the table on top of the stack. The value goes in with its length, so zero bytes
// in it survive.
void SetString(lua_State* L, const char* name, const std::string& value) {
    lua_pushstring(L, name);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

// Leaves a new presence table on top of the stack. `reason` is set only for match_leave.
void PushPresence(lua_State* L, const MatchMember& p, std::optional<int> reason = std::nullopt) {
    lua_createtable(L, 0, 5);
    SetString(L, "user_id", p.userId);
    SetString(L, "session_id", p.sessionId);
    SetString(L, "username", p.username);
    SetString(L, "node", kMatchNode);
    if (reason) {
        lua_pushstring(L, "reason");
        lua_pushnumber(L, *reason);
        lua_rawset(L, -3);
    }
}

void PushPresences(lua_State* L, const std::vector<MatchMember>& list, std::optional<int> reason = std::nullopt) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    int i = 1;
    for (const MatchMember& p : list) {
        PushPresence(L, p, reason);
        lua_rawseti(L, -2, i++);
    }
}

OJson PresenceJson(const MatchMember& p) {
    return OJson{{"user_id", p.userId}, {"session_id", p.sessionId}, {"username", p.username}};
}

// Names and labels can come from Lua strings, which hold any bytes. Invalid UTF-8 is replaced
// here, where the default handler would throw.
std::string DumpJson(const OJson& j) { return j.dump(-1, ' ', false, OJson::error_handler_t::replace); }

// `kind` is "joins" or "leaves" and becomes the member that holds the list.
std::string PresenceEvent(const std::string& matchId, const char* kind, const std::vector<MatchMember>& who) {
    OJson list = OJson::array();
    for (const MatchMember& p : who) list.push_back(PresenceJson(p));
    return DumpJson(OJson{{"match_presence_event", OJson{{"match_id", matchId}, {kind, list}}}});
}

// A Lua number as the int64 Go makes of it: values past the range (and NaN) come out as the
// lowest int64, as the amd64 conversion gives, and never as undefined behaviour.
int64_t LuaInt64(double d) {
    // Written as a negated range test so that NaN, for which every comparison is false, also takes
    // this branch. 3.7 gives 3 and 1e19 gives the lowest int64.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Raised inside a dispatcher function; becomes a Lua error once its C++ frames are gone.
struct DispatchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Wraps a dispatcher function as a plain lua_CFunction. The match comes from the closure's
// upvalue, an unowned pointer that CreateMatch binds. lua_error does not return and may jump over
// destructors, so it is called only after the exception has unwound Body and its text has been
// copied to the Lua stack.
template <int (*Body)(lua_State*, Match&)>
int Dispatch(lua_State* L) {
    Match* m = static_cast<Match*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        return Body(L, *m);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    return lua_error(L);
}

// Raw reads: a handler's table with metamethods cannot raise through the C++ frames.
std::string FieldText(lua_State* L, int t, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, t);
    std::string out;
    // The type is tested first because lua_tolstring would also accept a number and convert it. A
    // missing field or one of another type reads as "".
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.assign(s, n);
    }
    lua_pop(L, 1);
    return out;
}

// Session ids of a presence list argument; nothing for nil.
std::optional<std::vector<std::string>> PresenceArg(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    if (lua_type(L, i) != LUA_TTABLE) throw DispatchError("expects a valid set of presences");
    std::vector<std::string> ids;
    // `i` must be an absolute index, since lua_next works with keys and values pushed above it.
    // Each round leaves the key on the stack for the next call, so the error paths pop it as well.
    lua_pushnil(L);
    while (lua_next(L, i)) {
        if (lua_type(L, -1) != LUA_TTABLE) {
            lua_pop(L, 2);
            throw DispatchError("expects a valid set of presences");
        }
        std::string sid = FieldText(L, lua_gettop(L), "session_id");
        std::string node = FieldText(L, lua_gettop(L), "node");
        lua_pop(L, 1);
        if (!IsUuid(sid) || node.empty()) {
            lua_pop(L, 1);
            throw DispatchError("expects each presence to have a valid session_id and node");
        }
        ids.push_back(sid);
    }
    return ids;
}

// Builds one match_data envelope and pushes it to each target at once, during the callback.
// Without a presence list the targets are the members at this moment.
int BroadcastMessage(lua_State* L, Match& m) {
    if (m.Ended()) throw DispatchError("match stopped");
    if (lua_type(L, 1) != LUA_TNUMBER) throw DispatchError("bad argument #1 to broadcast_message (number expected)");
    int64_t opCode = LuaInt64(lua_tonumber(L, 1));
    std::string data;
    if (!lua_isnoneornil(L, 2)) {
        if (lua_type(L, 2) != LUA_TSTRING) throw DispatchError("expects data to be a string or nil");
        size_t n = 0;
        const char* s = lua_tolstring(L, 2, &n);
        data.assign(s, n);
    }
    std::optional<std::vector<std::string>> targets = PresenceArg(L, 3);
    // An empty list means nobody, while nil means everyone, so the two must stay distinct.
    if (targets && targets->empty()) return 0;
    OJson body = OJson::object();
    body["match_id"] = m.id;
    if (!lua_isnoneornil(L, 4)) {
        if (lua_type(L, 4) != LUA_TTABLE) throw DispatchError("expects sender to be a presence or nil");
        std::string userId = FieldText(L, 4, "user_id"), sessionId = FieldText(L, 4, "session_id");
        if (!IsUuid(userId)) throw DispatchError("expects presence to have a valid user_id");
        if (!IsUuid(sessionId)) throw DispatchError("expects presence to have a valid session_id");
        body["presence"] = OJson{{"user_id", userId}, {"session_id", sessionId}, {"username", FieldText(L, 4, "username")}};
    }
    // Sending reliably is the default; only an explicit false in the fifth argument turns it off.
    bool reliable = lua_isnoneornil(L, 5) ? true : lua_toboolean(L, 5) != 0;
    // Zero values are left out, as protobuf's JSON does, and an int64 travels as a string: op code
    // 5 becomes "5" and op code 0 has no op_code member.
    if (opCode != 0) body["op_code"] = std::to_string(opCode);
    if (!data.empty()) body["data"] = Base64Encode(data);
    if (reliable) body["reliable"] = true;
    std::string text = DumpJson(OJson{{"match_data", body}});
    if (!targets) {
        targets.emplace();
        // Only the session ids are gathered under the lock; the pushes follow without it unless
        // the targets came from here, where the block ends first.
        std::lock_guard lock(m.info);
        for (const MatchMember& p : m.presences) targets->push_back(p.sessionId);
    }
    for (const std::string& sid : *targets) m.owner->PushText(sid, text);
    return 0;
}

// Removes members at once but leaves their match_leave to the next tick, because this runs inside
// a callback and the match runs one at a time. Sessions that are not members are ignored. The
// remaining members are told now; the kicked ones are not sent the event.
int MatchKick(lua_State* L, Match& m) {
    if (m.Ended()) throw DispatchError("match stopped");
    std::optional<std::vector<std::string>> ids = PresenceArg(L, 1);
    if (!ids) throw DispatchError("expects a valid set of presences");
    std::vector<MatchMember> out, rest;
    {
        std::lock_guard lock(m.info);
        for (auto it = m.presences.begin(); it != m.presences.end();) {
            if (std::find(ids->begin(), ids->end(), it->sessionId) != ids->end()) {
                out.push_back(*it);
                m.kicked.push_back(*it);
                it = m.presences.erase(it);
            } else {
                ++it;
            }
        }
        rest = m.presences;
    }
    if (out.empty()) return 0;
    std::string event = PresenceEvent(m.id, "leaves", out);
    for (const MatchMember& p : rest) m.owner->PushText(p.sessionId, event);
    return 0;
}

int MatchLabelUpdate(lua_State* L, Match& m) {
    if (m.Ended()) throw DispatchError("match stopped");
    std::string label;
    if (!lua_isnoneornil(L, 1)) {
        if (lua_type(L, 1) != LUA_TSTRING) throw DispatchError("expects label to be a string");
        size_t n = 0;
        const char* s = lua_tolstring(L, 1, &n);
        label.assign(s, n);
    }
    // Checked before anything changes, so a refused label leaves both the old label and the
    // context as they were. A nil label clears it.
    if (label.size() > kMaxLabelBytes) throw DispatchError("error updating match label: label is too long");
    {
        std::lock_guard lock(m.info);
        m.label = label;
    }
    // The context table is shared by later callbacks, so match_label has to follow the new label
    // here too. A running match_join_attempt holds its own copy and keeps the old value.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m.ctxRef);
    SetString(L, "match_label", label);
    lua_pop(L, 1);
    return 0;
}

// What a callback gave: its results left on the stack, or the error's text.
struct Outcome {
    bool ok = false;
    int results = 0;
    std::string error;
};

// Marks the thread inside a match's callback, so that match refuses a signal from itself.
class Runner {
public:
    // The caller keeps other threads out of the match for as long as this lives. The default id
    // stored at the end equals no running thread.
    explicit Runner(Match& m) : m_(m) { m_.runner.store(std::this_thread::get_id()); }
    ~Runner() { m_.runner.store(std::thread::id()); }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

private:
    Match& m_;
};

}  // namespace

// ---- the runtime ----

MatchRuntime::MatchRuntime(LuaRuntime& lua, Hooks hooks) : lua_(lua), hooks_(std::move(hooks)) {}

MatchRuntime::~MatchRuntime() {
    Stop();
    // The matches are moved out so that their Lua states close after mutex_ is let go. The ticker
    // has already been joined, so it ticks none of them.
    std::map<std::string, std::shared_ptr<Match>> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(matches_);
    }
}

void MatchRuntime::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that TickLoop cannot miss it between testing its condition and
        // going to sleep, and so that CreateMatch starts no ticker afterwards.
        stop_ = true;
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
}

void MatchRuntime::PushText(const std::string& sessionId, const std::string& text) {
    if (hooks_.push) hooks_.push(sessionId, text);
}

std::shared_ptr<Match> MatchRuntime::Find(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = matches_.find(id);
    return it == matches_.end() ? nullptr : it->second;
}

// Ends a match once; later calls return early. Its members are emptied and it leaves the map,
// while threads that already found it see `ended`. The caller holds a shared_ptr, since the erase
// drops the map's own. `info` is let go before mutex_ is taken.
void MatchRuntime::End(Match& m, bool failed) {
    {
        std::lock_guard lock(m.info);
        if (m.ended) return;
        m.ended = true;
        m.inbox.clear();
        // A failed match disconnects its members, one that ended by returning nil does not. The
        // ids must be saved before the presences are cleared, and Settle uses them later.
        if (failed)
            for (const MatchMember& p : m.presences) m.dropSessions.push_back(p.sessionId);
        m.presences.clear();
    }
    std::lock_guard lock(mutex_);
    matches_.erase(m.id);
}

// Called after `run` is let go, because a disconnect may lead to SessionClosed, which takes `run`
// itself. The swap hands each session to one caller only.
void MatchRuntime::Settle(Match& m) {
    std::vector<std::string> drop;
    {
        std::lock_guard lock(m.info);
        drop.swap(m.dropSessions);
    }
    if (hooks_.disconnect)
        for (const std::string& sid : drop) hooks_.disconnect(sid);
}

namespace {

// Runs a callback whose extra arguments the caller pushes through `pushExtra`. A join attempt's
// context is a copy of the match's that names the joiner.
template <class PushExtra>
Outcome Run(Match& m, Callback which, PushExtra&& pushExtra, int extra, const MatchMember* joiner = nullptr) {
    // The caller holds m.run. On success the results stay on the stack for the caller to read and
    // drop; on failure the stack is back at its old height. pushExtra must push exactly `extra`
    // values, as lua_pcall counts on them.
    lua_State* L = m.L;
    Outcome out;
    const int base = lua_gettop(L);
    try {
        if (!lua_checkstack(L, 8 + extra)) throw std::runtime_error("stack overflow");
        lua_rawgeti(L, LUA_REGISTRYINDEX, m.fn[which]);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m.ctxRef);
        if (joiner) {
            const int shared = lua_gettop(L);
            // The joiner's fields go into a copy so that they do not stay in the context of later
            // callbacks.
            lua_createtable(L, 0, 12);
            lua_pushnil(L);
            while (lua_next(L, shared)) {
                // lua_next needs the key again for the next round and lua_rawset uses one up, so
                // the key is doubled: the stack goes from key, value to key, key, value, with the
                // copy at -4.
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -4);
            }
            SetString(L, "user_id", joiner->userId);
            SetString(L, "username", joiner->username);
            SetString(L, "session_id", joiner->sessionId);
            // Drops the shared context from under its copy, which puts the copy in the first
            // argument's place.
            lua_remove(L, shared);
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, m.dispatcherRef);
        lua_pushnumber(L, static_cast<double>(m.tick));
        lua_rawgeti(L, LUA_REGISTRYINDEX, m.stateRef);
        pushExtra(L);
    } catch (const std::exception& e) {
        lua_settop(L, base);
        out.error = e.what();
        return out;
    }
    Runner running(m);
    // Four arguments are common to the callbacks run here: context, dispatcher, tick and state.
    if (lua_pcall(L, 4 + extra, LUA_MULTRET, 0) != 0) {
        out.error = ErrorText(L, -1);
        lua_settop(L, base);
        return out;
    }
    out.ok = true;
    out.results = lua_gettop(L) - base;
    return out;
}

// Keeps the first result as the match's state; false when it is nil (the match ends).
bool KeepState(Match& m, int index) {
    lua_State* L = m.L;
    // The old state stays in place when the new one is nil; the caller then ends the match.
    if (lua_isnil(L, index)) return false;
    lua_pushvalue(L, index);
    lua_rawseti(L, LUA_REGISTRYINDEX, m.stateRef);
    return true;
}

}  // namespace

// Finishes the callbacks that return just a state: match_join, match_leave and match_loop. It
// drops their results and tells whether the match lives on. Two or more results or a Lua error end
// it as failed, while none or nil ends it quietly. The caller calls Settle once it has let go of
// `run`.
bool MatchRuntime::AfterState(Match& m, int which, bool ok, int results, const std::string& failure) {
    lua_State* L = m.L;
    // A failed Run has already dropped everything, so results are subtracted only after a success.
    const int base = lua_gettop(L) - (ok ? results : 0);
    std::string error = failure;
    bool keep = false;
    if (ok) {
        if (results > 1) error = std::string(kCallbackNames[which]) + " returned too many values, stopping match";
        else keep = results == 1 && KeepState(m, base + 1);
    }
    lua_settop(L, base);
    if (!error.empty()) {
        Diag::Error("match", "match " + m.id + ": " + kCallbackNames[which] + " failed, stopping the match: " + error);
        End(m, true);
        return false;
    }
    if (!keep) {
        Diag::Info("match", "match " + m.id + ": " + kCallbackNames[which] + " returned nil or no state, stopping match");
        End(m, false);
        return false;
    }
    return true;
}

std::string MatchRuntime::CreateMatch(const std::string& module, const Json& params) {
    // Until the match enters the map at the end no other thread can reach it, so `run` is not
    // taken. A throw before that frees the match and its Lua state and leaves nothing registered.
    auto m = std::make_shared<Match>();
    m->owner = this;
    m->module = module;
    m->id = Quillmoor::Platform::NewRandomUuid() + "." + kMatchNode;
    m->vm = lua_.NewMatchState();
    lua_State* L = m->L = LuaRuntime::Handle(*m->vm);

    LuaPushEnv(L, lua_.Env());
    SetString(L, "match_id", m->id);
    SetString(L, "match_node", kMatchNode);
    m->ctxRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushnil(L);
    // luaL_ref takes no new slot for nil but returns the constant LUA_REFNIL, so KeepState stores
    // the state under that one index of the match's own registry.
    m->stateRef = luaL_ref(L, LUA_REGISTRYINDEX);

    // require(module) returns the callbacks.
    lua_getglobal(L, "require");
    lua_pushlstring(L, module.data(), module.size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::string error = ErrorText(L, -1);
        lua_pop(L, 1);
        // Only the requested module's absence is reported as not found; one missing inside it
        // names another module and goes out as a load error.
        if (error.find("module '" + module + "' not found") != std::string::npos)
            throw std::runtime_error("error creating match: not found");
        throw std::runtime_error("error creating match: error loading match module: " + error);
    }
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw std::runtime_error("error creating match: match module must return a table containing the match callback functions");
    }
    for (int i = 0; i < kCallbackCount; ++i) {
        lua_pushstring(L, kCallbackNames[i]);
        lua_rawget(L, -2);
        if (lua_type(L, -1) != LUA_TFUNCTION) {
            lua_pop(L, 2);
            throw std::runtime_error(std::string("error creating match: ") + kCallbackNames[i] + " not found or not a function");
        }
        m->fn[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_pop(L, 1);

    lua_createtable(L, 0, 3);
    const std::pair<const char*, lua_CFunction> dispatcher[] = {
        {"broadcast_message", Dispatch<BroadcastMessage>},
        {"match_kick", Dispatch<MatchKick>},
        {"match_label_update", Dispatch<MatchLabelUpdate>},
    };
    for (const auto& [name, fn] : dispatcher) {
        // The pointer does not keep the match alive. The closures live in the Lua state that the
        // match owns.
        lua_pushlightuserdata(L, m.get());
        lua_pushcclosure(L, fn, 1);
        lua_setfield(L, -2, name);
    }
    m->dispatcherRef = luaL_ref(L, LUA_REGISTRYINDEX);

    // match_init(context, params) -> state, tick rate, label
    const int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m->fn[kInit]);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m->ctxRef);
    try {
        LuaPushJson(L, params);
    } catch (const std::exception& e) {
        lua_settop(L, base);
        throw std::runtime_error(std::string("error creating match: ") + e.what());
    }
    std::string error;
    {
        Runner running(*m);
        if (lua_pcall(L, 2, LUA_MULTRET, 0) != 0) error = ErrorText(L, -1);
    }
    const int results = lua_gettop(L) - base;
    if (error.empty()) {
        // The count is checked first, then the results from last to first. A match_init that
        // returns only a state and 10 is therefore told about its label, not its tick rate.
        if (results > 3) error = "match_init returned too many arguments, must be: state, tick rate number, label string";
        else if (results < 3 || lua_type(L, base + 3) != LUA_TSTRING)
            error = "match_init returned unexpected third value, must be a label string";
        else if (lua_type(L, base + 2) != LUA_TNUMBER)
            error = "match_init returned unexpected second value, must be a tick rate number";
        else if (lua_isnil(L, base + 1))
            error = "Match initial state must not be nil";
    }
    if (error.empty()) {
        size_t n = 0;
        const char* s = lua_tolstring(L, base + 3, &n);
        // Whole ticks a second, the fraction dropped as a real server drops it.
        double rate = std::trunc(lua_tonumber(L, base + 2));
        if (n > kMaxLabelBytes) error = "match_init returned invalid label, must be 2048 bytes or less";
        else if (!(rate >= 1 && rate <= 60)) error = "match_init returned invalid tick rate, must be between 1 and 60";
        else {
            // Copied before the stack is cut back below, as `s` points into a Lua string that may
            // then be collected.
            m->label.assign(s, n);
            m->tickRate = static_cast<int>(rate);
            KeepState(*m, base + 1);
        }
    }
    lua_settop(L, base);
    if (!error.empty()) throw std::runtime_error("error creating match: " + error);
    // match_init ran without these two fields; the callbacks after it find them in the context.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m->ctxRef);
    SetString(L, "match_label", m->label);
    lua_pushstring(L, "match_tick_rate");
    lua_pushnumber(L, m->tickRate);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    m->scheduleStartMs = hooks_.nowMillis();
    // The first match_loop runs one full period after creation: at 10 ticks a second a match made
    // at 5000 is first due at 5100.
    m->ticksScheduled = 1;
    m->nextDueMs = m->PeriodDue(1);
    {
        std::lock_guard lock(mutex_);
        matches_[m->id] = m;
        // The ticker thread starts with the first match and serves those made later. The lock
        // keeps two creators from both starting one.
        if (!ticker_.joinable() && !stop_) ticker_ = std::thread([this] { TickLoop(); });
    }
    wake_.notify_all();
    return m->id;
}

std::optional<Json> MatchRuntime::GetMatch(const std::string& id) {
    if (!ParseMatchId(id)) throw std::runtime_error("failed to get match: invalid match id");
    std::shared_ptr<Match> m = Find(id);
    if (!m) return std::nullopt;
    // Takes only `info`, so a callback can look up its own match without waiting on itself.
    std::lock_guard lock(m->info);
    if (m->ended) return std::nullopt;
    return Json{{"match_id", m->id}, {"authoritative", true}, {"label", m->label},
                {"size", m->presences.size()}, {"tick_rate", m->tickRate}, {"handler_name", m->module}};
}

std::string MatchRuntime::SignalMatch(const std::string& id, const std::string& data) {
    auto parts = ParseMatchId(id);
    if (!parts || parts->node.empty()) throw std::runtime_error("failed to signal match: invalid match id");
    std::shared_ptr<Match> m = Find(id);
    if (!m) throw std::runtime_error("failed to signal match: match not found");
    // This must come before the lock, as `run` is not recursive. It also catches a longer way
    // round: when match A signals B and B signals A back, the same thread is still inside A.
    if (m->runner.load() == std::this_thread::get_id())
        throw std::runtime_error("failed to signal match: a match cannot signal itself");
    std::string answer;
    {
        // Two matches signalling each other from their callbacks would wait on each other for good.
        std::unique_lock run(m->run, std::defer_lock);
        if (!run.try_lock_for(std::chrono::seconds(2))) throw std::runtime_error("failed to signal match: timed out");
        // The match may have ended while this thread waited for `run`.
        if (m->Ended()) throw std::runtime_error("failed to signal match: match not found");
        Outcome out = Run(*m, kSignal, [&](lua_State* L) { lua_pushlstring(L, data.data(), data.size()); }, 1);
        lua_State* L = m->L;
        const int base = lua_gettop(L) - (out.ok ? out.results : 0);
        std::string error = out.error;
        bool keep = false;
        if (out.ok) {
            // match_signal returns a state and an optional string. A state alone, or with nil,
            // answers "". A failure inside the callback ends the match, and the signaller then
            // gets "" and no error.
            if (out.results > 2) error = "Match signal returned too many values, stopping match";
            else if (out.results == 2 && lua_type(L, base + 2) != LUA_TSTRING && !lua_isnil(L, base + 2))
                error = "Match signal returned non-string result, stopping match";
            else {
                if (out.results == 2 && lua_type(L, base + 2) == LUA_TSTRING) {
                    size_t n = 0;
                    const char* s = lua_tolstring(L, base + 2, &n);
                    answer.assign(s, n);
                }
                keep = out.results >= 1 && KeepState(*m, base + 1);
            }
        }
        lua_settop(L, base);
        if (!error.empty()) {
            Diag::Error("match", "match " + m->id + ": match_signal failed, stopping the match: " + error);
            End(*m, true);
        } else if (!keep) {
            Diag::Info("match", "match " + m->id + ": match_signal returned nil or no state, stopping match");
            End(*m, false);
            // An answer that came with a nil state is not passed on.
            answer.clear();
        }
    }
    Settle(*m);
    return answer;
}

MatchRuntime::Joined MatchRuntime::Join(const MatchMember& who, const std::string& matchId,
                                        const std::map<std::string, std::string>& metadata) {
    auto parts = ParseMatchId(matchId);
    // The key is rebuilt from the parsed parts, so a uuid sent in upper case finds the match as
    // well.
    std::shared_ptr<Match> m = parts && parts->node == kMatchNode ? Find(parts->uuid + "." + kMatchNode) : nullptr;
    if (!m) throw RealtimeError(4, "Match not found");
    Joined joined;
    std::string refusal;
    bool found = true;
    {
        std::lock_guard run(m->run);
        // Takes `info` itself, so it must not be called with that lock held. A new joiner's list
        // leaves out itself: C joining A and B reads a size of 2. With nobody listed, size and
        // presences are both left out.
        auto reply = [&](bool includeSelf) {
            Json match = Json::object();
            match["match_id"] = matchId;
            match["authoritative"] = true;
            std::lock_guard lock(m->info);
            match["label"] = m->label;
            Json list = Json::array();
            for (const MatchMember& p : m->presences)
                if (includeSelf || p.sessionId != who.sessionId) list.push_back(Json(PresenceJson(p)));
            if (!list.empty()) {
                match["size"] = list.size();
                match["presences"] = list;
            }
            match["self"] = Json(PresenceJson(who));
            return Json(match);
        };
        bool member = false;
        {
            std::lock_guard lock(m->info);
            if (m->ended) found = false;
            else member = m->IsMember(who.sessionId);
        }
        if (!found) throw RealtimeError(4, "Match not found");
        // Joining again changes nothing: no callback runs and no event is sent, and the reply
        // lists the session among the presences.
        if (member) {
            joined.match = reply(true);
            return joined;
        }
        // match_join_attempt(context, dispatcher, tick, state, presence, metadata) -> state, accept, reason
        Outcome out = Run(*m, kJoinAttempt, [&](lua_State* L) {
            PushPresence(L, who);
            lua_createtable(L, 0, static_cast<int>(metadata.size()));
            for (const auto& [k, v] : metadata) {
                lua_pushlstring(L, k.data(), k.size());
                lua_pushlstring(L, v.data(), v.size());
                lua_rawset(L, -3);
            }
        }, 2, &who);
        lua_State* L = m->L;
        const int base = lua_gettop(L) - (out.ok ? out.results : 0);
        std::string error = out.error;
        bool keep = false, accept = false;
        if (out.ok) {
            // State and verdict are both required, and the verdict must be a real boolean: a 1 or
            // nil there stops the match rather than counting as true or false.
            if (out.results > 3) error = "Match join attempt returned too many values, stopping match";
            else if (out.results < 2) error = "Match join attempt returned too few values, stopping match - expected: state, join result boolean, optional reject reason string";
            else if (lua_type(L, base + 2) != LUA_TBOOLEAN || (out.results == 3 && !lua_isnil(L, base + 3) && lua_type(L, base + 3) != LUA_TSTRING))
                error = "Match join attempt returned non-boolean join result or non-string reject reason, stopping match";
            else {
                accept = lua_toboolean(L, base + 2) != 0;
                if (out.results == 3 && lua_type(L, base + 3) == LUA_TSTRING) refusal = lua_tostring(L, base + 3);
                // Kept for a refused join too, so changes the script made to its state while
                // refusing are not lost.
                keep = KeepState(*m, base + 1);
            }
        }
        lua_settop(L, base);
        if (!error.empty()) {
            Diag::Error("match", "match " + m->id + ": match_join_attempt failed, stopping the match: " + error);
            End(*m, true);
            accept = false;
        } else if (!keep) {
            Diag::Info("match", "match " + m->id + ": match_join_attempt returned nil or no state, stopping match");
            End(*m, false);
            accept = false;
        }
        if (accept) {
            {
                // The joiner is a member before match_join runs, so a broadcast to everyone from
                // there includes it.
                std::lock_guard lock(m->info);
                m->presences.push_back(who);
            }
            // What match_join broadcasts reaches the joiner before its reply, as on a real server.
            Outcome joinedOut = Run(*m, kJoin, [&](lua_State* L2) { PushPresences(L2, {who}); }, 1);
            bool live = AfterState(*m, kJoin, joinedOut.ok, joinedOut.results, joinedOut.error);
            joined.match = reply(false);
            // If match_join ended the match, the joiner still gets its reply but no joins event
            // goes out.
            if (live) {
                joined.event = PresenceEvent(matchId, "joins", {who});
                std::lock_guard lock(m->info);
                // Read after match_join, so a session that it kicked is not on the list.
                for (const MatchMember& p : m->presences) joined.notify.push_back(p.sessionId);
            }
        } else {
            found = false;
        }
    }
    Settle(*m);
    // Also reached when the attempt ended the match. A reason the script gave is used as the
    // message.
    if (!found) throw RealtimeError(5, refusal.empty() ? "Match join rejected" : refusal);
    return joined;
}

void MatchRuntime::Leave(const std::string& sessionId, const std::string& matchId) {
    auto parts = ParseMatchId(matchId);
    if (!parts || parts->node != kMatchNode) return;
    std::shared_ptr<Match> m = Find(parts->uuid + "." + kMatchNode);
    if (!m) return;
    {
        std::lock_guard run(m->run);
        RemoveMember(*m, sessionId, kReasonLeave);
    }
    Settle(*m);
}

// The caller holds m.run and calls Settle afterwards. The member is taken out before match_leave
// runs, so a broadcast to everyone from there no longer reaches it. A session that is not a member
// causes neither event nor callback.
void MatchRuntime::RemoveMember(Match& m, const std::string& sessionId, int reason) {
    std::vector<MatchMember> gone, rest;
    {
        std::lock_guard lock(m.info);
        if (m.ended) return;
        for (auto it = m.presences.begin(); it != m.presences.end();) {
            if (it->sessionId == sessionId) {
                gone.push_back(*it);
                it = m.presences.erase(it);
            } else {
                ++it;
            }
        }
        rest = m.presences;
    }
    if (gone.empty()) return;
    // The others hear of it; the leaver does not.
    std::string event = PresenceEvent(m.id, "leaves", gone);
    for (const MatchMember& p : rest) PushText(p.sessionId, event);
    Outcome out = Run(m, kLeave, [&](lua_State* L) { PushPresences(L, gone, reason); }, 1);
    AfterState(m, kLeave, out.ok, out.results, out.error);
}

void MatchRuntime::SessionClosed(const std::string& sessionId) {
    std::vector<std::shared_ptr<Match>> all;
    {
        // The matches are copied out first, since ending one during the loop erases it from the
        // map.
        std::lock_guard lock(mutex_);
        for (const auto& [id, m] : matches_) all.push_back(m);
    }
    for (const auto& m : all) {
        {
            // Checked under `info` first, so a closing socket waits for the callbacks only of
            // matches it is in. RemoveMember checks again, as the session may be gone by then.
            std::lock_guard lock(m->info);
            if (!m->IsMember(sessionId)) continue;
        }
        {
            std::lock_guard run(m->run);
            RemoveMember(*m, sessionId, kReasonDisconnect);
        }
        Settle(*m);
    }
}

void MatchRuntime::Data(const MatchMember& who, const std::string& matchId, int64_t opCode, std::string data,
                        bool reliable) {
    auto parts = ParseMatchId(matchId);
    if (!parts || parts->node != kMatchNode) return;
    std::shared_ptr<Match> m = Find(parts->uuid + "." + kMatchNode);
    if (!m) return;
    int64_t now = hooks_.nowMillis();
    std::lock_guard lock(m->info);
    // Messages are dropped without an answer when the match has ended, the sender is not a member
    // or the queue is full. Only `info` is taken, so a sender does not wait for a running
    // callback.
    if (m->ended || !m->IsMember(who.sessionId) || m->inbox.size() >= kInputQueueSize) return;
    m->inbox.push_back({who, opCode, std::move(data), reliable, now});
}

// Runs one match_loop; the caller holds m.run. Both queues are swapped out first, so whatever
// arrives during the callbacks waits for the next tick. False means the match has ended.
bool MatchRuntime::Tick(Match& m) {
    std::vector<Match::Message> inbox;
    std::vector<MatchMember> kicked;
    {
        std::lock_guard lock(m.info);
        if (m.ended) return false;
        inbox.swap(m.inbox);
        kicked.swap(m.kicked);
    }
    // Kicked members get their match_leave before the loop, under the same tick number. If it ends
    // the match, the loop does not run.
    if (!kicked.empty()) {
        Outcome out = Run(m, kLeave, [&](lua_State* L) { PushPresences(L, kicked, kReasonLeave); }, 1);
        if (!AfterState(m, kLeave, out.ok, out.results, out.error)) return false;
    }
    Outcome out = Run(m, kLoop, [&](lua_State* L) {
        lua_createtable(L, static_cast<int>(inbox.size()), 0);
        int i = 1;
        for (const Match::Message& msg : inbox) {
            lua_createtable(L, 0, 5);
            lua_pushstring(L, "sender");
            PushPresence(L, msg.sender);
            lua_rawset(L, -3);
            lua_pushstring(L, "op_code");
            lua_pushnumber(L, static_cast<double>(msg.opCode));
            lua_rawset(L, -3);
            // A message without data has no `data` field, so the script reads nil and not "".
            if (!msg.data.empty()) SetString(L, "data", msg.data);
            lua_pushstring(L, "reliable");
            lua_pushboolean(L, msg.reliable);
            lua_rawset(L, -3);
            lua_pushstring(L, "receive_time_ms");
            lua_pushnumber(L, static_cast<double>(msg.receivedMs));
            lua_rawset(L, -3);
            lua_rawseti(L, -2, i++);
        }
    }, 1);
    bool live = AfterState(m, kLoop, out.ok, out.results, out.error);
    // Raised after the loop, so the first match_loop sees tick 0.
    ++m.tick;
    return live;
}

// Runs each tick that has fallen due, however far the clock was moved. The ticker thread passes
// false instead and skips a long gap.
size_t MatchRuntime::RunDueTicks() { return RunTicks(true); }

size_t MatchRuntime::RunTicks(bool catchUp) {
    std::vector<std::shared_ptr<Match>> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, m] : matches_) all.push_back(m);
    }
    size_t ran = 0;
    int64_t now = hooks_.nowMillis();
    for (const auto& m : all) {
        if (m->nextDueMs.load() > now) continue;
        {
            std::lock_guard run(m->run);
            // At 10 ticks a second, with tick 5 due at 500, a clock at 1400 is 900 ms late and
            // runs ticks 5 to 14. At 1600 it is 1100 ms late, so the schedule restarts there: one
            // tick runs now and the next is due at 1700.
            if (!catchUp && now - m->PeriodDue(m->ticksScheduled) > kMaxLagMs) {
                m->scheduleStartMs = now;
                m->ticksScheduled = 0;
            }
            // The due time is tested again under `run`, as another thread may have run these ticks
            // since the check above.
            while (m->PeriodDue(m->ticksScheduled) <= now) {
                ++m->ticksScheduled;
                ++ran;
                if (!Tick(*m)) break;
            }
            m->nextDueMs = m->PeriodDue(m->ticksScheduled);
        }
        Settle(*m);
    }
    return ran;
}

void MatchRuntime::TickLoop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // mutex_ must be free while ticks run, because End takes it and a callback that creates a
        // match does too.
        lock.unlock();
        // The longest sleep in milliseconds. While the clock is fixed no ticks run here, and the
        // loop only looks every 50 ms whether that has changed. A tick due in 20 ms shortens the
        // sleep to 20, and an overdue one skips it.
        int64_t waitMs = 50;
        if (!hooks_.clockFixed || !hooks_.clockFixed()) {
            RunTicks(false);
            int64_t now = hooks_.nowMillis();
            std::lock_guard guard(mutex_);
            for (const auto& [id, m] : matches_) waitMs = std::min(waitMs, m->nextDueMs.load() - now);
        }
        lock.lock();
        if (stop_) break;
        // With no match there is nothing to tick until one is made.
        if (matches_.empty()) wake_.wait(lock, [this] { return stop_ || !matches_.empty(); });
        else if (waitMs > 0) wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
    }
}

std::vector<MatchSummary> MatchRuntime::Live() const {
    // Copying the pointers first means that mutex_ and a match's `info` are not held together. A
    // match that ended in between is skipped.
    std::vector<std::shared_ptr<Match>> all;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, m] : matches_) all.push_back(m);
    }
    std::vector<MatchSummary> out;
    for (const auto& m : all) {
        std::lock_guard lock(m->info);
        if (m->ended) continue;
        out.push_back({m->id, m->label, m->module, m->tickRate, m->presences});
    }
    return out;
}

}  // namespace GlimmarkServer
