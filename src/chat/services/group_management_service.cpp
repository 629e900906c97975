/*
 * Turns each group operation into one or more awaited Nakama calls and maps the replies to the
 * chat's models and results. The public methods at the end hand copies of the gateway, the user
 * resolver and the ids to free coroutines, which do the work. Reads share one loader for the
 * player's own groups and look other groups up in its map to learn their state. Plain actions pass
 * through one switch that throws on refusal, and the coroutine around it turns the exception into
 * a result. Kick and ban add a second attempt through a game RPC. The static rules near the end
 * convert native states to memberships and roles, and decide the moderation flags.
 */
#include "chat/services/group_management_service.h"

#include <nlohmann/json.hpp>

#include "chat/chat_constants.h"
#include "chat/services/chat_messaging_service.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "economy/chat_error_translator.h"
#include "economy/chat_ui_strings.h"
#include "economy/economy_service.h"
#include "platform/nakama/errors.h"

namespace Quillmoor::Chat::Services {

namespace GmPN = Platform::Nakama;
using GmService = GroupManagementService;
using GmResult = Domain::ChatServiceResult;
using GmStrings = Application::ChatUiStrings;
using GmMembership = Domain::ChatGroupMembershipState;
using GmRole = Domain::ChatGroupRole;
using GmGateway = Infrastructure::NakamaChatGateway;
using GmUsers = Infrastructure::ChatUserResolver;

namespace {

constexpr std::string_view kGroupsSource = "GroupManagementService";

void GroupsWarn(const std::string& text) {
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kGroupsSource, text);
}

bool GroupsBlank(const std::string& s) { return Core::Util::IsBlank(s); }

// The player's groups with their states: one page, no state filter. Failures keep what was read.
Platform::Task<GmService::UserGroupMap> LoadUserGroupStatesCo(GmGateway gateway, Platform::CancellationToken cancel) {
    GmService::UserGroupMap map;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    // Without a session the map stays empty, so callers cannot tell this case from a player who
    // has no groups.
    if (!co_await ensure) co_return map;
    auto client = gateway.Client();
    auto session = gateway.Session();
    auto self = gateway.LocalUserId();
    if (!client || !session || !self) co_return map;
    try {
        auto call = client->ListUserGroupsAsync(*session, *self, GmService::DefaultListLimit);
        GmPN::UserGroupList list = co_await call;
        for (const auto& entry : list.userGroups) {
            if (GroupsBlank(entry.group.id)) continue;
            // The entry keeps the raw native state, because the callers need different cuts of it:
            // members only, managers only, or any relation at all.
            map.Set(entry.group.id, {entry.group, entry.state});
        }
    } catch (const std::exception& e) {
        GroupsWarn(std::string("the player's groups could not be read: ") + e.what());
    }
    co_return map;
}

// None covers several cases: a blank id, no entry for the group on the page, an unknown state, and
// a failed read, since the loader swallows its own errors. The id is taken by value so that the
// coroutine frame owns it across the awaits.
Platform::Task<GmMembership> MembershipCo(GmGateway gateway, std::string groupId, Platform::CancellationToken cancel) {
    if (GroupsBlank(groupId)) co_return GmMembership::None;
    auto load = LoadUserGroupStatesCo(gateway, cancel);
    const auto map = co_await load;
    // Find returns a pointer into the map, so the map has to stay a named local for as long as the
    // entry is used.
    const auto* entry = map.Find(groupId);
    co_return entry ? GmService::MapMembershipState(entry->State, true) : GmMembership::None;
}

Platform::Task<std::vector<GmService::Group>> MemberGroupsCo(GmGateway gateway, Platform::CancellationToken cancel) {
    auto load = LoadUserGroupStatesCo(gateway, cancel);
    const auto map = co_await load;
    std::vector<GmService::Group> out;
    // Walks Order rather than Entries, because std::map would give the groups sorted by id instead
    // of in the server's order.
    for (const auto& id : map.Order) {
        const auto* e = map.Find(id);
        // Keeps states 0 to 2. The unsigned cast turns a negative state into a huge number, so one
        // comparison drops both -1 and 3, the state of a pending join request.
        if (!e || static_cast<unsigned>(e->State) > 2u) continue;
        // With only 0, 1 and 2 left here, "not 2" means the two managing states, the same answer
        // CanManageJoinRequests gives.
        out.push_back(GmService::MapGroup(e->Group, e->State, e->State != 2));
    }
    co_return out;
}

// Catches nothing: nullopt means only that there is no client or session, while a failed request
// leaves as an exception. Callers therefore await it inside their own try block.
Platform::Task<std::optional<GmPN::GroupList>> FetchGroupsCo(GmGateway gateway) {
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return std::nullopt;
    auto call = client->ListGroupsAsync(*session, {}, GmService::DefaultListLimit);
    GmPN::GroupList list = co_await call;
    co_return list;
}

// Lists the server's groups and marks each with the player's state. Groups the player already
// belongs to stay in the list, told apart by their Membership.
Platform::Task<std::vector<GmService::Group>> DiscoverableCo(GmGateway gateway, Platform::CancellationToken cancel) {
    std::vector<GmService::Group> out;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return out;
    try {
        // If this read fails the map is merely empty, so the groups are still listed but all
        // appear as ones the player has no part in.
        auto load = LoadUserGroupStatesCo(gateway, cancel);
        const auto map = co_await load;
        auto fetch = FetchGroupsCo(gateway);
        auto list = co_await fetch;
        if (!list) co_return out;
        for (const auto& g : list->groups) {
            if (GroupsBlank(g.id)) continue;
            const auto* e = map.Find(g.id);
            // -1 stands for "no entry". MapMembershipState reads it as None, and the manager test
            // on the next line is false for it.
            const int state = e ? e->State : -1;
            out.push_back(GmService::MapGroup(g, state, state == 0 || state == 1));
        }
    } catch (const std::exception& e) {
        GroupsWarn(std::string("the group list could not be read: ") + e.what());
        // A failure gives an empty list, not a partial one.
        out.clear();
    }
    co_return out;
}

// Looks in the player's own groups first, since only that list carries the player's state, and
// then in the general group page. Null answers a blank id, a missing session, a failed read and a
// group found in neither.
Platform::Task<GmService::Group> GetCo(GmGateway gateway, std::string groupId, Platform::CancellationToken cancel) {
    if (GroupsBlank(groupId)) co_return nullptr;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return nullptr;
    auto load = LoadUserGroupStatesCo(gateway, cancel);
    const auto map = co_await load;
    // The loader does not filter by state, so a group the player has only asked to join is also
    // answered here, with its pending membership and no right to manage requests.
    if (const auto* e = map.Find(groupId))
        co_return GmService::MapGroup(e->Group, e->State, GmService::CanManageJoinRequests(e->State));
    try {
        auto fetch = FetchGroupsCo(gateway);
        auto list = co_await fetch;
        if (!list) co_return nullptr;
        for (const auto& g : list->groups)
            if (g.id == groupId) {
                // Not found among the player's groups, so the model is built with the "no entry"
                // state and without management rights.
                auto model = GmService::MapGroup(g, -1, false);
                model->Membership = GmMembership::None;
                co_return model;
            }
    } catch (const std::exception& e) {
        GroupsWarn(std::string("the group could not be read: ") + e.what());
    }
    co_return nullptr;
}

// The server filters by the pending state, so every entry returned is a request. The users are
// then resolved one after another, each await finishing before the next begins, which keeps the
// server's order.
Platform::Task<std::vector<GmService::JoinRequest>> JoinRequestsCo(GmGateway gateway, GmUsers users, std::string groupId,
                                                                   Platform::CancellationToken cancel) {
    std::vector<GmService::JoinRequest> out;
    if (GroupsBlank(groupId)) co_return out;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return out;
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return out;
    try {
        auto call = client->ListGroupUsersAsync(*session, groupId, GmService::DefaultListLimit, GmService::JoinRequestState);
        GmPN::GroupUserList list = co_await call;
        for (const auto& entry : list.groupUsers) {
            auto request = std::make_shared<Domain::ChatGroupJoinRequestModel>();
            auto resolve = users.ResolveAsync(entry.user.id, cancel);
            request->User = co_await resolve;
            out.push_back(std::move(request));
        }
    } catch (const std::exception& e) {
        GroupsWarn(std::string("the join requests could not be read: ") + e.what());
        // One exception, even from resolving a single user, discards the requests gathered so far.
        out.clear();
    }
    co_return out;
}

// Has three outcomes: an exception for a missing session, a failed call or text that is not JSON;
// nullopt for a blank reply or a non-object; otherwise the parsed permissions. MembersCo treats
// the first two alike and falls back to the role rules.
Platform::Task<std::optional<GmService::GroupPermissionsResponse>> FetchPermissionsCo(GmGateway gateway, std::string groupId) {
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) throw GmPN::ReplyError("no session for the permission call");
    // Building the payload through the JSON library escapes the id, which joining strings by hand
    // would not.
    const std::string payload = nlohmann::json{{"group_id", groupId}}.dump();
    auto call = client->RpcAsync(*session, std::string(ChatConstants::RpcGetGroupPermissions), payload);
    GmPN::RpcResult reply = co_await call;
    // Tested before parsing, because the JSON parser throws on empty text and a blank reply is
    // meant to count as "no permissions".
    if (GroupsBlank(reply.payload)) co_return std::nullopt;
    co_return GmService::ParsePermissions(reply.payload);
}

