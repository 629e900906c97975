// The host's list of direct conversations: merged from the store, the server inbox, the joined
// direct channels, the cached messages and, when all of those are empty, the friends; kept current
// by the bridge's live messages.
#include <algorithm>
#include <set>

#include "chat/application/chat_service_host.h"
#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_events.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "chat/infrastructure/chat_unread_calculator.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"

namespace Quillmoor::Chat::Application {

namespace {
// Source label for raising events through RaiseLogged; it names the class, not this file.
constexpr std::string_view kDirectListSource = "ChatServiceHost";
using DirectListHost = std::shared_ptr<ChatServiceHost>;
using DirectListConversation = ChatServiceHost::Conversation;
using DirectListMessage = ChatServiceHost::Message;

// Builds a new summary whose user carries an id and nothing else; callers fill in the real user
// later. The message may be null, as for a joined channel, and then the activity time keeps the
// model's default.
DirectListConversation DirectListSummary(const std::string& channelId, const std::string& peer,
                                         const DirectListMessage& message) {
    auto summary = std::make_shared<Domain::ChatConversationModel>();
    summary->ChannelId = channelId;
    summary->TargetUserId = peer;
    summary->TargetUser = std::make_shared<Domain::ChatUserModel>();
    summary->TargetUser->UserId = peer;
    summary->LastMessage = message;
    if (message) summary->LastActivityUnix = message->CreateTimeUnix;
    return summary;
}

}  // namespace

// Holds the coroutines behind the host's member functions. Each takes the host as a shared pointer
// by value, so a suspended call keeps it alive. The members get that pointer from
// shared_from_this(), which requires the host to be owned by a shared_ptr.
struct ChatServiceHost::ListOps {
    // Tries the cheap answers first: without a session the list is empty, a running refresh is
    // joined, a recent result comes from the store, and only then does a new refresh start.
    static Platform::Task<std::vector<Conversation>> Load(DirectListHost h, Platform::CancellationToken cancel) {
        auto session = h->gateway_.EnsureSessionAsync(cancel);
        if (!co_await session) co_return std::vector<Conversation>{};
        auto init = h->EnsureInitializedAsync(cancel);
        co_await init;
        // A joining caller gets the running refresh's list or its exception, and its own token has
        // no effect on that refresh. The task is copied first because the member may be reset
        // during the wait.
        if (h->directRefreshInFlight_ && !h->directRefreshInFlight_->IsCompleted()) {
            auto running = *h->directRefreshInFlight_;
            co_return co_await running;
        }
        const auto stamped = h->lastDirectRefreshUtc_;  // min() until the first refresh: no overflowing subtraction
        // An empty store is refreshed whatever the stamp says, and so is a result whose age has
        // reached the TTL exactly.
        if (!h->state_.DirectConversations().empty() && stamped != std::chrono::system_clock::time_point::min() &&
            h->Now() - stamped < DirectRefreshTtl)
            co_return h->GetCachedDirectConversations();
        auto refresh = h->RefreshDirectConversationsAsync(cancel);
        // Published before the await, so that a call arriving meanwhile joins this refresh.
        h->directRefreshInFlight_ = refresh;
        // The exception is held back so that the stamp and the clearing below happen on success
        // and failure alike.
        std::exception_ptr failure;
        std::vector<Conversation> list;
        try {
            list = co_await refresh;
        } catch (...) {
            failure = std::current_exception();
        }
        // A failed refresh is stamped too: it is not repeated within the TTL while the store holds summaries.
        h->lastDirectRefreshUtc_ = h->Now();
        // Clears the member only if it still refers to this refresh; a newer one stays in place.
        if (h->directRefreshInFlight_ && h->directRefreshInFlight_->GetState() == refresh.GetState())
            h->directRefreshInFlight_.reset();
        if (failure) std::rethrow_exception(failure);
        co_return list;
    }

