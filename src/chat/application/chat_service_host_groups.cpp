// The host's group operations: reads wait for the chat's one-time start; actions pass the
// service's result on and, on success, open the group's channel where the player is now in it
// and raise GroupsChanged so open screens reload. Every right is the server's to decide.
#include "chat/application/chat_service_host.h"
#include "chat/infrastructure/chat_events.h"
#include "core/util/text.h"

namespace Quillmoor::Chat::Application {

namespace {
constexpr std::string_view kHostGroupsSource = "ChatServiceHost";
using HostGroupsPtr = std::shared_ptr<ChatServiceHost>;
using HostGroupsMembership = Domain::ChatGroupMembershipState;
}  // namespace

// Nested in the host so that it can reach the host's own services and state. Each coroutine takes
// the host as a shared pointer by value: the coroutine frame then owns a share, and the host
// cannot be destroyed while one of them is suspended.
struct ChatServiceHost::GroupOps {
    using Members = std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>;

    // Spells out the three states that count as being in the group. None and JoinRequestPending
    // both give false, so a player who is still waiting for approval is not treated as a member.
    static bool IsGroupChatMember(HostGroupsMembership m) {
        return m == HostGroupsMembership::Owner || m == HostGroupsMembership::Admin || m == HostGroupsMembership::Member;
    }

    static void RaiseGroupsChanged(ChatServiceHost& h) {
        Infrastructure::RaiseLogged(h.GroupsChanged, kHostGroupsSource, "GroupsChanged");
    }

    static Platform::Task<std::vector<Group>> LoadGroups(HostGroupsPtr h, Platform::CancellationToken cancel) {
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        auto list = h->groups_.ListMemberGroupsAsync(cancel);
        auto groups = co_await list;
        // The store is given the list before the caller is, so a screen that resumes from this
        // task finds the cached groups already updated.
        h->state_.SetGroups(&groups, false);
        co_return groups;
    }

    // Hands the discoverable groups straight to the caller. Unlike LoadGroups it does not call
    // SetGroups, because these are not the player's own groups and would replace them in the
    // store.
    static Platform::Task<std::vector<Group>> LoadDiscoverable(HostGroupsPtr h, Platform::CancellationToken cancel) {
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        auto list = h->groups_.ListDiscoverableAsync(cancel);
        co_return co_await list;
    }

    // The id is taken by value because the coroutine may suspend on the start before it is used; a
    // reference to the caller's string could be dangling by then.
    static Platform::Task<HostGroupsMembership> Membership(HostGroupsPtr h, std::string groupId,
                                                           Platform::CancellationToken cancel) {
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        auto read = h->groups_.GetMembershipAsync(std::move(groupId), cancel);
        co_return co_await read;
    }

    static Platform::Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>> JoinRequests(
        HostGroupsPtr h, std::string groupId, Platform::CancellationToken cancel) {
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        auto read = h->groups_.ListJoinRequestsAsync(std::move(groupId), cancel);
        co_return co_await read;
    }

    static Platform::Task<Group> LoadGroup(HostGroupsPtr h, std::string groupId, Platform::CancellationToken cancel) {
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        auto read = h->groups_.GetAsync(std::move(groupId), cancel);
        co_return co_await read;
    }