// Works in a fixed order: permissions, then the viewer's membership, then the viewer's role from
// both, and only then the member page. The flags of each member depend on the viewer's role, so it
// must be settled before the loop.
Platform::Task<std::vector<GmService::Member>> MembersCo(GmGateway gateway, GmUsers users, std::string groupId,
                                                         Platform::CancellationToken cancel) {
    std::vector<GmService::Member> out;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return out;
    std::optional<GmService::GroupPermissionsResponse> permissions;
    try {
        auto fetch = FetchPermissionsCo(gateway, groupId);
        permissions = co_await fetch;
    } catch (const std::exception& e) {
        // A server without the call, or a reply it cannot read: the fallback flags.
        GroupsWarn(std::string("the group permissions could not be read: ") + e.what());
        permissions.reset();
    }
    // An unknown local user becomes an empty id, for which ApplyModerationFlags leaves every flag
    // false.
    const std::string viewer = gateway.LocalUserId().value_or("");
    auto membershipCall = MembershipCo(gateway, groupId, cancel);
    const GmMembership membership = co_await membershipCall;
    const GmRole viewerRole = GmService::ResolveViewerRole(viewer, membership, permissions ? &*permissions : nullptr);
    // Stays empty both when the whole reply is missing and when it has no readable "local" part.
    // Either way the flags come from the viewer's role alone.
    const std::optional<GmService::MemberPermissions> viewerPerms = permissions ? permissions->local : std::nullopt;
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return out;
    try {
        auto call = client->ListGroupUsersAsync(*session, groupId, GmService::DefaultListLimit);
        GmPN::GroupUserList list = co_await call;
        for (const auto& entry : list.groupUsers) {
            // This request has no state filter, so pending join requests can come back too.
            // MapNativeRole would turn their state 3 into Member, so they must be skipped before
            // it is called.
            if (entry.state == GmService::JoinRequestState) continue;
            auto resolve = users.ResolveAsync(entry.user.id, cancel);
            auto user = co_await resolve;
            const std::optional<std::string> roleText = permissions ? permissions->GetRole(entry.user.id) : std::nullopt;
            // The native states know no moderator. The permission reply supplies that role:
            // exactly "moderator" replaces the mapped role, and any other text leaves it as it
            // was.
            GmRole role = GmService::MapNativeRole(entry.state);
            if (roleText && *roleText == "moderator") role = GmRole::Moderator;
            const auto presence = entry.user.online ? Domain::ChatPresenceStatus::Online : Domain::ChatPresenceStatus::Offline;
            // The resolver may give no user. The member is still listed then, with its own
            // presence, and gets no moderation flags.
            if (user) user->Presence = presence;
            auto member = std::make_shared<Domain::ChatGroupMemberModel>();
            member->User = user;
            member->Role = role;
            member->Presence = presence;
            // Must follow the assignments of User and Role, because the flags are worked out from
            // both.
            GmService::ApplyModerationFlags(*member, viewer, viewerRole, viewerPerms ? &*viewerPerms : nullptr);
            out.push_back(std::move(member));
        }
    } catch (const std::exception& e) {
        GroupsWarn(std::string("the group members could not be read: ") + e.what());
        out.clear();
    }
    co_return out;
}

