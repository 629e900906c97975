// Groups over REST (/v2/group…, /v2/user/{id}/group) with a real server's checks, texts, pushes
// and channel notices; the groups' nk functions of the Lua runtime; the channel's membership rule.
#include <cmath>
#include <set>

#include "lua_runtime.h"

namespace GlimmarkServer {

namespace {

using GroupsOJson = nlohmann::ordered_json;

// The body is ordered JSON, so members go out in the order they were set. Invalid UTF-8 is
// replaced, since dump would otherwise throw after the store has already changed.
HttpResponse GroupsReply(int status, const GroupsOJson& body) {
    HttpResponse r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, GroupsOJson::error_handler_t::replace);
    r.headers.emplace_back("Content-Type", "application/json");
    return r;
}

// The REST form of a group: times as RFC 3339 text and metadata as the stored JSON text, not as an
// object. An empty description or avatar URL is left out, while the other members are always
// written.
GroupsOJson GroupJson(const Group& g) {
    GroupsOJson j;
    j["id"] = g.id;
    j["creator_id"] = g.creatorId;
    j["name"] = g.name;
    if (!g.description.empty()) j["description"] = g.description;
    j["lang_tag"] = g.langTag;
    j["metadata"] = g.metadata;
    if (!g.avatarUrl.empty()) j["avatar_url"] = g.avatarUrl;
    j["open"] = g.open;
    j["edge_count"] = g.EdgeCount();
    j["max_count"] = g.maxCount;
    j["create_time"] = Rfc3339(g.createTime);
    j["update_time"] = Rfc3339(g.updateTime);
    return j;
}


// The group and its members as the Lua runtime gives them: times in seconds, metadata a table.
Json GroupLuaJson(const Group& g) {
    // Unlike the REST form, empty texts stay in as empty strings, and metadata that does not parse
    // becomes an empty object, so a module can index it without a check.
    return Json{{"id", g.id}, {"creator_id", g.creatorId}, {"name", g.name}, {"description", g.description},
                {"avatar_url", g.avatarUrl}, {"lang_tag", g.langTag},
                {"metadata", ParseJson(g.metadata).value_or(Json::object())}, {"open", g.open},
                {"edge_count", g.EdgeCount()}, {"max_count", g.maxCount}, {"create_time", g.createTime},
                {"update_time", g.updateTime}};
}

// The account knows nothing of sessions, so the caller works out `online` and passes it in. The
// edge count is a fixed 0 here, as in the runtime's own PushUser.
Json GroupUserLuaJson(const Account& a, bool online) {
    return Json{{"user_id", a.id}, {"username", a.username}, {"display_name", a.displayName},
                {"avatar_url", a.avatarUrl}, {"lang_tag", a.langTag}, {"location", a.location},
                {"timezone", a.timezone}, {"metadata", ParseJson(a.metadata).value_or(Json::object())},
                {"online", online}, {"edge_count", 0}, {"create_time", a.createTime},
                {"update_time", a.updateTime}};
}

// Nothing is returned for a missing or empty parameter, so the caller picks the default. Only the
// 32-bit range is checked here; each route tests its own bounds afterwards with the same message.
std::optional<int> GroupsIntParam(const Query& q, const char* name, const char* invalid) {
    auto text = q.Get(name);
    if (!text || text->empty()) return std::nullopt;
    auto v = ReadInt64(Json(*text));
    if (!v || *v < INT32_MIN || *v > INT32_MAX) throw ApiError(kInvalidArgument, invalid);
    return static_cast<int>(*v);
}

// An empty body counts as an empty object, so a request without one reaches the field checks; a
// body that is a list, a number or text is refused.
Json GroupsBody(const HttpRequest& req) {
    if (req.body.empty()) return Json::object();
    std::string error;
    auto value = ParseJson(req.body, &error);
    if (!value) throw ApiError(kInvalidArgument, error);
    if (!value->is_object()) throw ApiError(kInvalidArgument, "The request body must be a JSON object.");
    return *value;
}

// A missing field and an explicit null both read as an empty string; any other type than text is
// an error that names the field.
std::string GroupsText(const Json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) return "";
    if (!it->is_string()) throw ApiError(kInvalidArgument, std::string("Field '") + name + "' must be a string.");
    return it->get<std::string>();
}

