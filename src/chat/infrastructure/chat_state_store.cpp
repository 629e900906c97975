/*
 * Keeps the chat's data in maps keyed by peer, group, channel and user, and raises events when
 * changes should reach listeners. Incoming messages go through UpsertMessage, which stores them
 * and then updates the unread count and preview of the summary that SummaryOfChannel finds.
 * History pages go through MergeHistoryPageReturningNew, which leaves the summaries alone.
 * Summaries are shared objects, so a change made through a looked-up pointer changes the stored
 * one. The setters reject null entries and blank keys, which lets later loops use summaries
 * without a null check.
 */
#include "chat/infrastructure/chat_state_store.h"

#include <algorithm>

#include "chat/infrastructure/chat_message_mapper.h"
#include "core/util/text.h"

namespace Quillmoor::Chat::Infrastructure {

using Core::Util::IsBlank;
using Domain::ChatPresenceStatus;

void ChatStateStore::SetFriends(const std::vector<Friend>* friends, bool) {
    friends_.clear();
    // A null list leaves the store without friends. Entries without a user are dropped below.
    if (!friends) return;
    for (const Friend& f : *friends)
        if (f && f->User) friends_.push_back(f);
}

void ChatStateStore::SetConnectionState(ChatConnectionState state) {
    // Repeating the current state raises nothing. That includes a state already written straight
    // to the public field.
    if (state == ConnectionState) return;
    ConnectionState = state;
    ConnectionStateChanged.Raise();
}

void ChatStateStore::SetActiveChannel(std::optional<std::string> channelId) {
    // An open channel gains no unread messages in UpsertMessage. Setting it does not clear a count
    // the channel already has; nullopt means no channel is open.
    ActiveChannelId = std::move(channelId);
}

void ChatStateStore::SetDirectConversations(const std::vector<Conversation>* summaries, bool notify) {
    // The list replaces the old content, and a null list empties it. If two summaries name the
    // same peer, the later one stays.
    directConversations_.clear();
    if (summaries)
        for (const Conversation& s : *summaries)
            if (s && !IsBlank(s->TargetUserId)) directConversations_[s->TargetUserId] = s;
    if (notify) ConversationsChanged.Raise();
}

void ChatStateStore::UpsertDirectConversation(const Conversation& summary) {
    if (!summary || IsBlank(summary->TargetUserId)) return;
    // The key is taken now. Changing TargetUserId on the shared object later does not move the
    // entry.
    directConversations_[summary->TargetUserId] = summary;
    ConversationsChanged.Raise();
}

bool ChatStateStore::TryGetDirectConversation(const std::string& peerUserId, Conversation& summary) const {
    auto it = directConversations_.find(peerUserId);
    if (it == directConversations_.end()) {
        // Reset on a miss, so the caller is not left with the summary of an earlier lookup.
        summary = nullptr;
        return false;
    }
    summary = it->second;
    return true;
}

void ChatStateStore::SetGroups(const std::vector<Group>* groups, bool notify) {
    groups_.clear();
    if (groups)
        for (const Group& g : *groups)
            if (g && !IsBlank(g->GroupId)) groups_[g->GroupId] = g;
    if (notify) GroupsChanged.Raise();
}

ChatStateStore::Conversation ChatStateStore::SummaryOfChannel(const std::string& channelId) const {
    // A linear scan, because summaries are keyed by peer and not by channel. If several share a
    // channel, the lowest peer id wins.
    for (const auto& [peer, s] : directConversations_)
        if (s->ChannelId == channelId) return s;
    return nullptr;
}

void ChatStateStore::UpsertMessage(const Message& message, bool incrementUnread) {
    if (!message || IsBlank(message->ChannelId) || IsBlank(message->MessageId)) return;
    MessageMap& channel = messagesByChannel_[message->ChannelId];
    // Must be read before the next line stores the message, after which every id would look known.
    const bool known = channel.count(message->MessageId) != 0;
    channel[message->MessageId] = message;
    // A known id is an update, such as an edit, and does not count again. With no active channel
    // the optional differs from any id, so the message counts.
    if (!known && incrementUnread && !message->IsOutgoing && message->ChannelId != ActiveChannelId)
        IncrementUnreadForChannel(message->ChannelId, message);
    // The message is already stored here, so listeners of ConversationsChanged can find it.
    // ChannelMessagesChanged comes last, after the summary is up to date.
    UpdateConversationPreview(message);
    ChannelMessagesChanged.Raise(message->ChannelId);
}

void ChatStateStore::IncrementUnreadForChannel(const std::string& channelId, const Message& message) {
    Conversation s = SummaryOfChannel(channelId);
    if (!s) return;
    // The message that is itself the read marker is not unread. A null message skips this test and
    // still adds one.
    if (message && !IsBlank(s->LastReadMessageId) && s->LastReadMessageId == message->MessageId) return;
    ++s->UnreadCount;
    ConversationsChanged.Raise();
}

void ChatStateStore::UpdateConversationPreview(const Message& message) {
    if (!message) return;
    Conversation s = SummaryOfChannel(message->ChannelId);
    if (!s) return;
    const auto& shown = s->LastMessage;
    // With a message of time 100 shown, another id at time 90 is ignored and one at 100 replaces
    // it. The same id always replaces, so an edit of the shown message appears whatever its time.
    if (shown && shown->MessageId != message->MessageId && message->CreateTimeUnix < shown->CreateTimeUnix) return;
    s->LastMessage = message;
    s->LastActivityUnix = message->CreateTimeUnix;
    ConversationsChanged.Raise();
}

std::vector<ChatStateStore::Message> ChatStateStore::GetChannelMessages(const std::string& channelId) const {
    std::vector<Message> out;
    // Uses find, since operator[] would add an empty channel that GetChannelIdsWithMessages then
    // lists.
    auto it = messagesByChannel_.find(channelId);
    if (it == messagesByChannel_.end()) return out;
    out.reserve(it->second.size());
    for (const auto& [id, m] : it->second) out.push_back(m);
    return out;
}

std::vector<std::string> ChatStateStore::GetChannelIdsWithMessages() const {
    std::vector<std::string> out;
    out.reserve(messagesByChannel_.size());
    for (const auto& [id, messages] : messagesByChannel_) out.push_back(id);
    return out;
}

bool ChatStateStore::TryGetLatestDisplayableMessage(const std::string& channelId, Message& message) const {
    message = nullptr;
    auto it = messagesByChannel_.find(channelId);
    if (it == messagesByChannel_.end()) return false;
    const Message* latest = nullptr;  // copied once at the end: no reference count traffic per message
    // The newest message (the last of equal times) is nearly always displayable: then it is the
    // answer with one display check instead of one per message.
    for (const auto& [id, m] : it->second)
        if (m && (!latest || m->CreateTimeUnix >= (*latest)->CreateTimeUnix)) latest = &m;
    // The second pass runs only when the newest message is not displayable. With "hi" at time 10
    // and "{}" at time 20, the first pass picks the second message and this pass returns "hi".
    if (latest && !ChatMessageMapper::ShouldDisplay(latest->get())) {
        latest = nullptr;
        for (const auto& [id, m] : it->second) {
            // The cheap time test comes before the text check. Equal times go on, so the highest
            // message id among them wins, as in the first pass.
            if (!m || (latest && m->CreateTimeUnix < (*latest)->CreateTimeUnix)) continue;
            if (ChatMessageMapper::ShouldDisplay(m.get())) latest = &m;
        }
    }
    if (!latest) return false;
    message = *latest;
    return true;
}

bool ChatStateStore::TryInferDirectPeerUserId(const std::string& channelId, const std::string& localUserId,
                                              std::string& peerUserId) const {
    peerUserId.clear();
    if (IsBlank(channelId) || IsBlank(localUserId)) return false;
    auto it = messagesByChannel_.find(channelId);
    if (it == messagesByChannel_.end()) return false;
    std::string candidate;
    for (const auto& [id, m] : it->second) {
        // Messages without a sender and the player's own say nothing about the peer. If no others
        // exist, the candidate stays empty and the call fails.
        if (!m || IsBlank(m->SenderUserId) || m->SenderUserId == localUserId) continue;
        if (candidate.empty()) candidate = m->SenderUserId;
        else if (candidate != m->SenderUserId) return false;
    }
    if (candidate.empty()) return false;
    peerUserId = candidate;
    return true;
}

void ChatStateStore::MergeHistoryPage(const std::string& channelId, const std::vector<Message>& page) {
    MergeHistoryPageReturningNew(channelId, page);
}

std::vector<ChatStateStore::Message> ChatStateStore::MergeHistoryPageReturningNew(const std::string& channelId,
                                                                                  const std::vector<Message>& page) {
    std::vector<Message> added;
    // Messages are filed under the given channel id, not under their own. Unread counts and
    // previews are not touched.
    if (page.empty() || IsBlank(channelId)) return added;
    MessageMap& channel = messagesByChannel_[channelId];
    for (const Message& m : page) {
        // Keeping the stored object preserves changes already received for it. An id repeated
        // within the page is also caught, because its first copy is stored by then.
        if (!m || IsBlank(m->MessageId) || channel.count(m->MessageId)) continue;
        channel[m->MessageId] = m;
        added.push_back(m);
    }
    // One event for the whole page, and none when nothing was new.
    if (!added.empty()) ChannelMessagesChanged.Raise(channelId);
    return added;
}

void ChatStateStore::RemoveMessage(const std::string& channelId, const std::string& messageId) {
    if (IsBlank(channelId) || IsBlank(messageId)) return;
    auto it = messagesByChannel_.find(channelId);
    // Erasing the last message keeps the channel's empty map. The summary's preview is not changed
    // here.
    if (it == messagesByChannel_.end() || it->second.erase(messageId) == 0) return;
    ChannelMessagesChanged.Raise(channelId);
}

void ChatStateStore::SetPresence(const std::string& userId, ChatPresenceStatus status) {
    if (IsBlank(userId)) return;
    presenceByUser_[userId] = status;
    // GetPresence already gives the new status to these listeners, but the summaries' TargetUser
    // still has the old one until the loop below.
    UserPresenceChanged.Raise(userId, status);
    // A copy: a subscriber may change the summaries while this runs.
    std::vector<Conversation> matching;
    // Matched by the user object's id, not by the map key; summaries without a user object are
    // skipped.
    for (const auto& [peer, s] : directConversations_)
        if (s->TargetUser && s->TargetUser->UserId == userId) matching.push_back(s);
    for (const Conversation& s : matching) {
        s->TargetUser->Presence = status;
        ConversationsChanged.Raise();
    }
}

ChatPresenceStatus ChatStateStore::GetPresence(const std::string& userId) const {
    if (IsBlank(userId)) return ChatPresenceStatus::Unknown;
    auto it = presenceByUser_.find(userId);
    return it == presenceByUser_.end() ? ChatPresenceStatus::Unknown : it->second;
}

void ChatStateStore::MarkConversationRead(const std::string& peerUserId, const std::string& messageId,
                                          std::int64_t createTimeUnix) {
    Conversation s;
    if (!TryGetDirectConversation(peerUserId, s)) return;
    if (createTimeUnix >= 1) {
        // With a boundary at 200, a call for 150 returns before it changes the id or the count,
        // while 200 passes. A call with time 0 skips this test and keeps 200.
        if (createTimeUnix < s->LastReadCreateTimeUnix) return;
        s->LastReadCreateTimeUnix = createTimeUnix;
    }
    s->LastReadMessageId = messageId;
    s->UnreadCount = 0;
    ConversationsChanged.Raise();
}

void ChatStateStore::SetDirectConversationUnread(const std::string& peerUserId, int count) {
    Conversation s;
    if (!TryGetDirectConversation(peerUserId, s)) return;
    s->UnreadCount = std::max(0, count);
    ConversationsChanged.Raise();
}

void ChatStateStore::UpdateDirectConversationPreview(const std::string& peerUserId, const Message& message) {
    Conversation s;
    if (!message || !TryGetDirectConversation(peerUserId, s)) return;
    // No time check, unlike UpdateConversationPreview, so this can also move the preview back to
    // an older message.
    s->LastMessage = message;
    s->LastActivityUnix = message->CreateTimeUnix;
    ConversationsChanged.Raise();
}

void ChatStateStore::HandleNotification(const Notification& notification) {
    if (!notification || IsBlank(notification->Id)) return;
    // The id is recorded before the event, so a listener that hands the same notification in again
    // does not start a loop. No method removes ids.
    if (!pendingNotificationIds_.insert(notification->Id).second) return;
    NotificationReceived.Raise(notification);
}

void ChatStateStore::SetIncomingFriendRequestCount(int count) {
    // Raises no event; the new count shows when it or the badge is next read.
    incomingFriendRequestCount_ = std::max(0, count);
}

int ChatStateStore::GetHubBadgeCount() const {
    int total = incomingFriendRequestCount_;
    // Clamped per summary because counts can be changed in place: 2 requests with counts 3 and -1
    // give 5, not 4.
    for (const auto& [peer, s] : directConversations_) total += std::max(0, s->UnreadCount);
    return total;
}

int ChatStateStore::CompareConversations(const Domain::ChatConversationModel* a,
                                         const Domain::ChatConversationModel* b) {
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    // A negative result puts a first. A pinned conversation with activity 100 comes before an
    // unpinned one with 500, as time only decides between equals.
    if (a->IsPinned != b->IsPinned) return a->IsPinned ? -1 : 1;
    if (a->LastActivityUnix == b->LastActivityUnix) return 0;
    return a->LastActivityUnix > b->LastActivityUnix ? -1 : 1;
}

}  // namespace Quillmoor::Chat::Infrastructure