// Creates the group through the economy service rather than the Nakama client, so a refusal also
// carries an error code and whether coins were lacking. A missing name and a blank one are refused
// alike, before any session is asked for.
Platform::Task<GmResult> CreateCo(GmGateway gateway, std::optional<std::string> name, std::optional<std::string> description,
                                  Platform::CancellationToken cancel) {
    if (!name || GroupsBlank(*name)) co_return GmResult::Fail(GmStrings::EmptyGroupName());
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return GmResult::Fail(GmStrings::NotConnected());
    const std::string requestId = ChatMessagingService::NewRequestId();
    const std::string trimmedName(Core::Util::Trim(*name));
    // A missing description is sent as empty text.
    const std::string trimmedDescription(description ? Core::Util::Trim(*description) : std::string_view());
    auto call = Economy::EconomyService::CreateGroupAsync(requestId, trimmedName, trimmedDescription, cancel);
    const auto answer = co_await call;
    if (answer.Success) co_return GmResult::Ok(answer.GroupId);
    co_return GmResult::Fail(Infrastructure::ChatErrorTranslator::TranslateEconomy(answer), answer.ErrorCode,
                             answer.InsufficientCoins());
}

// Each value needs its own case in SendGroupAction. A value without one would pass through the
// switch, send nothing and be reported as a success.
enum class GroupAction { Join, Add, Kick, Ban, Promote, Demote, Leave, Delete };

