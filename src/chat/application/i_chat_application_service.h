/*
 * Sets the contract between the chat's screens and the service behind them: calls go down through
 * virtual methods, and changes come back through events. Cached getters answer at once, while the
 * other reads and the actions return tasks, the actions with a ChatServiceResult inside. Where the
 * home view has a form without a token, this class overrides it and forwards to the overload with
 * one, so an implementation writes only the longer form. Two protected helpers keep the events
 * that exist in both interfaces in step.
 */
#pragma once
// IChatApplicationService: everything a chat screen may ask of the chat, in one interface. It
// extends the home screen's narrow view (the chat icon and the public profile), whose four plain
// events it shares; MessageReceived and NotificationReceived carry the chat records here, and the
// implementation raises the view's text forms of them too (the channel id, the notification id).
// Every asynchronous member takes a cancellation token last. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/chat_connection_state.h"
#include "home_ui/standin_chat_application_service.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Application {

// The base has the same class name in another namespace. MessageReceived and NotificationReceived
// declared here hide the base's events of those names, so code holding this type gets the record
// forms unless it qualifies the name.
class IChatApplicationService : public HomeDesign::Ui_Menus::IChatApplicationService {
public:
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    using Conversation = std::shared_ptr<Domain::ChatConversationModel>;
    using Friend = std::shared_ptr<Domain::ChatFriendModel>;
    using Group = std::shared_ptr<Domain::ChatGroupModel>;
    using User = std::shared_ptr<Domain::ChatUserModel>;
    using Notification = std::shared_ptr<Domain::ChatNotificationModel>;
    using Token = Platform::CancellationToken;
    template <typename T>
    using Task = Platform::Task<T>;
    using Result = Task<Domain::ChatServiceResult>;

    // 0-2
    bool IsAvailable() const override = 0;
    virtual Infrastructure::ChatConnectionState ConnectionState() const = 0;
    // Declared pure again, so a class stays abstract until it supplies its own count.
    int HubBadgeCount() const override = 0;

    // 3-24 (ConversationsChanged, FriendsChanged, ConnectionStateChanged and HubBadgeChanged are
    // the view's own)
    Platform::Event<const Message&> MessageReceived;
    // Handlers receive a reference to the shared pointer. One that keeps the message after the
    // call must copy the pointer.
    Platform::Event<const Message&> MessageUpdated;
    // Carries ids instead of a record, so a listener finds the message to drop by channel and
    // message id.
    Platform::Event<const std::string& /*channel*/, const std::string& /*message*/> MessageRemoved;
    Platform::Event<const std::string&, Domain::ChatPresenceStatus> UserPresenceChanged;
    // Has no payload: a listener learns only that something changed and has to read the groups
    // again.
    Platform::Event<> GroupsChanged;
    Platform::Event<const Notification&> NotificationReceived;
    // Has the shape of GetPeerReadStateAsync's answer with the peer in front, so a screen can read
    // the state once and then keep it current from this event.
    Platform::Event<const std::string& /*peer*/, const std::string& /*message*/, std::int64_t> PeerReadStateChanged;

