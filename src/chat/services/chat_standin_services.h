#pragma once
// The chat services whose work comes later (presence, status publishing, friends), with the
// members the host already calls. Each answers its neutral result: nothing to report, nothing
// published, no friends snapshot.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/domain/chat_records.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Services {

// Turns channel presence into user presence.
class ChatPresenceService {
public:
    Platform::Event<const std::string&, Domain::ChatPresenceStatus> PresenceChanged;
    void HandleChannelPresence(const Platform::Nakama::ChannelPresenceEvent&) {}
};

// Publishes the player's online status and follows others'.
class StatusPresenceService {
public:
    void EnsureSubscribed() { subscribed_ = true; }
    Platform::Task<void> PublishOnlineStatusAsync(Platform::CancellationToken = {}) { return Platform::CompletedTask(); }
    void Dispose() {
        subscribed_ = false;
        disposed_ = true;
    }
    bool IsSubscribed() const { return subscribed_; }
    bool IsDisposed() const { return disposed_; }

private:
    bool subscribed_ = false;
    bool disposed_ = false;
};

// Friends, incoming requests and relationships in one fetch.
struct FriendsListSnapshot {
    std::vector<std::shared_ptr<Domain::ChatFriendModel>> Friends;
    std::optional<std::vector<std::shared_ptr<Domain::ChatFriendModel>>> IncomingRequests;
};

class FriendsService {
public:
    Platform::Task<std::optional<FriendsListSnapshot>> ListAllAsync(Platform::CancellationToken = {}) {
        ++calls_;
        return Platform::Task<std::optional<FriendsListSnapshot>>::FromResult(std::nullopt);
    }
    int Calls() const { return calls_; }

private:
    int calls_ = 0;
};

// Groups and their membership.
class GroupManagementService {
public:
    Platform::Task<Domain::ChatGroupMembershipState> GetMembershipAsync(std::string, Platform::CancellationToken = {}) {
        return Platform::Task<Domain::ChatGroupMembershipState>::FromResult(Domain::ChatGroupMembershipState::None);
    }
};

}  // namespace Quillmoor::Chat::Services