// Signals refusal only by exception. A missing session is thrown as well, so callers handle it in
// the same catch as a refusal by the server.
Platform::Task<void> SendGroupAction(GmGateway gateway, GroupAction action, std::string groupId, std::string userId) {
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) throw GmPN::ReplyError("no session");
    // The user calls take a list, so the one id is wrapped. Join, Leave and Delete do not read it,
    // and their callers pass an empty id.
    std::vector<std::string> ids{userId};
    switch (action) {
        // The braces give each case its own c. Without them the names would clash and later cases
        // would jump past an initialisation, which C++ does not allow.
        case GroupAction::Join: {
            auto c = client->JoinGroupAsync(*session, groupId);
            co_await c;
            break;
        }
        case GroupAction::Add: {
            auto c = client->AddGroupUsersAsync(*session, groupId, ids);
            co_await c;
            break;
        }
        case GroupAction::Kick: {
            auto c = client->KickGroupUsersAsync(*session, groupId, ids);
            co_await c;
            break;
        }
        case GroupAction::Ban: {
            auto c = client->BanGroupUsersAsync(*session, groupId, ids);
            co_await c;
            break;
        }
        case GroupAction::Promote: {
            auto c = client->PromoteGroupUsersAsync(*session, groupId, ids);
            co_await c;
            break;
        }
        case GroupAction::Demote: {
            auto c = client->DemoteGroupUsersAsync(*session, groupId, ids);
            co_await c;
            break;
        }
        case GroupAction::Leave: {
            auto c = client->LeaveGroupAsync(*session, groupId);
            co_await c;
            break;
        }
        case GroupAction::Delete: {
            auto c = client->DeleteGroupAsync(*session, groupId);
            co_await c;
            break;
        }
    }
}

