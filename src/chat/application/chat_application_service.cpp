/*
 * Carries chat requests from callers to one shared ChatServiceHost and carries the host's events
 * back. Requests go down as direct calls whose task or value is returned as the host gave it;
 * sending a message is the exception, since it runs through a small coroutine that adds a
 * telemetry record on success. Events come up through subscriptions made in the constructor, so a
 * listener on this service hears the host without knowing it. No chat state is kept here: caches,
 * connection state and badge count are read from the host at each call.
 */
#include "chat/application/chat_application_service.h"

#include "server/analytics/player_activity_telemetry.h"

namespace Quillmoor::Chat::Application {

namespace {
// Works as a free coroutine with everything it needs passed by value. The parameters live in the
// coroutine frame, so the strings stay valid across the suspension, and the shared host stays
// alive even if the service that started the send is destroyed first.
Platform::Task<Domain::ChatServiceResult> SendAndRecord(std::shared_ptr<ChatServiceHost> host, std::string channelId,
                                                        std::string text, Platform::CancellationToken cancel) {
    // The token is passed on but not tested here, so how a cancelled send ends is up to the host.
    // The task is kept in a local, which lives in the frame until the await is over.
    auto send = host->SendMessageAsync(std::move(channelId), std::move(text), cancel);
    auto result = co_await send;
    // A send that reports failure is returned unchanged and leaves no record. If the await throws,
    // this line is skipped as well and the exception reaches the caller.
    if (result.Success) Analytics::PlayerActivityTelemetry::Record("chat_sent");
    co_return result;
}
}  // namespace

// A null host, which is also the default argument, is replaced by a new ChatServiceHost, so _host
// is never null and no method below tests it. A host that is passed in may have other owners.
ChatApplicationService::ChatApplicationService(std::shared_ptr<ChatServiceHost> host)
    : _host(host ? std::move(host) : std::make_shared<ChatServiceHost>()) {
    // The parameter may have been moved from by now, so the body has to go through _host.
    auto& h = *_host;
    using Home = HomeDesign::Ui_Menus::IChatApplicationService;
    // The handlers capture the raw this pointer and must not run once this object is gone, so
    // every connection is put into _forwarding, which is destroyed with it.
    _forwarding += h.MessageReceived.Subscribe([this](const Message& m) { RaiseMessageReceived(m); });
    _forwarding += h.MessageUpdated.Subscribe([this](const Message& m) { MessageUpdated.Raise(m); });
    // Both ids are passed on as references; a listener that wants to keep one should copy it.
    _forwarding += h.MessageRemoved.Subscribe(
        [this](const std::string& c, const std::string& m) { MessageRemoved.Raise(c, m); });
    _forwarding += h.UserPresenceChanged.Subscribe(
        [this](const std::string& u, Domain::ChatPresenceStatus s) { UserPresenceChanged.Raise(u, s); });
    // Home:: names the interface whose event is meant, on the host's side and on this one. Without
    // it the lookup could be ambiguous or find another member of the same name.
    _forwarding += h.Home::ConversationsChanged.Subscribe([this] { Home::ConversationsChanged.Raise(); });
    _forwarding += h.GroupsChanged.Subscribe([this] { GroupsChanged.Raise(); });
    _forwarding += h.Home::FriendsChanged.Subscribe([this] { Home::FriendsChanged.Raise(); });
    _forwarding += h.NotificationReceived.Subscribe([this](const Notification& n) { RaiseNotificationReceived(n); });
    _forwarding += h.PeerReadStateChanged.Subscribe(
        [this](const std::string& p, const std::string& m, std::int64_t t) { PeerReadStateChanged.Raise(p, m, t); });
    _forwarding += h.Home::ConnectionStateChanged.Subscribe([this] { Home::ConnectionStateChanged.Raise(); });
    _forwarding += h.Home::HubBadgeChanged.Subscribe([this] { Home::HubBadgeChanged.Raise(); });
}

// Members are destroyed in reverse order of declaration: the subscriptions go first, while this
// object still holds its share of the host.
ChatApplicationService::~ChatApplicationService() = default;

// Hands the coroutine its own share of the host instead of this, so the returned task does not
// depend on the service's lifetime.
auto ChatApplicationService::SendMessageAsync(std::string channelId, std::string text, Token cancel) -> Result {
    return SendAndRecord(_host, std::move(channelId), std::move(text), cancel);
}

// Reaches every owner of the host, not just this service. The forwarding subscriptions are not
// dropped here; they last until destruction.
void ChatApplicationService::Dispose() {
    _host->Dispose();
}

auto ChatApplicationService::IsAvailable() const -> bool {
    return _host->IsAvailable();
}

auto ChatApplicationService::ConnectionState() const -> Infrastructure::ChatConnectionState {
    return _host->ConnectionState();
}

auto ChatApplicationService::HubBadgeCount() const -> int {
    return _host->HubBadgeCount();
}

// Not a coroutine, like the loads and actions below: the host's task is returned directly, and
// nothing here touches this object after the call returns.
auto ChatApplicationService::LoadDirectConversationsAsync(Token cancel) -> Task<std::vector<Conversation>> {
    return _host->LoadDirectConversationsAsync(cancel);
}

auto ChatApplicationService::GetCachedDirectConversations() const -> std::vector<Conversation> {
    return _host->GetCachedDirectConversations();
}

// Gives out a reference, while the other cached getters return by value. Callers should copy the
// list if it has to outlive the host or stay unchanged.
auto ChatApplicationService::GetCachedFriends() const -> const std::vector<Friend>& {
    return _host->GetCachedFriends();
}

auto ChatApplicationService::GetCachedChannelMessages(const std::string& channelId) const -> std::vector<Message> {
    return _host->GetCachedChannelMessages(channelId);
}

auto ChatApplicationService::SetChatForeground(bool active) -> void {
    return _host->SetChatForeground(active);
}

auto ChatApplicationService::RefreshHubBadgeAsync(Token cancel) -> Task<void> {
    return _host->RefreshHubBadgeAsync(cancel);
}

auto ChatApplicationService::LoadGroupsAsync(Token cancel) -> Task<std::vector<Group>> {
    return _host->LoadGroupsAsync(cancel);
}

auto ChatApplicationService::LoadDiscoverableGroupsAsync(Token cancel) -> Task<std::vector<Group>> {
    return _host->LoadDiscoverableGroupsAsync(cancel);
}

auto ChatApplicationService::GetGroupMembershipAsync(std::string groupId, Token cancel) -> Task<Domain::ChatGroupMembershipState> {
    return _host->GetGroupMembershipAsync(groupId, cancel);
}

auto ChatApplicationService::LoadGroupJoinRequestsAsync( std::string groupId, Token cancel) -> Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>> {
    return _host->LoadGroupJoinRequestsAsync(groupId, cancel);
}

auto ChatApplicationService::LoadFriendsAsync(Token cancel) -> Task<std::vector<Friend>> {
    return _host->LoadFriendsAsync(cancel);
}

auto ChatApplicationService::LoadIncomingFriendRequestsAsync(Token cancel) -> Task<std::vector<Friend>> {
    return _host->LoadIncomingFriendRequestsAsync(cancel);
}

auto ChatApplicationService::SearchUsersAsync(std::string query, Token cancel) -> Task<std::vector<User>> {
    return _host->SearchUsersAsync(query, cancel);
}

auto ChatApplicationService::GetFriendRelationshipAsync(std::string userId, Token cancel) -> Task<std::optional<Domain::ChatFriendState>> {
    return _host->GetFriendRelationshipAsync(userId, cancel);
}

auto ChatApplicationService::ResolveUserAsync(std::string userId, Token cancel) -> Task<User> {
    return _host->ResolveUserAsync(userId, cancel);
}

auto ChatApplicationService::LoadGroupAsync(std::string groupId, Token cancel) -> Task<Group> {
    return _host->LoadGroupAsync(groupId, cancel);
}

auto ChatApplicationService::LoadGroupMembersAsync(std::string groupId, Token cancel) -> Task<std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>> {
    return _host->LoadGroupMembersAsync(groupId, cancel);
}

// Cursor and limit reach the host as given; no range is enforced at this level.
auto ChatApplicationService::LoadMessageHistoryAsync(std::string channelId, std::string cursor, int limit, Token cancel) -> Task<Domain::ChatHistoryPage> {
    return _host->LoadMessageHistoryAsync(channelId, cursor, limit, cancel);
}

auto ChatApplicationService::OpenDirectChatAsync(std::string targetUserId, Token cancel) -> Result {
    return _host->OpenDirectChatAsync(targetUserId, cancel);
}

auto ChatApplicationService::OpenGroupChatAsync(std::string groupId, Token cancel) -> Result {
    return _host->OpenGroupChatAsync(groupId, cancel);
}

auto ChatApplicationService::EditMessageAsync(std::string channelId, std::string messageId, std::string newText, Token cancel) -> Result {
    return _host->EditMessageAsync(channelId, messageId, newText, cancel);
}

auto ChatApplicationService::DeleteMessageAsync(std::string channelId, std::string messageId, Token cancel) -> Result {
    return _host->DeleteMessageAsync(channelId, messageId, cancel);
}

// Keyed by the other user's id, not by a channel id. Both are plain strings, so the compiler will
// not catch a mix-up.
auto ChatApplicationService::MarkConversationReadAsync(std::string targetUserId, std::string messageId, std::int64_t createTimeUnix, Token cancel) -> Task<void> {
    return _host->MarkConversationReadAsync(targetUserId, messageId, createTimeUnix, cancel);
}

// The id in the pair is optional, so callers have to test it before use.
auto ChatApplicationService::GetPeerReadStateAsync(std::string peerUserId, Token cancel) -> Task<std::pair<std::optional<std::string>, std::int64_t>> {
    return _host->GetPeerReadStateAsync(peerUserId, cancel);
}

// No value and an empty string are different arguments, and both are passed on without being
// changed into each other.
auto ChatApplicationService::SetActiveChannel(std::optional<std::string> channelId) -> void {
    return _host->SetActiveChannel(channelId);
}

auto ChatApplicationService::CreateGroupAsync(std::string name, std::string description, Token cancel) -> Result {
    return _host->CreateGroupAsync(name, description, cancel);
}

auto ChatApplicationService::JoinGroupAsync(std::string groupId, Token cancel) -> Result {
    return _host->JoinGroupAsync(groupId, cancel);
}

// As in the other member actions, the group id comes first and the user id second; swapped
// arguments would still compile.
auto ChatApplicationService::AcceptGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->AcceptGroupJoinRequestAsync(groupId, userId, cancel);
}

