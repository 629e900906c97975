#pragma once
// Client: the game server's HTTP API (Nakama's REST gateway). Every call returns a Task that ends
// on the main thread: the reply, or one of the typed errors of errors.h.
//   Device login and the session refresh use Basic auth with the server key; every other call the
//   session's Bearer token. Any 2xx is success. Each request has a time limit (10 s) on the
//   injected clock, a reply cap (8 MiB) and an optional cancellation token.
//   Traces go to the logger as "Send: METHOD path" and "Received: STATUS path" (no query, no
//   headers, no tokens).
// Plain http is refused before any request unless the host is this machine or the options allow it.

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/nakama/api_types.h"
#include "platform/nakama/logger.h"
#include "platform/nakama/session.h"
#include "platform/nakama/timer_clock.h"
#include "platform/nakama/transports.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Platform::Nakama {

struct ClientOptions {
    std::string scheme = "http";  // "http" or "https"
    std::string host = "127.0.0.1";
    int port = 7350;
    std::string serverKey;
    std::string caFile;          // PEM of the authorities to trust instead of the system's (tests)
    bool allowInsecure = false;  // plain http/ws to hosts other than this machine
    std::chrono::milliseconds timeout{10000};
    std::int64_t maxReplyBytes = 8 * 1024 * 1024;
};

// One request of the HTTP API; the query is already encoded.
struct ApiRequest {
    std::string method, path, query, body;
    std::string authorization;  // the whole header value
};

struct ApiReply {
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(std::string_view name) const;
};

// Percent-encodes everything but unreserved characters (one path segment or query value).
std::string PercentEncode(std::string_view text);

// One warning line for a server function that failed: its id, the HTTP status and code (or the
// socket's kind and code) and the server's message. A cancelled call is no failure and logs nothing.
void LogRpcFailure(ILogger& logger, std::string_view id, std::exception_ptr error);

// How the latest request that ended met the server: an HTTP answer of any status, or none at all
// (no connection, a time-out). Callers use it to tell a refusal from an unreachable server.
enum class ServerContact { None, Answered, NoAnswer };

class Client {
public:
    explicit Client(ClientOptions options, std::shared_ptr<IHttpTransport> transport = nullptr,
                    std::shared_ptr<ITimerClock> clock = nullptr, std::shared_ptr<ILogger> logger = nullptr);

    const ClientOptions& Options() const { return options_; }
    std::string BaseUrl() const;

    // ---- sessions ----
    Task<Session> AuthenticateDeviceAsync(std::string deviceId,
                                          std::optional<std::string> username = std::nullopt,
                                          std::map<std::string, std::string> vars = {}, bool create = true,
                                          CancellationToken cancel = {});
    Task<Session> SessionRefreshAsync(Session session, std::map<std::string, std::string> vars = {},
                                      CancellationToken cancel = {});
    Task<void> SessionLogoutAsync(Session session, CancellationToken cancel = {});

    // ---- account and users ----
    Task<Account> GetAccountAsync(Session session, CancellationToken cancel = {});
    Task<void> UpdateAccountAsync(Session session, AccountUpdate update, CancellationToken cancel = {});
    Task<std::vector<User>> GetUsersAsync(Session session, std::vector<std::string> ids,
                                          CancellationToken cancel = {});

    Task<std::vector<User>> GetUsersByUsernameAsync(Session session, std::vector<std::string> usernames,
                                                    CancellationToken cancel = {});

    // ---- friends: by ids or user names; the server's default limit is 1000 (1-1000) ----
    Task<FriendList> ListFriendsAsync(Session session, std::optional<int> limit = std::nullopt,
                                      std::optional<int> state = std::nullopt, std::string cursor = {},
                                      CancellationToken cancel = {});
    // Sends an invite, or accepts the other user's.
    Task<void> AddFriendsAsync(Session session, std::vector<std::string> ids,
                               std::vector<std::string> usernames = {}, CancellationToken cancel = {});
    // Removes a friend, rejects or withdraws an invite, lifts the caller's block.
    Task<void> DeleteFriendsAsync(Session session, std::vector<std::string> ids,
                                  std::vector<std::string> usernames = {}, CancellationToken cancel = {});
    Task<void> BlockFriendsAsync(Session session, std::vector<std::string> ids,
                                 std::vector<std::string> usernames = {}, CancellationToken cancel = {});

