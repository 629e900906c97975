/*
 * Runs the chat behind the UI: it brings up the socket, wires the realtime events, and offers
 * conversations, messages, friends, presence and unread counts as one service. Public methods
 * mostly hand over to coroutines in Ops, which hold the host by shared pointer and often run
 * EnsureInitialized first. Bridge events come in through the handlers wired by WireEvents, change
 * the shared state store where needed and go out again as the host's own events. The friends
 * snapshot and its refresh time are shared by the friend list, the request count and the
 * relationship lookup. Unread counts start as a cheap guess and are made exact later by a delayed
 * background pass.
 */
#include "chat/application/chat_service_host.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_events.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "core/util/text.h"
#include "platform/tasks/frame_scheduler.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Chat::Application {

namespace PN = Platform::Nakama;
using Core::Util::IsBlank;
using Domain::ChatServiceResult;
using Infrastructure::ChatConnectionState;
using Infrastructure::RaiseLogged;
using Nakama::NakamaController;
using HostPtr = std::shared_ptr<ChatServiceHost>;
using Conversation = ChatServiceHost::Conversation;

namespace {
constexpr std::string_view kSource = "ChatServiceHost";

template <typename T>
Platform::Task<T> Ready(T value) {
    return Platform::Task<T>::FromResult(std::move(value));
}
}  // namespace

