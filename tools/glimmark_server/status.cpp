// Status following on the socket (status_follow, status_unfollow) and the fan-out of status
// events to a user's own sockets and to every socket that follows the user.
#include <set>

#include "chat_state.h"

namespace GlimmarkServer {

using OJson = nlohmann::ordered_json;

namespace {

// A list member of strings; anything else fails the envelope's reading.
std::vector<std::string> TextList(const Json& body, const char* name) {
    std::vector<std::string> out;
    auto it = body.find(name);
    // A missing or null member counts as an empty list, so a request may name users by id, by
    // username or by neither.
    if (it == body.end() || it->is_null()) return out;
    if (!it->is_array()) throw RealtimeClose(0);
    for (const Json& v : *it) {
        if (!v.is_string()) throw RealtimeClose(0);
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace

void Core::InstallStatusHandlers() {
    realtimeHandlers_["status_follow"] = [this](RealtimeCall& call) -> std::optional<Json> {
        std::vector<std::string> ids = TextList(call.body, "user_ids");
        std::vector<std::string> names = TextList(call.body, "usernames");
        // Checked before anything is stored: one malformed id refuses the whole request and leaves
        // the session's follows as they were.
        for (const std::string& id : ids)
            if (!IsUuid(id)) throw RealtimeError(3, "Invalid user identifier");
        // A username without an account is skipped without an error; a found one joins the ids and
        // passes the same filter below.
        for (const std::string& name : names)
            if (auto a = store_.FindAccountByUsername(name)) ids.push_back(a->id);
        const RealtimeSessionInfo& me = call.session;
        std::vector<std::string> followed;
        std::set<std::string> seen;
        // Drops the caller's own id, repeats and ids without an account, keeping first-seen order:
        // ids [A, A, me] plus A's username give [A].
        for (const std::string& id : ids)
            if (id != me.userId && seen.insert(id).second && store_.HasAccount(id)) followed.push_back(id);
        {
            // Both directions change under one lock, so they stay mirror images. It is released
            // before SessionsOf, because this lock is never held together with mutex_.
            std::lock_guard lock(chat_->mutex);
            for (const std::string& id : followed) {
                chat_->followers[id].insert(me.sessionId);
                chat_->following[me.sessionId].insert(id);
            }
        }
        OJson presences = OJson::array();
        // One entry per visible session: a user with two such sockets appears twice, while one
        // with none is followed but not listed.
        for (const std::string& id : followed)
            for (const RealtimeSessionInfo& s : SessionsOf(id))
                if (s.status)
                    presences.push_back(OJson{{"user_id", s.userId}, {"session_id", s.sessionId},
                                              {"username", s.username}, {"status", *s.status}});
        OJson status = OJson::object();
        // With nobody visible the reply is {"status": {}}, without an empty list.
        if (!presences.empty()) status["presences"] = presences;
        return Json::parse(OJson{{"status", status}}.dump());
    };
    realtimeHandlers_["status_unfollow"] = [this](RealtimeCall& call) -> std::optional<Json> {
        std::vector<std::string> ids = TextList(call.body, "user_ids");
        for (const std::string& id : ids)
            if (!IsUuid(id)) throw RealtimeError(3, "Invalid user identifier");
        std::lock_guard lock(chat_->mutex);
        // May be end() when the session follows nobody. The loop erases only inside its set, so
        // the iterator stays valid until the cleanup after it.
        auto mine = chat_->following.find(call.session.sessionId);
        for (const std::string& id : ids) {
            if (mine != chat_->following.end()) mine->second.erase(id);
            if (auto f = chat_->followers.find(id); f != chat_->followers.end()) {
                f->second.erase(call.session.sessionId);
                if (f->second.empty()) chat_->followers.erase(f);
            }
        }
        if (mine != chat_->following.end() && mine->second.empty()) chat_->following.erase(mine);
        // An empty envelope still acknowledges the request; returning nothing would send no reply.
        return Json::object();
    };
}

void Core::PushStatusEvent(const std::string& userId, const std::string& text) {
    std::set<std::string> targets;
    for (const RealtimeSessionInfo& s : SessionsOf(userId)) targets.insert(s.sessionId);
    {
        // The followers are copied under the lock and the pushes run after its release.
        std::lock_guard lock(chat_->mutex);
        if (auto f = chat_->followers.find(userId); f != chat_->followers.end())
            targets.insert(f->second.begin(), f->second.end());
    }
    for (const std::string& sid : targets) PushToSession(sid, text);
}

}  // namespace GlimmarkServer
