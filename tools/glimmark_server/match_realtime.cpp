// The socket's match messages (match_join, match_leave, match_data_send) and the core's match
// test API. A member of the wrong type fails the envelope's reading on a real server, which
// closes the socket; the checks below do the same.
#include <climits>
#include <cmath>

#include "match_runtime.h"
#include "matchmaker.h"
#include "server_core.h"

namespace GlimmarkServer {

namespace {

// A member that must be a string when present; "" when absent or null.
std::string TextMember(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return "";
    if (!it->is_string()) throw RealtimeClose(0);
    return it->get<std::string>();
}

// An explicit null counts as absent, so an optional member sent as null keeps its default instead
// of failing the type check that follows.
bool Has(const Json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && !it->is_null();
}

// An int64 member as protobuf's JSON reading takes it: a whole number or a decimal string.
int64_t Int64Member(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_unsigned()) {
        if (it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) throw RealtimeClose(0);
        return static_cast<int64_t>(it->get<uint64_t>());
    }
    if (it->is_number_float()) {
        double d = it->get<double>();
        // The bounds stop just short of the int64 limits so the cast below stays defined, and the
        // negated test also catches NaN. 5.0 is taken as 5, while 5.5 or 1e19 closes the socket.
        if (!(d > -9.2e18 && d < 9.2e18) || std::floor(d) != d) throw RealtimeClose(0);
        return static_cast<int64_t>(d);
    }
    if (it->is_string()) {
        auto v = ReadInt64(*it);
        if (!v) throw RealtimeClose(0);
        return *v;
    }
    // Booleans, arrays and objects end here.
    throw RealtimeClose(0);
}

MatchMember MemberOf(const RealtimeSessionInfo& s) { return {s.userId, s.sessionId, s.username}; }

}  // namespace

// Each handler returns the reply's body, or nothing when no reply is due. It throws RealtimeError
// for an error the client is told of, and RealtimeClose for a member of the wrong type.
void Core::InstallMatchHandlers() {
    realtimeHandlers_["match_join"] = [this](RealtimeCall& call) -> std::optional<Json> {
        const Json& body = call.body;
        std::map<std::string, std::string> metadata;
        if (Has(body, "metadata")) {
            if (!body["metadata"].is_object()) throw RealtimeClose(0);
            for (auto it = body["metadata"].begin(); it != body["metadata"].end(); ++it) {
                if (!it->is_string()) throw RealtimeClose(0);
                metadata[it.key()] = it->get<std::string>();
            }
        }
        // Presence is tested with contains, so a null member still counts as sent: a null match_id
        // beside a token is refused as both, and a null match_id alone becomes "" and fails as an
        // invalid ID.
        bool byId = body.contains("match_id"), byToken = body.contains("token");
        std::string matchId = TextMember(body, "match_id");
        // Called only for its type check: a token that is not a string closes the socket before
        // any of the errors below can be answered.
        TextMember(body, "token");
        if (byId && byToken) throw RealtimeClose(0);  // one of the two only
        if (byToken) throw RealtimeError(3, "Invalid match token");  // relayed matches are not built
        if (!byId) throw RealtimeError(3, "No match ID or token found");
        if (!ParseMatchId(matchId)) throw RealtimeError(3, "Invalid match ID");
        {
            // The lock covers only the lookup and is let go before Join, which runs the match's
            // Lua callbacks.
            std::lock_guard lock(mutex_);
            if (!sessions_.count(call.session.sessionId)) return std::nullopt;  // closed by the server
        }
        MatchRuntime::Joined joined = matches_->Join(MemberOf(call.session), matchId, metadata);
        if (joined.event) {
            // The joins event waits in afterReply so that the joiner reads its match reply before
            // the event that names it. The shared pointers let copies of the callback share one
            // text and one list.
            auto event = std::make_shared<std::string>(std::move(*joined.event));
            auto notify = std::make_shared<std::vector<std::string>>(std::move(joined.notify));
            call.afterReply.push_back([this, event, notify] {
                for (const std::string& sid : *notify) PushToSession(sid, *event);
            });
        }
        return Json{{"match", joined.match}};
    };
    realtimeHandlers_["match_leave"] = [this](RealtimeCall& call) -> std::optional<Json> {
        std::string matchId = TextMember(call.body, "match_id");
        if (!ParseMatchId(matchId)) throw RealtimeError(3, "Invalid match ID");
        // Leave does nothing for an unknown match or for a session that is not in it, so the
        // client gets the same empty answer in those cases.
        matches_->Leave(call.session.sessionId, matchId);
        return Json::object();
    };
    // Never answered, cid or not; its one error goes out without the cid.
    realtimeHandlers_["match_data_send"] = [this](RealtimeCall& call) -> std::optional<Json> {
        const Json& body = call.body;
        std::string matchId = TextMember(body, "match_id");
        int64_t opCode = Int64Member(body, "op_code");
        std::string data;
        if (Has(body, "data")) {
            if (!body["data"].is_string()) throw RealtimeClose(0);
            auto decoded = Base64Decode(body["data"].get<std::string>());
            if (!decoded) throw RealtimeClose(0);
            data = std::move(*decoded);
        }
        if (Has(body, "presences")) {
            if (!body["presences"].is_array()) throw RealtimeClose(0);
            for (const Json& p : body["presences"])
                if (!p.is_object()) throw RealtimeClose(0);
        }
        bool reliable = false;
        if (Has(body, "reliable")) {
            if (!body["reliable"].is_boolean()) throw RealtimeClose(0);
            reliable = body["reliable"].get<bool>();
        }
        // This comes after the type checks, so a message with both a bad ID and a member of the
        // wrong type closes the socket instead of getting this error.
        if (!ParseMatchId(matchId)) {
            call.session.sink->Send(R"({"error":{"code":3,"message":"Invalid match ID"}})");
            return std::nullopt;
        }
        matches_->Data(MemberOf(call.session), matchId, opCode, std::move(data), reliable);
        return std::nullopt;
    };
}

