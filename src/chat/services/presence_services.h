#pragma once
// Who is online, from two sources.
//   StatusPresenceService publishes the player as "online", follows chosen users' status on the
//   realtime socket and stores what the server reports. It keeps, per followed user, the sockets
//   (session ids) the server reported present: a follow answer replaces a user's set, an event
//   removes its leaves and then adds its joins, and the user is Online while the set is not
//   empty. A status change (one event with the socket's leave and join) so stays Online, and a
//   second socket closing leaves the user Online. Follows go in requests of at most 80 ids, under
//   the server's 4,096-byte message limit; after every reconnect it publishes again and follows
//   every remembered user again. Failed requests are logged and swallowed.
//   ChatPresenceService turns joined channels' join and leave events into presence changes.
// Main thread only.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/domain/chat_enums.h"
#include "chat/infrastructure/chat_state_store.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Services {

class ChatPresenceService {
public:
    explicit ChatPresenceService(Infrastructure::ChatUserResolver users) : users_(std::move(users)) {}
    Platform::Event<const std::string&, Domain::ChatPresenceStatus> PresenceChanged;
    // Joins first, then leaves; the channel plays no part.
    void HandlePresence(const Platform::Nakama::ChannelPresenceEvent* event);
    void HandleChannelPresence(const Platform::Nakama::ChannelPresenceEvent& event) { HandlePresence(&event); }

private:
    Infrastructure::ChatUserResolver users_;
};

class StatusPresenceService {
public:
    static constexpr std::size_t FollowBatchSize = 80;

    StatusPresenceService(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatStateStore& state);
    ~StatusPresenceService();
    StatusPresenceService(const StatusPresenceService&) = delete;
    StatusPresenceService& operator=(const StatusPresenceService&) = delete;

    void EnsureSubscribed();
    Platform::Task<void> PublishOnlineStatusAsync(Platform::CancellationToken cancel = {});
    Platform::Task<void> FollowUsersAsync(std::vector<std::string> userIds, Platform::CancellationToken cancel = {});
    void Dispose();

    bool IsSubscribed() const;
    bool IsDisposed() const;
    // Every id ever followed, in id order.
    std::vector<std::string> FollowedUsers() const;
    // The sockets last known present for a user.
    std::size_t PresentSockets(const std::string& userId) const;

    // The handlers, reachable for tests and benchmarks as the socket calls them.
    void ApplyInitialPresences(const Platform::Nakama::Status* answer, const std::vector<std::string>& followed);
    void OnStatusPresence(const Platform::Nakama::StatusPresenceEvent* event);

    struct State;

private:
    std::shared_ptr<State> state_;  // coroutines and the hub's handlers hold it
};

}  // namespace Quillmoor::Chat::Services