// Coroutines as static functions that take the host and their strings by value: the arguments then
// live in the coroutine's frame, and the host cannot go away during an await. As a nested type it
// reaches the host's private members.
struct ChatServiceHost::Ops {
    // Returning normally does not mean that the host is ready: a socket that fails to open also
    // ends in a plain return, with initialized_ still false. Callers that depend on it test
    // initialized_ afterwards, as RefreshHubBadge does.
    static Platform::Task<void> EnsureInitialized(HostPtr h, Platform::CancellationToken cancel) {
        if (h->initialized_) {
            // Once set up, a later call only restores the socket. Subscriptions, the offline sync
            // and the warm-up are not repeated.
            if (h->gateway_.IsSocketReady()) co_return;
            h->state_.SetConnectionState(ChatConnectionState::Reconnecting);
            auto socket = h->gateway_.EnsureSocketAsync(cancel);
            const bool up = co_await socket;
            h->state_.SetConnectionState(up ? ChatConnectionState::Connected : ChatConnectionState::Disconnected);
            co_return;
        }
        // Carries the decision out of the gated block, so that the warm-up starts after the permit
        // is given back and other callers are not held up by it.
        bool warm = false;
        {
            auto acquire = h->initGate_.AcquireAsync();
            auto permit = co_await acquire;  // released however this block ends
            cancel.ThrowIfCancellationRequested();
            // Tested again because a caller may have waited at the gate while another one finished
            // the whole setup.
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
            // Wired before the offline sync, so that notifications it replays already find the
            // store's events connected to the host's.
            h->WireEvents();
            // The sync is not awaited and may still call back later. The weak pointer keeps it
            // from prolonging the host's life, and a callback after the host's end does nothing.
            std::weak_ptr<ChatServiceHost> weak = h;
            auto sync = h->notifications_.SyncOfflineAsync(
                [weak](const PN::Notification& n) {
                    if (auto host = weak.lock()) host->HandleBridgeNotification(n, false);
                },
                cancel);
            (void)sync;
            h->state_.SetConnectionState(ChatConnectionState::Connected);
            // Set only after all awaited steps went through. If one of them throws, the flag stays
            // false and the next call runs the setup again.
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
            // Comes before the count on purpose: it stores a new snapshot, from which the count
            // below can be read without listing the friends a second time.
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
        // Compares with the count read at the start. An unchanged 2 stays silent, while 2 to 3 is
        // stored and raises the badge event.
        const auto apply = [&](int count) {
            if (count == previous) return;
            h->state_.SetIncomingFriendRequestCount(count);
            h->RaiseHubBadgeChanged();
        };
        // The snapshot is tested before its age, so a cache dropped by InvalidateFriendsCache
        // leads to a new listing.
        if (h->friendsSnapshot_ && h->Now() - h->lastFriendsRefreshUtc_ < FriendsRefreshTtl) {
            apply(static_cast<int>(h->friendsSnapshot_->IncomingRequests.size()));
            co_return;
        }
        auto session = h->gateway_.EnsureSessionAsync(cancel);
        if (!co_await session) {
            // Without a session there are no requests to show, so the badge part is cleared. A
            // failed listing further down is different: it leaves the previous count alone.
            apply(0);
            co_return;
        }
        auto list = h->friends_.ListAllAsync(cancel);
        auto snapshot = co_await list;
        if (!snapshot) co_return;
        h->friendsSnapshot_ = std::move(snapshot);
        h->lastFriendsRefreshUtc_ = h->Now();
        apply(static_cast<int>(h->friendsSnapshot_->IncomingRequests.size()));
    }

    // Raises the badge event on each normal exit, even with the cloud switched off or the setup
    // failed, so a caller can rely on it to redraw. A changed request count may raise it once more
    // before that.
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

    static Platform::Task<Domain::ChatHistoryPage> LoadHistory(HostPtr h, std::string channelId, std::string cursor,
                                                               int limit, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        // The channel id is copied and not moved, since the merge after the await still needs it;
        // the cursor is used once and may be moved.
        auto load = h->history_.LoadAsync(channelId, std::move(cursor), limit, cancel);
        auto page = co_await load;
        // Merged before it is returned, so that GetCachedChannelMessages and the caller work from
        // the same loaded messages.
        h->state_.MergeHistoryPage(channelId, page.Messages);
        co_return page;
    }

    static Platform::Task<ChatServiceResult> OpenDirect(HostPtr h, std::string peer, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        auto open = h->directChat_.OpenAsync(peer, cancel);
        auto result = co_await open;
        // A failed open leaves no trace: neither the store nor the inbox gets an entry for the
        // peer.
        if (!result.Success) co_return result;
        auto resolve = h->users_.ResolveAsync(peer, cancel);
        auto user = co_await resolve;
        auto summary = std::make_shared<Domain::ChatConversationModel>();
        summary->ChannelId = result.ChannelId;
        summary->TargetUserId = peer;
        summary->TargetUser = user;
        summary->LastActivityUnix =
            std::chrono::duration_cast<std::chrono::seconds>(h->Now().time_since_epoch()).count();
        // The store is updated before the inbox call is awaited, so the conversation is listed
        // locally without waiting for the server. The answer given back is that of the open, not
        // of the inbox write.
        h->state_.UpsertDirectConversation(summary);
        auto upsert = h->inbox_.UpsertDirectAsync(peer, result.ChannelId, nullptr, cancel);
        co_await upsert;
        co_return result;
    }

    // Only these three states count as belonging to the group; any other state of the enum is
    // refused by OpenGroup and by the re-open in Send.
    static bool IsMember(Domain::ChatGroupMembershipState m) {
        return m == Domain::ChatGroupMembershipState::Owner || m == Domain::ChatGroupMembershipState::Admin ||
               m == Domain::ChatGroupMembershipState::Member;
    }

    static Platform::Task<ChatServiceResult> OpenGroup(HostPtr h, std::string groupId, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        auto membership = h->groups_.GetMembershipAsync(groupId, cancel);
        // Membership is asked first, so the channel is not opened for someone outside the group.
        if (!IsMember(co_await membership)) co_return ChatServiceResult::Fail(ChatUiStrings::NotGroupMember());
        auto open = h->groupChat_.OpenAsync(groupId, cancel);
        co_return co_await open;
    }

    // Works out the recipient from the joined channel, sends, and on success shows the message
    // through PublishOutgoingMessage. Only the server's demand to join first leads to a second
    // try, and there is no third.
    static Platform::Task<ChatServiceResult> Send(HostPtr h, std::string channelId, std::string text,
                                                  Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        Infrastructure::JoinedChatChannel channel;
        if (!h->channels_.TryGetByChannelId(channelId, channel))
            co_return ChatServiceResult::Fail(ChatUiStrings::ChannelNotJoined());
        std::string target = channel.TargetId;
        const bool group = channel.Kind == Infrastructure::ChatChannelKind::Group;
        // A direct channel may be known without its peer. The stored conversations are then
        // searched by channel id: if the entry for peer u1 has channel c9, sending to c9 goes to
        // u1. A group without a target is not looked up and fails below.
        if (IsBlank(target) && !group)
            for (const auto& [peer, summary] : h->state_.DirectConversations())
                if (summary && summary->ChannelId == channelId) {
                    target = summary->TargetUserId;
                    break;
                }
        if (IsBlank(target))
            co_return ChatServiceResult::Fail(group ? ChatUiStrings::InvalidGroup() : ChatUiStrings::ChannelNotJoined());
        // Exactly one of the two ids is filled from here on: the peer for a direct channel, the
        // group id for a group.
        const std::string direct = group ? std::string() : target;
        const std::string groupId = group ? target : std::string();
        // Made once, before the first send, because the resend has to carry the same id to count
        // as the same request.
        const std::string requestId = Services::ChatMessagingService::NewRequestId();
        auto send = h->messaging_.SendAsync(channelId, text, channel.Kind, direct, groupId, requestId, cancel);
        auto result = co_await send;
        if (result.Success) {
            h->PublishOutgoingMessage(channelId, text, result.MessageId);
            co_return result;
        }
        // Too few coins is a final answer whatever the error text says, and an error that does not
        // ask for joining is handed back unchanged.
        if (result.InsufficientCoins || !IsMustJoinChannelError(result.ErrorMessage)) co_return result;
        // The server wants the sender in the channel: one re-open, one resend with the same id.
        ChatServiceResult reopened;
        if (group) {
            // Asked again because the channel can only be opened anew while the sender still
            // belongs to the group.
            auto membership = h->groups_.GetMembershipAsync(groupId, cancel);
            if (!IsMember(co_await membership)) co_return ChatServiceResult::Fail(ChatUiStrings::NotGroupMember());
            auto open = h->groupChat_.OpenAsync(groupId, cancel);
            reopened = co_await open;
        } else {
            auto open = h->directChat_.OpenAsync(direct, cancel);
            reopened = co_await open;
        }
        if (!reopened.Success) co_return reopened;
        // From here on the channel id comes from the re-open, which may differ from the one passed
        // in; the local echo is published under it as well.
        auto resend = h->messaging_.SendAsync(reopened.ChannelId, text, channel.Kind, direct, groupId, requestId, cancel);
        auto second = co_await resend;
        if (second.Success) h->PublishOutgoingMessage(reopened.ChannelId, text, second.MessageId);
        co_return second;
    }

    static std::int64_t NowUnix(const HostPtr& h) {
        return std::chrono::duration_cast<std::chrono::seconds>(h->Now().time_since_epoch()).count();
    }

    // Moves the read boundary of a conversation in three places: the local read store, the state
    // store and the inbox. The two local ones come first, so they already hold the new boundary
    // while the inbox call is awaited, or if it fails.
    static Platform::Task<void> MarkRead(HostPtr h, std::string peer, std::string messageId, std::int64_t time,
                                         Platform::CancellationToken cancel) {
        if (IsBlank(peer) || IsBlank(messageId)) co_return;
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        Infrastructure::ChatStateStore::Conversation summary;
        // Reading can come before the conversation is listed; an entry holding just the peer is
        // made so that the boundary has a place to live.
        if (!h->state_.TryGetDirectConversation(peer, summary) || !summary) {
            summary = std::make_shared<Domain::ChatConversationModel>();
            summary->TargetUserId = peer;
            h->state_.UpsertDirectConversation(summary);
        }
        // A time below 1 means unknown, and the present moment in seconds stands in for it.
        if (time < 1) time = NowUnix(h);
        // With a stored time of 200, a mark at 150 stops here, while one at 200 still goes through
        // and may change the message id.
        if (summary->LastReadCreateTimeUnix > time) co_return;  // the boundary never moves back
        const std::string local = h->gateway_.LocalUserId().value_or("");
        // Local boundaries are kept per local user, so without a known user nothing is saved
        // there; the store and the inbox are still updated.
        if (!IsBlank(local)) h->localRead_.Save(local, peer, messageId, time);
        h->state_.MarkConversationRead(peer, messageId, time);
        std::string channel = summary->ChannelId;
        // An entry without a channel borrows the active one, as a message is normally read in the
        // open conversation.
        if (IsBlank(channel)) channel = h->state_.ActiveChannelId.value_or("");
        auto mark = h->inbox_.MarkReadAsync(peer, channel, messageId, time, cancel);
        co_await mark;
    }

    // Limits how many precise recounts run at once. One pass handles its entries in sequence, so
    // the limit matters when several passes overlap. Each acquire needs exactly one release.
    static Platform::Task<void> AcquireBackgroundSlot(HostPtr h) {
        if (h->backgroundSlots_ > 0) {
            --h->backgroundSlots_;
            co_return;
        }
        auto waiter = std::make_shared<Platform::TaskCompletionSource<void>>();
        h->backgroundWaiters_.push_back(waiter);
        auto wait = waiter->GetTask();
        co_await wait;  // the slot is handed over by the releaser
    }

    static void ReleaseBackgroundSlot(const HostPtr& h) {
        // With someone waiting, the slot passes straight over and the counter stays as it is. If
        // it was 0, it remains 0, so a newcomer cannot slip in before the waiter. Only a release
        // without waiters raises it.
        if (!h->backgroundWaiters_.empty()) {
            auto next = h->backgroundWaiters_.front();
            // Removed from the queue before it is completed, because the waiter may resume inside
            // TrySetResult and reach this queue itself.
            h->backgroundWaiters_.pop_front();
            next->TrySetResult();
            return;
        }
        ++h->backgroundSlots_;
    }

    static Platform::Task<void> BackgroundReconcile(HostPtr h, std::vector<Conversation> summaries,
                                                    Platform::CancellationToken cancel) {
        try {
            // The tests' delay gets the duration itself, while Platform::Delay gets the count
            // divided by 1000.0: 1500 becomes 1.5. An integer divisor would cut off the fraction.
            auto pause = h->DelayForTests ? h->DelayForTests(BackgroundUnreadDelay, cancel)
                                          : Platform::Delay(BackgroundUnreadDelay.count() / 1000.0, cancel);
            co_await pause;
            bool changed = false;
            for (const auto& summary : summaries) {
                if (cancel.IsCancellationRequested()) co_return;
                // Only entries that claim something unread are worth a history request; a count of
                // 0 is left as it is.
                if (!summary || IsBlank(summary->ChannelId) || summary->UnreadCount < 1) continue;
                auto slot = AcquireBackgroundSlot(h);
                co_await slot;
                if (cancel.IsCancellationRequested()) {
                    // Cancelled while it waited, the pass already owns a slot by now. Leaving
                    // without giving it back would shrink the limit for good.
                    ReleaseBackgroundSlot(h);
                    co_return;
                }
                const int before = summary->UnreadCount;
                ++h->backgroundRunning_;
                // A failure is contained per entry, so the running counter and the slot are always
                // put back and the next entry gets its turn.
                try {
                    auto precise = ReconcilePrecise(h, summary, cancel);
                    co_await precise;
                } catch (...) {
                }
                --h->backgroundRunning_;
                ReleaseBackgroundSlot(h);
                changed = changed || summary->UnreadCount != before;
            }
            // Raised once for the whole pass and only if some count really changed, which saves
            // listeners a redraw for each conversation.
            if (changed) RaiseLogged(h->ConversationsChanged, kSource, "ConversationsChanged");
        } catch (...) {
            // A cancelled pause ends the pass quietly; so does any other failure.
        }
    }

    // Replaces the guessed unread count by one taken from the newest history page. The entry is
    // changed in place, so whoever shares the pointer sees the result. The count can only cover
    // that one page.
    static Platform::Task<void> ReconcilePrecise(HostPtr h, Conversation summary, Platform::CancellationToken cancel) {
        if (!summary || IsBlank(summary->ChannelId)) co_return;
        try {
            // The local boundary may be newer than the entry's; applying it first can show that
            // all is read and spare the request.
            h->ApplyLocalReadBoundary(summary.get());
            if (IsFullyRead(summary.get())) {
                summary->UnreadCount = 0;
                co_return;
            }
            auto load = h->history_.LoadAsync(summary->ChannelId, {}, ChatConstants::HistoryPageSize, cancel);
            auto page = co_await load;
            if (page.Messages.empty()) {
                summary->UnreadCount = 0;
                co_return;
            }
            const auto ordered = Infrastructure::ChatUnreadCalculator::OrderMessages(&page.Messages);
            if (!ordered.empty()) {
                const auto& newest = ordered.back();
                // The last message only moves forward: with 300 stored, a page ending at 290
                // changes nothing, while one ending at 300 takes its place.
                if (!summary->LastMessage || newest->CreateTimeUnix >= summary->LastMessage->CreateTimeUnix)
                    summary->LastMessage = newest;
            }
            if (summary->LastMessage) summary->LastActivityUnix = summary->LastMessage->CreateTimeUnix;
            // Tested a second time because the page may have supplied the last message and a new
            // activity time, on which the answer depends.
            if (IsFullyRead(summary.get())) {
                summary->UnreadCount = 0;
                co_return;
            }
            summary->UnreadCount = Infrastructure::ChatUnreadCalculator::CountIncomingAfterBoundary(
                page.Messages, summary->LastReadMessageId, summary->LastReadCreateTimeUnix);
            // Comes after the count so that it overrides it: the conversation on screen counts as
            // read whatever the boundary says.
            if (auto active = h->state_.ActiveChannelId; active && !IsBlank(*active) && *active == summary->ChannelId)
                summary->UnreadCount = 0;
        } catch (...) {
            // What was changed before the failure stays.
        }
    }

    // ---- friends ----

    // A snapshot fetched now: the store's friends and the request count follow it.
    static void KeepSnapshot(const HostPtr& h, Services::FriendsListSnapshot snapshot, bool applyPresence) {
        h->friendsSnapshot_ = std::move(snapshot);
        h->lastFriendsRefreshUtc_ = h->Now();
        // Presence goes onto the entries before the store receives them, so the store's listeners
        // do not first see friends without their status.
        if (applyPresence) h->ApplyFriendPresence(&h->friendsSnapshot_->Mutual);
        h->state_.SetFriends(&h->friendsSnapshot_->Mutual, true);
        h->state_.SetIncomingFriendRequestCount(static_cast<int>(h->friendsSnapshot_->IncomingRequests.size()));
    }

    static Platform::Task<void> WarmFriends(HostPtr h, Platform::CancellationToken cancel) {
        auto list = h->friends_.ListAllAsync(cancel);
        auto snapshot = co_await list;
        // A failed listing keeps the snapshot and the stored friends as they were and raises no
        // event.
        if (!snapshot) co_return;
        KeepSnapshot(h, std::move(*snapshot), true);
        RaiseLogged(h->FriendsChanged, kSource, "FriendsChanged");
    }

    // Answers nothing only if the listing failed and the store has no friends either; otherwise
    // the stored list stands in for the missing one.
    static Platform::Task<std::optional<std::vector<Friend>>> RefreshFriends(HostPtr h, Platform::CancellationToken cancel) {
        auto list = h->friends_.ListAllAsync(cancel);
        auto snapshot = co_await list;
        if (!snapshot) {
            if (!h->state_.Friends().empty()) co_return h->state_.Friends();
            co_return std::nullopt;
        }
        KeepSnapshot(h, std::move(*snapshot), true);
        std::vector<std::string> ids;
        for (const auto& f : h->friendsSnapshot_->Mutual)
            if (f && f->User && !IsBlank(f->User->UserId)) ids.push_back(f->User->UserId);
        // The snapshot may be replaced while the follow runs: keep this one's list.
        std::vector<Friend> mutual = h->friendsSnapshot_->Mutual;
        if (!ids.empty()) {
            auto follow = h->statusPresence_.FollowUsersAsync(ids, cancel);
            co_await follow;
        }
        // Applied again because following the users may have brought their status in. The copied
        // list holds the same entries as the snapshot, so both get it.
        h->ApplyFriendPresence(&mutual);
        co_return mutual;
    }

    static Platform::Task<std::vector<Friend>> LoadFriends(HostPtr h, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        // Callers that arrive during a refresh wait for that one and share its result, so opening
        // several views at once costs one listing. A refresh without an answer becomes an empty
        // list.
        if (h->friendsRefreshInFlight_ && !h->friendsRefreshInFlight_->IsCompleted()) {
            auto running = *h->friendsRefreshInFlight_;
            auto result = co_await running;
            co_return result.value_or(std::vector<Friend>{});
        }
        if (!h->state_.Friends().empty() && h->Now() - h->lastFriendsRefreshUtc_ < FriendsRefreshTtl)
            co_return h->state_.Friends();
        auto refresh = RefreshFriends(h, cancel);
        // Stored before the await, since other callers can run during it and have to find the task
        // there.
        h->friendsRefreshInFlight_ = refresh;
        std::optional<std::vector<Friend>> result;
        try {
            result = co_await refresh;
        } catch (...) {
            // Clears the slot only if it still holds this very task. A newer refresh put there in
            // the meantime must stay, or later callers could not join it.
            if (h->friendsRefreshInFlight_ && h->friendsRefreshInFlight_->GetState() == refresh.GetState())
                h->friendsRefreshInFlight_.reset();
            // Passed on after the slot is cleared, so that the failure reaches this caller and the
            // next call starts a new refresh.
            throw;
        }
        if (h->friendsRefreshInFlight_ && h->friendsRefreshInFlight_->GetState() == refresh.GetState())
            h->friendsRefreshInFlight_.reset();
        co_return result.value_or(std::vector<Friend>{});
    }

    static Platform::Task<std::vector<Friend>> LoadIncomingRequests(HostPtr h, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        const auto count = [&h](const std::vector<Friend>& list) {
            const int n = static_cast<int>(list.size());
            // An unchanged number raises no badge event.
            if (n == h->state_.IncomingFriendRequestCount()) return;
            h->state_.SetIncomingFriendRequestCount(n);
            h->RaiseHubBadgeChanged();
        };
        if (h->friendsSnapshot_ && h->Now() - h->lastFriendsRefreshUtc_ < FriendsRefreshTtl) {
            count(h->friendsSnapshot_->IncomingRequests);
            co_return h->friendsSnapshot_->IncomingRequests;
        }
        auto list = h->friends_.ListAllAsync(cancel);
        auto snapshot = co_await list;
        // A failed listing gives an empty answer but leaves the stored request count alone, so the
        // badge does not drop to zero because of it.
        if (!snapshot) co_return std::vector<Friend>{};
        h->friendsSnapshot_ = std::move(*snapshot);
        h->lastFriendsRefreshUtc_ = h->Now();
        h->state_.SetFriends(&h->friendsSnapshot_->Mutual, true);
        count(h->friendsSnapshot_->IncomingRequests);
        co_return h->friendsSnapshot_->IncomingRequests;
    }

    static Platform::Task<std::optional<Domain::ChatFriendState>> Relationship(HostPtr h, std::string userId,
                                                                             Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        // With a snapshot present the server is not asked at all. That is why ChangeFriend drops
        // it after a change: the old relationship would otherwise still be answered.
        if (h->friendsSnapshot_)  // trusted whatever its age
            co_return Services::FriendsService::GetRelationshipFromSnapshot(&*h->friendsSnapshot_, userId);
        auto ask = h->friends_.GetRelationshipStateAsync(userId, cancel);
        co_return co_await ask;
    }

    static Platform::Task<std::vector<User>> Search(HostPtr h, std::string query, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        auto search = h->friends_.SearchUsersAsync(std::move(query), cancel);
        auto found = co_await search;
        // No answer and no match look the same to the caller: both give an empty list.
        co_return found.value_or(std::vector<User>{});
    }

    static Platform::Task<User> ResolveOne(HostPtr h, std::string userId, Platform::CancellationToken cancel) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        auto resolve = h->users_.ResolveAsync(userId, cancel);
        User record = co_await resolve;
        if (!record) co_return nullptr;
        // The status comes from the store, which the realtime events keep current, and replaces
        // what the record held.
        record->Presence = h->state_.GetPresence(userId);
        co_return record;
    }

