// Chat history and stored notifications: the part of the data the chat features keep.
// Cursors are standard base64 of a small text the server alone reads back; one it did not make
// is refused as a real server refuses an expired one.
#include <algorithm>

#include "store.h"

namespace GlimmarkServer {

namespace {

// ListMessages and ListNotifications give this same text for a malformed cursor and for one made
// for another channel or user.
const char* const kBadCursor = "Cursor is invalid or expired.";

// A decoded cursor for both lists. For notifications `channelId` holds the user id and `id` the
// padded sequence number, so (time, id) is in each case a key of the map being walked.
struct MessageCursor {
    std::string channelId;
    bool after = true;  // items later than the key
    int64_t time = 0;
    std::string id;
};

// Joins five fields with newlines before the base64 step: tag, scope, direction, time, id. Tag
// "m", scope "room", later, time 1700 and id "abc" give "m\nroom\n1\n1700\nabc". No field may hold
// a newline itself, because DecodeCursor accepts exactly five parts.
std::string EncodeCursor(const std::string& tag, const std::string& scope, bool after, int64_t time,
                         const std::string& id) {
    return Base64Encode(tag + "\n" + scope + "\n" + (after ? "1" : "0") + "\n" + std::to_string(time) + "\n" + id);
}

// Checks the form and the tag only. The scope comes back unchecked, so each caller must compare it
// with the channel or user it was asked about.
MessageCursor DecodeCursor(const std::string& tag, const std::string& text) {
    auto bytes = Base64Decode(text);
    if (!bytes) throw ApiError(kInvalidArgument, kBadCursor);
    std::vector<std::string> parts;
    size_t i = 0;
    while (true) {
        size_t j = bytes->find('\n', i);
        // The last part runs to the end of the text, so four newlines give five parts even when
        // the id after the last one is empty.
        parts.push_back(bytes->substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    if (parts.size() != 5 || parts[0] != tag || (parts[2] != "0" && parts[2] != "1"))
        throw ApiError(kInvalidArgument, kBadCursor);
    auto time = ReadInt64(Json(parts[3]));
    if (!time) throw ApiError(kInvalidArgument, kBadCursor);
    return {parts[1], parts[2] == "1", *time, parts[4]};
}

// `content` goes out as a string of JSON text, not as a nested object, and MessageFrom expects it
// back in that form. `persistent` is left out because whatever is read back counts as persistent.
Json MessageJson(const ChannelMessage& m) {
    return {{"channel_id", m.channelId}, {"message_id", m.messageId}, {"sender_id", m.senderId},
            {"username", m.username}, {"content", m.content}, {"code", m.code}, {"create_time", m.createTime},
            {"update_time", m.updateTime}, {"room_name", m.roomName}, {"group_id", m.groupId},
            {"user_id_one", m.userIdOne}, {"user_id_two", m.userIdTwo}};
}

// A message without its channel or message id throws; the other members have defaults.
// `createTime` must be read before `updateTime`, which falls back to it.
ChannelMessage MessageFrom(const Json& j) {
    ChannelMessage m;
    m.channelId = j.at("channel_id"); m.messageId = j.at("message_id"); m.senderId = j.value("sender_id", "");
    m.username = j.value("username", ""); m.content = j.value("content", "{}"); m.code = j.value("code", 0);
    m.createTime = j.value("create_time", int64_t{0}); m.updateTime = j.value("update_time", m.createTime);
    m.roomName = j.value("room_name", ""); m.groupId = j.value("group_id", "");
    m.userIdOne = j.value("user_id_one", ""); m.userIdTwo = j.value("user_id_two", "");
    m.persistent = true;
    return m;
}

Json NotificationJson(const Notification& n) {
    return {{"id", n.id}, {"user_id", n.userId}, {"subject", n.subject}, {"content", n.content}, {"code", n.code},
            {"sender_id", n.senderId}, {"create_time", n.createTime}};
}

// Needs `id` and `user_id`. The sequence number is no part of the JSON; NotificationKeyLocked
// gives a new one when the notification is stored.
Notification NotificationFrom(const Json& j) {
    Notification n;
    n.id = j.at("id"); n.userId = j.at("user_id"); n.subject = j.value("subject", "");
    n.content = j.value("content", "{}"); n.code = j.value("code", 0); n.senderId = j.value("sender_id", "");
    n.createTime = j.value("create_time", int64_t{0});
    n.persistent = true;
    return n;
}

}  // namespace

// Fills both maps under one lock: the history, ordered by time and then message id, and the index
// from message id to that key. The two must change together, since updates and removals reach a
// message through the index. `persistent` is not looked at here, so the caller decides what is
// worth storing.
void Store::AddMessage(const ChannelMessage& message) {
    std::lock_guard lock(mutex_);
    MessageKey key{message.createTime, message.messageId};
    messages_[message.channelId][key] = message;
    messageKeys_[message.messageId] = key;
    TouchLocked();
}

// The index covers all channels, so the key it gives is then looked up in the named channel; a
// message that lives elsewhere is not found there. Only content and update time change. The create
// time is part of the map key and must stay as it is.
std::optional<ChannelMessage> Store::UpdateMessage(const std::string& channelId, const std::string& messageId,
                                                   const std::string& senderId, const std::string& content,
                                                   int64_t now) {
    std::lock_guard lock(mutex_);
    auto key = messageKeys_.find(messageId);
    auto channel = messages_.find(channelId);
    if (key == messageKeys_.end() || channel == messages_.end()) return std::nullopt;
    auto it = channel->second.find(key->second);
    // Another sender's message gives the same answer as a missing one.
    if (it == channel->second.end() || it->second.senderId != senderId) return std::nullopt;
    it->second.content = content;
    it->second.updateTime = now;
    TouchLocked();
    return it->second;
}

std::optional<ChannelMessage> Store::RemoveMessage(const std::string& channelId, const std::string& messageId,
                                                   const std::string& senderId) {
    std::lock_guard lock(mutex_);
    auto key = messageKeys_.find(messageId);
    auto channel = messages_.find(channelId);
    if (key == messageKeys_.end() || channel == messages_.end()) return std::nullopt;
    auto it = channel->second.find(key->second);
    if (it == channel->second.end() || it->second.senderId != senderId) return std::nullopt;
    // Copied first, because the erase below destroys the stored message that the caller gets back.
    ChannelMessage gone = it->second;
    channel->second.erase(it);
    messageKeys_.erase(key);
    if (channel->second.empty()) messages_.erase(channel);
    TouchLocked();
    return gone;
}

// Pages through one channel, oldest first when `forward`, else newest first. The cursor's own
// direction decides which way to walk from its key, and the result is then put into the request's
// order. A channel with no history gives an empty page, not an error.
MessagePage Store::ListMessages(const std::string& channelId, int limit, bool forward,
                                const std::string& cursor) const {
    std::optional<MessageCursor> from;
    if (!cursor.empty()) {
        from = DecodeCursor("m", cursor);
        if (from->channelId != channelId) throw ApiError(kInvalidArgument, kBadCursor);
    }
    std::lock_guard lock(mutex_);
    MessagePage page;
    auto channel = messages_.find(channelId);
    if (channel == messages_.end()) return page;
    const auto& history = channel->second;
    // Walk away from the cursor (or from the end `forward` starts at), nearest first.
    bool walkLater = from ? from->after : forward;
    // Pointers into the history, valid only while the lock is held; the page gets copies.
    std::vector<const ChannelMessage*> found;
    auto take = [&](auto begin, auto end) {
        // Collects up to one more than `limit`, to learn whether anything remains. With limit 2
        // and five messages it takes three, and the third only sets `more`.
        for (auto it = begin; it != end && found.size() <= static_cast<size_t>(limit); ++it) found.push_back(&it->second);
    };
    if (walkLater) {
        // upper_bound steps past the cursor's own message, and lower_bound in the other branch
        // stops short of it, so neither repeats it. Both still find the right place when that
        // message has since been removed.
        auto begin = from ? history.upper_bound({from->time, from->id}) : history.begin();
        take(begin, history.end());
    } else {
        auto end = from ? history.lower_bound({from->time, from->id}) : history.end();
        take(std::make_reverse_iterator(end), history.rend());
    }
    bool more = found.size() > static_cast<size_t>(limit);
    // The extra item is the one farthest from the start of the walk, so it must go before the list
    // is reversed.
    if (more) found.pop_back();
    // Take messages 1 to 5, forward, limit 2, and the previous cursor of page {3, 4}. It points
    // before 3, so the walk finds 2, 1 and the reversal gives 1, 2.
    bool reversed = walkLater != forward;  // a previous page, read back towards the request's order
    if (reversed) std::reverse(found.begin(), found.end());
    for (const ChannelMessage* m : found) page.messages.push_back(*m);
    if (page.messages.empty()) return page;
    const ChannelMessage& first = page.messages.front();
    const ChannelMessage& last = page.messages.back();
    // On a reversed page the cursor's item lies after the last message, so a next page is taken as
    // given and `more` speaks for the front. Otherwise `more` speaks for the end, and having come
    // from a cursor means there is something before.
    bool moreAfterLast = reversed ? true : more;
    bool moreBeforeFirst = reversed ? more : from.has_value();
    if (moreAfterLast) page.nextCursor = EncodeCursor("m", channelId, forward, last.createTime, last.messageId);
    if (moreBeforeFirst) page.prevCursor = EncodeCursor("m", channelId, !forward, first.createTime, first.messageId);
    // The newest message is last in a forward page and first in a backward one. The cacheable
    // cursor always points later than it, so a client can come back for what arrived since.
    const ChannelMessage& newest = forward ? last : first;
    page.cacheableCursor = EncodeCursor("m", channelId, true, newest.createTime, newest.messageId);
    return page;
}

// Uses up a sequence number on each call, so it must be called once per stored notification and
// with the lock held.
Store::MessageKey Store::NotificationKeyLocked(const Notification& n) {
    std::string seq = std::to_string(++notificationSeq_);
    // The number is compared as text, where "10" would sort before "9". Padding to 20 digits, the
    // length of the largest uint64_t, makes text order equal number order.
    return {n.createTime, std::string(20 - seq.size(), '0') + seq};
}

void Store::AddNotifications(const std::vector<Notification>& notifications) {
    std::lock_guard lock(mutex_);
    for (const Notification& n : notifications)
        if (n.persistent) notifications_[n.userId][NotificationKeyLocked(n)] = n;
    TouchLocked();
}

// Goes from oldest to newest only. An empty cursor starts at the oldest stored notification.
NotificationPage Store::ListNotifications(const std::string& userId, int limit,
                                          const std::string& cacheableCursor) const {
    std::optional<MessageCursor> from;
    if (!cacheableCursor.empty()) {
        from = DecodeCursor("n", cacheableCursor);
        if (from->channelId != userId) throw ApiError(kInvalidArgument, kBadCursor);
    }
    std::lock_guard lock(mutex_);
    NotificationPage page;
    page.cacheableCursor = cacheableCursor;  // nothing newer: the caller keeps its place
    auto mine = notifications_.find(userId);
    if (mine == notifications_.end()) return page;
    auto it = from ? mine->second.upper_bound({from->time, from->id}) : mine->second.begin();
    for (; it != mine->second.end() && page.notifications.size() < static_cast<size_t>(limit); ++it) {
        page.notifications.push_back(it->second);
        // Moved along with each item, so it ends at the last one returned. It is built from the
        // map key, whose second half is the sequence number and not the notification's id.
        page.cacheableCursor = EncodeCursor("n", userId, true, it->first.first, it->first.second);
    }
    return page;
}

void Store::DeleteNotifications(const std::string& userId, const std::vector<std::string>& ids) {
    std::lock_guard lock(mutex_);
    auto mine = notifications_.find(userId);
    if (mine == notifications_.end()) return;
    // The map is ordered by time and sequence, so finding ids takes a walk over the user's whole
    // list. Another user's notification with a listed id is not touched.
    for (auto it = mine->second.begin(); it != mine->second.end();) {
        if (std::find(ids.begin(), ids.end(), it->second.id) != ids.end()) it = mine->second.erase(it);
        else ++it;
    }
    if (mine->second.empty()) notifications_.erase(mine);
    TouchLocked();
}

size_t Store::MessageCount() const {
    std::lock_guard lock(mutex_);
    return messageKeys_.size();
}

void Store::ChatToJsonLocked(Json& state) const {
    Json& messages = state["messages"] = Json::array();
    for (const auto& [channel, history] : messages_)
        for (const auto& [key, m] : history) messages.push_back(MessageJson(m));
    Json& notifications = state["notifications"] = Json::array();
    for (const auto& [user, mine] : notifications_)
        for (const auto& [key, n] : mine) notifications.push_back(NotificationJson(n));
}

// Replaces all chat data; the caller holds the lock.
void Store::ChatFromJsonLocked(const Json& state) {
    messages_.clear();
    messageKeys_.clear();
    notifications_.clear();
    for (const Json& j : state.value("messages", Json::array())) {
        ChannelMessage m = MessageFrom(j);
        MessageKey key{m.createTime, m.messageId};
        // The index entry is written first, since the next line moves the message away.
        messageKeys_[m.messageId] = key;
        messages_[m.channelId][key] = std::move(m);
    }
    // Numbering starts again from 1 in the order of the saved list. ChatToJsonLocked writes each
    // user's notifications in key order, so those with equal times keep their order.
    notificationSeq_ = 0;
    for (const Json& j : state.value("notifications", Json::array())) {
        Notification n = NotificationFrom(j);
        notifications_[n.userId][NotificationKeyLocked(n)] = n;
    }
}

// Seeds name times in seconds; a missing one is the store's now.
void Store::ChatSeed(const Json& seed) {
    // Works on a copy of each entry, so the missing time and the content text can be filled in. A
    // seed gives content as an object, while MessageFrom reads a string, hence the dump.
    for (Json j : seed.value("messages", Json::array())) {
        if (!j.contains("create_time")) j["create_time"] = clock_();
        if (j.contains("content") && j["content"].is_object()) j["content"] = j["content"].dump();
        // AddMessage takes the lock itself, so this method must be called without it.
        AddMessage(MessageFrom(j));
    }
    std::vector<Notification> notifications;
    for (Json j : seed.value("notifications", Json::array())) {
        if (!j.contains("create_time")) j["create_time"] = clock_();
        if (j.contains("content") && j["content"].is_object()) j["content"] = j["content"].dump();
        notifications.push_back(NotificationFrom(j));
    }
    // AddNotifications moves the revision even for an empty list, so it is skipped when the seed
    // has none.
    if (!notifications.empty()) AddNotifications(notifications);
}

}  // namespace GlimmarkServer
