#pragma once
// The server's data: accounts, storage objects, leaderboards and revoked tokens, with the rules a
// real server applies to them (permissions, owners, versions, ranks). REST handlers and the Lua
// `nk` functions both come here, so the two cannot disagree. Thread-safe; every method locks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "wire.h"

namespace GlimmarkServer {

// gRPC status codes, as the server's errors carry them.
enum Code : int {
    kOk = 0, kCancelled = 1, kUnknown = 2, kInvalidArgument = 3, kNotFound = 5, kAlreadyExists = 6,
    kPermissionDenied = 7, kInternal = 13, kUnauthenticated = 16
};

// A refusal with the code and message a real server sends.
struct ApiError : std::runtime_error {
    ApiError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

inline const std::string kSystemUserId = "00000000-0000-0000-0000-000000000000";

struct Account {
    std::string id;
    std::string username;
    std::string displayName, avatarUrl, location, timezone;
    std::string langTag = "en";
    std::string metadata = "{}";
    std::string wallet = "{}";
    std::vector<std::string> devices;
    int64_t createTime = 0, updateTime = 0;
};

// The username rule of every authenticate form and account update: 1-128 bytes of UTF-8 with no
// ASCII control character (a real server lets spaces through despite its message). Throws ApiError.
void CheckUsername(const std::string& username);

struct StorageObject {
    std::string collection, key, userId;
    std::string value;  // JSON text in its normal form
    std::string version;
    int permissionRead = 1, permissionWrite = 1;
    int64_t createTime = 0, updateTime = 0;
};

struct StorageWrite {
    std::string collection, key, userId;
    Json value;  // must be an object
    std::optional<std::string> version;  // "" or absent: any; "*": only when absent; else must match
    int permissionRead = 1, permissionWrite = 1;
};

struct StorageId {
    std::string collection, key, userId;
    std::string version;  // deletes only
};

struct StorageAck {
    std::string collection, key, version, userId;
};

struct StoragePage {
    std::vector<StorageObject> objects;
    std::string cursor;  // empty when there is nothing more
};

enum class SortOrder { Ascending, Descending };
enum class Operator { Best, Set, Increment, Decrement };

struct Leaderboard {
    std::string id;
    bool authoritative = false;
    SortOrder sortOrder = SortOrder::Descending;
    Operator op = Operator::Best;
    std::string resetSchedule;
    std::string metadata = "{}";
    int64_t createTime = 0;
};

struct LeaderboardRecord {
    std::string leaderboardId, ownerId, username;
    int64_t score = 0, subscore = 0;
    int numScore = 0;
    std::string metadata = "{}";
    int64_t createTime = 0, updateTime = 0;
    int64_t rank = 0;  // filled when read
};

struct RecordPage {
    std::vector<LeaderboardRecord> records, ownerRecords;
    std::string nextCursor, prevCursor;
};

struct ScoreWrite {
    int64_t score = 0, subscore = 0;
    std::optional<std::string> metadata;  // JSON text
    std::optional<Operator> op;           // overrides the board's
};

// A chat message as history keeps it. The channel's target members are those of its kind.
struct ChannelMessage {
    std::string channelId, messageId, senderId, username;
    std::string content;  // JSON text of an object, as sent
    int code = 0;
    int64_t createTime = 0, updateTime = 0;
    bool persistent = false;
    std::string roomName, groupId, userIdOne, userIdTwo;
};

struct MessagePage {
    std::vector<ChannelMessage> messages;
    std::string nextCursor, prevCursor, cacheableCursor;
};

struct Notification {
    std::string id, userId, subject;
    std::string content = "{}";  // JSON text of an object
    int code = 0;
    std::string senderId;
    int64_t createTime = 0;
    bool persistent = false;
};

struct NotificationPage {
    std::vector<Notification> notifications;
    std::string cacheableCursor;
};

// One relation as its owner holds it: 0 friends, 1 invite sent, 2 invite received, 3 blocked.
struct FriendEdge {
    std::string otherId;
    int state = 0;
    int64_t updateTime = 0;
    uint64_t position = 0;  // insertion order; lists sort by state, then by this
};

struct FriendPage {
    std::vector<FriendEdge> edges;
    std::string cursor;  // empty when nothing more remains
};

// A group member's place: 0 superadmin, 1 admin, 2 member, 3 join request, 4 banned.
struct GroupMember {
    int state = 2;
    uint64_t position = 0;  // arrival order; lists sort by state, then by this
    int64_t updateTime = 0;
};

struct Group {
    std::string id, creatorId, name, description, avatarUrl;
    std::string langTag = "en";
    std::string metadata = "{}";  // JSON text of an object
    bool open = false;
    int maxCount = 100;
    int64_t createTime = 0, updateTime = 0;
    uint64_t position = 0;
    std::map<std::string, GroupMember> members;  // by user id
    int EdgeCount() const;  // superadmins, admins and members
};

struct GroupCreate {
    std::string userId;  // the first superadmin
    std::string creatorId, name, description, avatarUrl, langTag, metadata;
    bool open = false;
    int maxCount = 0;  // 0: the default
};

// What a group action did to one user, for the channel's notice.
struct GroupChange {
    std::string userId;
    int noticeCode = 0;  // 3 joined, 4 added, 5 left, 6 kicked, 7 promoted, 8 banned, 9 demoted; 0 none
    bool leavesChannel = false;
};

enum class GroupJoin { Joined, Requested, Unchanged };

std::optional<Operator> ParseOperator(const Json& value);
std::optional<SortOrder> ParseSortOrder(const Json& value);

class Store {
public:
    using Clock = std::function<int64_t()>;  // seconds since the epoch
    explicit Store(Clock clock);