    // Merges the sources in a fixed order, completes the users, then replaces the store's list.
    // The map is shared because the discovery coroutine also holds it.
    static Platform::Task<std::vector<Conversation>> Refresh(DirectListHost h, Platform::CancellationToken cancel) {
        auto merged = std::make_shared<ConversationMergeMap>();
        // What the store held when the refresh began: a summary added later for a peer this
        // refresh does not list is a live message's, and stays.
        std::set<Conversation> before;
        for (const auto& [peer, summary] : h->state_.DirectConversations()) {
            // The set compares pointers, so it recognises the summary object itself, not the peer.
            // The map receives the same objects, which means later merges write into the store's
            // own summaries.
            before.insert(summary);
            MergeDirectConversation(*merged, summary);
        }
        auto listing = h->inbox_.ListDirectAsync(cancel);
        const auto inbox = co_await listing;
        cancel.ThrowIfCancellationRequested();  // the caller gave up: the store stays as it was
        for (const auto& entry : inbox) MergeDirectConversation(*merged, entry);
        for (const auto& channel : h->channels_.GetJoinedSnapshot()) {
            if (channel.Kind != Infrastructure::ChatChannelKind::Direct) continue;
            // This summary has no message, so it mainly adds a missing peer or fills in a blank
            // channel id. Its bare user may replace a fuller one for now, but the loop after the
            // lookup sets the user of every entry again.
            MergeDirectConversation(*merged, DirectListSummary(channel.ChannelId, channel.TargetId, nullptr));
        }
        h->MergeDirectConversationsFromCachedMessages(*merged);
        // Discovery opens a channel and loads history friend by friend, so it is kept for the case
        // where no source gave anything.
        if (merged->empty()) {
            auto discover = h->DiscoverDirectConversationsFromFriendsAsync(merged, cancel);
            co_await discover;
        }
        std::vector<std::string> peers;
        peers.reserve(merged->size());
        for (const auto& [peer, summary] : *merged) peers.push_back(peer);
        auto resolve = h->users_.ResolveManyAsync(peers, cancel);
        const auto users = co_await resolve;
        // Checked again because discovery and the user lookup both waited; discovery just stops
        // when cancelled and does not throw.
        cancel.ThrowIfCancellationRequested();

        std::vector<Conversation> list;
        std::vector<std::string> follow;
        list.reserve(merged->size());
        follow.reserve(merged->size());
        const std::string local = h->gateway_.LocalUserId().value_or("");
        for (const auto& [peer, summary] : *merged) {
            auto found = users.find(summary->TargetUserId);
            if (found != users.end() && found->second) {
                summary->TargetUser = found->second;
            } else {
                summary->TargetUser = std::make_shared<Domain::ChatUserModel>();
                summary->TargetUser->UserId = summary->TargetUserId;
            }
            // Has to follow the choice of user, since presence is stored on the user object that
            // was just replaced.
            summary->TargetUser->Presence = h->state_.GetPresence(summary->TargetUserId);
            h->ApplyUnreadHeuristic(summary.get(), local);  // it applies the local read boundary first
            list.push_back(summary);
            follow.push_back(summary->TargetUserId);
        }
        // Example: the store starts with A, the inbox adds B, and a live message creates C during
        // the user lookup. A and B come from the map and C is added here, without which replacing
        // the list would drop it.
        for (const auto& [peer, summary] : h->state_.DirectConversations())
            if (summary && !merged->count(peer) && !before.count(summary)) list.push_back(summary);
        std::sort(list.begin(), list.end(), [](const Conversation& a, const Conversation& b) {
            return Infrastructure::ChatStateStore::CompareConversations(a.get(), b.get()) < 0;
        });
        // Stored before the presence follow is awaited, so the new list is already in place if
        // following fails and the exception reaches the caller.
        h->state_.SetDirectConversations(&list, false);
        if (!follow.empty()) {
            auto following = h->statusPresence_.FollowUsersAsync(std::move(follow), cancel);
            co_await following;
        }
        // Only scheduled: the list is returned without waiting for the precise unread counts.
        h->ScheduleBackgroundUnreadPreciseReconcile(list);
        co_return list;
    }