// A plain action: the session check, the one request, the mapped text of its refusal.
Platform::Task<GmResult> PlainActionCo(GmGateway gateway, GroupAction action, std::string groupId, std::string userId,
                                       bool okWithId, Platform::CancellationToken cancel) {
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return GmResult::Fail(GmStrings::NotConnected());
    std::exception_ptr failure;
    try {
        auto send = SendGroupAction(gateway, action, groupId, userId);
        co_await send;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return GmResult::Fail(ChatMessagingService::MapSocketError(failure));
    // Join, accept, reject, leave and delete answer with the group id, while invite, promote and
    // demote answer a bare success.
    co_return okWithId ? GmResult::Ok(groupId) : GmResult::Ok();
}

// Sends one game RPC and judges the reply by its JSON body, since a call that went through can
// still carry a refusal. It does not ask for a session itself: a missing one is thrown and mapped
// below like any other failure.
Platform::Task<GmResult> ModeratorRpcCo(GmGateway gateway, std::string rpcId, std::string groupId, std::string userId) {
    std::exception_ptr failure;
    try {
        auto client = gateway.Client();
        auto session = gateway.Session();
        if (!client || !session) throw GmPN::ReplyError("no session");
        const std::string payload = nlohmann::json{{"group_id", groupId}, {"user_id", userId}}.dump();
        auto call = client->RpcAsync(*session, rpcId, payload);
        GmPN::RpcResult reply = co_await call;
        if (GroupsBlank(reply.payload)) co_return GmResult::Fail(GmStrings::ErrorGeneric());
        const auto json = nlohmann::json::parse(reply.payload);
        if (!json.is_object()) co_return GmResult::Fail(GmStrings::PermissionDenied());
        const auto success = json.find("success");
        // Only a real JSON true counts, so {"success":1} is a refusal. The type is checked first
        // because get<bool> throws on other types.
        if (success != json.end() && success->is_boolean() && success->get<bool>()) co_return GmResult::Ok();
        // A reply of {"success":false,"error":"x"} fails with "x", and {"success":false} alone
        // fails with the permission text.
        const auto error = json.find("error");
        // An empty error text is passed on as it came.
        if (error != json.end() && error->is_string()) co_return GmResult::Fail(error->get<std::string>());
        co_return GmResult::Fail(GmStrings::PermissionDenied());
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only through the catch, as every path in the try block returns, so failure is set
    // here. A reply that is not JSON also ends here.
    co_return GmResult::Fail(ChatMessagingService::MapSocketError(failure));
}

// Kick and ban: the server's own request first (group admins); when it refuses, the game's
// moderator call. Both refusing answers the first refusal's text.
Platform::Task<GmResult> ModerateCo(GmGateway gateway, GroupAction action, std::string rpcId, std::string groupId,
                                    std::string userId, Platform::CancellationToken cancel) {
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return GmResult::Fail(GmStrings::NotConnected());
    // The exception is stored rather than handled in place, because C++ forbids co_await inside a
    // catch block and the second attempt has to be awaited.
    std::exception_ptr first;
    try {
        auto send = SendGroupAction(gateway, action, groupId, userId);
        co_await send;
    } catch (...) {
        first = std::current_exception();
    }
    if (!first) co_return GmResult::Ok();
    // Any exception from the first attempt leads here, a lost connection as well as a missing
    // right.
    auto fallback = ModeratorRpcCo(gateway, rpcId, groupId, userId);
    auto result = co_await fallback;
    if (result.Success) co_return result;
    co_return GmResult::Fail(ChatMessagingService::MapSocketError(first));
}

// Reads one pair of flags and counts what it could not read. A missing or null flag is plain false
// and is not counted; a wrong type is false and counted. So {"can_kick":true,"can_ban":"yes"}
// allows kicking, denies banning and adds one to the count.
std::optional<GmService::MemberPermissions> ReadPerms(const nlohmann::json& j, int* badParts) {
    if (!j.is_object()) {
        ++*badParts;
        return std::nullopt;
    }
    GmService::MemberPermissions p;
    auto flag = [&](const char* name) {
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) return false;
        if (!it->is_boolean()) {
            ++*badParts;
            return false;
        }
        return it->get<bool>();
    };
    p.can_kick = flag("can_kick");
    p.can_ban = flag("can_ban");
    return p;
}

}  // namespace

// Keeps Order and Entries holding the same ids, so entries should be added only through here. The
// count must come before the write, since indexing creates the entry. Setting a, b, a gives the
// order a, b with the later data for a.
void GmService::UserGroupMap::Set(const std::string& id, UserGroupEntry entry) {
    if (!Entries.count(id)) Order.push_back(id);
    Entries[id] = std::move(entry);
}

// The pointer belongs to the map and is valid only while the map lives.
const GmService::UserGroupEntry* GmService::UserGroupMap::Find(const std::string& id) const {
    auto it = Entries.find(id);
    return it == Entries.end() ? nullptr : &it->second;
}

