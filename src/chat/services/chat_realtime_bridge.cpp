/*
 * Turns the hub's socket callbacks into the bridge's events and joins the registered channels
 * again after a connect. The hub's connect signal attaches handlers to the current socket and
 * starts a rejoin pass; a pushed message is mapped, flagged as an edit or removal, given a display
 * name and raised as one of three events. Callbacks and coroutines share one State block and check
 * its owner pointer before they raise anything. Nothing arrives until EnsureSubscribed has found a
 * live hub.
 */
#include "chat/services/chat_realtime_bridge.h"

#include <algorithm>
#include <vector>

#include "chat/infrastructure/chat_events.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Chat::Services {

namespace PN = Platform::Nakama;
using Infrastructure::ChatChannelKind;
using Infrastructure::ChatMessageMapper;
using Infrastructure::JoinedChatChannel;
using Infrastructure::RaiseLogged;
using Nakama::NakamaController;

namespace {
constexpr std::string_view kSource = "ChatRealtimeBridge";

// Looked up afresh on each call, because the hub can go away between two awaits; a destroyed one
// counts as none.
NakamaController* LiveHub() {
    auto* hub = NakamaController::Instance();
    return hub && !hub->IsDestroyed() ? hub : nullptr;
}
}  // namespace

// Lives apart from the bridge under a shared pointer, so a coroutine that resumes after the bridge
// is gone still finds valid memory. The registry behind channels is borrowed and has to outlive a
// running pass.
struct ChatRealtimeBridge::State {
    ChatRealtimeBridge* owner = nullptr;  // cleared when the bridge goes
    Infrastructure::NakamaChatGateway gateway;
    Infrastructure::ChatChannelRegistry* channels = nullptr;
    Infrastructure::ChatUserResolver users;
    bool subscribed = false;
    bool rejoinInFlight = false;
    // Set by a connect that arrives during a pass, or by the pass itself when it sees that the
    // socket was replaced.
    bool rejoinAgain = false;
    NakamaController* hub = nullptr;
    Platform::Connection hubConnected, hubDisconnected;
    std::weak_ptr<PN::Socket> attachedSocket;
    std::vector<Platform::Connection> socketConnections;

    void DetachSocket() {
        for (auto& c : socketConnections) c.Disconnect();
        socketConnections.clear();
        attachedSocket.reset();
    }
};