    // ---- accounts ----
    // The account for a device id, made with `username` (generated when empty) if `create`.
    // `created` tells which happened.
    Account AuthenticateDevice(const std::string& deviceId, bool create, const std::string& username,
                               bool* created);
    std::optional<Account> FindAccount(const std::string& userId) const;
    bool HasAccount(const std::string& userId) const;
    std::optional<Account> FindAccountByUsername(const std::string& username) const;
    struct AccountUpdate {
        std::optional<std::string> username, displayName, avatarUrl, langTag, location, timezone;
        std::optional<std::string> metadata;  // JSON text of an object
    };
    void UpdateAccount(const std::string& userId, const AccountUpdate& update);
    // Adds each changeset member (an integer) to the account's wallet in one step; a result below
    // zero refuses the whole change. Gives the wallet (updated, previous).
    std::pair<Json, Json> UpdateWallet(const std::string& userId, const Json& changeset);
    // Puts an account with a fixed id in place (seeds and tests).
    Account PutAccount(const std::string& deviceId, const std::string& userId, const std::string& username);

    // ---- storage; `caller` empty means the server itself (no permission checks) ----
    std::vector<StorageAck> WriteObjects(const std::optional<std::string>& caller,
                                         const std::vector<StorageWrite>& writes);
    std::vector<StorageObject> ReadObjects(const std::optional<std::string>& caller,
                                           const std::vector<StorageId>& ids) const;
    void DeleteObjects(const std::optional<std::string>& caller, const std::vector<StorageId>& ids);
    // `owner` empty: public objects of everyone (for a client) or every object (for the server).
    StoragePage ListObjects(const std::optional<std::string>& caller, const std::string& owner,
                            const std::string& collection, int limit, const std::string& cursor) const;

    // ---- leaderboards ----
    // False when a board with that id is already there (it is left as it was).
    bool CreateLeaderboard(const Leaderboard& board);
    std::optional<Leaderboard> FindLeaderboard(const std::string& id) const;
    // `fromClient` refuses authoritative boards.
    LeaderboardRecord WriteRecord(const std::string& boardId, const std::string& ownerId,
                                  const std::string& username, const ScoreWrite& write, bool fromClient);
    RecordPage ListRecords(const std::string& boardId, const std::vector<std::string>& ownerIds, int limit,
                           const std::string& cursor) const;
    RecordPage ListRecordsAroundOwner(const std::string& boardId, const std::string& ownerId, int limit) const;