    // ---- groups (client_groups.cpp); the server's default limit of a group list is 1 ----
    struct GroupCreateRequest {
        std::string name, description, avatarUrl, langTag;
        bool open = false;
        std::optional<int> maxCount;
    };
    Task<Group> CreateGroupAsync(Session session, GroupCreateRequest request, CancellationToken cancel = {});
    // `name` filters case-insensitively, "%" matching any run.
    Task<GroupList> ListGroupsAsync(Session session, std::string name = {}, std::optional<int> limit = std::nullopt,
                                    std::string cursor = {}, CancellationToken cancel = {});
    Task<GroupUserList> ListGroupUsersAsync(Session session, std::string groupId, std::optional<int> limit = std::nullopt,
                                            std::optional<int> state = std::nullopt, std::string cursor = {},
                                            CancellationToken cancel = {});
    Task<UserGroupList> ListUserGroupsAsync(Session session, std::string userId, std::optional<int> limit = std::nullopt,
                                            std::optional<int> state = std::nullopt, std::string cursor = {},
                                            CancellationToken cancel = {});
    Task<void> JoinGroupAsync(Session session, std::string groupId, CancellationToken cancel = {});
    Task<void> LeaveGroupAsync(Session session, std::string groupId, CancellationToken cancel = {});
    Task<void> DeleteGroupAsync(Session session, std::string groupId, CancellationToken cancel = {});
    // Adds users (and accepts join requests), kicks (and rejects them), bans, promotes, demotes.
    Task<void> AddGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                  CancellationToken cancel = {});
    Task<void> KickGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                   CancellationToken cancel = {});
    Task<void> BanGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                  CancellationToken cancel = {});
    Task<void> PromoteGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                      CancellationToken cancel = {});
    Task<void> DemoteGroupUsersAsync(Session session, std::string groupId, std::vector<std::string> ids,
                                     CancellationToken cancel = {});

    // ---- chat history and notifications: the server's default limit is 1, so callers give theirs ----
    // One page of a channel's stored messages; `forward` true reads oldest first.
    Task<ChannelMessageList> ListChannelMessagesAsync(Session session, std::string channelId, int limit,
                                                      bool forward, std::string cursor = {},
                                                      CancellationToken cancel = {});
    // The stored notifications; a `cacheableCursor` of an earlier list gives only newer ones.
    Task<NotificationList> ListNotificationsAsync(Session session, int limit, std::string cacheableCursor = {},
                                                  CancellationToken cancel = {});
    Task<void> DeleteNotificationsAsync(Session session, std::vector<std::string> ids,
                                        CancellationToken cancel = {});

    // ---- storage ----
    Task<std::vector<StorageObject>> ReadStorageObjectsAsync(Session session,
                                                             std::vector<StorageObjectId> ids,
                                                             CancellationToken cancel = {});
    Task<std::vector<StorageObjectAck>> WriteStorageObjectsAsync(Session session,
                                                                 std::vector<WriteStorageObject> objects,
                                                                 CancellationToken cancel = {});
    Task<void> DeleteStorageObjectsAsync(Session session, std::vector<StorageObjectId> ids,
                                         CancellationToken cancel = {});
    Task<StorageObjectList> ListStorageObjectsAsync(Session session, std::string collection,
                                                    std::string userId = {},
                                                    std::optional<int> limit = std::nullopt,
                                                    std::string cursor = {}, CancellationToken cancel = {});

    // ---- server functions: the payload goes as one JSON string, the reply's payload comes back ----
    Task<RpcResult> RpcAsync(Session session, std::string id, std::string payload,
                             CancellationToken cancel = {});

    // ---- leaderboards ----
    Task<LeaderboardRecordList> ListLeaderboardRecordsAsync(Session session, std::string leaderboardId,
                                                            std::vector<std::string> ownerIds = {},
                                                            std::optional<std::int64_t> expiry = std::nullopt,
                                                            std::optional<int> limit = std::nullopt,
                                                            std::string cursor = {},
                                                            CancellationToken cancel = {});
    Task<LeaderboardRecordList> ListLeaderboardRecordsAroundOwnerAsync(
        Session session, std::string leaderboardId, std::string ownerId,
        std::optional<int> limit = std::nullopt, CancellationToken cancel = {});

    Task<HealthCheck> HealthCheckAsync(CancellationToken cancel = {});

    // The request path every call takes: the reply of a 2xx, or the typed failure.
    Task<ApiReply> SendAsync(ApiRequest request, CancellationToken cancel = {});

    ServerContact LastContact() const { return *contact_; }

private:
    Task<void> GroupUsersActionAsync(Session session, std::string groupId, std::string action,
                                     std::vector<std::string> ids, CancellationToken cancel);
    std::string BasicAuth() const;
    static std::string BearerAuth(const Session& session);

    ClientOptions options_;
    std::shared_ptr<IHttpTransport> transport_;
    std::shared_ptr<ITimerClock> clock_;
    std::shared_ptr<ILogger> logger_;
    std::optional<std::string> refusal_;  // why the address is refused, when it is
    // Shared with requests in flight, which may end after the client is gone (main thread only).
    std::shared_ptr<ServerContact> contact_ = std::make_shared<ServerContact>(ServerContact::None);
};

}  // namespace Quillmoor::Platform::Nakama
