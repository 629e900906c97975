/*
 * Turns JSON replies and pushes of the server into plain records. ParseObject checks and parses a
 * body, then a reader for each record picks members by name through a few small helpers, and
 * larger readers call smaller ones for nested records. The helpers set the common rule: a missing
 * or null member reads as its empty value, and a number, flag or list of the wrong type throws
 * ReplyError. A bad entry fails the whole reply, except in the user and friend lists, which can
 * skip and count it.
 */
#include <charconv>
#include <cstdint>

#include "platform/nakama/api_types.h"
#include "platform/nakama/errors.h"
#include "platform/nakama/logger.h"
#include "platform/util/base64.h"
#include "platform/util/json_depth.h"

namespace Quillmoor::Platform::Nakama::ApiCodec {

namespace {
// Accepts other types too: the number 12 reads as "12" and an object as its JSON text. A caller
// that needs a real string, such as an id, has to check the type itself.
std::string Str(const Json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();  // a JSON value where text was expected: keep it as text
}
std::int64_t Int(const Json& json, const char* name) {
    auto it = json.find(name);
    return it == json.end() || it->is_null() ? 0 : ReadInt64(*it);
}
// Returns a reference into the given JSON, or to one shared empty list, so the caller can loop
// without a copy as long as the JSON lives.
const Json& Array(const Json& json, const char* name) {
    static const Json empty = Json::array();
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return empty;  // the server leaves empty lists out
    if (!it->is_array()) throw ReplyError(std::string("\"") + name + "\" is not a list");
    return *it;
}
// Looking up a member in a value that is no object finds nothing rather than failing, so without
// this check a list or a number would read as a record full of defaults.
const Json& Object(const Json& value, const char* what) {
    if (!value.is_object()) throw ReplyError(std::string(what) + " is not an object");
    return value;
}
}  // namespace

std::int64_t ReadInt64(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        std::int64_t out = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
    }
    throw ReplyError("an integer member holds " + LogExcerpt(value.dump(), 40));
}

bool WithinDepth(std::string_view text, int maxDepth) { return Quillmoor::Platform::JsonNestsWithin(text, maxDepth); }

Json ParseObject(std::string_view body) {
    if (body.empty()) return Json::object();
    if (!WithinDepth(body)) throw ReplyError("the body nests too deeply");
    // The last argument turns exceptions off: bad text gives a discarded value, which becomes a
    // ReplyError like the other failures here.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded()) throw ReplyError("the body is not JSON: " + LogExcerpt(body, 80));
    if (!json.is_object()) throw ReplyError("the body is not a JSON object");
    return json;
}

User ReadUser(const Json& json) {
    Object(json, "a user");
    User u;
    u.id = Str(json, "id");
    u.username = Str(json, "username");
    u.displayName = Str(json, "display_name");
    // Str gives "" for a missing, a null and an empty name alike; these flags keep the difference.
    // A sent "" sets the flag, null does not. The contains test has to come first, because [] on a
    // const object needs an existing key.
    u.hasUsername = json.contains("username") && !json["username"].is_null();
    u.hasDisplayName = json.contains("display_name") && !json["display_name"].is_null();
    u.avatarUrl = Str(json, "avatar_url");
    u.langTag = Str(json, "lang_tag");
    u.location = Str(json, "location");
    u.timezone = Str(json, "timezone");
    u.metadata = Str(json, "metadata");
    // Read without Flag, so a value that is no boolean leaves the user offline instead of failing
    // the record.
    if (auto it = json.find("online"); it != json.end() && it->is_boolean()) u.online = it->get<bool>();
    u.edgeCount = Int(json, "edge_count");
    u.createTime = Str(json, "create_time");
    u.updateTime = Str(json, "update_time");
    return u;
}

Account ReadAccount(const Json& json) {
    Object(json, "the account");
    Account a;
    if (auto it = json.find("user"); it != json.end()) a.user = ReadUser(*it);
    a.wallet = Str(json, "wallet");
    a.email = Str(json, "email");
    a.customId = Str(json, "custom_id");
    for (const auto& d : Array(json, "devices")) a.deviceIds.push_back(Str(Object(d, "a device"), "id"));
    a.verifyTime = Str(json, "verify_time");
    a.disableTime = Str(json, "disable_time");
    return a;
}