// ---- Lua arguments (a JSON array, nil as null) ----
std::string LuaGroupsText(const Json& args, size_t i, const char* what, bool required) {
    // `required` covers only a missing or nil argument. An empty string passes even then, so a
    // caller that needs text must test for it, as group_create does with the name.
    if (i >= args.size() || args[i].is_null()) {
        if (required) throw std::runtime_error(std::string("expects ") + what);
        return "";
    }
    if (!args[i].is_string()) throw std::runtime_error(std::string("expects ") + what + " to be a string");
    return args[i].get<std::string>();
}

std::string LuaGroupsId(const Json& args, size_t i, const char* what) {
    std::string id = LuaGroupsText(args, i, what, true);
    if (!IsUuid(id)) throw std::runtime_error(std::string("expects ") + what + " to be a valid identifier");
    return id;
}

// Without a limit the answer is 100. The test is written as a negated range so that NaN fails it
// too; the fraction is cut off, so 2.9 gives 2 while 100.5 is refused.
int LuaGroupsLimit(const Json& args, size_t i) {
    if (i >= args.size() || args[i].is_null()) return 100;
    if (!args[i].is_number()) throw std::runtime_error("expects limit to be 1-100");
    const double v = args[i].get<double>();
    if (!(v >= 1 && v <= 100)) throw std::runtime_error("expects limit to be 1-100");
    return static_cast<int>(v);
}

std::optional<int> LuaGroupsState(const Json& args, size_t i) {
    if (i >= args.size() || args[i].is_null()) return std::nullopt;
    if (!args[i].is_number()) throw std::runtime_error("expects state to be 0-4");
    const double v = args[i].get<double>();
    // -1 means no filter, the same as nil. Other values must be whole: 1.5 lies in the range, but
    // floor gives 1 and the comparison refuses it.
    if (v == -1) return std::nullopt;
    if (!(v >= 0 && v <= 4) || std::floor(v) != v) throw std::runtime_error("expects state to be 0-4");
    return static_cast<int>(v);
}

std::vector<std::string> LuaGroupsIds(const Json& args, size_t i) {
    if (i >= args.size() || !args[i].is_array()) throw std::runtime_error("expects user_ids to be a table");
    std::vector<std::string> ids;
    // One bad id refuses the whole call before the store is touched. Order and duplicates are kept
    // as the module gave them.
    for (const Json& id : args[i]) {
        if (!id.is_string() || !IsUuid(id.get<std::string>())) throw std::runtime_error("expects each user id to be a valid identifier");
        ids.push_back(id.get<std::string>());
    }
    if (ids.empty()) throw std::runtime_error("expects at least one user id");
    return ids;
}

}  // namespace

// Only states 0 to 2 count as membership. States 3 and 4, which the list filters also accept, give
// no right to the channel, nor does having no state at all.
bool Core::GroupChatMember(const std::string& groupId, const std::string& userId) const {
    auto state = store_.GroupState(groupId, userId);
    return state && *state >= 0 && *state <= 2;
}

// Turns the changes a store call reports into channel traffic. The channel id is built from the
// group id with two empty parts, so group G has the channel "3.G..". A notice code of 0 sends
// nothing, but the user can still be taken out of the channel.
void Core::PostGroupNotices(const std::string& groupId, const std::vector<GroupChange>& changes) {
    const std::string channelId = "3." + groupId + "..";
    for (const GroupChange& c : changes) {
        if (c.noticeCode != 0) {
            auto account = store_.FindAccount(c.userId);
            // The notice names the affected user, not the one who acted.
            SendChannelMessage(channelId, c.userId, account ? account->username : "", "{}", true, c.noticeCode);
        }
        // After the notice, not before: the user who leaves is still in the channel when the
        // message about it is sent.
        if (c.leavesChannel) RemoveUserFromChannel(channelId, c.userId);
    }
    if (!changes.empty()) StateChanged();
}

