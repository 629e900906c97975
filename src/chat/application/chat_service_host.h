#pragma once
// ChatServiceHost: composes the chat's services, opens the chat link on demand (one initializer
// at a time; later operations re-open a closed socket), turns the bridge's, presence's and the
// store's events into the interface's, keeps the hub badge and maps the server's notifications.
// Operations whose work belongs to later parts of the chat answer their neutral result. Made with
// std::make_shared: running operations hold it. Main thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/application/i_chat_application_service.h"
#include "chat/infrastructure/chat_channel_registry.h"
#include "chat/infrastructure/chat_state_store.h"
#include "chat/infrastructure/chat_unread_calculator.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "chat/services/chat_conversation_openers.h"
#include "chat/services/chat_history_service.h"
#include "chat/services/chat_messaging_service.h"
#include "chat/services/chat_notification_service.h"
#include "chat/services/chat_realtime_bridge.h"
#include "chat/services/chat_reconnect_coordinator.h"
#include "chat/services/conversation_metadata_service.h"
#include "chat/services/friends_service.h"
#include "chat/services/group_management_service.h"
#include "chat/services/presence_services.h"
#include "platform/tasks/async_gate.h"

namespace Quillmoor::Chat::Application {

class ChatServiceHost : public IChatApplicationService, public std::enable_shared_from_this<ChatServiceHost> {
public:
    static constexpr std::chrono::seconds DirectRefreshTtl{8};
    static constexpr std::chrono::seconds FriendsRefreshTtl{8};

    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // `utcNow`: the clock of the refresh stamps (nothing: the system clock).
    explicit ChatServiceHost(Clock utcNow = {});
    ~ChatServiceHost() override;

    using IChatApplicationService::AcceptFriendRequestAsync;
    using IChatApplicationService::GetFriendRelationshipAsync;
    using IChatApplicationService::RefreshHubBadgeAsync;
    using IChatApplicationService::SendFriendRequestAsync;

    bool IsAvailable() const override;
    Infrastructure::ChatConnectionState ConnectionState() const override;
    int HubBadgeCount() const override;

    Task<std::vector<Conversation>> LoadDirectConversationsAsync(Token cancel = {}) override;
    std::vector<Conversation> GetCachedDirectConversations() const override;
    const std::vector<Friend>& GetCachedFriends() const override;
    std::vector<Message> GetCachedChannelMessages(const std::string& channelId) const override;
    void SetChatForeground(bool active) override;
    Task<void> RefreshHubBadgeAsync(Token cancel) override;
    Task<std::vector<Group>> LoadGroupsAsync(Token cancel = {}) override;
    Task<std::vector<Group>> LoadDiscoverableGroupsAsync(Token cancel = {}) override;
    Task<Domain::ChatGroupMembershipState> GetGroupMembershipAsync(std::string groupId, Token cancel = {}) override;
    Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>> LoadGroupJoinRequestsAsync(
        std::string groupId, Token cancel = {}) override;
    Task<std::vector<Friend>> LoadFriendsAsync(Token cancel = {}) override;
    Task<std::vector<Friend>> LoadIncomingFriendRequestsAsync(Token cancel = {}) override;
    Task<std::vector<User>> SearchUsersAsync(std::string query, Token cancel = {}) override;
    Task<std::optional<Domain::ChatFriendState>> GetFriendRelationshipAsync(std::string userId, Token cancel) override;
    Task<User> ResolveUserAsync(std::string userId, Token cancel = {}) override;
    Task<Group> LoadGroupAsync(std::string groupId, Token cancel = {}) override;
    Task<std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>> LoadGroupMembersAsync(std::string groupId,
                                                                                         Token cancel = {}) override;
    Task<Domain::ChatHistoryPage> LoadMessageHistoryAsync(std::string channelId, std::string cursor, int limit,
                                                          Token cancel = {}) override;
    Result OpenDirectChatAsync(std::string targetUserId, Token cancel = {}) override;
    Result OpenGroupChatAsync(std::string groupId, Token cancel = {}) override;
    Result SendMessageAsync(std::string channelId, std::string text, Token cancel = {}) override;
    Result EditMessageAsync(std::string channelId, std::string messageId, std::string newText,
                            Token cancel = {}) override;
    Result DeleteMessageAsync(std::string channelId, std::string messageId, Token cancel = {}) override;
    Task<void> MarkConversationReadAsync(std::string targetUserId, std::string messageId, std::int64_t createTimeUnix = 0,
                                         Token cancel = {}) override;
    Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(std::string peerUserId,
                                                                                    Token cancel = {}) override;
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