auto ChatApplicationService::RejectGroupJoinRequestAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->RejectGroupJoinRequestAsync(groupId, userId, cancel);
}

auto ChatApplicationService::InviteToGroupAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->InviteToGroupAsync(groupId, userId, cancel);
}

auto ChatApplicationService::KickGroupMemberAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->KickGroupMemberAsync(groupId, userId, cancel);
}

auto ChatApplicationService::BanGroupMemberAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->BanGroupMemberAsync(groupId, userId, cancel);
}

auto ChatApplicationService::PromoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->PromoteGroupMemberAsync(groupId, userId, cancel);
}

auto ChatApplicationService::DemoteGroupMemberAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->DemoteGroupMemberAsync(groupId, userId, cancel);
}

auto ChatApplicationService::AssignModeratorAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->AssignModeratorAsync(groupId, userId, cancel);
}

auto ChatApplicationService::RemoveModeratorAsync(std::string groupId, std::string userId, Token cancel) -> Result {
    return _host->RemoveModeratorAsync(groupId, userId, cancel);
}

auto ChatApplicationService::LeaveGroupAsync(std::string groupId, Token cancel) -> Result {
    return _host->LeaveGroupAsync(groupId, cancel);
}

auto ChatApplicationService::DeleteGroupAsync(std::string groupId, Token cancel) -> Result {
    return _host->DeleteGroupAsync(groupId, cancel);
}

// The friend and block actions take just the other user's id; the acting user is not a parameter.
auto ChatApplicationService::SendFriendRequestAsync(std::string userId, Token cancel) -> Result {
    return _host->SendFriendRequestAsync(userId, cancel);
}

auto ChatApplicationService::AcceptFriendRequestAsync(std::string userId, Token cancel) -> Result {
    return _host->AcceptFriendRequestAsync(userId, cancel);
}

auto ChatApplicationService::RejectFriendRequestAsync(std::string userId, Token cancel) -> Result {
    return _host->RejectFriendRequestAsync(userId, cancel);
}

auto ChatApplicationService::RemoveFriendAsync(std::string userId, Token cancel) -> Result {
    return _host->RemoveFriendAsync(userId, cancel);
}

auto ChatApplicationService::BlockUserAsync(std::string userId, Token cancel) -> Result {
    return _host->BlockUserAsync(userId, cancel);
}

auto ChatApplicationService::UnblockUserAsync(std::string userId, Token cancel) -> Result {
    return _host->UnblockUserAsync(userId, cancel);
}

}  // namespace Quillmoor::Chat::Application