std::vector<User> ReadUsers(const Json& json, int* skipped) {
    std::vector<User> out;
    for (const auto& u : Array(json, "users")) {
        Object(u, "a user");  // a list of something else is no user reply at all
        try {
            // The id is checked on the raw member, since Str would turn a numeric id into text and
            // accept it. The throw is caught just below, so such a user takes the same skip path
            // as one whose edge_count cannot be read.
            auto id = u.find("id");
            if (id == u.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
                throw ReplyError("a user without an id");
            out.push_back(ReadUser(u));
        } catch (const ReplyError&) {
            // Adds to the caller's number and does not reset it, so one counter can run over
            // several replies.
            if (skipped) ++*skipped;
        }
    }
    return out;
}

std::vector<StorageObjectAck> ReadAcks(const Json& json) {
    std::vector<StorageObjectAck> out;
    for (const auto& a : Array(json, "acks")) {
        Object(a, "an ack");
        // Filled by position: the order has to follow the fields of StorageObjectAck, where the
        // version comes before the user id.
        out.push_back({Str(a, "collection"), Str(a, "key"), Str(a, "version"), Str(a, "user_id")});
    }
    return out;
}

std::vector<StorageObject> ReadObjects(const Json& json) {
    std::vector<StorageObject> out;
    for (const auto& o : Array(json, "objects")) {
        Object(o, "a storage object");
        StorageObject s;
        s.collection = Str(o, "collection");
        s.key = Str(o, "key");
        s.userId = Str(o, "user_id");
        s.value = Str(o, "value");
        s.version = Str(o, "version");
        s.permissionRead = static_cast<int>(Int(o, "permission_read"));
        s.permissionWrite = static_cast<int>(Int(o, "permission_write"));
        s.createTime = Str(o, "create_time");
        s.updateTime = Str(o, "update_time");
        out.push_back(std::move(s));
    }
    return out;
}

StorageObjectList ReadObjectList(const Json& json) {
    return StorageObjectList{ReadObjects(json), Str(json, "cursor")};
}

LeaderboardRecord ReadRecord(const Json& json) {
    Object(json, "a leaderboard record");
    LeaderboardRecord r;
    r.leaderboardId = Str(json, "leaderboard_id");
    r.ownerId = Str(json, "owner_id");
    r.username = Str(json, "username");
    // These numbers may come as JSON numbers or as text, so 1500 and "1500" give the same score;
    // an absent one is 0, and so is an absent rank.
    r.score = Int(json, "score");
    r.subscore = Int(json, "subscore");
    r.numScore = Int(json, "num_score");
    r.maxNumScore = Int(json, "max_num_score");
    r.rank = Int(json, "rank");
    r.metadata = Str(json, "metadata");
    r.createTime = Str(json, "create_time");
    r.updateTime = Str(json, "update_time");
    r.expiryTime = Str(json, "expiry_time");
    return r;
}

LeaderboardRecordList ReadRecordList(const Json& json) {
    LeaderboardRecordList out;
    for (const auto& r : Array(json, "records")) out.records.push_back(ReadRecord(r));
    for (const auto& r : Array(json, "owner_records")) out.ownerRecords.push_back(ReadRecord(r));
    out.nextCursor = Str(json, "next_cursor");
    out.prevCursor = Str(json, "prev_cursor");
    return out;
}


namespace {
// Stricter than Str: 1 and "true" throw, and only true, false, null or absence is accepted.
bool Flag(const Json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw ReplyError(std::string("\"") + name + "\" is not a boolean");
    return it->get<bool>();
}
MatchmakerUser ReadMatchmakerUser(const Json& json) {
    Object(json, "a matchmaker user");
    MatchmakerUser u;
    if (auto p = json.find("presence"); p != json.end() && !p->is_null()) u.presence = ReadPresence(*p);
    u.partyId = Str(json, "party_id");
    // A property of another type is dropped and the rest are kept, so a numeric 5 among the string
    // properties is ignored, not turned into "5".
    if (auto sp = json.find("string_properties"); sp != json.end() && sp->is_object())
        for (auto it = sp->begin(); it != sp->end(); ++it)
            if (it->is_string()) u.stringProperties[it.key()] = it->get<std::string>();
    if (auto np = json.find("numeric_properties"); np != json.end() && np->is_object())
        for (auto it = np->begin(); it != np->end(); ++it)
            if (it->is_number()) u.numericProperties[it.key()] = it->get<double>();
    return u;
}
}  // namespace

UserPresence ReadPresence(const Json& json) {
    Object(json, "a presence");
    UserPresence p;
    p.userId = Str(json, "user_id");
    p.sessionId = Str(json, "session_id");
    p.username = Str(json, "username");
    p.persistence = Flag(json, "persistence");
    p.status = Str(json, "status");
    return p;
}

Match ReadMatch(const Json& json) {
    Object(json, "a match");
    Match m;
    m.matchId = Str(json, "match_id");
    m.authoritative = Flag(json, "authoritative");
    m.label = Str(json, "label");
    m.size = static_cast<int>(Int(json, "size"));
    for (const Json& p : Array(json, "presences")) m.presences.push_back(ReadPresence(p));
    if (auto self = json.find("self"); self != json.end() && !self->is_null()) m.self = ReadPresence(*self);
    return m;
}

MatchData ReadMatchData(const Json& json) {
    Object(json, "match data");
    MatchData d;
    d.matchId = Str(json, "match_id");
    if (auto p = json.find("presence"); p != json.end() && !p->is_null()) d.presence = ReadPresence(*p);
    d.opCode = Int(json, "op_code");
    // A push without data keeps an empty string, while data that is present must decode.
    if (auto it = json.find("data"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) throw ReplyError("\"data\" is not a string");
        // Padding may be left out: "aGk" and "aGk=" both give "hi". The bytes may include zeros,
        // so readers have to go by the length, not by a terminator.
        auto bytes = Base64Decode(it->get_ref<const std::string&>(), Base64Padding::Optional);
        if (!bytes) throw ReplyError("\"data\" is not base64");
        d.data = std::move(*bytes);
    }
    d.reliable = Flag(json, "reliable");
    return d;
}

// Neither the match id nor the token is required here; the one that was not sent reads as "",
// which lets the caller tell the two results apart.
MatchmakerMatched ReadMatchmakerMatched(const Json& json) {
    Object(json, "a matchmaker result");
    MatchmakerMatched m;
    m.ticket = Str(json, "ticket");
    m.matchId = Str(json, "match_id");
    m.token = Str(json, "token");
    for (const Json& u : Array(json, "users")) m.users.push_back(ReadMatchmakerUser(u));
    if (auto self = json.find("self"); self != json.end() && !self->is_null()) m.self = ReadMatchmakerUser(*self);
    return m;
}

// ---- chat, notifications and status ----

namespace {
// Checks before narrowing: 2147483648 throws here, where a bare cast could give a negative code.
int Int32(const Json& json, const char* name) {
    const std::int64_t v = Int(json, name);
    if (v < INT32_MIN || v > INT32_MAX) throw ReplyError(std::string("\"") + name + "\" is out of range");
    return static_cast<int>(v);
}
std::vector<UserPresence> Presences(const Json& json, const char* name) {
    std::vector<UserPresence> out;
    for (const Json& p : Array(json, name)) out.push_back(ReadPresence(p));
    return out;
}
// A template because the four channel records share these members but no base type. Names that do
// not apply to the kind of channel, and so are not sent, read as "".
template <typename T>
void ReadChannelNames(const Json& json, T& out) {
    out.roomName = Str(json, "room_name");
    out.groupId = Str(json, "group_id");
    out.userIdOne = Str(json, "user_id_one");
    out.userIdTwo = Str(json, "user_id_two");
}
}  // namespace

Channel ReadChannel(const Json& json) {
    Object(json, "a channel");
    Channel c;
    c.id = Str(json, "id");
    c.presences = Presences(json, "presences");
    if (auto self = json.find("self"); self != json.end() && !self->is_null()) c.self = ReadPresence(*self);
    ReadChannelNames(json, c);
    return c;
}

ChannelMessage ReadChannelMessage(const Json& json) {
    Object(json, "a channel message");
    ChannelMessage m;
    m.channelId = Str(json, "channel_id");
    m.messageId = Str(json, "message_id");
    m.code = Int32(json, "code");
    m.senderId = Str(json, "sender_id");
    m.username = Str(json, "username");
    m.content = Str(json, "content");
    m.createTime = Str(json, "create_time");
    m.updateTime = Str(json, "update_time");
    m.persistent = Flag(json, "persistent");
    ReadChannelNames(json, m);
    return m;
}

ChannelMessageAck ReadChannelMessageAck(const Json& json) {
    Object(json, "a channel message ack");
    ChannelMessageAck a;
    a.channelId = Str(json, "channel_id");
    a.messageId = Str(json, "message_id");
    a.code = Int32(json, "code");
    a.username = Str(json, "username");
    a.createTime = Str(json, "create_time");
    a.updateTime = Str(json, "update_time");
    a.persistent = Flag(json, "persistent");
    ReadChannelNames(json, a);
    return a;
}

ChannelMessageList ReadChannelMessageList(const Json& json) {
    Object(json, "a message list");
    ChannelMessageList out;
    for (const Json& m : Array(json, "messages")) out.messages.push_back(ReadChannelMessage(m));
    out.nextCursor = Str(json, "next_cursor");
    out.prevCursor = Str(json, "prev_cursor");
    out.cacheableCursor = Str(json, "cacheable_cursor");
    return out;
}

ChannelPresenceEvent ReadChannelPresenceEvent(const Json& json) {
    Object(json, "a channel presence event");
    ChannelPresenceEvent e;
    e.channelId = Str(json, "channel_id");
    e.joins = Presences(json, "joins");
    e.leaves = Presences(json, "leaves");
    ReadChannelNames(json, e);
    return e;
}

Status ReadStatus(const Json& json) {
    Object(json, "a status");
    return Status{Presences(json, "presences")};
}

StatusPresenceEvent ReadStatusPresenceEvent(const Json& json) {
    Object(json, "a status presence event");
    // Filled by position, joins first; swapped, arrivals would read as departures and the compiler
    // would not object.
    return StatusPresenceEvent{Presences(json, "joins"), Presences(json, "leaves")};
}

Notification ReadNotification(const Json& json) {
    Object(json, "a notification");
    Notification n;
    n.id = Str(json, "id");
    n.subject = Str(json, "subject");
    n.content = Str(json, "content");
    n.code = Int32(json, "code");
    n.senderId = Str(json, "sender_id");
    n.createTime = Str(json, "create_time");
    n.persistent = Flag(json, "persistent");
    return n;
}

std::vector<Notification> ReadNotifications(const Json& json) {
    Object(json, "a notification list");
    std::vector<Notification> out;
    for (const Json& n : Array(json, "notifications")) out.push_back(ReadNotification(n));
    return out;
}

NotificationList ReadNotificationList(const Json& json) {
    NotificationList out;
    // This call also checks that the body is an object, which is why no check stands here.
    out.notifications = ReadNotifications(json);
    out.cacheableCursor = Str(json, "cacheable_cursor");
    return out;
}

// Failures have two levels: a body or a friends member of the wrong shape throws, while whatever
// cannot be read inside one entry only adds one to skipped. The caller still gets the readable
// friends, in the order sent.
FriendList ReadFriendList(const Json& json) {
    Object(json, "the friend list");
    FriendList out;
    for (const auto& f : Array(json, "friends")) {
        try {
            Object(f, "a friend");
            auto user = f.find("user");
            auto state = f.find("state");
            // A state is required, since reading a missing one as 0 would list the entry as a
            // friend. It must be a JSON integer: "2" as text is skipped, although ReadInt64 would
            // take it.
            if (user == f.end() || !user->is_object() || state == f.end() || !state->is_number_integer()) {
                ++out.skipped;
                continue;
            }
            const std::int64_t s = state->get<std::int64_t>();
            Friend entry;
            entry.user = ReadUser(*user);
            // The order of the tests matters: an empty id is ruled out first, so the key exists
            // when [] looks it up. The type test then catches an id such as 7, which Str has
            // already turned into "7".
            if (s < 0 || s > 3 || entry.user.id.empty() || !(*user)["id"].is_string()) {
                ++out.skipped;
                continue;
            }
            entry.state = static_cast<int>(s);
            entry.updateTime = Str(f, "update_time");
            out.friends.push_back(std::move(entry));
        } catch (const ReplyError&) {
            ++out.skipped;
        }
    }
    out.cursor = Str(json, "cursor");
    return out;
}

}  // namespace Quillmoor::Platform::Nakama::ApiCodec
