// The socket's matchmaker messages (matchmaker_add, matchmaker_remove) and the matched hook. A
// member of the wrong type fails the envelope's reading on a real server, which closes the
// socket; the checks below do the same.
#include <climits>
#include <cmath>
#include <stdexcept>

#include "lua_runtime.h"
#include "match_runtime.h"
#include "matchmaker.h"
#include "server_core.h"

namespace GlimmarkServer {

namespace {

// A missing member and an explicit null both give a null pointer, so the readers below treat them
// alike: 0 for a count, an empty string for a text, no entries for a property map.
const Json* Member(const Json& body, const char* name) {
    auto it = body.find(name);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

// An int32 as protobuf's JSON reading takes it: a whole number, or one in a string.
int Int32(const Json* v) {
    // An absent number counts as 0, so an add without min_count reads well here and is refused
    // later by the check for at least 2.
    if (!v) return 0;
    double d = 0;
    if (v->is_number_integer() || v->is_number_unsigned() || v->is_number_float()) {
        d = v->get<double>();
    } else if (v->is_string()) {
        auto n = ReadInt64(*v);
        if (!n) throw RealtimeClose(0);
        d = static_cast<double>(*n);
    } else {
        throw RealtimeClose(0);
    }
    // The negated range test also catches NaN, whose comparisons are all false. 3.0 passes as 3,
    // while 2.5 (floor 2) and 2147483648 close the socket.
    if (!(d >= INT32_MIN && d <= INT32_MAX) || std::floor(d) != d) throw RealtimeClose(0);
    return static_cast<int>(d);
}

// A double: a number, or "NaN", "Infinity", "-Infinity" or a number in a string.
double Double(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) throw RealtimeClose(0);
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "NaN") return NAN;
    if (s == "Infinity") return HUGE_VAL;
    if (s == "-Infinity") return -HUGE_VAL;
    size_t used = 0;
    double d = 0;
    try {
        d = std::stod(s, &used);
    } catch (const std::exception&) {
        throw RealtimeClose(0);
    }
    // stod skips leading spaces and stops at the first character it cannot use, so both are
    // checked here: "1.5x" gives used = 3 against a size of 4 and closes the socket.
    if (used != s.size() || s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) throw RealtimeClose(0);
    return d;
}

std::string Text(const Json* v) {
    if (!v) return "";
    if (!v->is_string()) throw RealtimeClose(0);
    return v->get<std::string>();
}

MatchmakerProperties Properties(const Json& body) {
    MatchmakerProperties p;
    if (const Json* strings = Member(body, "string_properties")) {
        if (!strings->is_object()) throw RealtimeClose(0);
        for (auto it = strings->begin(); it != strings->end(); ++it) {
            if (!it->is_string()) throw RealtimeClose(0);
            p.strings[it.key()] = it->get<std::string>();
        }
    }
    if (const Json* numbers = Member(body, "numeric_properties")) {
        if (!numbers->is_object()) throw RealtimeClose(0);
        for (auto it = numbers->begin(); it != numbers->end(); ++it) p.numbers[it.key()] = Double(*it);
    }
    return p;
}

}  // namespace

void Core::InstallMatchmakerHandlers() {
    realtimeHandlers_["matchmaker_add"] = [this](RealtimeCall& call) -> std::optional<Json> {
        const Json& body = call.body;
        // The members are all read before the counts are judged, so a wrong type in any of them
        // closes the socket even if the counts alone would have earned an error reply.
        int minCount = Int32(Member(body, "min_count"));
        int maxCount = Int32(Member(body, "max_count"));
        std::string query = Text(Member(body, "query"));
        const Json* multiple = Member(body, "count_multiple");
        // The pointer tells a count_multiple left out, which stands for 1, from a given 0, which
        // is refused below.
        int countMultiple = multiple ? Int32(multiple) : 1;
        MatchmakerProperties properties = Properties(body);
        if (minCount < 2) throw RealtimeError(3, "Invalid minimum count, must be >= 2");
        if (maxCount < minCount) throw RealtimeError(3, "Invalid maximum count, must be >= minimum count");
        if (multiple) {
            // This check comes first because % by 0 is undefined. With a minimum of 2, a maximum
            // of 5 and a multiple of 2, the minimum passes and the maximum is refused, as 5 % 2 is
            // 1.
            if (countMultiple < 1) throw RealtimeError(3, "Invalid count multiple, must be >= 1");
            if (minCount % countMultiple != 0) throw RealtimeError(3, "Invalid count multiple for minimum count, must divide");
            if (maxCount % countMultiple != 0) throw RealtimeError(3, "Invalid count multiple for maximum count, must divide");
        }
        std::string ticket;
        try {
            ticket = matchmaker_->Add({call.session.userId, call.session.sessionId, call.session.username}, query,
                                      minCount, maxCount, countMultiple, std::move(properties));
        } catch (const std::invalid_argument&) {
            // A bad query and a session at its ticket limit throw the same type, so the client
            // gets one error for both.
            throw RealtimeError(0, "Error adding to matchmaker");
        }
        return Json{{"matchmaker_ticket", {{"ticket", ticket}}}};
    };
    realtimeHandlers_["matchmaker_remove"] = [this](RealtimeCall& call) -> std::optional<Json> {
        std::string ticket = Text(Member(call.body, "ticket"));
        if (ticket.empty()) throw RealtimeError(3, "Invalid matchmaker ticket");
        // The session id comes from the call and not from the body, so a client can name only
        // tickets of its own session.
        if (!matchmaker_->Remove(call.session.sessionId, ticket)) throw RealtimeError(3, "Matchmaker ticket not found");
        return Json::object();
    };
}

std::optional<std::string> Core::MatchmakerMatched(const std::vector<MatchmakerEntry>& entries) {
    Json list = Json::array();
    for (const MatchmakerEntry& e : entries) {
        Json properties = Json::object();
        for (const auto& [k, v] : e.properties.strings) properties[k] = v;
        // Both maps end up in one object. Numbers go in last, so a name used in both keeps its
        // numeric value.
        for (const auto& [k, v] : e.properties.numbers) properties[k] = v;
        list.push_back({{"presence",
                         {{"user_id", e.presence.userId}, {"session_id", e.presence.sessionId},
                          {"username", e.presence.username}, {"node", kMatchNode}}},
                        {"properties", std::move(properties)}});
    }
    return lua_->MatchmakerMatched(list);
}

}  // namespace GlimmarkServer