// Gives nullopt both when the reply had no roles and when the user is not among them.
std::optional<std::string> GmService::GroupPermissionsResponse::GetRole(const std::string& userId) const {
    if (!roles) return std::nullopt;
    auto it = roles->find(userId);
    if (it == roles->end()) return std::nullopt;
    return it->second;
}

std::optional<GmService::MemberPermissions> GmService::GroupPermissionsResponse::GetMemberPermissions(
    const std::string& userId) const {
    if (!members) return std::nullopt;
    auto it = members->find(userId);
    if (it == members->end()) return std::nullopt;
    return it->second;
}

std::optional<GmService::GroupPermissionsResponse> GmService::ParsePermissions(std::string_view payload) {
    const auto json = nlohmann::json::parse(payload);
    if (!json.is_object()) return std::nullopt;
    GroupPermissionsResponse out;
    int bad = 0;
    // An absent "local" and an empty one differ. Absent leaves the decision to the viewer's role,
    // while {} is read as both flags false, which withholds kick and ban even from an owner.
    if (auto it = json.find("local"); it != json.end() && !it->is_null()) out.local = ReadPerms(*it, &bad);
    if (auto it = json.find("roles"); it != json.end() && !it->is_null()) {
        if (it->is_object()) {
            // Makes the section present even if it turns out empty, and the map must exist before
            // the loop writes through it. For {"a":"moderator","b":5} the loop keeps a and counts
            // b as unreadable.
            out.roles.emplace();
            for (auto r = it->begin(); r != it->end(); ++r) {
                if (r->is_string()) (*out.roles)[r.key()] = r->get<std::string>();
                else ++bad;
            }
        } else {
            ++bad;
        }
    }
    if (auto it = json.find("members"); it != json.end() && !it->is_null()) {
        if (it->is_object()) {
            out.members.emplace();
            for (auto m = it->begin(); m != it->end(); ++m)
                if (auto p = ReadPerms(*m, &bad)) (*out.members)[m.key()] = *p;
        } else {
            ++bad;
        }
    }
    // One warning with the total, so a badly formed reply does not log a line for each part.
    if (bad > 0) GroupsWarn("the group permission reply had " + std::to_string(bad) + " unreadable parts");
    return out;
}

// Shifts the native state by one to make room for None: 0 becomes 1 and 3 becomes 4. The enum's
// values must therefore keep the order of the server's states. The unsigned cast sends negative
// states to None as well.
GmMembership GmService::MapMembershipState(int nativeState, bool hasEntry) {
    if (!hasEntry || static_cast<unsigned>(nativeState) > 3u) return GmMembership::None;
    return static_cast<GmMembership>(nativeState + 1);
}

// True for 0, 1 and 2. A pending request (3) and "no entry" (-1, huge once unsigned) are not
// membership.
bool GmService::IsMemberState(int nativeState) { return static_cast<unsigned>(nativeState) <= 2u; }

bool GmService::CanManageJoinRequests(int nativeState) { return static_cast<unsigned>(nativeState) <= 1u; }

// Always claims an entry exists, so a caller without one must pass a state outside 0 to 3, such as
// -1, to get None. Each call makes a new model.
GmService::Group GmService::MapGroup(const GmPN::Group& group, int nativeState, bool canManageJoinRequests) {
    auto model = std::make_shared<Domain::ChatGroupModel>();
    model->GroupId = group.id;
    model->Name = group.name;
    model->Description = group.description;
    model->MemberCount = group.edgeCount;
    model->OpenMembership = group.open;
    model->Membership = MapMembershipState(nativeState, true);
    model->CanManageJoinRequests = canManageJoinRequests;
    return model;
}

// Everything other than 0 and 1 becomes Member, including the pending state 3, so callers must
// remove join requests beforehand.
GmRole GmService::MapNativeRole(int state) {
    if (state == 0) return GmRole::Owner;
    if (state == 1) return GmRole::Admin;
    return GmRole::Member;
}

// None and a pending request also come out as Member. That grants nothing, since Member is the
// role that may not act on others.
GmRole GmService::MapMembershipToRole(GmMembership membership) {
    if (membership == GmMembership::Owner) return GmRole::Owner;
    if (membership == GmMembership::Admin) return GmRole::Admin;
    return GmRole::Member;
}

