#include "chat/application/chat_service_host.h"

#include <nlohmann/json.hpp>

#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_events.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "core/util/text.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Chat::Application {

namespace PN = Platform::Nakama;
using Core::Util::IsBlank;
using Domain::ChatServiceResult;
using Infrastructure::ChatConnectionState;
using Infrastructure::RaiseLogged;
using Nakama::NakamaController;
using HostPtr = std::shared_ptr<ChatServiceHost>;

namespace {
constexpr std::string_view kSource = "ChatServiceHost";

template <typename T>
Platform::Task<T> Ready(T value) {
    return Platform::Task<T>::FromResult(std::move(value));
}

Platform::Task<ChatServiceResult> NotYet() {
    return Ready(ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric()));
}
}  // namespace

struct ChatServiceHost::Ops {
    static Platform::Task<void> EnsureInitialized(HostPtr h, Platform::CancellationToken cancel) {
        if (h->initialized_) {
            if (h->gateway_.IsSocketReady()) co_return;
            h->state_.SetConnectionState(ChatConnectionState::Reconnecting);
            auto socket = h->gateway_.EnsureSocketAsync(cancel);
            const bool up = co_await socket;
            h->state_.SetConnectionState(up ? ChatConnectionState::Connected : ChatConnectionState::Disconnected);
            co_return;
        }
        bool warm = false;
        {
            auto acquire = h->initGate_.AcquireAsync();
            auto permit = co_await acquire;  // released however this block ends
            cancel.ThrowIfCancellationRequested();
            if (h->initialized_) co_return;
            h->state_.SetConnectionState(ChatConnectionState::Connecting);
            auto socket = h->gateway_.EnsureSocketAsync(cancel);
            if (!co_await socket) {
                h->state_.SetConnectionState(ChatConnectionState::Disconnected);
                co_return;
            }
            h->bridge_->EnsureSubscribed();
            h->statusPresence_.EnsureSubscribed();
            auto publish = h->statusPresence_.PublishOnlineStatusAsync(cancel);
            co_await publish;
            h->WireEvents();
            std::weak_ptr<ChatServiceHost> weak = h;
            auto sync = h->notifications_.SyncOfflineAsync(
                [weak](const PN::Notification& n) {
                    if (auto host = weak.lock()) host->HandleBridgeNotification(n, false);
                },
                cancel);
            (void)sync;
            h->state_.SetConnectionState(ChatConnectionState::Connected);
            h->initialized_ = true;
            warm = true;
        }
        if (warm && h->initialized_) {
            auto warmUp = WarmHubData(h, cancel);
            (void)warmUp;
        }
    }

    static Platform::Task<void> WarmHubData(HostPtr h, Platform::CancellationToken cancel) {
        try {
            auto direct = h->RefreshDirectConversations(cancel);
            co_await direct;
            auto friends = h->WarmFriendsCache(cancel);
            co_await friends;
            auto count = RefreshIncomingFriendRequestCount(h, cancel);
            co_await count;
            h->RaiseHubBadgeChanged();
        } catch (...) {
            // The badge shows what the store holds.
        }
    }

    static Platform::Task<void> RefreshIncomingFriendRequestCount(HostPtr h, Platform::CancellationToken cancel) {
        const int previous = h->state_.IncomingFriendRequestCount();
        const auto apply = [&](int count) {
            if (count == previous) return;
            h->state_.SetIncomingFriendRequestCount(count);
            h->RaiseHubBadgeChanged();
        };
        if (h->friendsSnapshot_ && h->friendsSnapshot_->IncomingRequests &&
            h->Now() - h->lastFriendsRefreshUtc_ < FriendsRefreshTtl) {
            apply(static_cast<int>(h->friendsSnapshot_->IncomingRequests->size()));
            co_return;
        }
        auto session = h->gateway_.EnsureSessionAsync(cancel);
        if (!co_await session) {
            apply(0);
            co_return;
        }
        auto list = h->friends_.ListAllAsync(cancel);
        auto snapshot = co_await list;
        if (!snapshot) co_return;
        h->friendsSnapshot_ = std::move(snapshot);
        h->lastFriendsRefreshUtc_ = h->Now();
        apply(h->friendsSnapshot_->IncomingRequests ? static_cast<int>(h->friendsSnapshot_->IncomingRequests->size())
                                                    : 0);
    }