    // Works in a fixed order: read the members, fill in presences the store lacks, follow the
    // other users, then apply presence to the list that is returned. The last step relies on the
    // ones before it.
    static Platform::Task<Members> LoadMembers(HostGroupsPtr h, std::string groupId, Platform::CancellationToken cancel) {
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        auto read = h->groups_.ListMembersAsync(std::move(groupId), cancel);
        Members members = co_await read;
        // An empty group ends here, with no presence written and no follow request made.
        if (members.empty()) co_return members;
        // A presence the store knows stays; only unknown ones take the server's flag.
        for (const auto& m : members) {
            // Entries without a user or with a blank id have no key to store a presence under.
            // They are skipped here and in the follow list, but stay in the returned members.
            if (!m || !m->User || Core::Util::IsBlank(m->User->UserId)) continue;
            const std::string& id = m->User->UserId;
            // With Unknown in the store and Online from the server, Online is written. With
            // Offline in the store and Online from the server, Offline stays. An Unknown from the
            // server is never written.
            if (h->state_.GetPresence(id) == Domain::ChatPresenceStatus::Unknown &&
                m->Presence != Domain::ChatPresenceStatus::Unknown) {
                // Both the state store and the user service receive the value, so that the two
                // agree on this user.
                h->state_.SetPresence(id, m->Presence);
                h->users_.SetPresence(id, m->Presence);
            }
        }
        // Without a local user id this becomes an empty string. Blank ids are already filtered out
        // below, so the comparison then excludes nobody.
        const std::string local = h->gateway_.LocalUserId().value_or("");
        std::vector<std::string> ids;
        for (const auto& m : members)
            if (m && m->User && !Core::Util::IsBlank(m->User->UserId) && m->User->UserId != local)
                ids.push_back(m->User->UserId);
        // The list is empty when the local player is the only usable member, and the follow call
        // is then skipped.
        if (!ids.empty()) {
            auto follow = h->statusPresence_.FollowUsersAsync(std::move(ids), cancel);
            co_await follow;
        }
        // Runs after the awaited follow so that it works with the latest presences. It gets the
        // list by pointer and must come before the return.
        h->ApplyGroupMemberPresence(&members);
        co_return members;
    }

    // What Act does once an action has succeeded. OpenCreated takes the id from the result,
    // OpenIfMember first asks for the membership, and Open opens the given group without asking.
    enum class After { Nothing, OpenCreated, OpenIfMember, Open };