// The permission reply can only raise a plain Member to Moderator. An Owner or Admin keeps that
// role even if the reply calls them a moderator.
GmRole GmService::ResolveViewerRole(const std::string& localUserId, GmMembership membership,
                                    const GroupPermissionsResponse* permissions) {
    const GmRole base = MapMembershipToRole(membership);
    if (permissions && !GroupsBlank(localUserId) && base == GmRole::Member &&
        permissions->GetRole(localUserId) == std::optional<std::string>("moderator"))
        return GmRole::Moderator;
    return base;
}

// The target must rank strictly below the viewer in the order Owner, Admin, Moderator, Member. An
// admin therefore cannot act on another admin, and a member can act on nobody.
bool GmService::CanKickOrBanTarget(GmRole localRole, GmRole targetRole) {
    switch (localRole) {
        case GmRole::Owner: return targetRole != GmRole::Owner;
        case GmRole::Admin: return targetRole == GmRole::Moderator || targetRole == GmRole::Member;
        case GmRole::Moderator: return targetRole == GmRole::Member;
        default: return false;
    }
}

void GmService::ApplyModerationFlags(Domain::ChatGroupMemberModel& member, const std::string& localUserId, GmRole localRole,
                                     const MemberPermissions* localPerms) {
    // Cleared first, so the early return leaves no old flag behind. That return covers unresolved
    // users, an unknown viewer, the viewer's own row and owners.
    member.CanKick = member.CanBan = member.CanPromote = member.CanDemote = false;
    if (!member.User || GroupsBlank(localUserId) || member.User->UserId == localUserId || member.Role == GmRole::Owner)
        return;
    // With server permissions, a flag needs both the permission and the rank. A moderator with
    // can_kick true and can_ban false may kick a member but not ban one, and may do neither to an
    // admin.
    if (localPerms) {
        const bool target = CanKickOrBanTarget(localRole, member.Role);
        member.CanKick = localPerms->can_kick && target;
        member.CanBan = localPerms->can_ban && target;
    } else if (localRole == GmRole::Owner) {
        // No rank test is needed here, because owner targets have already returned. Without server
        // permissions a moderator matches no branch and gets neither flag.
        member.CanKick = member.CanBan = true;
    } else if (localRole == GmRole::Admin) {
        member.CanKick = member.CanBan = member.Role == GmRole::Moderator || member.Role == GmRole::Member;
    }
    // Promotion and demotion depend on roles alone, whatever the server permissions say. A target
    // shown as Moderator gets neither, since these flags cover only the steps between Member and
    // Admin.
    member.CanPromote = localRole == GmRole::Owner && member.Role == GmRole::Member;
    member.CanDemote = localRole == GmRole::Owner && member.Role == GmRole::Admin;
}

// ---- operations ----