    static Platform::Task<void> RefreshHubBadge(HostPtr h, Platform::CancellationToken cancel) {
        if (!NakamaController::ShouldAttemptNakamaCloud()) {
            h->RaiseHubBadgeChanged();
            co_return;
        }
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        if (!h->initialized_) {
            h->RaiseHubBadgeChanged();
            co_return;
        }
        auto count = RefreshIncomingFriendRequestCount(h, cancel);
        co_await count;
        h->RaiseHubBadgeChanged();
    }

    // An operation whose work comes later: it initializes as its own will, then answers its neutral result.
    template <typename T>
    static Platform::Task<T> AfterInit(HostPtr h, Platform::CancellationToken cancel, T neutral) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        co_return neutral;
    }
};

ChatServiceHost::ChatServiceHost(Clock utcNow)
    : users_(gateway_),
      notifications_(gateway_),
      inbox_(gateway_),
      bridge_(std::make_unique<Services::ChatRealtimeBridge>(gateway_, channels_, users_)),
      utcNow_(std::move(utcNow)) {}

ChatServiceHost::~ChatServiceHost() = default;

std::chrono::system_clock::time_point ChatServiceHost::Now() const {
    return utcNow_ ? utcNow_() : std::chrono::system_clock::now();
}

void ChatServiceHost::WireEvents() {
    if (wired_) return;
    wired_ = true;
    // The host outlives none of these: they are its own parts, and the bag drops them with it.
    wiring_ += bridge_->MessageReceived.Subscribe([this](const Message& m) { HandleIncomingMessage(m); });
    wiring_ += bridge_->MessageUpdated.Subscribe([this](const Message& m) { HandleUpdatedMessage(m); });
    wiring_ += bridge_->MessageRemoved.Subscribe(
        [this](const std::string& channel, const std::string& message) { HandleRemovedMessage(channel, message); });
    wiring_ += bridge_->ChannelPresence.Subscribe(
        [this](const PN::ChannelPresenceEvent& e) { presence_.HandleChannelPresence(e); });
    wiring_ += bridge_->NotificationReceived.Subscribe(
        [this](const PN::Notification& n) { HandleBridgeNotification(n, true); });
    wiring_ += bridge_->SocketDisconnected.Subscribe([this](const std::string& reason) { HandleSocketDisconnected(reason); });
    wiring_ += bridge_->SocketReconnected.Subscribe([this] { HandleSocketReconnected(); });
    wiring_ += presence_.PresenceChanged.Subscribe([this](const std::string& user, Domain::ChatPresenceStatus status) {
        state_.SetPresence(user, status);
        RaiseLogged(UserPresenceChanged, kSource, "UserPresenceChanged", user, status);
    });
    wiring_ += state_.ConversationsChanged.Subscribe(
        [this] { RaiseLogged(ConversationsChanged, kSource, "ConversationsChanged"); });
    wiring_ += state_.ConversationsChanged.Subscribe([this] { RaiseHubBadgeChanged(); });
    wiring_ += state_.GroupsChanged.Subscribe([this] { RaiseLogged(GroupsChanged, kSource, "GroupsChanged"); });
    wiring_ += state_.UserPresenceChanged.Subscribe([this](const std::string& user, Domain::ChatPresenceStatus status) {
        RaiseLogged(UserPresenceChanged, kSource, "UserPresenceChanged", user, status);
    });
    wiring_ += state_.NotificationReceived.Subscribe([this](const Notification& n) {
        try {
            RaiseNotificationReceived(n);
        } catch (const std::exception& e) {
            Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kSource,
                                             std::string("a listener of NotificationReceived failed: ") + e.what());
        }
    });
    wiring_ += state_.ConnectionStateChanged.Subscribe(
        [this] { RaiseLogged(ConnectionStateChanged, kSource, "ConnectionStateChanged"); });
}

// ---- messages (the direct list's handlers; they keep the store and pass the message on) ----

void ChatServiceHost::HandleIncomingMessage(const Message& message) {
    if (!message) return;
    try {
        RaiseMessageReceived(message);
    } catch (const std::exception& e) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kSource,
                                         std::string("a listener of MessageReceived failed: ") + e.what());
    }
}

void ChatServiceHost::HandleUpdatedMessage(const Message& message) {
    if (!message) return;
    RaiseLogged(MessageUpdated, kSource, "MessageUpdated", message);
}

void ChatServiceHost::HandleRemovedMessage(const std::string& channelId, const std::string& messageId) {
    RaiseLogged(MessageRemoved, kSource, "MessageRemoved", channelId, messageId);
}