// Sends a text to one session, or queues it while that user's pushes are held. A session that is
// no longer registered drops the text. The sink is copied under the lock and used after it, so a
// slow send does not block the core and the sink outlives an unregistering in between.
void Core::PushToSession(const std::string& sessionId, const std::string& text) {
    std::shared_ptr<RealtimeSink> sink;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return;
        if (auto held = heldPushes_.find(it->second.userId); held != heldPushes_.end()) {
            held->second.emplace_back(sessionId, text);
            return;
        }
        sink = it->second.sink;
    }
    sink->Send(text);
}

bool Core::ClockFixed() const {
    std::lock_guard lock(mutex_);
    return fixedNow_.has_value();
}

void Core::CloseSocketsOf(const std::string& userId) {
    for (const RealtimeSessionInfo& s : SessionsOf(userId)) {
        s.sink->Close(0);
        UnregisterSession(s.sessionId);
    }
}

void Core::HoldPushes(const std::string& userId) {
    std::lock_guard lock(mutex_);
    // The empty entry is itself the switch: PushToSession queues for a user as long as the key
    // exists. A second call keeps what is already queued.
    heldPushes_[userId];
}

void Core::ReleasePushes(const std::string& userId) {
    std::vector<std::pair<std::string, std::string>> held;
    {
        std::lock_guard lock(mutex_);
        auto it = heldPushes_.find(userId);
        if (it == heldPushes_.end()) return;
        // The entry has to be gone before the texts are sent, or PushToSession would queue them
        // again. It also takes mutex_ itself, so the sending happens after the lock is let go.
        held = std::move(it->second);
        heldPushes_.erase(it);
    }
    for (const auto& [sid, text] : held) PushToSession(sid, text);
}

std::vector<MatchSummary> Core::LiveMatches() const { return matches_->Live(); }

size_t Core::RunDueTicks() {
    // Matches tick before the matchmaker, and only the match ticks are counted.
    size_t ticks = matches_->RunDueTicks();
    matchmaker_->RunDueTicks();
    return ticks;
}

}  // namespace GlimmarkServer
