#pragma once
// The records of the server's HTTP API that the client reads and writes. int64 members travel as
// decimal strings and are read into integers; stored values and metadata stay JSON text.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform::Nakama {

using Json = nlohmann::json;

struct User {
    std::string id, username, displayName, avatarUrl, langTag, location, timezone;
    // Whether the reply held the name at all (the server leaves an empty display name out).
    bool hasUsername = false, hasDisplayName = false;
    std::string metadata;  // JSON text
    bool online = false;
    std::int64_t edgeCount = 0;
    std::string createTime, updateTime;
};

struct Account {
    User user;
    std::string wallet;  // JSON text
    std::string email, customId;
    std::vector<std::string> deviceIds;
    std::string verifyTime, disableTime;
};

// Only the fields given are sent.
struct AccountUpdate {
    std::optional<std::string> username, displayName, avatarUrl, langTag, location, timezone;
};

struct StorageObjectId {
    std::string collection, key;
    std::string userId;   // read: the owner (empty: none sent)
    std::string version;  // delete: only when it matches (empty: none sent)
};

struct WriteStorageObject {
    std::string collection, key;
    std::string value;    // JSON text
    std::string version;  // empty: none sent; "*": only when absent
    std::optional<int> permissionRead, permissionWrite;
};

struct StorageObjectAck {
    std::string collection, key, version, userId;
};

struct StorageObject {
    std::string collection, key, userId, value, version;
    int permissionRead = 0, permissionWrite = 0;
    std::string createTime, updateTime;
};

struct StorageObjectList {
    std::vector<StorageObject> objects;
    std::string cursor;
};

struct LeaderboardRecord {
    std::string leaderboardId, ownerId, username;
    std::int64_t score = 0, subscore = 0, numScore = 0, maxNumScore = 0, rank = 0;
    std::string metadata;  // JSON text
    std::string createTime, updateTime, expiryTime;
};

struct LeaderboardRecordList {
    std::vector<LeaderboardRecord> records, ownerRecords;
    std::string nextCursor, prevCursor;
};

struct HealthCheck {
    long status = 0;
    std::string date;  // the "Date" header, as sent
};

struct RpcResult {
    std::string id, payload;
};

// ---- realtime: matches and the matchmaker (members the server leaves out read as zero/false) ----
struct UserPresence {
    std::string userId, sessionId, username;
    bool persistence = false;
    std::string status;
};

struct Match {
    std::string matchId;
    bool authoritative = false;
    std::string label;
    int size = 0;  // the others in the match, self not counted
    std::vector<UserPresence> presences;
    UserPresence self;
};

// One match_data push; `data` holds the decoded bytes.
struct MatchData {
    std::string matchId;
    std::optional<UserPresence> presence;  // none for a broadcast of the server
    std::int64_t opCode = 0;
    std::string data;
    bool reliable = false;
};

struct MatchmakerUser {
    UserPresence presence;
    std::string partyId;
    std::map<std::string, std::string> stringProperties;
    std::map<std::string, double> numericProperties;
};

// The matchmaker's result: a match id (authoritative match made by a hook) or a token.
struct MatchmakerMatched {
    std::string ticket, matchId, token;
    std::vector<MatchmakerUser> users;
    MatchmakerUser self;
};

struct MatchmakerTicket {
    std::string ticket;
};

struct MatchmakerAdd {
    int minCount = 2, maxCount = 2;
    std::string query = "*";
    std::map<std::string, std::string> stringProperties;
    std::map<std::string, double> numericProperties;
    std::optional<int> countMultiple;
};

// ---- chat, notifications and status (members the server leaves out read as zero/false/"") ----
enum class ChannelType { Room = 1, DirectMessage = 2, Group = 3 };

// A joined channel: the others present (self not listed) and the caller's own presence. Rooms
// carry their name, groups the group id, direct channels both user ids.
struct Channel {
    std::string id;
    std::vector<UserPresence> presences;
    UserPresence self;
    std::string roomName, groupId, userIdOne, userIdTwo;
};

// A message as pushed and as listed in history; `content` is JSON text. Code 0 a message, 1 an
// edit, 2 a removal, higher codes the server's own notes.
struct ChannelMessage {
    std::string channelId, messageId;
    int code = 0;
    std::string senderId, username, content, createTime, updateTime;
    bool persistent = false;
    std::string roomName, groupId, userIdOne, userIdTwo;
};

// The answer to a send, edit or removal: no sender and no content.
struct ChannelMessageAck {
    std::string channelId, messageId;
    int code = 0;
    std::string username, createTime, updateTime;
    bool persistent = false;
    std::string roomName, groupId, userIdOne, userIdTwo;
};