// Routes by path length and method: a user's groups first, then the group collection, then one
// group, then an action on it. Each route checks its parameters, runs the before hook, calls the
// store, announces the change and last runs the after hook. An ApiError thrown on the way ends the
// request, so later steps do not run.
HttpResponse Core::RouteGroups(const HttpRequest& req, const std::vector<std::string>& parts, const Query& query,
                               const std::string& userId, const std::string& username,
                               const std::map<std::string, std::string>& vars) {
    const std::string& m = req.method;
    const RpcContext context{userId, username, vars, "before", ""};
    // Throws when the hook refuses the call. The hook's answer comes back as the return value, and
    // only the create route uses it; in the other routes a hook can stop the request but not
    // change it.
    auto before = [&](const char* message, const Json& body) { return lua_->BeforeRequest(message, context, body); };
    auto after = [&](const char* message, const Json& body) {
        lua_->AfterRequest(message, RpcContext{userId, username, vars, "after", ""}, body);
    };
    auto onlineOf = [this](const std::string& id) {
        // One session with a status is enough to count as online; a user with sessions but no
        // status shows as offline.
        for (const RealtimeSessionInfo& s : SessionsOf(id))
            if (s.status) return true;
        return false;
    };
    const char* badUsersLimit = "Invalid limit - limit must be between 1 and 10000.";
    const char* badState = "Invalid state - state must be between 0 and 4.";

    // ---- a user's groups ----
    if (parts[1] == "user") {
        if (m != "GET") throw ApiError(kNotFound, "Not Found");
        // Relies on the caller to send only paths with a user id here; the length of `parts` is
        // not tested on this branch.
        const std::string& who = parts[2];
        if (!IsUuid(who)) throw ApiError(kInvalidArgument, "User ID must be a valid ID.");
        const int limit = GroupsIntParam(query, "limit", badUsersLimit).value_or(100);
        if (limit < 1 || limit > 10000) throw ApiError(kInvalidArgument, badUsersLimit);
        const auto state = GroupsIntParam(query, "state", badState);
        if (state && (*state < 0 || *state > 4)) throw ApiError(kInvalidArgument, badState);
        before("ListUserGroups", Json{{"user_id", who}});
        auto [list, cursor] = store_.UserGroups(who, state, limit, query.Get("cursor").value_or(""));
        GroupsOJson out = GroupsOJson::object();
        GroupsOJson items = GroupsOJson::array();
        for (const auto& [g, s] : list) items.push_back(GroupsOJson{{"group", GroupJson(g)}, {"state", s}});
        // An empty list leaves the member out, so a user without groups gets {} and not an empty
        // array.
        if (!items.empty()) out["user_groups"] = items;
        if (!cursor.empty()) out["cursor"] = cursor;
        return GroupsReply(200, out);
    }

    // ---- create and list ----
    if (parts.size() == 2 && m == "POST") {
        // The hook runs before the fields are read, so the type checks below apply to what the
        // hook answered and not only to what the client sent.
        Json body = before("CreateGroup", GroupsBody(req));
        // The before hook's check lets an empty list through; here it becomes an empty request,
        // and the after hook is handed an object as well.
        if (!body.is_object()) body = Json::object();
        GroupCreate c;
        c.userId = userId;
        c.creatorId = userId;
        c.name = GroupsText(body, "name");
        c.description = GroupsText(body, "description");
        c.langTag = GroupsText(body, "lang_tag");
        c.avatarUrl = GroupsText(body, "avatar_url");
        // A missing or null `open` leaves the value GroupCreate starts with; the same goes for
        // max_count below.
        if (auto open = body.find("open"); open != body.end() && !open->is_null()) {
            if (!open->is_boolean()) throw ApiError(kInvalidArgument, "Field 'open' must be a boolean.");
            c.open = open->get<bool>();
        }
        if (auto max = body.find("max_count"); max != body.end() && !max->is_null()) {
            auto v = ReadInt64(*max);
            if (!v || *v < INT32_MIN || *v > INT32_MAX) throw ApiError(kInvalidArgument, "Field 'max_count' must be a number.");
            c.maxCount = static_cast<int>(*v);
        }
        Group g = store_.CreateGroup(c);
        StateChanged();
        // The after hook gets the body as the before hook left it, not the original request.
        after("CreateGroup", body);
        return GroupsReply(200, GroupJson(g));
    }
    if (parts.size() == 2 && m == "GET") {
        const char* badLimit = "Invalid limit - limit must be between 1 and 100.";
        // Without a limit a single group is returned, unlike the lists of members and of a user's
        // groups, which default to 100.
        const int limit = GroupsIntParam(query, "limit", badLimit).value_or(1);
        if (limit < 1 || limit > 100) throw ApiError(kInvalidArgument, badLimit);
        const std::string name = query.Get("name").value_or("");
        // Only presence counts: a request with a name and an empty "open=" is refused as a
        // combination too.
        const bool otherFilter = query.Get("lang_tag").has_value() || query.Get("members").has_value() ||
                                 query.Get("open").has_value();
        if (!name.empty() && otherFilter)
            throw ApiError(kInvalidArgument, "name filter cannot be combined with any other filter");
        before("ListGroups", Json{{"name", name}});
        auto [list, cursor] = store_.ListGroups(name, limit, query.Get("cursor").value_or(""));
        GroupsOJson out = GroupsOJson::object();
        GroupsOJson items = GroupsOJson::array();
        const auto openText = query.Get("open");
        for (const Group& g : list) {
            // The filter works on the page the store has already cut. With a limit of 10 and 4
            // open groups among them, open=true returns 4 groups and the cursor still leads on.
            // Text other than "true" selects the closed groups.
            if (openText && !openText->empty() && g.open != (*openText == "true")) continue;
            items.push_back(GroupJson(g));
        }
        if (!items.empty()) out["groups"] = items;
        if (!cursor.empty()) out["cursor"] = cursor;
        return GroupsReply(200, out);
    }

    if (parts.size() < 3) throw ApiError(kNotFound, "Not Found");
    const std::string& groupId = parts[2];
    if (!IsUuid(groupId)) throw ApiError(kInvalidArgument, "Group ID must be a valid ID.");
    const Json target{{"group_id", groupId}};

    if (parts.size() == 3 && m == "DELETE") {
        before("DeleteGroup", target);
        store_.DeleteGroup(groupId, userId);
        // The channel's members hear nothing; they may still send where they are.
        StateChanged();
        after("DeleteGroup", target);
        return GroupsReply(200, GroupsOJson::object());
    }
    if (parts.size() != 4) throw ApiError(kNotFound, "Not Found");
    const std::string& action = parts[3];

    if (action == "user" && m == "GET") {
        const int limit = GroupsIntParam(query, "limit", badUsersLimit).value_or(100);
        if (limit < 1 || limit > 10000) throw ApiError(kInvalidArgument, badUsersLimit);
        const auto state = GroupsIntParam(query, "state", badState);
        if (state && (*state < 0 || *state > 4)) throw ApiError(kInvalidArgument, badState);
        before("ListGroupUsers", target);
        auto [list, cursor] = store_.GroupUsers(groupId, state, limit, query.Get("cursor").value_or(""));
        GroupsOJson out = GroupsOJson::object();
        GroupsOJson items = GroupsOJson::array();
        for (const auto& [id, s] : list)
            if (auto a = store_.FindAccount(id)) items.push_back(GroupsOJson{{"user", ApiUserJson(*a, onlineOf(id))}, {"state", s}});
        if (!items.empty()) out["group_users"] = items;
        if (!cursor.empty()) out["cursor"] = cursor;
        return GroupsReply(200, out);
    }
    if (m != "POST") throw ApiError(kNotFound, "Not Found");

    if (action == "join") {
        before("JoinGroup", target);
        // Joined posts a channel notice, Requested tells those who can decide, and other outcomes
        // fall through to the same empty success reply.
        const GroupJoin joined = store_.JoinGroup(groupId, userId);
        if (joined == GroupJoin::Joined) {
            PostGroupNotices(groupId, {{userId, 3, false}});
        } else if (joined == GroupJoin::Requested) {
            std::vector<Notification> notes;
            // Asks for members of all states in one page of up to 10000 and ignores the cursor;
            // the loop then keeps states 0 and 1.
            auto [admins, unused] = store_.GroupUsers(groupId, std::nullopt, 10000, "");
            for (const auto& [id, s] : admins) {
                if (s > 1) continue;
                Notification n;
                n.userId = id;
                n.subject = "User " + username + " wants to join your group";
                n.content = Json{{"group_id", groupId}, {"username", username}}.dump();
                n.code = -5;
                n.senderId = userId;
                n.persistent = true;
                notes.push_back(std::move(n));
            }
            if (!notes.empty()) SendNotifications(std::move(notes));
        }
        // Needed besides the call inside PostGroupNotices, because a join request does not go
        // through that function.
        StateChanged();
        after("JoinGroup", target);
        return GroupsReply(200, GroupsOJson::object());
    }
    if (action == "leave") {
        before("LeaveGroup", target);
        PostGroupNotices(groupId, store_.LeaveGroup(groupId, userId));
        StateChanged();
        after("LeaveGroup", target);
        return GroupsReply(200, GroupsOJson::object());
    }

    // Maps the last path part to the message name the hooks are registered under. A word that is
    // not in the map is answered with Not Found before any parameter is read.
    static const std::map<std::string, std::string> kActions{
        {"add", "AddGroupUsers"}, {"kick", "KickGroupUsers"}, {"ban", "BanGroupUsers"},
        {"promote", "PromoteGroupUsers"}, {"demote", "DemoteGroupUsers"}};
    auto named = kActions.find(action);
    if (named == kActions.end()) throw ApiError(kNotFound, "Not Found");
    std::vector<std::string> ids = query.All("user_ids");
    if (ids.empty()) throw ApiError(kInvalidArgument, "User IDs must be set.");
    for (const std::string& id : ids)
        if (!IsUuid(id)) throw ApiError(kInvalidArgument, "User ID must be a valid ID.");
    // Built once and handed to both hooks, so the after hook sees the same ids as the before hook.
    Json request{{"group_id", groupId}, {"user_ids", ids}};
    before(named->second.c_str(), request);
    std::vector<GroupChange> changes;
    // Each store call gets the acting user and returns the changes it really made; the notices
    // below are built from those and not from the ids requested.
    if (action == "add") changes = store_.AddGroupUsers(groupId, userId, ids);
    else if (action == "kick") changes = store_.KickGroupUsers(groupId, userId, ids);
    else if (action == "ban") changes = store_.BanGroupUsers(groupId, userId, ids);
    else if (action == "promote") changes = store_.PromoteGroupUsers(groupId, userId, ids);
    else changes = store_.DemoteGroupUsers(groupId, userId, ids);
    if (action == "add" && !changes.empty()) {
        // The group is looked up again for its name. If it is no longer found, the notification
        // still goes out with an empty name.
        const std::optional<Group> g = store_.FindGroup(groupId);
        std::vector<Notification> notes;
        for (const GroupChange& c : changes) {
            Notification n;
            n.userId = c.userId;
            n.subject = "You've been added to group " + (g ? g->name : std::string());
            n.content = Json{{"group_id", groupId}, {"name", g ? g->name : std::string()}}.dump();
            n.code = -4;
            n.senderId = userId;
            n.persistent = true;
            notes.push_back(std::move(n));
        }
        SendNotifications(std::move(notes));
    }
    PostGroupNotices(groupId, changes);
    StateChanged();
    after(named->second.c_str(), request);
    return GroupsReply(200, GroupsOJson::object());
}

