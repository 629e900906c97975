// The friend graph over REST: GET, POST and DELETE /v2/friend and POST /v2/friend/block, by
// `ids` or `usernames`, with a real server's checks, texts and pushes; the AddFriends after hook.
#include <set>

#include "lua_runtime.h"

namespace GlimmarkServer {

namespace {

using FriendsOJson = nlohmann::ordered_json;

// The replace handler turns bytes that are not valid UTF-8 into the replacement character; with
// the JSON library's default handler dump would throw and no reply would be built.
HttpResponse FriendsReply(int status, const FriendsOJson& body) {
    HttpResponse r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, FriendsOJson::error_handler_t::replace);
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
}


// "limit" and "state" read as a real server reads them; nothing when absent.
std::optional<int> FriendsIntParam(const Query& q, const char* name, const char* invalid) {
    auto text = q.Get(name);
    if (!text || text->empty()) return std::nullopt;
    // The text is wrapped as a JSON string so that ReadInt64 does the parsing; text it cannot read
    // ends in the caller's own error message.
    auto v = ReadInt64(Json(*text));
    if (!v) throw ApiError(kInvalidArgument, invalid);
    // Checked before the cast: 4294967297 narrowed to 32 bits would become 1 and pass as a valid
    // limit.
    if (*v < INT32_MIN || *v > INT32_MAX) throw ApiError(kInvalidArgument, invalid);
    return static_cast<int>(*v);
}

}  // namespace

// A GET lists one page. The three changing calls share one path: check the ids and names, resolve
// names to ids, change the store, then announce. Nothing is stored until the whole request has
// passed its checks.
HttpResponse Core::RouteFriends(const HttpRequest& req, const std::vector<std::string>& parts, const Query& query,
                                const std::string& userId, const std::string& username,
                                const std::map<std::string, std::string>& vars) {
    const std::string& m = req.method;
    if (parts.size() == 2 && m == "GET") {
        const char* badLimit = "Invalid limit - limit must be between 1 and 1000.";
        const char* badState = "Invalid state - state must be between 0 and 3.";
        const int limit = FriendsIntParam(query, "limit", badLimit).value_or(1000);
        if (limit < 1 || limit > 1000) throw ApiError(kInvalidArgument, badLimit);
        const std::optional<int> state = FriendsIntParam(query, "state", badState);
        if (state && (*state < 0 || *state > 3)) throw ApiError(kInvalidArgument, badState);
        FriendPage page = store_.ListFriends(userId, limit, state, query.Get("cursor").value_or(""));
        // Written as text: a page of a thousand friends is too many trees to build.
        const std::set<std::string> online = UsersShowingStatus();
        std::string body = "{";
        bool any = false;
        for (const FriendEdge& e : page.edges) {
            auto account = store_.FindAccount(e.otherId);
            // An edge whose account is not found is skipped, so a page can hold fewer entries than
            // the limit and still carry a cursor.
            if (!account) continue;
            // The array is opened by the first entry written, so a page without friends has no
            // "friends" member: the body is {} or just the cursor.
            body += any ? ",{\"user\":" : "\"friends\":[{\"user\":";
            any = true;
            AppendApiUserJson(body, *account, online.count(e.otherId) > 0);
            body += ",\"state\":";
            body += std::to_string(e.state);
            body += ",\"update_time\":";
            AppendJsonQuoted(body, Rfc3339(e.updateTime));
            body += '}';
        }
        if (any) body += ']';
        if (!page.cursor.empty()) {
            body += any ? ",\"cursor\":" : "\"cursor\":";
            AppendJsonQuoted(body, page.cursor);
        }
        body += '}';
        HttpResponse r;
        r.status = 200;
        r.body = std::move(body);
        r.headers.emplace_back("Content-Type", "application/json");
        return r;
    }
    const bool add = parts.size() == 2 && m == "POST";
    const bool remove = parts.size() == 2 && m == "DELETE";
    const bool block = parts.size() == 3 && parts[2] == "block" && m == "POST";
    if (!add && !remove && !block) throw ApiError(kNotFound, "Not Found");

    const std::vector<std::string> ids = query.All("ids");
    const std::vector<std::string> names = query.All("usernames");
    if (ids.empty() && names.empty()) return FriendsReply(200, FriendsOJson::object());
    const char* self = add ? "Cannot add self as friend." : block ? "Cannot block self." : "Cannot delete self.";
    for (const std::string& id : ids) {
        if (id == userId) throw ApiError(kInvalidArgument, self);
        if (!IsUuid(id) || id == kSystemUserId) throw ApiError(kInvalidArgument, "Invalid user ID '" + id + "'.");
    }
    for (const std::string& name : names) {
        if (name.empty()) throw ApiError(kInvalidArgument, "Username must not be empty.");
        if (name == username) throw ApiError(kInvalidArgument, self);
    }
    // The ids come first, then the account ids of the names that exist. An unknown name is dropped
    // without an error as long as something else is left to act on.
    std::vector<std::string> all = ids;
    size_t found = 0;
    for (const std::string& name : names)
        if (auto a = store_.FindAccountByUsername(name)) {
            all.push_back(a->id);
            ++found;
        }
    // One id plus one unknown name gives found 0, but ids is not empty, so the call goes on with
    // the id alone.
    if (ids.empty() && found == 0) {
        // A delete of unknown names is no error on a real server.
        if (remove) return FriendsReply(200, FriendsOJson::object());
        throw ApiError(kInvalidArgument, "No valid ID or username was provided.");
    }

    if (remove) {
        store_.DeleteFriends(userId, all);
    } else if (block) {
        store_.BlockFriends(userId, all);
    } else {
        std::vector<Notification> notes;
        const std::string content = FriendsOJson{{"username", username}}.dump();
        // Each returned pair is a user to notify; accepted picks both the subject and the code, -3
        // for an accepted request and -2 for a new one. Targets that are not returned get no
        // notification.
        for (const auto& [target, accepted] : store_.AddFriends(userId, all)) {
            Notification n;
            n.userId = target;
            n.subject = username + (accepted ? " accepted your friend request" : " wants to add you as a friend");
            n.content = content;
            n.code = accepted ? -3 : -2;
            n.senderId = userId;
            n.persistent = true;
            notes.push_back(std::move(n));
        }
        if (!notes.empty()) SendNotifications(std::move(notes));
        Json incoming = Json::object();
        // The hook sees the ids and names as the request gave them, not the resolved list in
        // `all`.
        if (!ids.empty()) incoming["ids"] = ids;
        if (!names.empty()) incoming["usernames"] = names;
        lua_->AfterRequest("AddFriends", RpcContext{userId, username, vars, "after", ""}, incoming);
    }
    // Reached after each of the three changes; the early returns above changed nothing and skip
    // it.
    StateChanged();
    return FriendsReply(200, FriendsOJson::object());
}

bool Core::BlockedBy(const std::string& owner, const std::string& other) const {
    // Argument order matters: the state is asked for owner towards other, so a block in the other
    // direction needs a second call with the two swapped.
    return store_.FriendState(owner, other) == 3;
}

}  // namespace GlimmarkServer