namespace {
using State = ChatRealtimeBridge::State;

void OnChannelMessage(const std::shared_ptr<State>& state, const PN::ChannelMessage& message);

void AttachSocketHandlers(const std::shared_ptr<State>& state, const std::shared_ptr<PN::Socket>& socket) {
    if (!socket) return;
    // Detached first, so one socket never carries the handlers twice.
    state->DetachSocket();
    // The callbacks hold State weakly, so a socket that outlives the bridge does not keep State
    // alive, and a late callback fails to lock and does nothing.
    std::weak_ptr<State> weak = state;
    state->attachedSocket = socket;
    state->socketConnections.push_back(socket->OnChannelMessage([weak](const PN::ChannelMessage& m) {
        if (auto s = weak.lock()) OnChannelMessage(s, m);
    }));
    state->socketConnections.push_back(socket->OnChannelPresence([weak](const PN::ChannelPresenceEvent& e) {
        if (auto s = weak.lock(); s && s->owner) RaiseLogged(s->owner->ChannelPresence, kSource, "ChannelPresence", e);
    }));
    state->socketConnections.push_back(socket->OnNotification([weak](const PN::Notification& n) {
        if (auto s = weak.lock(); s && s->owner)
            RaiseLogged(s->owner->NotificationReceived, kSource, "NotificationReceived", n);
    }));
}

// The workers share one list and one index, and each takes the next untaken channel until none is
// left. With 12 channels and five workers waiting on indexes 0 to 4, the first to finish takes
// index 5.
Platform::Task<void> JoinWorker(std::shared_ptr<std::vector<JoinedChatChannel>> channels,
                                std::shared_ptr<std::size_t> next) {
    while (*next < channels->size()) {
        // The index moves on before the first suspension, so on one thread two workers cannot take
        // the same channel.
        const JoinedChatChannel channel = (*channels)[(*next)++];
        // The socket is read again for each channel, so joins that follow a swap go to the new
        // one; with no socket the channel is passed over.
        auto* hub = LiveHub();
        auto socket = hub ? hub->Socket() : nullptr;
        if (!socket) continue;
        const bool direct = channel.Kind == ChatChannelKind::Direct;
        try {
            auto join = socket->JoinChatAsync(channel.TargetId,
                                              direct ? PN::ChannelType::DirectMessage : PN::ChannelType::Group, true,
                                              false);
            co_await join;
        } catch (...) {
            // One channel's refusal does not stop the pass; the next connect tries it again.
        }
    }
}

Platform::Task<void> RejoinChannels(std::shared_ptr<State> state) {
    if (state->rejoinInFlight) {
        state->rejoinAgain = true;  // the running pass runs once more on the newest socket
        co_return;
    }
    state->rejoinInFlight = true;
    // Clears the flag on every way out, including an exception from EnsureSocketAsync. Left set,
    // it would make later connects ask a pass that no longer runs.
    struct Clear {
        State* s;
        ~Clear() { s->rejoinInFlight = false; }
    } clear{state.get()};
    bool ready = false;
    std::shared_ptr<PN::Socket> socket;
    do {
        // Cleared at the start of a run and not at its end, so a request that comes in during the
        // awaits below survives until the loop condition.
        state->rejoinAgain = false;
        auto ensure = state->gateway.EnsureSocketAsync();
        ready = co_await ensure;
        if (!ready) break;
        socket = state->gateway.Socket();
        auto channels = std::make_shared<std::vector<JoinedChatChannel>>(state->channels->GetJoinedSnapshot());
        // In a do-while, continue jumps to the condition: an empty registry ends the pass with
        // ready still true, unless a connect has asked for another run.
        if (channels->empty()) continue;
        auto next = std::make_shared<std::size_t>(0);
        std::vector<Platform::Task<void>> workers;
        // Three channels get three workers, twelve get five.
        const std::size_t count = std::min<std::size_t>(ChatRealtimeBridge::MaxConcurrentJoins, channels->size());
        for (std::size_t i = 0; i < count; ++i) workers.push_back(JoinWorker(channels, next));
        // All workers are awaited before the sockets are compared, so no join of this run is still
        // pending at that point.
        for (auto& w : workers) {
            try {
                co_await w;
            } catch (...) {
            }
        }
        // A socket replaced while the joins ran has none of them yet.
        if (state->gateway.Socket() != socket && state->gateway.IsSocketReady()) state->rejoinAgain = true;
    } while (state->rejoinAgain);
    // A socket lost during the pass is no reconnect: its next connect runs a pass of its own.
    ready = ready && socket && socket->IsConnected() && state->gateway.IsSocketReady();
    // The owner is tested after the awaits, because the bridge may have been destroyed during any
    // of them.
    if (ready && state->owner) RaiseLogged(state->owner->SocketReconnected, kSource, "SocketReconnected");
}

Platform::Task<void> Dispatch(std::shared_ptr<State> state, ChatRealtimeBridge::Message model, bool edited,
                              bool deleted) {
    try {
        auto apply = state->users.ApplyDisplayNameAsync(model);
        co_await apply;
    } catch (...) {
        // The message goes on with the name the mapper gave it.
    }
    auto* owner = state->owner;
    if (!owner) co_return;
    // Removal is tested first, so a message flagged both ways is reported once, as removed.
    if (deleted)
        RaiseLogged(owner->MessageRemoved, kSource, "MessageRemoved", model->ChannelId, model->MessageId);
    else if (edited)
        RaiseLogged(owner->MessageUpdated, kSource, "MessageUpdated", model);
    else
        RaiseLogged(owner->MessageReceived, kSource, "MessageReceived", model);
}

// Copies the push field by field into the shape FromApi takes, so the mapping rules stay in the
// mapper.
void OnChannelMessage(const std::shared_ptr<State>& state, const PN::ChannelMessage& message) {
    if (message.channelId.empty() || message.messageId.empty()) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kSource,
                                         "a channel message without its channel or message id was dropped");
        return;
    }
    Infrastructure::ChatApiChannelMessage api;
    api.ChannelId = message.channelId;
    api.MessageId = message.messageId;
    api.Code = message.code;
    api.SenderId = message.senderId;
    api.Username = message.username;
    api.Content = message.content;
    api.CreateTime = message.createTime;
    api.UpdateTime = message.updateTime;
    api.Persistent = message.persistent;
    api.RoomName = message.roomName;
    api.GroupId = message.groupId;
    api.UserIdOne = message.userIdOne;
    api.UserIdTwo = message.userIdTwo;
    auto model = ChatMessageMapper::FromApi(&api, state->gateway.LocalUserId().value_or(""));
    if (!model) return;
    bool edited = false, deleted = false;
    ChatRealtimeBridge::ReadFlags(message, edited, deleted);
    // A flag overrides the state the mapper chose, and a plain message keeps it. Code 1 with
    // content marked as deleted ends as Deleted.
    model->State = deleted  ? Domain::ChatMessageState::Deleted
                   : edited ? Domain::ChatMessageState::Edited
                            : model->State;
    // Nobody awaits this task; the coroutine holds its own reference to State.
    auto dispatch = Dispatch(state, std::move(model), edited, deleted);
    (void)dispatch;
}