// Registers nk functions that take their Lua arguments as a JSON array, args[0] being the first,
// and return a JSON array with one entry per Lua result. PrepareState builds the nk table from the
// hosted functions it finds, so these must be set before the modules load.
void Core::InstallGroupFunctions() {
    auto onlineOf = [this](const std::string& id) {
        for (const RealtimeSessionInfo& s : SessionsOf(id))
            if (s.status) return true;
        return false;
    };
    // nk.group_create(user_id, name, creator_id, lang_tag, description, avatar_url, open, metadata, max_count)
    lua_->SetHostedFunction("group_create", [this](const Json& args) {
        GroupCreate c;
        c.userId = LuaGroupsId(args, 0, "user_id");
        c.name = LuaGroupsText(args, 1, "group name", true);
        if (c.name.empty()) throw std::runtime_error("expects group name not be empty");
        c.creatorId = LuaGroupsText(args, 2, "creator_id", false);
        if (!c.creatorId.empty() && !IsUuid(c.creatorId)) throw std::runtime_error("expects creator_id to be a valid identifier");
        c.langTag = LuaGroupsText(args, 3, "lang_tag", false);
        c.description = LuaGroupsText(args, 4, "description", false);
        c.avatarUrl = LuaGroupsText(args, 5, "avatar_url", false);
        if (args.size() > 6 && !args[6].is_null()) {
            if (!args[6].is_boolean()) throw std::runtime_error("expects open to be a boolean");
            c.open = args[6].get<bool>();
        }
        if (args.size() > 7 && !args[7].is_null()) {
            Json metadata = args[7];
            // An empty list carries no names and stands for empty metadata; a list with entries is
            // refused by the next check.
            if (metadata.is_array() && metadata.empty()) metadata = Json::object();
            if (!metadata.is_object()) throw std::runtime_error("expects metadata to be a table");
            c.metadata = metadata.dump();
        }
        // The default for modules is set here, while the REST route keeps the one GroupCreate
        // starts with. A fraction is cut off below, so 2.7 gives 2.
        c.maxCount = 100;
        if (args.size() > 8 && !args[8].is_null()) {
            if (!args[8].is_number() || args[8].get<double>() < 1) throw std::runtime_error("expects max_count to be >= 1");
            c.maxCount = static_cast<int>(args[8].get<double>());
        }
        try {
            Group g = store_.CreateGroup(c);
            StateChanged();
            return Json::array({GroupLuaJson(g)});
        } catch (const ApiError& e) {
            // Only the text of the error goes on; the module sees a Lua error without the status
            // code.
            throw std::runtime_error(e.what());
        }
    });
    lua_->SetHostedFunction("groups_get_id", [this](const Json& args) {
        if (args.empty() || !args[0].is_array()) throw std::runtime_error("expects an array of group ids");
        Json out = Json::array();
        std::set<std::string> seen;
        for (const Json& id : args[0]) {
            if (!id.is_string() || !IsUuid(id.get<std::string>())) throw std::runtime_error("expects each group id to be a valid identifier");
            // A repeated id is answered once, at its first place, and ids without a group are left
            // out, so the result can be shorter than the argument and must not be matched to it by
            // position.
            if (!seen.insert(id.get<std::string>()).second) continue;
            if (auto g = store_.FindGroup(id.get<std::string>())) out.push_back(GroupLuaJson(*g));
        }
        return Json::array({out});
    });
    lua_->SetHostedFunction("group_users_list", [this, onlineOf](const Json& args) {
        const std::string groupId = LuaGroupsId(args, 0, "group_id");
        const int limit = LuaGroupsLimit(args, 1);
        const auto state = LuaGroupsState(args, 2);
        const std::string cursor = LuaGroupsText(args, 3, "cursor", false);
        std::pair<std::vector<std::pair<std::string, int>>, std::string> page;
        try {
            page = store_.GroupUsers(groupId, state, limit, cursor);
        } catch (const ApiError& e) {
            throw std::runtime_error(e.what());
        }
        Json out = Json::array();
        for (const auto& [id, s] : page.first)
            if (auto a = store_.FindAccount(id)) out.push_back(Json{{"user", GroupUserLuaJson(*a, onlineOf(id))}, {"state", s}});
        // The second result is nil on the last page, which is how a module knows when to stop.
        return Json::array({out, page.second.empty() ? Json() : Json(page.second)});
    });
    lua_->SetHostedFunction("user_groups_list", [this](const Json& args) {
        const std::string userId = LuaGroupsId(args, 0, "user_id");
        const int limit = LuaGroupsLimit(args, 1);
        const auto state = LuaGroupsState(args, 2);
        const std::string cursor = LuaGroupsText(args, 3, "cursor", false);
        std::pair<std::vector<std::pair<Group, int>>, std::string> page;
        try {
            page = store_.UserGroups(userId, state, limit, cursor);
        } catch (const ApiError& e) {
            throw std::runtime_error(e.what());
        }
        Json out = Json::array();
        for (const auto& [g, s] : page.first) out.push_back(Json{{"group", GroupLuaJson(g)}, {"state", s}});
        return Json::array({out, page.second.empty() ? Json() : Json(page.second)});
    });
    // Kick and ban: with a caller id that user's rights apply; without one the server acts.
    auto kickOrBan = [this](bool ban) {
        return [this, ban](const Json& args) {
            const std::string groupId = LuaGroupsId(args, 0, "group_id");
            const std::vector<std::string> ids = LuaGroupsIds(args, 1);
            std::optional<std::string> caller;
            if (args.size() > 2 && !args[2].is_null()) caller = LuaGroupsId(args, 2, "caller_id");
            std::vector<GroupChange> changes;
            try {
                // An empty caller reaches the store as "no user". A caller id that is given but is
                // not a UUID has already raised an error, so a typing mistake does not turn into a
                // server action.
                changes = ban ? store_.BanGroupUsers(groupId, caller, ids) : store_.KickGroupUsers(groupId, caller, ids);
            } catch (const ApiError& e) {
                throw std::runtime_error(e.what());
            }
            // Also reports the state change when there was one, so no separate StateChanged call
            // is needed here.
            PostGroupNotices(groupId, changes);
            return Json::array();
        };
    };
    lua_->SetHostedFunction("group_users_kick", kickOrBan(false));
    lua_->SetHostedFunction("group_users_ban", kickOrBan(true));
}

}  // namespace GlimmarkServer