    // ---- chat history and notifications (store_chat.cpp) ----
    void AddMessage(const ChannelMessage& message);
    // The stored message of that sender, changed; nothing when there is none.
    std::optional<ChannelMessage> UpdateMessage(const std::string& channelId, const std::string& messageId,
                                                const std::string& senderId, const std::string& content,
                                                int64_t now);
    std::optional<ChannelMessage> RemoveMessage(const std::string& channelId, const std::string& messageId,
                                                const std::string& senderId);
    // Throws ApiError on a cursor it did not make.
    MessagePage ListMessages(const std::string& channelId, int limit, bool forward, const std::string& cursor) const;
    void AddNotifications(const std::vector<Notification>& notifications);  // persistent ones
    NotificationPage ListNotifications(const std::string& userId, int limit, const std::string& cacheableCursor) const;
    void DeleteNotifications(const std::string& userId, const std::vector<std::string>& ids);
    size_t MessageCount() const;

    // ---- friend graph (store_friends.cpp) ----
    // Adds each user as a friend of `userId` with a real server's rules; gives the users to
    // notify, each with whether this add accepted their invite (else it is an invite).
    std::vector<std::pair<std::string, bool>> AddFriends(const std::string& userId, const std::vector<std::string>& ids);
    void DeleteFriends(const std::string& userId, const std::vector<std::string>& ids);
    void BlockFriends(const std::string& userId, const std::vector<std::string>& ids);
    // Throws ApiError for a cursor it did not make or one made for another filter.
    FriendPage ListFriends(const std::string& userId, int limit, std::optional<int> state,
                           const std::string& cursor) const;
    std::optional<int> FriendState(const std::string& owner, const std::string& other) const;
    // Puts one edge in place as given (seeds and tests); nothing else changes.
    void PutFriendEdge(const std::string& owner, const std::string& other, int state);

    // ---- groups (store_groups.cpp); `caller` nothing means the server itself (no rights check) ----
    Group CreateGroup(const GroupCreate& create);
    std::optional<Group> FindGroup(const std::string& groupId) const;
    // Name filter: case-insensitive, "%" matches any run. Gives the page and the next cursor.
    std::pair<std::vector<Group>, std::string> ListGroups(const std::string& name, int limit,
                                                         const std::string& cursor) const;
    // (user id, state) by state, then arrival; without a state filter the banned are left out.
    std::pair<std::vector<std::pair<std::string, int>>, std::string> GroupUsers(
        const std::string& groupId, std::optional<int> state, int limit, const std::string& cursor) const;
    std::pair<std::vector<std::pair<Group, int>>, std::string> UserGroups(
        const std::string& userId, std::optional<int> state, int limit, const std::string& cursor) const;
    GroupJoin JoinGroup(const std::string& groupId, const std::string& userId);
    std::vector<GroupChange> AddGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                           const std::vector<std::string>& ids);
    std::vector<GroupChange> KickGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                            const std::vector<std::string>& ids);
    std::vector<GroupChange> BanGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                           const std::vector<std::string>& ids);
    std::vector<GroupChange> PromoteGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                               const std::vector<std::string>& ids);
    std::vector<GroupChange> DemoteGroupUsers(const std::string& groupId, const std::optional<std::string>& caller,
                                              const std::vector<std::string>& ids);
    std::vector<GroupChange> LeaveGroup(const std::string& groupId, const std::string& userId);
    void DeleteGroup(const std::string& groupId, const std::optional<std::string>& caller);
    // The user's state in the group; nothing when there is no entry.
    std::optional<int> GroupState(const std::string& groupId, const std::string& userId) const;
    // For tests: the open flag changed with no rights check.
    void SetGroupOpen(const std::string& groupId, bool open);
    // For tests and seeds: a group put in place as given, members included.
    void PutGroup(Group group);

    // ---- revoked tokens (logout) ----
    void RevokeToken(const std::string& token, int64_t expiresAt);
    bool IsRevoked(const std::string& token) const;

    // ---- persistence ----
    // The whole state; `revision` gets the revision it holds.
    Json ToJson(uint64_t* revision = nullptr) const;
    void LoadJson(const Json& state);  // throws std::runtime_error on a state it cannot read
    // Applies a seed file's accounts, storage objects, boards and records:
    // {"accounts":[{"device_id","user_id","username","wallet":{"coins":N}}],
    //  "storage":[{"collection","key","user_id","value":{…},"permission_read","permission_write"}],
    //  "leaderboards":[{"id","authoritative","sort_order":"desc","operator":"best"}],
    //  "records":[{"leaderboard_id","owner_id","username","score","subscore","metadata"}],
    //  "new_account_storage":[{"collection","key","value":{…},"permission_read","permission_write"}],
    //  "messages":[{"channel_id","message_id","sender_id","username","content":{…},"create_time"}],
    //  "notifications":[{"id","user_id","subject","content":{…},"code","sender_id","create_time"}],
    //  "friends":[{"user_id","friend_id","state"}],  (one edge each; a friendship is two)
    //  "groups":[{"id","name","description","open","max_count","members":[{"user_id","state"}]}]}
    // The last are written for every account a device login creates from then on (owned by it),
    // so an operator's record for a player can be tried with a fresh install.
    void ApplySeed(const Json& seed);
    // Grows with every change; the server saves when it moved. Takes no lock.
    uint64_t Revision() const;

    size_t AccountCount() const;
    size_t ObjectCount() const;