    // Runs the refresh for its effect on the store and drops the list. It goes straight there,
    // without Load's session check, TTL or in-flight record.
    static Platform::Task<void> RefreshForWarmUp(DirectListHost h, Platform::CancellationToken cancel) {
        auto refresh = h->RefreshDirectConversationsAsync(cancel);
        co_await refresh;
    }

    // Fills the caller's map from the friends' chat histories. Without a socket it returns
    // normally and leaves the map as it was.
    static Platform::Task<void> Discover(DirectListHost h, std::shared_ptr<ConversationMergeMap> merged,
                                         Platform::CancellationToken cancel) {
        auto socket = h->gateway_.EnsureSocketAsync(cancel);
        if (!co_await socket) co_return;
        std::optional<std::vector<Friend>> friends;
        try {
            auto listing = h->friends_.ListAcceptedAsync(cancel);
            friends = co_await listing;
        } catch (...) {
            co_return;  // no friends list, no discovery
        }
        if (!friends || friends->empty()) co_return;
        int discovered = 0;
        for (const auto& f : *friends) {
            // The limit counts conversations found, not friends tried: if the first three have no
            // messages, the count is still 0 at the fourth. Cancelling keeps what was found so
            // far.
            if (discovered >= FriendDiscoveryLimit || cancel.IsCancellationRequested()) break;
            if (!f || !f->User || Core::Util::IsBlank(f->User->UserId)) continue;
            const std::string peer = f->User->UserId;
            // The map is empty when the refresh calls this, so the test catches a friend who is
            // listed twice.
            if (merged->count(peer)) continue;
            try {
                auto open = h->directChat_.OpenAsync(peer, cancel);
                const auto opened = co_await open;
                if (!opened.Success || Core::Util::IsBlank(opened.ChannelId)) continue;
                auto load = h->history_.LoadAsync(opened.ChannelId, {}, ChatConstants::HistoryPageSize, cancel);
                const auto page = co_await load;
                if (page.Messages.empty()) continue;
                // The page is cached before a message is picked, so the loaded history is kept
                // even if none of it can be displayed.
                h->state_.MergeHistoryPage(opened.ChannelId, page.Messages);
                const auto ordered = Infrastructure::ChatUnreadCalculator::OrderMessages(&page.Messages);
                Message newest;
                // Walks from the newest end to the first displayable message: with m1, m2, m3 in
                // order and m3 hidden, m2 is taken. Null entries are passed over.
                for (auto it = ordered.rbegin(); it != ordered.rend() && !newest; ++it)
                    if (*it && Infrastructure::ChatMessageMapper::ShouldDisplay(it->get())) newest = *it;
                if (!newest) continue;  // joined and read, but nothing to show: not counted
                auto summary = DirectListSummary(opened.ChannelId, peer, newest);
                summary->TargetUser = f->User;
                MergeDirectConversation(*merged, summary);
                ++discovered;
                // Not awaited, so the outcome of the inbox write does not hold up or fail the
                // discovery.
                auto upsert = h->inbox_.UpsertDirectAsync(peer, opened.ChannelId, newest, {});
                (void)upsert;
            } catch (...) {
                // This friend is left out; the next one is tried.
            }
        }
    }