    enum class FriendAction { Send, Accept, Reject, Remove, Block, Unblock };

    // One path for six actions: the switch only picks the service call, and the follow-up work
    // after a success is shared. Unlike the loading operations it does not run EnsureInitialized
    // first.
    static Platform::Task<ChatServiceResult> ChangeFriend(HostPtr h, std::string userId, FriendAction action,
                                                         Platform::CancellationToken cancel) {
        Platform::Task<ChatServiceResult> call;
        switch (action) {
            case FriendAction::Send: call = h->friends_.SendRequestAsync(userId, cancel); break;
            case FriendAction::Accept: call = h->friends_.AcceptRequestAsync(userId, cancel); break;
            case FriendAction::Reject: call = h->friends_.RejectRequestAsync(userId, cancel); break;
            case FriendAction::Remove: call = h->friends_.RemoveAsync(userId, cancel); break;
            case FriendAction::Block: call = h->block_.BlockAsync(userId, cancel); break;
            case FriendAction::Unblock: call = h->block_.UnblockAsync(userId, cancel); break;
        }
        ChatServiceResult result = co_await call;
        if (!result.Success || action == FriendAction::Unblock) co_return result;
        // Must come before the recount. With 3 requests in a recent snapshot, accepting one would
        // otherwise be counted from that snapshot and still give 3.
        h->InvalidateFriendsCache();
        if (action == FriendAction::Send) {
            auto warm = WarmFriends(h, cancel);
            co_await warm;
        } else if (action == FriendAction::Accept || action == FriendAction::Reject) {
            auto recount = RefreshIncomingFriendRequestCount(h, cancel);
            co_await recount;
        }
        RaiseLogged(h->FriendsChanged, kSource, "FriendsChanged");
        co_return result;
    }

