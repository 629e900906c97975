#pragma once
// The friend graph as the chat reads and changes it. FriendsService lists friends and requests
// (one page of 100, never more), searches users by id or user name, tells the relation with one
// user and sends, accepts, rejects and removes friendships; BlockUserService blocks and unblocks.
// A friend entry's user is the resolver's shared record, so presence written into it is seen by
// every holder. Failures of the list and search requests yield none or an empty list; failures
// of the changing requests yield a failed result with the player's text. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

using FriendEntry = std::shared_ptr<Domain::ChatFriendModel>;

// One fetch of the friend list: blocked users are in none of the three, outgoing requests only
// in the relationships.
struct FriendsListSnapshot {
    std::vector<FriendEntry> Mutual;
    std::vector<FriendEntry> IncomingRequests;
    std::map<std::string, Domain::ChatFriendState> Relationships;  // states 0-2 by user id
};

class FriendsService {
public:
    using User = std::shared_ptr<Domain::ChatUserModel>;
    using Result = Platform::Task<Domain::ChatServiceResult>;
    using Token = Platform::CancellationToken;

    FriendsService(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatUserResolver users)
        : gateway_(gateway), users_(std::move(users)) {}

    Platform::Task<std::optional<std::vector<FriendEntry>>> ListAcceptedAsync(Token cancel = {});
    Platform::Task<std::optional<std::vector<FriendEntry>>> ListIncomingRequestsAsync(Token cancel = {});
    Platform::Task<std::optional<std::vector<FriendEntry>>> ListOutgoingRequestsAsync(Token cancel = {});
    Platform::Task<std::optional<std::vector<FriendEntry>>> ListAsync(Token cancel = {}) { return ListAcceptedAsync(cancel); }
    Platform::Task<std::optional<FriendsListSnapshot>> ListAllAsync(Token cancel = {});
    Platform::Task<std::optional<std::vector<User>>> SearchUsersAsync(std::string query, Token cancel = {});
    static std::optional<Domain::ChatFriendState> GetRelationshipFromSnapshot(const FriendsListSnapshot* snapshot,
                                                                            const std::string& userId);
    Platform::Task<std::optional<Domain::ChatFriendState>> GetRelationshipStateAsync(std::string userId,
                                                                                   Token cancel = {});
    Result SendRequestAsync(std::string userId, Token cancel = {});
    Result AcceptRequestAsync(std::string userId, Token cancel = {});
    Result RejectRequestAsync(std::string userId, Token cancel = {}) { return RemoveAsync(std::move(userId), cancel); }
    Result RemoveAsync(std::string userId, Token cancel = {});

    // Snapshot fetches started, for the host's tests.
    int Calls() const { return *calls_; }

    static std::string NormalizeSearchQuery(std::string_view query);
    static std::vector<std::string> BuildUsernameSearchCandidates(const std::string& query);
    static bool LooksLikeUserId(std::string_view query);
    // The player's text for a failed add or remove.
    static std::string MapFriendError(const std::exception_ptr& failure);

private:
    Platform::Task<std::optional<std::vector<FriendEntry>>> ListFiltered(Domain::ChatFriendState state, Token cancel);

    Infrastructure::NakamaChatGateway gateway_;
    Infrastructure::ChatUserResolver users_;
    std::shared_ptr<int> calls_ = std::make_shared<int>(0);
};

class BlockUserService {
public:
    explicit BlockUserService(Infrastructure::NakamaChatGateway gateway) : gateway_(gateway) {}
    Platform::Task<Domain::ChatServiceResult> BlockAsync(std::string userId, Platform::CancellationToken cancel = {});
    Platform::Task<Domain::ChatServiceResult> UnblockAsync(std::string userId, Platform::CancellationToken cancel = {});

private:
    Infrastructure::NakamaChatGateway gateway_;
};

}  // namespace Quillmoor::Chat::Services