void ChatServiceHost::HandleSocketDisconnected(const std::string&) {
    if (initialized_) state_.SetConnectionState(ChatConnectionState::Disconnected);
}

void ChatServiceHost::HandleSocketReconnected() {
    state_.SetConnectionState(ChatConnectionState::Connected);
}

// ---- notifications ----

ChatServiceHost::Notification ChatServiceHost::MapNotification(const PN::Notification* n) {
    if (!n) return nullptr;
    auto record = std::make_shared<Domain::ChatNotificationModel>();
    record->Id = n->id;
    record->Code = n->code;
    record->Subject = n->subject;
    record->Content = n->content;
    record->SenderId = n->senderId;
    record->Persistent = n->persistent;
    record->CreateTimeUnix = IsBlank(n->createTime) ? 0 : Infrastructure::ChatMessageMapper::ParseUnix(n->createTime);
    return record;
}

void ChatServiceHost::HandleBridgeNotification(const PN::Notification& notification, bool realtime) {
    if (realtime) notifications_.HandleRealtime(&notification);
    auto record = MapNotification(&notification);
    if (!record) return;
    if (IsBlank(record->Id))
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kSource,
                                         "a notification without an id is not passed on");
    state_.HandleNotification(record);
    if (record->Code == ChatConstants::NotificationCodeReadReceipt) {
        RaisePeerReadState(*record);
    } else if (record->Code == ChatConstants::NotificationCodeFriendRequest) {
        auto refresh = Ops::RefreshIncomingFriendRequestCount(shared_from_this(), {});
        (void)refresh;
    }
}

void ChatServiceHost::RaisePeerReadState(const Domain::ChatNotificationModel& n) {
    if (IsBlank(n.SenderId)) return;
    std::string messageId;
    std::int64_t time = 0;
    try {
        const auto content = nlohmann::json::parse(n.Content.empty() ? std::string("{}") : n.Content);
        if (!content.is_object()) return;
        if (auto it = content.find("message_id"); it != content.end() && it->is_string()) messageId = it->get<std::string>();
        if (auto it = content.find("create_time_unix"); it != content.end() && !it->is_null())
            time = PN::ApiCodec::ReadInt64(*it);
    } catch (...) {
        return;  // a malformed receipt says nothing
    }
    if (time < 1 && IsBlank(messageId)) return;
    RaiseLogged(PeerReadStateChanged, kSource, "PeerReadStateChanged", n.SenderId, messageId, time);
}

void ChatServiceHost::RaiseHubBadgeChanged() {
    RaiseLogged(HubBadgeChanged, kSource, "HubBadgeChanged");
}

// ---- initialization ----

Platform::Task<void> ChatServiceHost::EnsureInitializedAsync(Token cancel) {
    return Ops::EnsureInitialized(shared_from_this(), cancel);
}

Platform::Task<void> ChatServiceHost::RefreshDirectConversations(Token) {
    return Platform::CompletedTask();
}

Platform::Task<void> ChatServiceHost::WarmFriendsCache(Token) {
    return Platform::CompletedTask();
}

// ---- small members ----

bool ChatServiceHost::IsAvailable() const {
    return NakamaController::ShouldAttemptNakamaCloud() && gateway_.IsSessionReady();
}

ChatConnectionState ChatServiceHost::ConnectionState() const {
    return state_.ConnectionState;
}

int ChatServiceHost::HubBadgeCount() const {
    return state_.GetHubBadgeCount();
}

std::vector<ChatServiceHost::Conversation> ChatServiceHost::GetCachedDirectConversations() const {
    std::vector<Conversation> out;
    out.reserve(state_.DirectConversations().size());
    for (const auto& [peer, summary] : state_.DirectConversations()) out.push_back(summary);
    return out;
}

const std::vector<ChatServiceHost::Friend>& ChatServiceHost::GetCachedFriends() const {
    return state_.Friends();
}

std::vector<ChatServiceHost::Message> ChatServiceHost::GetCachedChannelMessages(const std::string& channelId) const {
    return state_.GetChannelMessages(channelId);
}

void ChatServiceHost::SetChatForeground(bool active) {
    chatUiForegroundDepth_ = std::max(0, chatUiForegroundDepth_ + (active ? 1 : -1));
    chatUiForeground_ = chatUiForegroundDepth_ > 0;
    if (chatUiForegroundDepth_ >= 1 && initialized_ && !gateway_.IsSocketReady()) ScheduleAutoReconnect();
}

