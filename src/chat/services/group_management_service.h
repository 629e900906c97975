#pragma once
// GroupManagementService: the chat's only path to the server's groups. Lists the player's groups
// and the findable ones, reads one group, the player's membership, join requests and members
// (with roles, presence and the moderation flags), creates a group through the paid server call,
// and joins, accepts, rejects, invites, leaves, deletes, kicks, bans, promotes, demotes and marks
// moderators. It keeps nothing between calls: every operation asks the server afresh (one page of
// 100). The flags only decide which buttons show; the server checks every action. Reads turn
// server failures into empty results; actions answer the player's text. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

class GroupManagementService {
public:
    using Group = std::shared_ptr<Domain::ChatGroupModel>;
    using Member = std::shared_ptr<Domain::ChatGroupMemberModel>;
    using JoinRequest = std::shared_ptr<Domain::ChatGroupJoinRequestModel>;
    using Result = Platform::Task<Domain::ChatServiceResult>;
    using Token = Platform::CancellationToken;

    static constexpr int JoinRequestState = 3;
    static constexpr int DefaultListLimit = 100;
    static constexpr int DefaultMaxGroupSize = 100;

    struct UserGroupEntry {
        Platform::Nakama::Group Group;
        int State = 0;
    };
    // By group id, in the server's order (a repeated id keeps its first place).
    struct UserGroupMap {
        std::vector<std::string> Order;
        std::map<std::string, UserGroupEntry> Entries;
        void Set(const std::string& id, UserGroupEntry entry);
        const UserGroupEntry* Find(const std::string& id) const;
    };

    struct MemberPermissions {
        bool can_kick = false;
        bool can_ban = false;
    };
    // The parsed reply of the permission call.
    struct GroupPermissionsResponse {
        std::optional<MemberPermissions> local;
        std::optional<std::map<std::string, std::string>> roles;
        std::optional<std::map<std::string, MemberPermissions>> members;
        std::optional<std::string> GetRole(const std::string& userId) const;
        std::optional<MemberPermissions> GetMemberPermissions(const std::string& userId) const;
    };

    GroupManagementService(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatUserResolver users)
        : gateway_(gateway), users_(std::move(users)) {}

    Platform::Task<std::vector<Group>> ListMemberGroupsAsync(Token cancel = {});
    Platform::Task<std::vector<Group>> ListDiscoverableAsync(Token cancel = {});
    Platform::Task<Group> GetAsync(std::string groupId, Token cancel = {});
    Platform::Task<Domain::ChatGroupMembershipState> GetMembershipAsync(std::string groupId, Token cancel = {});
    Platform::Task<std::vector<JoinRequest>> ListJoinRequestsAsync(std::string groupId, Token cancel = {});
    Platform::Task<std::vector<Member>> ListMembersAsync(std::string groupId, Token cancel = {});

    Result CreateAsync(std::optional<std::string> name, std::optional<std::string> description, Token cancel = {});
    Result JoinAsync(std::string groupId, Token cancel = {});
    Result AcceptJoinRequestAsync(std::string groupId, std::string userId, Token cancel = {});
    Result RejectJoinRequestAsync(std::string groupId, std::string userId, Token cancel = {});
    Result InviteAsync(std::string groupId, std::string userId, Token cancel = {});
    Result LeaveAsync(std::string groupId, Token cancel = {});
    Result DeleteAsync(std::string groupId, Token cancel = {});

    Result KickAsync(std::string groupId, std::string userId, Token cancel = {});
    Result BanAsync(std::string groupId, std::string userId, Token cancel = {});
    Result PromoteAsync(std::string groupId, std::string userId, Token cancel = {});
    Result DemoteAsync(std::string groupId, std::string userId, Token cancel = {});
    Result AssignModeratorAsync(std::string groupId, std::string userId, Token cancel = {});
    Result RemoveModeratorAsync(std::string groupId, std::string userId, Token cancel = {});

    // ---- the rules, static for their table tests ----
    static Domain::ChatGroupMembershipState MapMembershipState(int nativeState, bool hasEntry);
    static bool IsMemberState(int nativeState);
    static bool CanManageJoinRequests(int nativeState);
    static Group MapGroup(const Platform::Nakama::Group& group, int nativeState, bool canManageJoinRequests);
    static Domain::ChatGroupRole MapNativeRole(int state);
    static Domain::ChatGroupRole MapMembershipToRole(Domain::ChatGroupMembershipState membership);
    static Domain::ChatGroupRole ResolveViewerRole(const std::string& localUserId,
                                                   Domain::ChatGroupMembershipState membership,
                                                   const GroupPermissionsResponse* permissions);
    static bool CanKickOrBanTarget(Domain::ChatGroupRole localRole, Domain::ChatGroupRole targetRole);
    static void ApplyModerationFlags(Domain::ChatGroupMemberModel& member, const std::string& localUserId,
                                     Domain::ChatGroupRole localRole, const MemberPermissions* localPerms);
    // The permission reply read tolerantly: wrongly typed parts read as absent (and are logged).
    // Throws on a text that is not JSON. Nothing for the JSON null or a non-object.
    static std::optional<GroupPermissionsResponse> ParsePermissions(std::string_view payload);

private:
    Infrastructure::NakamaChatGateway gateway_;
    Infrastructure::ChatUserResolver users_;
};

}  // namespace Quillmoor::Chat::Services