// Handlers are attached before the rejoin starts, so messages that arrive while channels are being
// joined are already heard.
void HandleSocketConnected(const std::shared_ptr<State>& state) {
    if (auto* hub = LiveHub()) AttachSocketHandlers(state, hub->Socket());
    auto pass = RejoinChannels(state);
    (void)pass;
}
}  // namespace

ChatRealtimeBridge::ChatRealtimeBridge(Infrastructure::NakamaChatGateway gateway,
                                       Infrastructure::ChatChannelRegistry& channels,
                                       Infrastructure::ChatUserResolver users)
    : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->gateway = gateway;
    state_->channels = &channels;
    state_->users = std::move(users);
}

// Disposing stops new callbacks; clearing owner then silences the coroutines that still hold
// State.
ChatRealtimeBridge::~ChatRealtimeBridge() {
    Dispose();
    state_->owner = nullptr;
}

// Both flags can come out true: content marked as edited with code 2 gives edited and deleted, and
// the callers here let deleted win.
void ChatRealtimeBridge::ReadFlags(const PN::ChannelMessage& message, bool& edited, bool& deleted) {
    const auto parsed = ChatMessageMapper::ParseContent(message.content);
    deleted = parsed.Deleted || message.code == 2;
    edited = parsed.Edited || message.code == 1;
}

void ChatRealtimeBridge::EnsureSubscribed() {
    if (state_->subscribed) return;
    auto* hub = LiveHub();
    if (!hub) return;
    std::weak_ptr<State> weak = state_;
    state_->hub = hub;
    state_->hubConnected = hub->OnSocketConnected.Subscribe([weak] {
        if (auto s = weak.lock()) HandleSocketConnected(s);
    });
    state_->hubDisconnected = hub->OnSocketDisconnected.Subscribe([weak](std::string reason) {
        if (auto s = weak.lock(); s && s->owner)
            RaiseLogged(s->owner->SocketDisconnected, kSource, "SocketDisconnected", reason);
    });
    // A socket that already exists gets its handlers now, as its connect signal may have passed.
    // No rejoin pass is started for it.
    if (hub->Socket()) AttachSocketHandlers(state_, hub->Socket());
    state_->subscribed = true;
}

// Leaves owner set, so EnsureSubscribed can subscribe again later. A pass already running is not
// stopped and can still raise events until the destructor clears owner.
void ChatRealtimeBridge::Dispose() {
    // Connections reach a hub that is gone harmlessly.
    state_->hubConnected.Disconnect();
    state_->hubDisconnected.Disconnect();
    state_->hub = nullptr;
    state_->DetachSocket();
    state_->subscribed = false;
}

bool ChatRealtimeBridge::IsSubscribed() const {
    return state_->subscribed;
}

}  // namespace Quillmoor::Chat::Services
