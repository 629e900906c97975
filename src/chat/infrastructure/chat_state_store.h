#pragma once
// ChatStateStore: the chat's one in-memory picture of what the player sees: a summary per direct
// conversation peer, the groups, the messages per channel (ordered by message id), presence,
// notifications already passed on, friends, the friend-request count, the link state and the open
// channel. It calls no server and saves nothing. Objects handed in are kept, not copied: the host
// changes summaries in place after they are stored. Events run inside the changing call, after
// the change. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/chat_connection_state.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Infrastructure {

class ChatStateStore {
public:
    using Conversation = std::shared_ptr<Domain::ChatConversationModel>;
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    using Group = std::shared_ptr<Domain::ChatGroupModel>;
    using Friend = std::shared_ptr<Domain::ChatFriendModel>;
    using Notification = std::shared_ptr<Domain::ChatNotificationModel>;
    using ConversationMap = std::map<std::string, Conversation>;  // ordinal keys, as every map here

    // Plain properties: writing them raises nothing.
    ChatConnectionState ConnectionState = ChatConnectionState::Disconnected;
    std::optional<std::string> ActiveChannelId;

    Platform::Event<> ConversationsChanged;
    Platform::Event<> GroupsChanged;
    Platform::Event<const std::string&> ChannelMessagesChanged;
    Platform::Event<const std::string&, Domain::ChatPresenceStatus> UserPresenceChanged;
    Platform::Event<const Notification&> NotificationReceived;
    Platform::Event<> ConnectionStateChanged;

    int IncomingFriendRequestCount() const { return incomingFriendRequestCount_; }
    // The live summaries, by peer user id.
    const ConversationMap& DirectConversations() const { return directConversations_; }
    const std::map<std::string, Group>& Groups() const { return groups_; }
    const std::vector<Friend>& Friends() const { return friends_; }

    void SetFriends(const std::vector<Friend>* friends, bool notify);
    void SetConnectionState(ChatConnectionState state);
    void SetActiveChannel(std::optional<std::string> channelId);
    void SetDirectConversations(const std::vector<Conversation>* summaries, bool notify);
    void UpsertDirectConversation(const Conversation& summary);
    bool TryGetDirectConversation(const std::string& peerUserId, Conversation& summary) const;
    void SetGroups(const std::vector<Group>* groups, bool notify);

    void UpsertMessage(const Message& message, bool incrementUnread);
    void IncrementUnreadForChannel(const std::string& channelId, const Message& message);
    // The summary of the message's channel shows it, unless it is older than the one shown (an
    // edit of an old message must not move its conversation down the list).
    void UpdateConversationPreview(const Message& message);
    // A new list, in message-id order.
    std::vector<Message> GetChannelMessages(const std::string& channelId) const;
    // Channels that ever held a message, removed ones included.
    std::vector<std::string> GetChannelIdsWithMessages() const;
    bool TryGetLatestDisplayableMessage(const std::string& channelId, Message& message) const;
    // Exactly one user other than the local player wrote in the channel: that user.
    bool TryInferDirectPeerUserId(const std::string& channelId, const std::string& localUserId,
                                  std::string& peerUserId) const;
    void MergeHistoryPage(const std::string& channelId, const std::vector<Message>& page);
    // The messages that were not stored yet, in page order; stored ones are kept, not replaced.
    std::vector<Message> MergeHistoryPageReturningNew(const std::string& channelId, const std::vector<Message>& page);
    void RemoveMessage(const std::string& channelId, const std::string& messageId);

    void SetPresence(const std::string& userId, Domain::ChatPresenceStatus status);
    Domain::ChatPresenceStatus GetPresence(const std::string& userId) const;

    // The read boundary moves forward only; a time below 1 sets the id alone.
    void MarkConversationRead(const std::string& peerUserId, const std::string& messageId, std::int64_t createTimeUnix);
    void SetDirectConversationUnread(const std::string& peerUserId, int count);
    void UpdateDirectConversationPreview(const std::string& peerUserId, const Message& message);

    // Passed on once per id; a blank id is never passed on.
    void HandleNotification(const Notification& notification);
    void SetIncomingFriendRequestCount(int count);
    // Friend requests plus every summary's unread count (negative ones as 0).
    int GetHubBadgeCount() const;
    // The list's order: pinned first, then newer activity; null summaries last.
    static int CompareConversations(const Domain::ChatConversationModel* a, const Domain::ChatConversationModel* b);

private:
    using MessageMap = std::map<std::string, Message>;
    Conversation SummaryOfChannel(const std::string& channelId) const;

    ConversationMap directConversations_;
    std::map<std::string, Group> groups_;
    std::map<std::string, MessageMap> messagesByChannel_;
    std::map<std::string, Domain::ChatPresenceStatus> presenceByUser_;
    std::set<std::string> pendingNotificationIds_;
    std::vector<Friend> friends_;
    int incomingFriendRequestCount_ = 0;
};

}  // namespace Quillmoor::Chat::Infrastructure