private:
    std::vector<StorageWrite> newAccountStorage_;
    using ObjectKey = std::tuple<std::string, std::string, std::string>;  // collection, key, user
    std::string NewUsernameLocked() const;
    std::vector<LeaderboardRecord> RankedLocked(const std::string& boardId) const;
    void TouchLocked() { revision_.fetch_add(1, std::memory_order_release); }
    void ChatToJsonLocked(Json& state) const;
    void ChatFromJsonLocked(const Json& state);
    void ChatSeed(const Json& seed);
    void FriendsToJsonLocked(Json& state) const;
    void FriendsFromJsonLocked(const Json& state);
    void FriendsSeed(const Json& seed);
    void PutEdgeLocked(const std::string& owner, const std::string& other, int state);
    void GroupsToJsonLocked(Json& state) const;
    void GroupsFromJsonLocked(const Json& state);
    void GroupsSeed(const Json& seed);
    Group& GroupForActionLocked(const std::string& groupId, const std::optional<std::string>& caller, int* callerState);
    void PutMemberLocked(Group& group, const std::string& userId, int state);
    using MessageKey = std::pair<int64_t, std::string>;  // create time, message id

    Clock clock_;
    mutable std::mutex mutex_;
    std::atomic<uint64_t> revision_{0};
    std::map<std::string, Account> accounts_;            // by user id
    std::map<std::string, std::string> deviceOwners_;    // device id -> user id
    std::map<std::string, std::string> usernames_;       // username -> user id
    std::map<ObjectKey, StorageObject> objects_;
    std::map<std::string, Leaderboard> boards_;
    std::map<std::string, std::map<std::string, LeaderboardRecord>> records_;  // board -> owner -> record
    std::map<std::string, int64_t> revoked_;  // token signature -> expiry
    std::map<std::string, std::map<MessageKey, ChannelMessage>> messages_;  // channel -> history
    std::map<std::string, MessageKey> messageKeys_;  // message id -> its key
    // user -> stored, by time and then arrival (a sequence number), as a real server orders them
    std::map<std::string, std::map<MessageKey, Notification>> notifications_;
    uint64_t notificationSeq_ = 0;
    std::map<std::string, std::map<std::string, FriendEdge>> edges_;  // owner -> other -> edge
    uint64_t edgeSeq_ = 0;
    std::map<std::string, Group> groups_;  // by id
    uint64_t groupSeq_ = 0;
    MessageKey NotificationKeyLocked(const Notification& n);
};

}  // namespace GlimmarkServer