    static Platform::Task<void> RefollowPresence(HostPtr h, Platform::CancellationToken cancel) {
        std::vector<std::string> peers;
        for (const auto& [peer, summary] : h->state_.DirectConversations())
            if (summary && !IsBlank(summary->TargetUserId)) peers.push_back(summary->TargetUserId);
        // Without conversations there is nobody to follow, and the service is not called with an
        // empty list.
        if (peers.empty()) co_return;
        auto follow = h->statusPresence_.FollowUsersAsync(std::move(peers), cancel);
        co_await follow;
    }

    // An operation whose work comes later: it initializes as its own will, then answers its neutral result.
    template <typename T>
    static Platform::Task<T> AfterInit(HostPtr h, Platform::CancellationToken cancel, T neutral) {
        auto init = EnsureInitialized(h, cancel);
        co_await init;
        co_return neutral;
    }
};

// Members are built in the order the class declares them, not in the order written here. The
// services take gateway_, users_, channels_ and state_ as arguments, so moving those declarations
// can hand a service a part that is not built yet.
ChatServiceHost::ChatServiceHost(Clock utcNow)
    : users_(gateway_),
      history_(gateway_, users_),
      messaging_(gateway_),
      directChat_(gateway_, channels_),
      groupChat_(gateway_, channels_),
      friends_(gateway_, users_),
      block_(gateway_),
      groups_(gateway_, users_),
      presence_(users_),
      notifications_(gateway_),
      inbox_(gateway_),
      statusPresence_(gateway_, state_),
      bridge_(std::make_unique<Services::ChatRealtimeBridge>(gateway_, channels_, users_)),
      utcNow_(std::move(utcNow)) {}

