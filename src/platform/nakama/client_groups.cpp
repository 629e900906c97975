// The server's group calls and the readers of their replies.
#include "platform/nakama/client.h"
#include "platform/nakama/errors.h"

namespace Quillmoor::Platform::Nakama::ApiCodec {

namespace {

// Absent and null both give an empty string, so a caller can't tell them from a text that was sent
// empty. A value of another type throws ReplyError, which fails the whole group being read rather
// than just this field.
std::string GroupsStr(const Json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return {};
    if (!it->is_string()) throw ReplyError(std::string("\"") + name + "\" is not text");
    return it->get<std::string>();
}

// Absent and null read as 0. A fraction such as 2.5 is refused, since it is not stored as an
// integer.
int GroupsInt32(const Json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return 0;
    if (!it->is_number_integer()) throw ReplyError(std::string("\"") + name + "\" is not an integer");
    // Read at 64 bits first, so that 3000000000 meets the range check and throws instead of being
    // cut down to a wrong int.
    const auto v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw ReplyError(std::string("\"") + name + "\" is out of range");
    return static_cast<int>(v);
}

// Finds the list member of a reply. Absent and null count as an empty list, while another type
// throws and fails the whole reply. The result normally refers into the caller's json, which has
// to outlive it.
const Json& GroupsArray(const Json& json, const char* name) {
    // Static because the function returns a reference: a local empty array would be gone by the
    // time the caller loops over it.
    static const Json empty = Json::array();
    if (!json.is_object()) throw ReplyError("the reply is not an object");
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return empty;
    if (!it->is_array()) throw ReplyError(std::string("\"") + name + "\" is not a list");
    return *it;
}

// The entry's state: an integer, kept whatever its value; nothing when absent or not a number.
std::optional<int> GroupsState(const Json& entry) {
    auto it = entry.find("state");
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<std::int64_t>();
    // A number too large for int counts as no state, so both list readers skip the entry instead
    // of storing a truncated value.
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

// Reads one group and throws ReplyError at the first member of the wrong type. The id is the one
// member that must be present and not empty. CreateGroupAsync lets the exception through, whereas
// the list readers catch it and count the entry as skipped.
Group ReadGroup(const Json& json) {
    if (!json.is_object()) throw ReplyError("a group is not an object");
    Group g;
    g.id = GroupsStr(json, "id");
    if (g.id.empty()) throw ReplyError("a group without an id");
    g.creatorId = GroupsStr(json, "creator_id");
    g.name = GroupsStr(json, "name");
    g.description = GroupsStr(json, "description");
    g.langTag = GroupsStr(json, "lang_tag");
    g.metadata = GroupsStr(json, "metadata");
    g.avatarUrl = GroupsStr(json, "avatar_url");
    // Unless the reply holds a real boolean, g.open keeps the default that Group gives it. Absent
    // and null are accepted, but a text or a number throws.
    if (auto it = json.find("open"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean()) throw ReplyError("\"open\" is not a flag");
        g.open = it->get<bool>();
    }
    g.edgeCount = GroupsInt32(json, "edge_count");
    g.maxCount = GroupsInt32(json, "max_count");
    g.createTime = GroupsStr(json, "create_time");
    g.updateTime = GroupsStr(json, "update_time");
    return g;
}

// One bad group does not cost the caller the rest: with three entries, the second lacking an id,
// the result holds two groups and skipped is 1. A reply whose "groups" is not a list still throws,
// because GroupsArray runs outside the try.
GroupList ReadGroupList(const Json& json) {
    GroupList out;
    for (const Json& g : GroupsArray(json, "groups")) {
        try {
            out.groups.push_back(ReadGroup(g));
        } catch (const ReplyError&) {
            ++out.skipped;
        }
    }
    // The type is tested before the text is taken, since value() with a string default throws when
    // the member has another type. A null or numeric cursor therefore becomes an empty one.
    // value() also needs an object, which GroupsArray has already made sure of.
    out.cursor = json.value("cursor", Json("")).is_string() ? json.value("cursor", std::string()) : std::string();
    return out;
}

// Works like ReadGroupList, but an entry needs both a user object and a usable state. The entry is
// appended as the last step, so a throw on the way leaves nothing half-read in the list.
GroupUserList ReadGroupUserList(const Json& json) {
    GroupUserList out;
    for (const Json& e : GroupsArray(json, "group_users")) {
        try {
            if (!e.is_object()) throw ReplyError("an entry is not an object");
            auto user = e.find("user");
            const auto state = GroupsState(e);
            if (user == e.end() || !user->is_object() || !state) throw ReplyError("an entry without a user or state");
            GroupUser entry;
            entry.user = ReadUser(*user);
            // The id is checked in the raw JSON as well as in the parsed user, so an entry whose
            // id is not text is skipped however ReadUser treats it.
            auto id = user->find("id");
            if (id == user->end() || !id->is_string() || entry.user.id.empty()) throw ReplyError("a user without an id");
            entry.state = *state;
            out.groupUsers.push_back(std::move(entry));
        } catch (const ReplyError&) {
            // Two handlers, because NakamaError and the JSON library's exceptions share no base
            // below std::exception. Without the second, a JSON type error while reading one user
            // would end the whole list.
            ++out.skipped;
        } catch (const Json::exception&) {
            ++out.skipped;
        }
    }
    out.cursor = json.value("cursor", Json("")).is_string() ? json.value("cursor", std::string()) : std::string();
    return out;
}

// The counterpart of ReadGroupUserList, with a group in place of the user. A group that is null or
// not an object is turned down by ReadGroup, and its ReplyError adds to skipped here.
UserGroupList ReadUserGroupList(const Json& json) {
    UserGroupList out;
    for (const Json& e : GroupsArray(json, "user_groups")) {
        try {
            if (!e.is_object()) throw ReplyError("an entry is not an object");
            auto group = e.find("group");
            const auto state = GroupsState(e);
            if (group == e.end() || !state) throw ReplyError("an entry without a group or state");
            out.userGroups.push_back({ReadGroup(*group), *state});
        } catch (const ReplyError&) {
            ++out.skipped;
        }
    }
    out.cursor = json.value("cursor", Json("")).is_string() ? json.value("cursor", std::string()) : std::string();
    return out;
}

}  // namespace Quillmoor::Platform::Nakama::ApiCodec

namespace Quillmoor::Platform::Nakama {

namespace {

// Joins the pairs in the order given: limit 20 and state 0 become "limit=20&state=0". Values are
// percent-encoded but names are not, so names must be plain literals. Repeated names are kept,
// which GroupUsersActionAsync relies on. No pairs give an empty string, and no leading "?" is
// added.
std::string GroupsQuery(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string text;
    for (const auto& [name, value] : items) {
        if (!text.empty()) text += '&';
        text += name + "=" + PercentEncode(value);
    }
    return text;
}

// The tail is appended as it stands and has to bring its own slash. An empty tail gives the path
// of the group itself.
std::string GroupPath(const std::string& groupId, const char* tail) {
    return "/v2/group/" + PercentEncode(groupId) + tail;
}

}  // namespace

// The parameters are taken by value, as in the other calls here, so that the coroutine frame owns
// them while it is suspended. References could dangle once the caller moved on.
Task<Group> Client::CreateGroupAsync(Session session, GroupCreateRequest request, CancellationToken cancel) {
    Json body = Json::object();
    body["name"] = request.name;
    // Empty texts are left out of the body, whereas name and open are sent whatever they hold.
    // maxCount is tested for presence, not for being nonzero, so a 0 that was set is sent.
    if (!request.description.empty()) body["description"] = request.description;
    if (!request.avatarUrl.empty()) body["avatar_url"] = request.avatarUrl;
    if (!request.langTag.empty()) body["lang_tag"] = request.langTag;
    body["open"] = request.open;
    if (request.maxCount) body["max_count"] = *request.maxCount;
    // The braces fill method, path, query, body and authorization by position, so an empty string
    // must hold the place of an unused query or body.
    auto task = SendAsync({"POST", "/v2/group", "", body.dump(), BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    co_return ApiCodec::ReadGroup(ApiCodec::ParseObject(reply.body));
}

// An empty name or cursor is left out of the query. Unreadable groups don't fail the call: they
// are counted in the returned list's skipped and logged as one warning.
Task<GroupList> Client::ListGroupsAsync(Session session, std::string name, std::optional<int> limit, std::string cursor,
                                        CancellationToken cancel) {
    std::vector<std::pair<std::string, std::string>> q;
    if (!name.empty()) q.emplace_back("name", name);
    if (limit) q.emplace_back("limit", std::to_string(*limit));
    if (!cursor.empty()) q.emplace_back("cursor", cursor);
    auto task = SendAsync({"GET", "/v2/group", GroupsQuery(q), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    GroupList list = ApiCodec::ReadGroupList(ApiCodec::ParseObject(reply.body));
    if (list.skipped > 0) logger_->WarnFormat("Group list: skipped {0} unreadable entries", {std::to_string(list.skipped)});
    co_return list;
}

Task<GroupUserList> Client::ListGroupUsersAsync(Session session, std::string groupId, std::optional<int> limit,
                                                std::optional<int> state, std::string cursor, CancellationToken cancel) {
    std::vector<std::pair<std::string, std::string>> q;
    if (limit) q.emplace_back("limit", std::to_string(*limit));
    // Tests whether a state was given, not its value: state 0 goes out as "state=0", while an
    // unset one adds no filter.
    if (state) q.emplace_back("state", std::to_string(*state));
    if (!cursor.empty()) q.emplace_back("cursor", cursor);
    auto task = SendAsync({"GET", GroupPath(groupId, "/user"), GroupsQuery(q), "", BearerAuth(session)}, cancel);
    ApiReply reply = co_await task;
    GroupUserList list = ApiCodec::ReadGroupUserList(ApiCodec::ParseObject(reply.body));
    if (list.skipped > 0)
        logger_->WarnFormat("Group users: skipped {0} unreadable entries", {std::to_string(list.skipped)});
    co_return list;
}

Task<UserGroupList> Client::ListUserGroupsAsync(Session session, std::string userId, std::optional<int> limit,
                                                std::optional<int> state, std::string cursor, CancellationToken cancel) {
    std::vector<std::pair<std::string, std::string>> q;
    if (limit) q.emplace_back("limit", std::to_string(*limit));
    if (state) q.emplace_back("state", std::to_string(*state));
    if (!cursor.empty()) q.emplace_back("cursor", cursor);
    // The user id is encoded by hand here because GroupPath builds only paths under "/v2/group/".
    auto task = SendAsync({"GET", "/v2/user/" + PercentEncode(userId) + "/group", GroupsQuery(q), "", BearerAuth(session)},
                          cancel);
    ApiReply reply = co_await task;
    UserGroupList list = ApiCodec::ReadUserGroupList(ApiCodec::ParseObject(reply.body));
    if (list.skipped > 0)
        logger_->WarnFormat("User groups: skipped {0} unreadable entries", {std::to_string(list.skipped)});
    co_return list;
}

// The reply is awaited but its body is not read. The await still matters: it completes this task
// only after the request has finished, and it passes on an exception from the send.
Task<void> Client::JoinGroupAsync(Session session, std::string groupId, CancellationToken cancel) {
    auto task = SendAsync({"POST", GroupPath(groupId, "/join"), "", "", BearerAuth(session)}, cancel);
    co_await task;
}

Task<void> Client::LeaveGroupAsync(Session session, std::string groupId, CancellationToken cancel) {
    auto task = SendAsync({"POST", GroupPath(groupId, "/leave"), "", "", BearerAuth(session)}, cancel);
    co_await task;
}

Task<void> Client::DeleteGroupAsync(Session session, std::string groupId, CancellationToken cancel) {
    auto task = SendAsync({"DELETE", GroupPath(groupId, ""), "", "", BearerAuth(session)}, cancel);
    co_await task;
}

// Shared by the five member calls below, whose action word becomes the last part of the path.
Task<void> Client::GroupUsersActionAsync(Session session, std::string groupId, std::string action,
                                         std::vector<std::string> ids, CancellationToken cancel) {
    std::vector<std::pair<std::string, std::string>> q;
    // Each id becomes a pair of its own, so ids "a" and "b" give "user_ids=a&user_ids=b". An empty
    // list is not stopped here: the request goes out with an empty query.
    for (auto& id : ids) q.emplace_back("user_ids", id);
    // The joined "/" + action is a temporary, but it lives to the end of this statement, and
    // GroupPath has copied its characters by then.
    auto task = SendAsync({"POST", GroupPath(groupId, ("/" + action).c_str()), GroupsQuery(q), "", BearerAuth(session)},
                          cancel);
    co_await task;
}

// Not a coroutine itself, like the four after it: it hands back the task of GroupUsersActionAsync.
// Moving the arguments is sound because that call takes them by value into its own frame.
Task<void> Client::AddGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                      CancellationToken cancel) {
    return GroupUsersActionAsync(std::move(session), std::move(groupId), "add", std::move(ids), cancel);
}
Task<void> Client::KickGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                       CancellationToken cancel) {
    return GroupUsersActionAsync(std::move(session), std::move(groupId), "kick", std::move(ids), cancel);
}
Task<void> Client::BanGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                      CancellationToken cancel) {
    return GroupUsersActionAsync(std::move(session), std::move(groupId), "ban", std::move(ids), cancel);
}
Task<void> Client::PromoteGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                          CancellationToken cancel) {
    return GroupUsersActionAsync(std::move(session), std::move(groupId), "promote", std::move(ids), cancel);
}
Task<void> Client::DemoteGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                         CancellationToken cancel) {
    return GroupUsersActionAsync(std::move(session), std::move(groupId), "demote", std::move(ids), cancel);
}

}  // namespace Quillmoor::Platform::Nakama