    // The service's result unchanged; on success the follow-up, then the event when asked.
    static Platform::Task<ChatServiceResult> Act(HostGroupsPtr h, Platform::Task<ChatServiceResult> action,
                                                 std::string groupId, After after, bool raise,
                                                 Platform::CancellationToken cancel) {
        ChatServiceResult result = co_await action;
        // A failed action opens no channel and raises no event, even when the caller asked for
        // one.
        if (!result.Success) co_return result;
        // A success with a blank ChannelId skips the opening but still reaches the event below.
        if (after == After::OpenCreated && !Core::Util::IsBlank(result.ChannelId)) {
            auto open = h->groupChat_.OpenAsync(result.ChannelId, cancel);
            co_await open;
        } else if (after == After::OpenIfMember) {
            // A successful join need not make the player a member. If the membership reads
            // JoinRequestPending, no channel is opened, yet GroupsChanged is still raised so that
            // the screens can show the request.
            auto membership = h->groups_.GetMembershipAsync(groupId, cancel);
            if (IsGroupChatMember(co_await membership)) {
                auto open = h->groupChat_.OpenAsync(groupId, cancel);
                co_await open;
            }
        } else if (after == After::Open) {
            auto open = h->groupChat_.OpenAsync(groupId, cancel);
            co_await open;
        }
        // Raised after the channel has been opened, so listeners that reload do so with that step
        // finished. What the opening returned does not alter the result.
        if (raise) RaiseGroupsChanged(*h);
        co_return result;
    }
};

// shared_from_this needs a host that is already owned by a shared pointer; otherwise it throws
// std::bad_weak_ptr. This holds for every method below that calls it, so none of them may run from
// the constructor.
Platform::Task<std::vector<ChatServiceHost::Group>> ChatServiceHost::LoadGroupsAsync(Token cancel) {
    return GroupOps::LoadGroups(shared_from_this(), cancel);
}
Platform::Task<std::vector<ChatServiceHost::Group>> ChatServiceHost::LoadDiscoverableGroupsAsync(Token cancel) {
    return GroupOps::LoadDiscoverable(shared_from_this(), cancel);
}
Platform::Task<Domain::ChatGroupMembershipState> ChatServiceHost::GetGroupMembershipAsync(std::string groupId, Token cancel) {
    return GroupOps::Membership(shared_from_this(), std::move(groupId), cancel);
}
Platform::Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>>
ChatServiceHost::LoadGroupJoinRequestsAsync(std::string groupId, Token cancel) {
    return GroupOps::JoinRequests(shared_from_this(), std::move(groupId), cancel);
}
Platform::Task<ChatServiceHost::Group> ChatServiceHost::LoadGroupAsync(std::string groupId, Token cancel) {
    return GroupOps::LoadGroup(shared_from_this(), std::move(groupId), cancel);
}
Platform::Task<std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>> ChatServiceHost::LoadGroupMembersAsync(
    std::string groupId, Token cancel) {
    return GroupOps::LoadMembers(shared_from_this(), std::move(groupId), cancel);
}

// The group has no id before the service answers, so an empty one is passed and OpenCreated reads
// the id from the result.
ChatServiceHost::Result ChatServiceHost::CreateGroupAsync(std::string name, std::string description, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.CreateAsync(std::move(name), std::move(description), cancel), {},
                         GroupOps::After::OpenCreated, true, cancel);
}
// groupId is passed to two arguments of the same call and must be copied, not moved: C++ leaves
// their evaluation order open, so a move in one could empty the string before the other reads it.
// The same holds for the actions below that go through Act.
ChatServiceHost::Result ChatServiceHost::JoinGroupAsync(std::string groupId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.JoinAsync(groupId, cancel), groupId, GroupOps::After::OpenIfMember,
                         true, cancel);
}
// Opens the group's channel without a membership read, unlike JoinGroupAsync.
ChatServiceHost::Result ChatServiceHost::AcceptGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.AcceptJoinRequestAsync(groupId, std::move(userId), cancel), groupId,
                         GroupOps::After::Open, true, cancel);
}
ChatServiceHost::Result ChatServiceHost::RejectGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.RejectJoinRequestAsync(groupId, std::move(userId), cancel), groupId,
                         GroupOps::After::Nothing, true, cancel);
}
// An invitation alone adds no member, so this is the one action through Act that asks for no
// event.
ChatServiceHost::Result ChatServiceHost::InviteToGroupAsync(std::string groupId, std::string userId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.InviteAsync(groupId, std::move(userId), cancel), groupId,
                         GroupOps::After::Nothing, false, cancel);
}
ChatServiceHost::Result ChatServiceHost::LeaveGroupAsync(std::string groupId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.LeaveAsync(groupId, cancel), groupId, GroupOps::After::Nothing, true,
                         cancel);
}
ChatServiceHost::Result ChatServiceHost::DeleteGroupAsync(std::string groupId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.DeleteAsync(groupId, cancel), groupId, GroupOps::After::Nothing, true,
                         cancel);
}
ChatServiceHost::Result ChatServiceHost::KickGroupMemberAsync(std::string groupId, std::string userId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.KickAsync(groupId, std::move(userId), cancel), groupId,
                         GroupOps::After::Nothing, true, cancel);
}
ChatServiceHost::Result ChatServiceHost::BanGroupMemberAsync(std::string groupId, std::string userId, Token cancel) {
    return GroupOps::Act(shared_from_this(), groups_.BanAsync(groupId, std::move(userId), cancel), groupId,
                         GroupOps::After::Nothing, true, cancel);
}
// This and the three role changes below bypass Act: they return the service's task directly, open
// nothing and raise no GroupsChanged here. The id is used once, so it can be moved.
ChatServiceHost::Result ChatServiceHost::PromoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel) {
    return groups_.PromoteAsync(std::move(groupId), std::move(userId), cancel);
}
ChatServiceHost::Result ChatServiceHost::DemoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel) {
    return groups_.DemoteAsync(std::move(groupId), std::move(userId), cancel);
}
ChatServiceHost::Result ChatServiceHost::AssignModeratorAsync(std::string groupId, std::string userId, Token cancel) {
    return groups_.AssignModeratorAsync(std::move(groupId), std::move(userId), cancel);
}
ChatServiceHost::Result ChatServiceHost::RemoveModeratorAsync(std::string groupId, std::string userId, Token cancel) {
    return groups_.RemoveModeratorAsync(std::move(groupId), std::move(userId), cancel);
}

}  // namespace Quillmoor::Chat::Application