Platform::Task<std::vector<GmService::Group>> GmService::ListMemberGroupsAsync(Token cancel) {
    // The coroutine receives copies and holds no pointer to this service, as in the other
    // operations here, so it never reads the service's fields after starting.
    return MemberGroupsCo(gateway_, cancel);
}
Platform::Task<std::vector<GmService::Group>> GmService::ListDiscoverableAsync(Token cancel) {
    return DiscoverableCo(gateway_, cancel);
}
Platform::Task<GmService::Group> GmService::GetAsync(std::string groupId, Token cancel) {
    return GetCo(gateway_, std::move(groupId), cancel);
}
Platform::Task<GmMembership> GmService::GetMembershipAsync(std::string groupId, Token cancel) {
    return MembershipCo(gateway_, std::move(groupId), cancel);
}
Platform::Task<std::vector<GmService::JoinRequest>> GmService::ListJoinRequestsAsync(std::string groupId, Token cancel) {
    return JoinRequestsCo(gateway_, users_, std::move(groupId), cancel);
}
Platform::Task<std::vector<GmService::Member>> GmService::ListMembersAsync(std::string groupId, Token cancel) {
    return MembersCo(gateway_, users_, std::move(groupId), cancel);
}
GmService::Result GmService::CreateAsync(std::optional<std::string> name, std::optional<std::string> description,
                                         Token cancel) {
    return CreateCo(gateway_, std::move(name), std::move(description), cancel);
}
GmService::Result GmService::JoinAsync(std::string groupId, Token cancel) {
    // Answers with a finished task, so a blank id starts no coroutine and asks for no session.
    if (GroupsBlank(groupId)) return Platform::Task<GmResult>::FromResult(GmResult::Fail(GmStrings::InvalidGroup()));
    return PlainActionCo(gateway_, GroupAction::Join, std::move(groupId), {}, true, cancel);
}
GmService::Result GmService::AcceptJoinRequestAsync(std::string groupId, std::string userId, Token cancel) {
    if (GroupsBlank(groupId) || GroupsBlank(userId))
        return Platform::Task<GmResult>::FromResult(GmResult::Fail(GmStrings::InvalidGroup()));
    // Accepting is the same server request as inviting, adding the user to the group, but the
    // success carries the group id.
    return PlainActionCo(gateway_, GroupAction::Add, std::move(groupId), std::move(userId), true, cancel);
}
GmService::Result GmService::RejectJoinRequestAsync(std::string groupId, std::string userId, Token cancel) {
    if (GroupsBlank(groupId) || GroupsBlank(userId))
        return Platform::Task<GmResult>::FromResult(GmResult::Fail(GmStrings::InvalidGroup()));
    // A pending request is turned down by kicking its user. This goes through PlainActionCo, so
    // unlike KickAsync there is no second attempt through the moderator RPC.
    return PlainActionCo(gateway_, GroupAction::Kick, std::move(groupId), std::move(userId), true, cancel);
}
GmService::Result GmService::InviteAsync(std::string groupId, std::string userId, Token cancel) {
    return PlainActionCo(gateway_, GroupAction::Add, std::move(groupId), std::move(userId), false, cancel);
}
GmService::Result GmService::LeaveAsync(std::string groupId, Token cancel) {
    return PlainActionCo(gateway_, GroupAction::Leave, std::move(groupId), {}, true, cancel);
}
GmService::Result GmService::DeleteAsync(std::string groupId, Token cancel) {
    if (GroupsBlank(groupId)) return Platform::Task<GmResult>::FromResult(GmResult::Fail(GmStrings::InvalidGroup()));
    return PlainActionCo(gateway_, GroupAction::Delete, std::move(groupId), {}, true, cancel);
}
GmService::Result GmService::KickAsync(std::string groupId, std::string userId, Token cancel) {
    // The action and the RPC id must name the same deed, since the RPC is the second try at what
    // the action was refused.
    return ModerateCo(gateway_, GroupAction::Kick, std::string(ChatConstants::RpcModeratorKick), std::move(groupId),
                      std::move(userId), cancel);
}
GmService::Result GmService::BanAsync(std::string groupId, std::string userId, Token cancel) {
    return ModerateCo(gateway_, GroupAction::Ban, std::string(ChatConstants::RpcModeratorBan), std::move(groupId),
                      std::move(userId), cancel);
}
GmService::Result GmService::PromoteAsync(std::string groupId, std::string userId, Token cancel) {
    return PlainActionCo(gateway_, GroupAction::Promote, std::move(groupId), std::move(userId), false, cancel);
}
GmService::Result GmService::DemoteAsync(std::string groupId, std::string userId, Token cancel) {
    return PlainActionCo(gateway_, GroupAction::Demote, std::move(groupId), std::move(userId), false, cancel);
}
GmService::Result GmService::AssignModeratorAsync(std::string groupId, std::string userId, Token) {
    // Moderator is not a native group state, so there is no client request to try first and the
    // game's RPC is the only route.
    return ModeratorRpcCo(gateway_, std::string(ChatConstants::RpcAssignModerator), std::move(groupId), std::move(userId));
}
GmService::Result GmService::RemoveModeratorAsync(std::string groupId, std::string userId, Token) {
    return ModeratorRpcCo(gateway_, std::string(ChatConstants::RpcRemoveModerator), std::move(groupId), std::move(userId));
}

}  // namespace Quillmoor::Chat::Services