void ChatServiceHost::ScheduleAutoReconnect() {
    // The recovery runs come with reconnection; until then the next operation re-opens the socket.
}

void ChatServiceHost::SetActiveChannel(std::optional<std::string> channelId) {
    state_.SetActiveChannel(std::move(channelId));
}

Platform::Task<void> ChatServiceHost::RefreshHubBadgeAsync(Token cancel) {
    return Ops::RefreshHubBadge(shared_from_this(), cancel);
}

Platform::Task<std::pair<std::optional<std::string>, std::int64_t>> ChatServiceHost::GetPeerReadStateAsync(
    std::string peerUserId, Token cancel) {
    return inbox_.GetPeerReadStateAsync(std::move(peerUserId), cancel);
}

void ChatServiceHost::Dispose() {
    if (backgroundUnreadCts_) backgroundUnreadCts_->Cancel();
    bridge_->Dispose();
    statusPresence_.Dispose();
}

// ---- operations that later parts fill: their neutral results ----

Platform::Task<std::vector<ChatServiceHost::Conversation>> ChatServiceHost::LoadDirectConversationsAsync(Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, GetCachedDirectConversations());
}
Platform::Task<std::vector<ChatServiceHost::Group>> ChatServiceHost::LoadGroupsAsync(Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<Group>{});
}
Platform::Task<std::vector<ChatServiceHost::Group>> ChatServiceHost::LoadDiscoverableGroupsAsync(Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<Group>{});
}
Platform::Task<Domain::ChatGroupMembershipState> ChatServiceHost::GetGroupMembershipAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, Domain::ChatGroupMembershipState::None);
}
Platform::Task<std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>>
ChatServiceHost::LoadGroupJoinRequestsAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<std::shared_ptr<Domain::ChatGroupJoinRequestModel>>{});
}
Platform::Task<std::vector<ChatServiceHost::Friend>> ChatServiceHost::LoadFriendsAsync(Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<Friend>{});
}
Platform::Task<std::vector<ChatServiceHost::Friend>> ChatServiceHost::LoadIncomingFriendRequestsAsync(Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<Friend>{});
}
Platform::Task<std::vector<ChatServiceHost::User>> ChatServiceHost::SearchUsersAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<User>{});
}
Platform::Task<std::optional<Domain::ChatFriendState>> ChatServiceHost::GetFriendRelationshipAsync(std::string,
                                                                                                   Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::optional<Domain::ChatFriendState>{});
}
Platform::Task<ChatServiceHost::User> ChatServiceHost::ResolveUserAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, User{});
}
Platform::Task<ChatServiceHost::Group> ChatServiceHost::LoadGroupAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, Group{});
}
Platform::Task<std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>> ChatServiceHost::LoadGroupMembersAsync(
    std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>{});
}
Platform::Task<Domain::ChatHistoryPage> ChatServiceHost::LoadMessageHistoryAsync(std::string, std::string, int,
                                                                                 Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, Domain::ChatHistoryPage{});
}
ChatServiceHost::Result ChatServiceHost::OpenDirectChatAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric()));
}
ChatServiceHost::Result ChatServiceHost::OpenGroupChatAsync(std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric()));
}
ChatServiceHost::Result ChatServiceHost::SendMessageAsync(std::string, std::string, Token cancel) {
    return Ops::AfterInit(shared_from_this(), cancel, ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric()));
}
ChatServiceHost::Result ChatServiceHost::EditMessageAsync(std::string, std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::DeleteMessageAsync(std::string, std::string, Token) { return NotYet(); }
Platform::Task<void> ChatServiceHost::MarkConversationReadAsync(std::string, std::string, std::int64_t, Token cancel) {
    return EnsureInitializedAsync(cancel);
}
ChatServiceHost::Result ChatServiceHost::CreateGroupAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::JoinGroupAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::AcceptGroupJoinRequestAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::RejectGroupJoinRequestAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::InviteToGroupAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::KickGroupMemberAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::BanGroupMemberAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::PromoteGroupMemberAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::DemoteGroupMemberAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::AssignModeratorAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::RemoveModeratorAsync(std::string, std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::LeaveGroupAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::DeleteGroupAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::SendFriendRequestAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::AcceptFriendRequestAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::RejectFriendRequestAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::RemoveFriendAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::BlockUserAsync(std::string, Token) { return NotYet(); }
ChatServiceHost::Result ChatServiceHost::UnblockUserAsync(std::string, Token) { return NotYet(); }

}  // namespace Quillmoor::Chat::Application