ChatServiceHost::~ChatServiceHost() = default;

std::chrono::system_clock::time_point ChatServiceHost::Now() const {
    // An empty clock function means system time; a supplied one lets the cache ages and message
    // times follow a controlled clock.
    return utcNow_ ? utcNow_() : std::chrono::system_clock::now();
}

void ChatServiceHost::WireEvents() {
    // A setup that failed after the wiring runs again as a whole. Without this guard each handler
    // would be subscribed twice and each message announced twice.
    if (wired_) return;
    wired_ = true;
    // The host outlives none of these: they are its own parts, and the bag drops them with it.
    wiring_ += bridge_->MessageReceived.Subscribe([this](const Message& m) { HandleBridgeMessageReceived(m); });
    wiring_ += bridge_->MessageUpdated.Subscribe([this](const Message& m) { HandleBridgeMessageUpdated(m); });
    wiring_ += bridge_->MessageRemoved.Subscribe(
        [this](const std::string& channel, const std::string& message) { HandleBridgeMessageRemoved(channel, message); });
    wiring_ += bridge_->ChannelPresence.Subscribe(
        [this](const PN::ChannelPresenceEvent& e) { presence_.HandleChannelPresence(e); });
    wiring_ += bridge_->NotificationReceived.Subscribe(
        [this](const PN::Notification& n) { HandleBridgeNotification(n, true); });
    wiring_ += bridge_->SocketDisconnected.Subscribe([this](const std::string& reason) { HandleSocketDisconnected(reason); });
    wiring_ += bridge_->SocketReconnected.Subscribe([this] { HandleSocketReconnected(); });
    // The store is written before the event goes out, so a listener that asks for the user's
    // presence gets the new one.
    wiring_ += presence_.PresenceChanged.Subscribe([this](const std::string& user, Domain::ChatPresenceStatus status) {
        state_.SetPresence(user, status);
        RaiseLogged(UserPresenceChanged, kSource, "UserPresenceChanged", user, status);
    });
    wiring_ += state_.ConversationsChanged.Subscribe(
        [this] { RaiseLogged(ConversationsChanged, kSource, "ConversationsChanged"); });
    // The badge follows each change of the conversations, since its number comes from the store as
    // well.
    wiring_ += state_.ConversationsChanged.Subscribe([this] { RaiseHubBadgeChanged(); });
    wiring_ += state_.GroupsChanged.Subscribe([this] { RaiseLogged(GroupsChanged, kSource, "GroupsChanged"); });
    wiring_ += state_.UserPresenceChanged.Subscribe([this](const std::string& user, Domain::ChatPresenceStatus status) {
        RaiseLogged(UserPresenceChanged, kSource, "UserPresenceChanged", user, status);
    });
    wiring_ += state_.NotificationReceived.Subscribe([this](const Notification& n) {
        // This raise is not wrapped by RaiseLogged, so the handler catches here; a failing
        // listener then does not break the store's own event.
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
    // The common exit for recovered messages and the sender's own echo. A null message is ignored,
    // and a standard exception from a listener is logged and goes no further.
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
    // A blank time becomes 0, which elsewhere in the host also means unknown, and the parser is
    // not asked.
    record->CreateTimeUnix = IsBlank(n->createTime) ? 0 : Infrastructure::ChatMessageMapper::ParseUnix(n->createTime);
    return record;
}

void ChatServiceHost::HandleBridgeNotification(const PN::Notification& notification, bool realtime) {
    // Only live notifications pass through here; those from the offline sync come from the
    // notification service itself and skip this step.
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
        // Empty content is read as an empty object, which then ends at the check below for want of
        // both fields. Text that is no JSON throws and is dropped by the handler.
        const auto content = nlohmann::json::parse(n.Content.empty() ? std::string("{}") : n.Content);
        if (!content.is_object()) return;
        if (auto it = content.find("message_id"); it != content.end() && it->is_string()) messageId = it->get<std::string>();
        if (auto it = content.find("create_time_unix"); it != content.end() && !it->is_null())
            time = PN::ApiCodec::ReadInt64(*it);
    } catch (...) {
        return;  // a malformed receipt says nothing
    }
    // One of the two is enough. A receipt with only a message id is raised with time 0, and one
    // with only a time is raised with an empty id.
    if (time < 1 && IsBlank(messageId)) return;
    RaiseLogged(PeerReadStateChanged, kSource, "PeerReadStateChanged", n.SenderId, messageId, time);
}

void ChatServiceHost::RaiseHubBadgeChanged() {
    RaiseLogged(HubBadgeChanged, kSource, "HubBadgeChanged");
}

// ---- initialization ----

Platform::Task<void> ChatServiceHost::EnsureInitializedAsync(Token cancel) {
    // The host must be owned by a shared pointer: shared_from_this throws otherwise, also when
    // called during construction. The same holds for the other methods that hand over to Ops.
    return Ops::EnsureInitialized(shared_from_this(), cancel);
}

Platform::Task<void> ChatServiceHost::WarmFriendsCache(Token cancel) {
    return Ops::WarmFriends(shared_from_this(), cancel);
}

void ChatServiceHost::InvalidateFriendsCache() {
    // Without a snapshot the request count, the request list and the relationship lookup all turn
    // to the server. The friends in the state store are not touched.
    friendsSnapshot_.reset();
    lastFriendsRefreshUtc_ = std::chrono::system_clock::time_point::min();
}

// ---- presence onto entries ----

void ChatServiceHost::ApplyFriendPresence(const std::vector<Friend>* friends) {
    if (!friends) return;
    for (const auto& f : *friends) {
        if (!f || !f->User || f->User->UserId.empty()) continue;
        const auto presence = state_.GetPresence(f->User->UserId);
        f->IsOnline = presence == Domain::ChatPresenceStatus::Online;
        // An unknown status is shown as offline. Only Online sets the flag above, so any other
        // known status keeps its value here with IsOnline false.
        f->User->Presence = presence == Domain::ChatPresenceStatus::Unknown ? Domain::ChatPresenceStatus::Offline : presence;
    }
}

void ChatServiceHost::ApplyGroupMemberPresence(const std::vector<std::shared_ptr<Domain::ChatGroupMemberModel>>* members) {
    if (!members) return;
    const std::string local = gateway_.LocalUserId().value_or("");
    for (const auto& m : *members) {
        // Members without an id are skipped, so an empty local id, when nobody is logged in,
        // matches no one below.
        if (!m || !m->User || m->User->UserId.empty()) continue;
        const std::string& id = m->User->UserId;
        auto presence = Domain::ChatPresenceStatus::Online;
        // The local user counts as online. For others the store decides, then the status the
        // member came with, then Offline: unknown in the store and Online on the member gives
        // Online.
        if (id != local) {
            presence = state_.GetPresence(id);
            if (presence == Domain::ChatPresenceStatus::Unknown) presence = m->Presence;
            if (presence == Domain::ChatPresenceStatus::Unknown) presence = Domain::ChatPresenceStatus::Offline;
        }
        m->Presence = presence;
        m->User->Presence = presence;
        // The user service gets the same status, so that records resolved there agree with the
        // member list.
        users_.SetPresence(id, presence);
    }
}

Platform::Task<void> ChatServiceHost::RefollowPresenceAsync(Token cancel) {
    return Ops::RefollowPresence(shared_from_this(), cancel);
}

// ---- small members ----

bool ChatServiceHost::IsAvailable() const {
    // Asks for the session and not for the socket, so chat stays available during a reconnection.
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
    // The vector is new but the entries are shared with the store: a change to one is seen there,
    // and null entries are not filtered out.
    for (const auto& [peer, summary] : state_.DirectConversations()) out.push_back(summary);
    return out;
}

// Gives a reference and not a copy. A later refresh can replace the content, so take a copy before
// holding it across an await.
const std::vector<ChatServiceHost::Friend>& ChatServiceHost::GetCachedFriends() const {
    return state_.Friends();
}

std::vector<ChatServiceHost::Message> ChatServiceHost::GetCachedChannelMessages(const std::string& channelId) const {
    return state_.GetChannelMessages(channelId);
}

void ChatServiceHost::SetChatForeground(bool active) {
    // Counts open windows instead of keeping a flag. With two open, closing one leaves 1 and the
    // chat in the foreground; a surplus close stays at 0 and cannot swallow the next open.
    chatUiForegroundDepth_ = std::max(0, chatUiForegroundDepth_ + (active ? 1 : -1));
    chatUiForeground_ = chatUiForegroundDepth_ > 0;
    // Restarts the attempts that a background run may have given up. If a run is still going,
    // ScheduleAutoReconnect ignores the call.
    if (chatUiForegroundDepth_ >= 1 && initialized_ && !gateway_.IsSocketReady()) ScheduleAutoReconnect();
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

// The order matters: reconnection is stopped before the bridge is disposed, so a disconnect
// reported during the disposal cannot start a new run. The background pass is cancelled first and
// ends at its next token check.
void ChatServiceHost::Dispose() {
    if (backgroundUnreadCts_) backgroundUnreadCts_->Cancel();
    StopReconnection();
    bridge_->Dispose();
    statusPresence_.Dispose();
}

// ---- conversations and messages ----

Platform::Task<Domain::ChatHistoryPage> ChatServiceHost::LoadMessageHistoryAsync(std::string channelId, std::string cursor,
                                                                                 int limit, Token cancel) {
    return Ops::LoadHistory(shared_from_this(), std::move(channelId), std::move(cursor), limit, cancel);
}
ChatServiceHost::Result ChatServiceHost::OpenDirectChatAsync(std::string targetUserId, Token cancel) {
    return Ops::OpenDirect(shared_from_this(), std::move(targetUserId), cancel);
}
ChatServiceHost::Result ChatServiceHost::OpenGroupChatAsync(std::string groupId, Token cancel) {
    return Ops::OpenGroup(shared_from_this(), std::move(groupId), cancel);
}
ChatServiceHost::Result ChatServiceHost::SendMessageAsync(std::string channelId, std::string text, Token cancel) {
    return Ops::Send(shared_from_this(), std::move(channelId), std::move(text), cancel);
}
ChatServiceHost::Result ChatServiceHost::EditMessageAsync(std::string channelId, std::string messageId,
                                                          std::string newText, Token cancel) {
    // Editing and deleting go straight to the messaging service, without the setup step that
    // sending has.
    return messaging_.EditAsync(std::move(channelId), std::move(messageId), std::move(newText), cancel);
}
ChatServiceHost::Result ChatServiceHost::DeleteMessageAsync(std::string channelId, std::string messageId, Token cancel) {
    return messaging_.DeleteAsync(std::move(channelId), std::move(messageId), cancel);
}

// The server's refusal is recognised by its wording, whatever the case: "You MUST JOIN first"
// matches. Send opens the channel again only on a match, so a change to this phrase changes when
// it retries.
bool ChatServiceHost::IsMustJoinChannelError(std::string_view errorText) {
    if (IsBlank(errorText)) return false;
    std::string lower(errorText);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes outside ASCII can have as plain char.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("must join") != std::string::npos;
}

// Shows the sender's own message at once by sending a built copy through the event for incoming
// ones. It only raises the event and does not itself write to the store.
void ChatServiceHost::PublishOutgoingMessage(const std::string& channelId, const std::string& text,
                                             std::string messageId) {
    if (IsBlank(channelId)) return;
    // Without a server id the message gets a local one, so that it still has an identity of its
    // own: a request id such as AB-12 becomes local-ab12.
    if (IsBlank(messageId)) {
        std::string hex = Services::ChatMessagingService::NewRequestId();
        hex.erase(std::remove(hex.begin(), hex.end(), '-'), hex.end());
        for (auto& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        messageId = "local-" + hex;
    }
    // The event exists both on the host and on the interface it implements. Only when neither has
    // a listener is building the echo pointless.
    if (MessageReceived.Count() == 0 &&
        HomeDesign::Ui_Menus::IChatApplicationService::MessageReceived.Count() == 0)
        return;
    auto echo = std::make_shared<Domain::ChatMessageModel>();
    echo->MessageId = messageId;
    echo->ChannelId = channelId;
    echo->SenderUserId = gateway_.LocalUserId().value_or("");
    echo->Text = std::string(Core::Util::Trim(text));
    echo->CreateTimeUnix = std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
    echo->State = Domain::ChatMessageState::Normal;
    echo->DeliveryStatus = Domain::ChatMessageDeliveryStatus::Sent;
    echo->IsOutgoing = true;
    HandleIncomingMessage(echo);
}

// ---- read state ----

Platform::Task<void> ChatServiceHost::MarkConversationReadAsync(std::string targetUserId, std::string messageId,
                                                                std::int64_t createTimeUnix, Token cancel) {
    return Ops::MarkRead(shared_from_this(), std::move(targetUserId), std::move(messageId), createTimeUnix, cancel);
}

// Moves an entry's boundary, which is a message id with its time, under the rule that a known
// older time never replaces a newer one. A blank id changes nothing.
void ChatServiceHost::ApplyReadBoundary(Domain::ChatConversationModel* summary, const std::string& messageId,
                                        std::int64_t time) {
    if (!summary || IsBlank(messageId)) return;
    if (IsBlank(summary->LastReadMessageId)) {
        summary->LastReadMessageId = messageId;
        if (time >= 1) summary->LastReadCreateTimeUnix = time;
        return;
    }
    if (time < 1) {
        // Without a time the two ids cannot be put in order, so the new one is taken only if the
        // stored boundary has no time either.
        if (summary->LastReadMessageId != messageId && summary->LastReadCreateTimeUnix <= 0)
            summary->LastReadMessageId = messageId;
        return;
    }
    // A stored 500 refuses 400 but accepts 500, so a different message within the same second can
    // still become the boundary.
    if (summary->LastReadCreateTimeUnix >= 1 && summary->LastReadCreateTimeUnix > time) return;
    summary->LastReadMessageId = messageId;
    summary->LastReadCreateTimeUnix = time;
}

void ChatServiceHost::ApplyLocalReadBoundary(Domain::ChatConversationModel* summary) const {
    ApplyLocalReadBoundary(summary, gateway_.LocalUserId().value_or(""));
}

// Takes the user id as an argument, so a caller that already has it need not ask the gateway
// again. Without a user, a peer or a saved boundary the entry stays as it is.
void ChatServiceHost::ApplyLocalReadBoundary(Domain::ChatConversationModel* summary, const std::string& local) const {
    if (!summary || IsBlank(summary->TargetUserId)) return;
    if (IsBlank(local)) return;
    std::string id;
    std::int64_t time = 0;
    if (localRead_.TryGetReadBoundary(local, summary->TargetUserId, id, time)) ApplyReadBoundary(summary, id, time);
}

// Two independent proofs, either of which is enough: a read time at or after the last activity,
// such as 500 against 480, or a boundary on the last message itself. The time test needs both
// values known. No entry counts as read.
bool ChatServiceHost::IsFullyRead(const Domain::ChatConversationModel* summary) {
    if (!summary) return true;
    if (summary->LastReadCreateTimeUnix >= 1 && summary->LastActivityUnix >= 1 &&
        summary->LastReadCreateTimeUnix >= summary->LastActivityUnix)
        return true;
    return summary->LastMessage && !IsBlank(summary->LastReadMessageId) &&
           summary->LastMessage->MessageId == summary->LastReadMessageId;
}

void ChatServiceHost::ApplyUnreadHeuristic(Domain::ChatConversationModel* summary) const {
    ApplyUnreadHeuristic(summary, gateway_.LocalUserId().value_or(""));
}

// Gives a count without any request, which suits whole lists. The precise pass corrects it later,
// and since that pass skips counts below 1, the guess made here also decides which entries it
// looks at.
void ChatServiceHost::ApplyUnreadHeuristic(Domain::ChatConversationModel* summary, const std::string& localUserId) const {
    if (!summary) return;
    ApplyLocalReadBoundary(summary, localUserId);
    if (IsFullyRead(summary)) {
        summary->UnreadCount = 0;
        return;
    }
    // Newer activity means at least one unread: read at 100 and active at 150 turns 0 into 1,
    // while an existing 4 stays 4. With both times at 0 nothing is claimed.
    if (summary->UnreadCount < 1 && summary->LastActivityUnix > summary->LastReadCreateTimeUnix) summary->UnreadCount = 1;
    if (auto active = state_.ActiveChannelId; active && !IsBlank(*active) && *active == summary->ChannelId)
        summary->UnreadCount = 0;
}

void ChatServiceHost::ScheduleBackgroundUnreadPreciseReconcile(std::vector<Conversation> summaries) {
    if (summaries.empty()) return;
    // A new list replaces the pass before it. The old one is cancelled, normally still in its
    // opening delay, so quick refreshes in a row lead to one round of history requests.
    if (backgroundUnreadCts_) backgroundUnreadCts_->Cancel();
    backgroundUnreadCts_.emplace();
    auto pass = Ops::BackgroundReconcile(shared_from_this(), std::move(summaries), backgroundUnreadCts_->Token());
    (void)pass;
}

Platform::Task<void> ChatServiceHost::ReconcileUnreadPreciseAsync(Conversation summary, Token cancel) {
    return Ops::ReconcilePrecise(shared_from_this(), std::move(summary), cancel);
}

// ---- operations that later parts fill: their neutral results ----

Platform::Task<std::vector<ChatServiceHost::Friend>> ChatServiceHost::LoadFriendsAsync(Token cancel) {
    return Ops::LoadFriends(shared_from_this(), cancel);
}
Platform::Task<std::vector<ChatServiceHost::Friend>> ChatServiceHost::LoadIncomingFriendRequestsAsync(Token cancel) {
    return Ops::LoadIncomingRequests(shared_from_this(), cancel);
}
Platform::Task<std::vector<ChatServiceHost::User>> ChatServiceHost::SearchUsersAsync(std::string query, Token cancel) {
    return Ops::Search(shared_from_this(), std::move(query), cancel);
}
Platform::Task<std::optional<Domain::ChatFriendState>> ChatServiceHost::GetFriendRelationshipAsync(std::string userId,
                                                                                                   Token cancel) {
    return Ops::Relationship(shared_from_this(), std::move(userId), cancel);
}
Platform::Task<ChatServiceHost::User> ChatServiceHost::ResolveUserAsync(std::string userId, Token cancel) {
    return Ops::ResolveOne(shared_from_this(), std::move(userId), cancel);
}
ChatServiceHost::Result ChatServiceHost::SendFriendRequestAsync(std::string userId, Token cancel) {
    return Ops::ChangeFriend(shared_from_this(), std::move(userId), Ops::FriendAction::Send, cancel);
}
ChatServiceHost::Result ChatServiceHost::AcceptFriendRequestAsync(std::string userId, Token cancel) {
    return Ops::ChangeFriend(shared_from_this(), std::move(userId), Ops::FriendAction::Accept, cancel);
}
ChatServiceHost::Result ChatServiceHost::RejectFriendRequestAsync(std::string userId, Token cancel) {
    return Ops::ChangeFriend(shared_from_this(), std::move(userId), Ops::FriendAction::Reject, cancel);
}
ChatServiceHost::Result ChatServiceHost::RemoveFriendAsync(std::string userId, Token cancel) {
    return Ops::ChangeFriend(shared_from_this(), std::move(userId), Ops::FriendAction::Remove, cancel);
}
ChatServiceHost::Result ChatServiceHost::BlockUserAsync(std::string userId, Token cancel) {
    return Ops::ChangeFriend(shared_from_this(), std::move(userId), Ops::FriendAction::Block, cancel);
}
ChatServiceHost::Result ChatServiceHost::UnblockUserAsync(std::string userId, Token cancel) {
    return Ops::ChangeFriend(shared_from_this(), std::move(userId), Ops::FriendAction::Unblock, cancel);
}

}  // namespace Quillmoor::Chat::Application