    // Writes a live message to the inbox, but only if its channel is registered as a direct one.
    static Platform::Task<void> Persist(DirectListHost h, Message message) {
        if (!message) co_return;
        std::optional<Infrastructure::JoinedChatChannel> channel;
        for (const auto& c : h->channels_.GetJoinedSnapshot())
            if (c.Kind == Infrastructure::ChatChannelKind::Direct && c.ChannelId == message->ChannelId) {
                channel = c;
                break;
            }
        if (!channel) co_return;  // group messages never reach the inbox
        // The sender of an outgoing message is the local user, so the peer has to come from the
        // channel. An incoming message names the peer itself, with the channel's target as
        // fallback for a blank sender.
        std::string peer = message->IsOutgoing ? channel->TargetId : message->SenderUserId;
        if (Core::Util::IsBlank(peer)) peer = channel->TargetId;
        auto upsert = h->inbox_.UpsertDirectAsync(peer, channel->ChannelId, message, {});
        co_await upsert;
    }
};

// May answer from the store or from a running refresh, whereas RefreshDirectConversationsAsync
// performs the merge each time.
Platform::Task<std::vector<ChatServiceHost::Conversation>> ChatServiceHost::LoadDirectConversationsAsync(Token cancel) {
    return ListOps::Load(shared_from_this(), cancel);
}

Platform::Task<std::vector<ChatServiceHost::Conversation>> ChatServiceHost::RefreshDirectConversationsAsync(Token cancel) {
    return ListOps::Refresh(shared_from_this(), cancel);
}

Platform::Task<void> ChatServiceHost::RefreshDirectConversations(Token cancel) {
    return ListOps::RefreshForWarmUp(shared_from_this(), cancel);
}

// A finished task can stay in the member until Load resumes and clears it, so being set is not
// enough.
bool ChatServiceHost::IsDirectRefreshInFlight() const {
    return directRefreshInFlight_ && !directRefreshInFlight_->IsCompleted();
}

// Folds one summary into the map, keyed by the peer's user id. The first summary for a peer
// becomes the entry itself, and later ones are written into that object. Null summaries and blank
// peers are ignored.
void ChatServiceHost::MergeDirectConversation(ConversationMergeMap& merged, const Conversation& incoming) {
    if (!incoming || Core::Util::IsBlank(incoming->TargetUserId)) return;
    auto [it, added] = merged.emplace(incoming->TargetUserId, incoming);
    if (added) return;
    auto& entry = *it->second;
    // The same object merged twice has nothing to add to itself.
    if (it->second == incoming) return;
    // The first channel id that is not blank wins; a later one does not replace it.
    if (Core::Util::IsBlank(entry.ChannelId) && !Core::Util::IsBlank(incoming->ChannelId))
        entry.ChannelId = incoming->ChannelId;
    if (incoming->TargetUser) entry.TargetUser = incoming->TargetUser;
    if (!Core::Util::IsBlank(incoming->LastReadMessageId))
        ApplyReadBoundary(&entry, incoming->LastReadMessageId, incoming->LastReadCreateTimeUnix);
    // An incoming summary with neither a message nor an activity time of at least 1 leaves both
    // flags alone.
    if (incoming->LastMessage || incoming->LastActivityUnix >= 1) {
        entry.IsPinned = incoming->IsPinned;
        entry.IsMuted = incoming->IsMuted;
    }
    if (incoming->LastMessage) {
        const std::int64_t activity =
            incoming->LastActivityUnix >= 1 ? incoming->LastActivityUnix : incoming->LastMessage->CreateTimeUnix;
        // Example: an incoming activity of 0 with a message created at 500 counts as 500. It
        // replaces an entry message at 400 or at 500, but not one at 600. An entry without a
        // message takes the incoming one whatever its time.
        if (!entry.LastMessage || activity >= entry.LastActivityUnix) {
            entry.LastMessage = incoming->LastMessage;
            entry.LastActivityUnix = activity;
        }
    } else {
        // Without a message the time can only move forward.
        entry.LastActivityUnix = std::max(entry.LastActivityUnix, incoming->LastActivityUnix);
    }
}

void ChatServiceHost::MergeDirectConversationsFromCachedMessages(ConversationMergeMap& merged) const {
    const std::string local = gateway_.LocalUserId().value_or("");
    // The local id is needed below to tell the peer from the local user when a channel is not
    // registered.
    if (Core::Util::IsBlank(local)) return;
    for (const auto& channelId : state_.GetChannelIdsWithMessages()) {
        Message latest;
        if (!state_.TryGetLatestDisplayableMessage(channelId, latest) || !latest) continue;
        std::string peer;
        Infrastructure::JoinedChatChannel joined;
        // The registry is asked first; the peer is inferred only for a channel it does not know,
        // and the channel is skipped if that fails.
        if (channels_.TryGetByChannelId(channelId, joined)) {
            // A group's channel never becomes a direct conversation.
            if (joined.Kind != Infrastructure::ChatChannelKind::Direct) continue;
            peer = joined.TargetId;
        } else if (!state_.TryInferDirectPeerUserId(channelId, local, peer)) {
            continue;
        }
        MergeDirectConversation(merged, DirectListSummary(channelId, peer, latest));
    }
}

Platform::Task<void> ChatServiceHost::DiscoverDirectConversationsFromFriendsAsync(
    std::shared_ptr<ConversationMergeMap> merged, Token cancel) {
    return ListOps::Discover(shared_from_this(), std::move(merged), cancel);
}

// ---- live messages ----

void ChatServiceHost::HandleBridgeMessageReceived(const Message& message) {
    if (!message) return;
    // Comes first, because the summary step below and the inbox write both look the channel up in
    // the registry.
    TryRegisterIncomingDirectChannel(message);
    EnsureDirectConversationInState(message);
    // The second argument is true when the message belongs to a channel other than the active one.
    state_.UpsertMessage(message, message->ChannelId != state_.ActiveChannelId);
    HandleIncomingMessage(message);
    // Not awaited, so the bridge's handler does not wait for the inbox. The coroutine holds its
    // own share of the host.
    auto persist = ListOps::Persist(shared_from_this(), message);
    (void)persist;
}

void ChatServiceHost::TryRegisterIncomingDirectChannel(const Message& message) {
    if (!message || Core::Util::IsBlank(message->ChannelId)) return;
    Infrastructure::JoinedChatChannel joined;
    if (channels_.TryGetByChannelId(message->ChannelId, joined)) return;
    // An outgoing message names the local user as its sender, so it cannot tell who the peer of an
    // unknown channel is.
    if (message->IsOutgoing || Core::Util::IsBlank(message->SenderUserId)) return;
    channels_.Register(message->ChannelId, message->SenderUserId, Infrastructure::ChatChannelKind::Direct);
    Infrastructure::RaiseLogged(ConversationsChanged, kDirectListSource, "ConversationsChanged");
}

// Makes sure the store has a summary for the message's peer. An outgoing message on an
// unregistered channel yields no peer, so nothing is created for it.
void ChatServiceHost::EnsureDirectConversationInState(const Message& message) {
    if (!message || Core::Util::IsBlank(message->ChannelId)) return;
    std::string peer;
    Infrastructure::JoinedChatChannel joined;
    if (channels_.TryGetByChannelId(message->ChannelId, joined)) {
        if (joined.Kind != Infrastructure::ChatChannelKind::Direct) return;  // group notices included
        peer = message->IsOutgoing ? joined.TargetId : message->SenderUserId;
    } else if (!message->IsOutgoing) {
        peer = message->SenderUserId;
    }
    if (Core::Util::IsBlank(peer)) return;
    Conversation summary;
    if (state_.TryGetDirectConversation(peer, summary) && summary) {
        // An existing summary only gets its missing channel id; its message and activity time are
        // not touched here.
        if (Core::Util::IsBlank(summary->ChannelId)) summary->ChannelId = message->ChannelId;
        return;
    }
    state_.UpsertDirectConversation(DirectListSummary(message->ChannelId, peer, message));
}

void ChatServiceHost::HandleBridgeMessageUpdated(const Message& message) {
    if (!message) return;
    // Passes false whichever channel is active, unlike the path for a received message.
    state_.UpsertMessage(message, false);
    HandleUpdatedMessage(message);
}

void ChatServiceHost::HandleBridgeMessageRemoved(const std::string& channelId, const std::string& messageId) {
    // The store is changed before the handler is called, the same order as for received and
    // updated messages.
    state_.RemoveMessage(channelId, messageId);
    HandleRemovedMessage(channelId, messageId);
}

}  // namespace Quillmoor::Chat::Application
