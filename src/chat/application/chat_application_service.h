/*
 * Gives callers a single object that implements the chat interface on top of a shared host. Data
 * is fetched through tasks or read from the host's caches, and changes are announced by the events
 * inherited from the interface. Since there is no second copy of the state, two services built on
 * the same host show the same conversations, friends and badge count.
 */
#pragma once
// ChatApplicationService: the chat service the game hands to its screens, a thin facade over one
// ChatServiceHost. It passes every member through, raises the host's events as its own, and
// records "chat_sent" after a message went out.

#include <memory>

#include "chat/application/chat_service_host.h"

namespace Quillmoor::Chat::Application {

// Declaring an override hides the base overloads of the same name, so the using lines below bring
// them back for callers who hold this type and not the interface.
class ChatApplicationService : public IChatApplicationService {
public:
    // Explicit, so a host pointer does not turn into a service silently. Leaving the argument out
    // makes the service create its own host.
    explicit ChatApplicationService(std::shared_ptr<ChatServiceHost> host = nullptr);
    ~ChatApplicationService() override;

    using IChatApplicationService::AcceptFriendRequestAsync;
    using IChatApplicationService::GetFriendRelationshipAsync;
    using IChatApplicationService::RefreshHubBadgeAsync;
    using IChatApplicationService::SendFriendRequestAsync;

    bool IsAvailable() const override;
    Infrastructure::ChatConnectionState ConnectionState() const override;
    int HubBadgeCount() const override;
    // Default arguments follow the static type of the caller's expression, not the override that
    // runs, so this default should match the one in the interface.
    Task<std::vector<Conversation>> LoadDirectConversationsAsync(Token cancel = {}) override;
    std::vector<Conversation> GetCachedDirectConversations() const override;
    // The reference is borrowed from the host and must not be used after the host is gone.
    const std::vector<Friend>& GetCachedFriends() const override;
    std::vector<Message> GetCachedChannelMessages(const std::string& channelId) const override;
    void SetChatForeground(bool active) override;
    // The token has no default here, as with the other three names in the using list. If the
    // interface has an overload without a token, a default would make such a call ambiguous.
    Task<void> RefreshHubBadgeAsync(Token cancel) override;
    Task<std::vector<Group>> LoadGroupsAsync(Token cancel = {}) override;
    Task<std::vector<Group>> LoadDiscoverableGroupsAsync(Token cancel = {}) override;
    Task<Domain::ChatGroupMembershipState> GetGroupMembershipAsync(std::string groupId, Token cancel = {}) override;
    Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>> LoadGroupJoinRequestsAsync( std::string groupId, Token cancel = {}) override;
    Task<std::vector<Friend>> LoadFriendsAsync(Token cancel = {}) override;
    Task<std::vector<Friend>> LoadIncomingFriendRequestsAsync(Token cancel = {}) override;
    Task<std::vector<User>> SearchUsersAsync(std::string query, Token cancel = {}) override;
    Task<std::optional<Domain::ChatFriendState>> GetFriendRelationshipAsync(std::string userId, Token cancel) override;
    Task<User> ResolveUserAsync(std::string userId, Token cancel = {}) override;
    Task<Group> LoadGroupAsync(std::string groupId, Token cancel = {}) override;
    Task<std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>> LoadGroupMembersAsync(std::string groupId, Token cancel = {}) override;
    Task<Domain::ChatHistoryPage> LoadMessageHistoryAsync(std::string channelId, std::string cursor, int limit, Token cancel = {}) override;
    Result OpenDirectChatAsync(std::string targetUserId, Token cancel = {}) override;
    Result OpenGroupChatAsync(std::string groupId, Token cancel = {}) override;
    Result SendMessageAsync(std::string channelId, std::string text, Token cancel = {}) override;
    Result EditMessageAsync(std::string channelId, std::string messageId, std::string newText, Token cancel = {}) override;
    Result DeleteMessageAsync(std::string channelId, std::string messageId, Token cancel = {}) override;
    // Leaving out the time passes 0 to the host, so a caller that knows the message's creation
    // time should give it.
    Task<void> MarkConversationReadAsync(std::string targetUserId, std::string messageId, std::int64_t createTimeUnix = 0, Token cancel = {}) override;
    Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(std::string peerUserId, Token cancel = {}) override;
    void SetActiveChannel(std::optional<std::string> channelId) override;
    Result CreateGroupAsync(std::string name, std::string description, Token cancel = {}) override;
    Result JoinGroupAsync(std::string groupId, Token cancel = {}) override;
    Result AcceptGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result RejectGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result InviteToGroupAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result KickGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result BanGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result PromoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result DemoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result AssignModeratorAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result RemoveModeratorAsync(std::string groupId, std::string userId, Token cancel = {}) override;
    Result LeaveGroupAsync(std::string groupId, Token cancel = {}) override;
    Result DeleteGroupAsync(std::string groupId, Token cancel = {}) override;
    Result SendFriendRequestAsync(std::string userId, Token cancel) override;
    Result AcceptFriendRequestAsync(std::string userId, Token cancel) override;
    Result RejectFriendRequestAsync(std::string userId, Token cancel = {}) override;
    Result RemoveFriendAsync(std::string userId, Token cancel = {}) override;
    Result BlockUserAsync(std::string userId, Token cancel = {}) override;
    Result UnblockUserAsync(std::string userId, Token cancel = {}) override;

    // Affects the shared host, so other services built on it are disposed of with it.
    void Dispose() override;
    // Direct access for code that needs the host's own members. The reference does not extend the
    // host's life, and calls made through it skip what this class adds, such as the record after a
    // send.
    ChatServiceHost& Host() { return *_host; }

private:
    // Set once by the constructor and never null; the methods rely on this and dereference it
    // without a test.
    std::shared_ptr<ChatServiceHost> _host;
    // Has to stay declared below _host, so that the subscriptions are destroyed before the host
    // can be released.
    Platform::ConnectionBag _forwarding;
};

}  // namespace Quillmoor::Chat::Application