struct ChannelMessageList {
    std::vector<ChannelMessage> messages;
    std::string nextCursor, prevCursor, cacheableCursor;
};

struct ChannelPresenceEvent {
    std::string channelId;
    std::vector<UserPresence> joins, leaves;
    std::string roomName, groupId, userIdOne, userIdTwo;
};

// The answer to a follow: one presence per online socket of the followed users.
struct Status {
    std::vector<UserPresence> presences;
};

struct StatusPresenceEvent {
    std::vector<UserPresence> joins, leaves;
};

struct Notification {
    std::string id, subject, content;  // content: JSON text
    int code = 0;
    std::string senderId, createTime;
    bool persistent = false;
};

// One relation of the caller: 0 friends, 1 invite sent, 2 invite received, 3 blocked.
struct Friend {
    User user;
    int state = 0;
    std::string updateTime;
};

struct FriendList {
    std::vector<Friend> friends;
    std::string cursor;
    int skipped = 0;  // entries left out: no user or id, a state outside 0-3, wrongly typed members
};

// A group as the server lists it.
struct Group {
    std::string id, creatorId, name, description, langTag, metadata, avatarUrl;
    bool open = false;
    int edgeCount = 0, maxCount = 0;
    std::string createTime, updateTime;
};

struct GroupList {
    std::vector<Group> groups;
    std::string cursor;
    int skipped = 0;  // entries without an id or with wrongly typed members
};

// A member of a group with its state: 0 superadmin, 1 admin, 2 member, 3 join request, 4 banned.
// Any other number is kept as sent: readers decide what it means.
struct GroupUser {
    User user;
    int state = 0;
};

struct GroupUserList {
    std::vector<GroupUser> groupUsers;
    std::string cursor;
    int skipped = 0;  // entries without a user, an id or a state, or with wrongly typed members
};

struct UserGroup {
    Group group;
    int state = 0;
};

struct UserGroupList {
    std::vector<UserGroup> userGroups;
    std::string cursor;
    int skipped = 0;
};

struct NotificationList {
    std::vector<Notification> notifications;
    std::string cacheableCursor;
};

// Readers of reply bodies; they throw ReplyError on a body of the wrong shape.
namespace ApiCodec {
std::int64_t ReadInt64(const Json& value);  // a JSON number or a decimal string; throws ReplyError
Json ParseObject(std::string_view body);    // an object, or an empty object for an empty body
User ReadUser(const Json& json);
Account ReadAccount(const Json& json);
// Users without an id or with wrongly typed members are skipped and counted in `skipped`; an
// entry that is not an object fails the reply.
std::vector<User> ReadUsers(const Json& json, int* skipped = nullptr);
std::vector<StorageObjectAck> ReadAcks(const Json& json);
std::vector<StorageObject> ReadObjects(const Json& json);
StorageObjectList ReadObjectList(const Json& json);
LeaderboardRecord ReadRecord(const Json& json);
LeaderboardRecordList ReadRecordList(const Json& json);
UserPresence ReadPresence(const Json& json);
Match ReadMatch(const Json& json);
// Throws ReplyError on an op code that is no integer or data that is not base64.
MatchData ReadMatchData(const Json& json);
MatchmakerMatched ReadMatchmakerMatched(const Json& json);
Channel ReadChannel(const Json& json);
ChannelMessage ReadChannelMessage(const Json& json);
ChannelMessageAck ReadChannelMessageAck(const Json& json);
ChannelMessageList ReadChannelMessageList(const Json& json);
ChannelPresenceEvent ReadChannelPresenceEvent(const Json& json);
Status ReadStatus(const Json& json);
StatusPresenceEvent ReadStatusPresenceEvent(const Json& json);
Notification ReadNotification(const Json& json);
// The `notifications` member of a push or a listing, in order.
std::vector<Notification> ReadNotifications(const Json& json);
NotificationList ReadNotificationList(const Json& json);
// Entries that cannot be read are skipped and counted; only a body of the wrong shape throws.
FriendList ReadFriendList(const Json& json);
// Groups and group members (api_codec_groups.cpp): unreadable entries are skipped and counted.
Group ReadGroup(const Json& json);
GroupList ReadGroupList(const Json& json);
GroupUserList ReadGroupUserList(const Json& json);
UserGroupList ReadUserGroupList(const Json& json);
// Bounded nesting, checked before parsing (a deep text would otherwise exhaust the stack).
bool WithinDepth(std::string_view text, int maxDepth = 64);
}  // namespace ApiCodec

}  // namespace Quillmoor::Platform::Nakama