    void Dispose() override;

    // Opens the chat link once (or re-opens a closed socket once initialized).
    Task<void> EnsureInitializedAsync(Token cancel = {});
    bool IsInitialized() const { return initialized_; }
    bool IsChatForeground() const { return chatUiForeground_; }
    int ChatForegroundDepth() const { return chatUiForegroundDepth_; }

    // The local echo of an own message (to the listeners only; the server's copy follows).
    void PublishOutgoingMessage(const std::string& channelId, const std::string& text, std::string messageId);
    static bool IsMustJoinChannelError(std::string_view errorText);

    // ---- read state ----
    static constexpr std::chrono::milliseconds BackgroundUnreadDelay{1500};
    static constexpr int BackgroundUnreadSlots = 3;
    // The boundary moves forward only; an equal time replaces the id.
    static void ApplyReadBoundary(Domain::ChatConversationModel* summary, const std::string& messageId,
                                  std::int64_t createTimeUnix);
    void ApplyLocalReadBoundary(Domain::ChatConversationModel* summary) const;
    void ApplyLocalReadBoundary(Domain::ChatConversationModel* summary, const std::string& localUserId) const;
    static bool IsFullyRead(const Domain::ChatConversationModel* summary);
    // The first guess while the list is built, before a precise count.
    void ApplyUnreadHeuristic(Domain::ChatConversationModel* summary) const;
    // The same with the local user id read once by the caller: a list asks it per summary.
    void ApplyUnreadHeuristic(Domain::ChatConversationModel* summary, const std::string& localUserId) const;
    // Counts the listed conversations precisely after a pause; a newer call supersedes it.
    void ScheduleBackgroundUnreadPreciseReconcile(std::vector<Conversation> summaries);
    Task<void> ReconcileUnreadPreciseAsync(Conversation summary, Token cancel = {});
    // The pause of the background pass (nothing: the frame scheduler's delay).
    std::function<Task<void>(std::chrono::milliseconds, Token)> DelayForTests;
    int PreciseReconcilesRunning() const { return backgroundRunning_; }

    // A server notification as the host reads it; none for none.
    static Notification MapNotification(const Platform::Nakama::Notification* notification);

    // The parts, for the console and tests.
    Infrastructure::ChatStateStore& Store() { return state_; }
    Infrastructure::ChatChannelRegistry& Channels() { return channels_; }
    Infrastructure::ChatUserResolver& Users() { return users_; }
    Services::ChatRealtimeBridge& Bridge() { return *bridge_; }
    Services::ChatPresenceService& Presence() { return presence_; }
    Services::FriendsService& Friends() { return friends_; }
    Services::BlockUserService& Blocking() { return block_; }
    const std::optional<Services::FriendsListSnapshot>& FriendsSnapshot() const { return friendsSnapshot_; }
    Services::GroupManagementService& Groups() { return groups_; }
    Services::StatusPresenceService& StatusPresence() { return statusPresence_; }
    const Infrastructure::NakamaChatGateway& Gateway() const { return gateway_; }

    // ---- presence onto entries (the group member load and the reconnect recovery call these) ----
    // A friend's flag and its user's presence from the store (Offline for nothing known).
    void ApplyFriendPresence(const std::vector<Friend>* friends);
    // The local player Online; else the store's, the member's own, or Offline.
    void ApplyGroupMemberPresence(const std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>* members);
    // Follows the peers of every direct conversation in the store again.
    Task<void> RefollowPresenceAsync(Token cancel);

    struct Ops;  // the coroutines
    struct GroupOps;  // the group operations' coroutines (chat_service_host_groups.cpp)
    Infrastructure::ChatLocalReadStore& LocalRead() { return localRead_; }

    // ---- the direct conversation list (chat_direct_conversation_list.cpp) ----
    using ConversationMergeMap = std::map<std::string, Conversation>;  // by peer, ordinal
    static constexpr int FriendDiscoveryLimit = 25;
    // Merged afresh from the store, the server inbox, the joined direct channels, the cached
    // messages and, when all are empty, the friends; sorted; no cache and no sharing.
    Task<std::vector<Conversation>> RefreshDirectConversationsAsync(Token cancel = {});
    static void MergeDirectConversation(ConversationMergeMap& merged, const Conversation& incoming);
    void MergeDirectConversationsFromCachedMessages(ConversationMergeMap& merged) const;
    Task<void> DiscoverDirectConversationsFromFriendsAsync(std::shared_ptr<ConversationMergeMap> merged, Token cancel);
    // The bridge's messages (the host wires them at initialization).
    void HandleBridgeMessageReceived(const Message& message);
    void HandleBridgeMessageUpdated(const Message& message);
    void HandleBridgeMessageRemoved(const std::string& channelId, const std::string& messageId);
    bool IsDirectRefreshInFlight() const;