    // 25-30
    virtual Task<std::vector<Conversation>> LoadDirectConversationsAsync(Token cancel = {}) = 0;
    // Returns a copy of the list, but its elements are shared records: later additions do not
    // appear in it, while changes to a listed conversation do.
    virtual std::vector<Conversation> GetCachedDirectConversations() const = 0;
    // Unlike the other cached getters this returns a reference into the implementation. Copy the
    // list before awaiting or calling anything that may change the friends.
    virtual const std::vector<Friend>& GetCachedFriends() const = 0;
    virtual std::vector<Message> GetCachedChannelMessages(const std::string& channelId) const = 0;
    virtual void SetChatForeground(bool active) = 0;
    Task<void> RefreshHubBadgeAsync() override { return RefreshHubBadgeAsync(Token{}); }
    // The token has no default here on purpose of overload resolution: with one, a call without
    // arguments would match both forms and be ambiguous. The other overloads paired with a home
    // view form follow the same rule.
    virtual Task<void> RefreshHubBadgeAsync(Token cancel) = 0;
    // 31-41
    virtual Task<std::vector<Group>> LoadGroupsAsync(Token cancel = {}) = 0;
    virtual Task<std::vector<Group>> LoadDiscoverableGroupsAsync(Token cancel = {}) = 0;
    // Only Owner, Admin and Member mean that the player is in the group; JoinRequestPending does
    // not.
    virtual Task<Domain::ChatGroupMembershipState> GetGroupMembershipAsync(std::string groupId, Token cancel = {}) = 0;
    virtual Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>> LoadGroupJoinRequestsAsync(
        std::string groupId, Token cancel = {}) = 0;
    virtual Task<std::vector<Friend>> LoadFriendsAsync(Token cancel = {}) = 0;
    virtual Task<std::vector<Friend>> LoadIncomingFriendRequestsAsync(Token cancel = {}) = 0;
    virtual Task<std::vector<User>> SearchUsersAsync(std::string query, Token cancel = {}) = 0;
    Task<std::optional<Domain::ChatFriendState>> GetFriendRelationshipAsync(std::string userId) override {
        return GetFriendRelationshipAsync(std::move(userId), Token{});
    }
    // An empty optional differs from every ChatFriendState value, so test it before reading the
    // state.
    virtual Task<std::optional<Domain::ChatFriendState>> GetFriendRelationshipAsync(std::string userId, Token cancel) = 0;
    virtual Task<User> ResolveUserAsync(std::string userId, Token cancel = {}) = 0;
    // The record comes as a shared pointer, and an empty one means there is no such record; check
    // it before use.
    virtual Task<Group> LoadGroupAsync(std::string groupId, Token cancel = {}) = 0;
    virtual Task<std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>> LoadGroupMembersAsync(
        std::string groupId, Token cancel = {}) = 0;
    // 42-50
    virtual Task<Domain::ChatHistoryPage> LoadMessageHistoryAsync(std::string channelId, std::string cursor, int limit,
                                                                  Token cancel = {}) = 0;
    virtual Result OpenDirectChatAsync(std::string targetUserId, Token cancel = {}) = 0;
    virtual Result OpenGroupChatAsync(std::string groupId, Token cancel = {}) = 0;
    virtual Result SendMessageAsync(std::string channelId, std::string text, Token cancel = {}) = 0;
    virtual Result EditMessageAsync(std::string channelId, std::string messageId, std::string newText,
                                    Token cancel = {}) = 0;
    virtual Result DeleteMessageAsync(std::string channelId, std::string messageId, Token cancel = {}) = 0;
    // The time stands before the token, so a caller that passes a token must write the time too,
    // even when it is 0.
    virtual Task<void> MarkConversationReadAsync(std::string targetUserId, std::string messageId,
                                                 std::int64_t createTimeUnix = 0, Token cancel = {}) = 0;
    // The first half may be empty, so check it before using it as a message id.
    virtual Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(std::string peerUserId,
                                                                                            Token cancel = {}) = 0;
    // An empty optional says that no channel is active, which keeps that case apart from any
    // channel id.
    virtual void SetActiveChannel(std::optional<std::string> channelId) = 0;
    // 51-63
    virtual Result CreateGroupAsync(std::string name, std::string description, Token cancel = {}) = 0;
    // Success does not prove membership, since the join may only have left a request pending. Read
    // GetGroupMembershipAsync to tell the two apart.
    virtual Result JoinGroupAsync(std::string groupId, Token cancel = {}) = 0;
    virtual Result AcceptGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result RejectGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result InviteToGroupAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result KickGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result BanGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    // The host raises no GroupsChanged for this or the next three role changes, so a screen that
    // shows roles cannot count on that event to reload its members.
    virtual Result PromoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result DemoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result AssignModeratorAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result RemoveModeratorAsync(std::string groupId, std::string userId, Token cancel = {}) = 0;
    virtual Result LeaveGroupAsync(std::string groupId, Token cancel = {}) = 0;
    virtual Result DeleteGroupAsync(std::string groupId, Token cancel = {}) = 0;
    // 64-69
    Result SendFriendRequestAsync(std::string userId) override { return SendFriendRequestAsync(std::move(userId), Token{}); }
    virtual Result SendFriendRequestAsync(std::string userId, Token cancel) = 0;
    // Forwards the home view's form with a default token, so both forms run the same
    // implementation.
    Result AcceptFriendRequestAsync(std::string userId) override {
        return AcceptFriendRequestAsync(std::move(userId), Token{});
    }
    virtual Result AcceptFriendRequestAsync(std::string userId, Token cancel) = 0;
    // Has no separate form without a token here, so the default argument causes no ambiguity.
    virtual Result RejectFriendRequestAsync(std::string userId, Token cancel = {}) = 0;
    virtual Result RemoveFriendAsync(std::string userId, Token cancel = {}) = 0;
    virtual Result BlockUserAsync(std::string userId, Token cancel = {}) = 0;
    virtual Result UnblockUserAsync(std::string userId, Token cancel = {}) = 0;

protected:
    // Both forms of the two events the home view also has.
    void RaiseMessageReceived(const Message& message) {
        // Record listeners run first and are given the pointer as it is, even when it is empty.
        // Raising this event directly instead of through the helper would leave the home view's
        // listeners uninformed.
        MessageReceived.Raise(message);
        // The qualified name is required, as the plain one means the record event above. A message
        // in channel "c1" raises "c1" here, and an empty pointer raises an empty string.
        HomeDesign::Ui_Menus::IChatApplicationService::MessageReceived.Raise(message ? message->ChannelId : std::string());
    }
    void RaiseNotificationReceived(const Notification& notification) {
        NotificationReceived.Raise(notification);
        // Same pattern with the notification's id: an empty pointer gives an empty string and is
        // never dereferenced.
        HomeDesign::Ui_Menus::IChatApplicationService::NotificationReceived.Raise(notification ? notification->Id
                                                                                               : std::string());
    }
};

}  // namespace Quillmoor::Chat::Application