    // ---- reconnection and recovery (chat_reconnection.cpp) ----
    static constexpr int BackgroundReconnectAttempts = 6;
    static std::chrono::milliseconds ReconnectWait(int failedAttempts, bool foreground);
    bool IsAutoReconnectRunning() const { return autoReconnectScheduled_; }
    std::vector<Services::ChannelReconcileRequest> BuildReconnectRequests() const;
    Task<void> ReconcileAfterReconnectAsync(Token cancel = {});
    // Each recovery's outcome, after its missed messages were announced (the console prints it).
    Platform::Event<const Services::ReconnectReconcileResult&> RecoveryCompleted;

private:
    friend struct Ops;
    friend struct GroupOps;
    void WireEvents();
    void HandleIncomingMessage(const Message& message);
    void HandleUpdatedMessage(const Message& message);
    void HandleRemovedMessage(const std::string& channelId, const std::string& messageId);
    void HandleSocketDisconnected(const std::string& reason);
    void HandleSocketReconnected();
    void ScheduleAutoReconnect();
    struct ListOps;       // the direct list's coroutines
    friend struct ListOps;
    struct ReconnectOps;  // the reconnection's coroutines
    friend struct ReconnectOps;
    void TryRegisterIncomingDirectChannel(const Message& message);
    void EnsureDirectConversationInState(const Message& message);
    void NotifyRecoveredMessages(const Services::ReconnectReconcileResult& result, Token cancel);
    void StopReconnection();  // at Dispose: a running reconnection ends at its next wait
    Task<void> RefreshDirectConversations(Token cancel);
    Task<void> WarmFriendsCache(Token cancel);
    void InvalidateFriendsCache();
    void HandleBridgeNotification(const Platform::Nakama::Notification& notification, bool realtime);
    void RaisePeerReadState(const Domain::ChatNotificationModel& notification);
    void RaiseHubBadgeChanged();
    std::chrono::system_clock::time_point Now() const;

    Infrastructure::NakamaChatGateway gateway_;
    Infrastructure::ChatChannelRegistry channels_;
    Infrastructure::ChatStateStore state_;
    Infrastructure::ChatUserResolver users_;
    Services::ChatHistoryService history_;
    Services::ChatMessagingService messaging_;
    Services::DirectChatService directChat_;
    Services::GroupChatService groupChat_;
    Services::FriendsService friends_;
    Services::BlockUserService block_;
    Services::GroupManagementService groups_;
    Services::ChatPresenceService presence_;
    Services::ChatNotificationService notifications_;
    Services::ConversationMetadataService inbox_;
    Services::StatusPresenceService statusPresence_;
    std::unique_ptr<Services::ChatRealtimeBridge> bridge_;
    Clock utcNow_;

    bool initialized_ = false;
    bool wired_ = false;
    bool chatUiForeground_ = false;
    int chatUiForegroundDepth_ = 0;
    std::chrono::system_clock::time_point lastDirectRefreshUtc_ = std::chrono::system_clock::time_point::min();
    std::chrono::system_clock::time_point lastFriendsRefreshUtc_ = std::chrono::system_clock::time_point::min();
    std::optional<Services::FriendsListSnapshot> friendsSnapshot_;
    std::optional<Task<std::optional<std::vector<Friend>>>> friendsRefreshInFlight_;  // shared by callers
    Platform::AsyncGate initGate_;
    Infrastructure::ChatLocalReadStore localRead_;
    int backgroundSlots_ = BackgroundUnreadSlots;
    int backgroundRunning_ = 0;
    std::deque<std::shared_ptr<Platform::TaskCompletionSource<void>>> backgroundWaiters_;
    std::optional<Platform::CancellationTokenSource> backgroundUnreadCts_;
    Platform::ConnectionBag wiring_;

    std::optional<Task<std::vector<Conversation>>> directRefreshInFlight_;  // shared by callers
    bool autoReconnectScheduled_ = false;
    bool reconnectInFlight_ = false;
    Services::ChatReconnectCoordinator reconnect_{history_, state_};
    // Cancelled when the socket goes, so a recovery on the lost socket stops and lists the rest failed.
    std::shared_ptr<Platform::CancellationTokenSource> recoveryCts_;
    Platform::CancellationTokenSource reconnectStop_;
};

}  // namespace Quillmoor::Chat::Application
