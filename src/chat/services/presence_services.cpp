/*
 * Turns presence reports from the realtime socket into Online and Offline entries for users.
 * Channel events are applied directly, while status presence goes through a shared State that
 * keeps a set of session ids per user. Follow answers replace those sets, socket events edit them,
 * and both then write the result to the store. Publishing and following first make sure there is a
 * socket, then subscribe, then send; a hub reconnect runs both again. The coroutines share
 * ownership of State, while the hub and socket handlers hold it weakly.
 */
#include "chat/services/presence_services.h"

#include <algorithm>

#include "chat/chat_constants.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "platform/nakama/errors.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Chat::Services {

namespace SpPN = Platform::Nakama;
using SpStatus = Domain::ChatPresenceStatus;

namespace {

constexpr std::string_view kStatusPresenceSource = "StatusPresenceService";

// Looked up again at each use, so a hub destroyed between two events is never called; callers
// treat null as "not now".
Nakama::NakamaController* StatusPresenceLiveHub() {
    auto* hub = Nakama::NakamaController::Instance();
    return hub && !hub->IsDestroyed() ? hub : nullptr;
}

void StatusPresenceWarn(const std::string& what) {
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, kStatusPresenceSource, what);
}

}  // namespace

// ---- channel presence ----

void ChatPresenceService::HandlePresence(const SpPN::ChannelPresenceEvent* event) {
    if (!event) return;
    // The server never puts a join and a leave in one channel event, so the order decides nothing.
    for (const auto& p : event->joins) {
        if (p.userId.empty()) continue;
        // The user entry is written before the event is raised, so a listener that reads it back
        // sees the new value.
        users_.SetPresence(p.userId, SpStatus::Online);
        PresenceChanged.Raise(p.userId, SpStatus::Online);
    }
    for (const auto& p : event->leaves) {
        if (p.userId.empty()) continue;
        // No sessions are counted on this path: a single leave makes the user Offline.
        users_.SetPresence(p.userId, SpStatus::Offline);
        PresenceChanged.Raise(p.userId, SpStatus::Offline);
    }
}

// ---- status presence ----

struct StatusPresenceService::State {
    Infrastructure::NakamaChatGateway gateway;
    Infrastructure::ChatStateStore* store = nullptr;  // cleared when the service goes
    std::set<std::string> followedUsers;               // only grows
    std::map<std::string, std::set<std::string>> socketsByUser;  // user -> present session ids
    bool subscribed = false;
    bool disposed = false;
    Nakama::NakamaController* hub = nullptr;
    Platform::Connection hubConnected;
    Platform::Connection socketConnection;

    // Derives the stored status from the session set, so the set has to be updated before this is
    // called. A user without an entry counts as Offline. Once the destructor has cleared the store
    // pointer this does nothing, which lets a coroutine still in flight finish.
    void Store(const std::string& userId) {
        if (!store || Core::Util::IsBlank(userId)) return;
        auto it = socketsByUser.find(userId);
        const bool online = it != socketsByUser.end() && !it->second.empty();
        store->SetPresence(userId, online ? SpStatus::Online : SpStatus::Offline);
    }
};

namespace {

using SpState = StatusPresenceService::State;
using SpStatePtr = std::shared_ptr<SpState>;

// The answer is the full truth for the ids that were asked about. With a and b followed and an
// answer listing only a with sessions s1 and s2, a gets both and goes Online, while b gets an
// empty set and goes Offline. A null answer therefore sets all the followed ids Offline, and rows
// for ids outside the list are ignored.
void StatusApplyAnswer(SpState& s, const SpPN::Status* answer, const std::vector<std::string>& followed) {
    if (followed.empty()) return;
    std::map<std::string, std::set<std::string>> present;
    if (answer)
        for (const auto& p : answer->presences)
            if (!p.userId.empty()) present[p.userId].insert(p.sessionId);
    for (const auto& id : followed) {
        if (Core::Util::IsBlank(id)) continue;
        auto it = present.find(id);
        s.socketsByUser[id] = it == present.end() ? std::set<std::string>{} : it->second;
        s.Store(id);
    }
}

// Edits the sets instead of replacing them. From {s1, s2}, a leave of s1 gives {s2} and the user
// stays Online; a leave of s2 then gives {} and Offline.
void StatusApplyEvent(SpState& s, const SpPN::StatusPresenceEvent* event) {
    if (!event) return;
    // The store is written once per user, after both passes. Writing during the leaves would show
    // a user Offline for a moment in the middle of a plain status change.
    std::vector<std::string> touched;
    const auto touch = [&touched](const std::string& id) {
        if (std::find(touched.begin(), touched.end(), id) == touched.end()) touched.push_back(id);
    };
    // Leaves first: a status change is the leave of the old presence and the join of the new one.
    for (const auto& p : event->leaves) {
        if (p.userId.empty()) continue;
        // A leave for a user not seen before creates an empty entry, which is stored as Offline.
        s.socketsByUser[p.userId].erase(p.sessionId);
        touch(p.userId);
    }
    for (const auto& p : event->joins) {
        if (p.userId.empty()) continue;
        s.socketsByUser[p.userId].insert(p.sessionId);
        touch(p.userId);
    }
    for (const auto& id : touched) s.Store(id);
}

void StatusAttachHandler(const SpStatePtr& s, const std::shared_ptr<SpPN::Socket>& socket) {
    if (!socket) return;
    // Removed before it is added, so one socket never carries the handler twice.
    s->socketConnection.Disconnect();
    // The handler holds State weakly, so a live socket does not keep it in memory after its owners
    // are gone.
    std::weak_ptr<SpState> weak = s;
    s->socketConnection = socket->OnStatusPresence([weak](const SpPN::StatusPresenceEvent& e) {
        if (auto state = weak.lock()) StatusApplyEvent(*state, &e);
    });
}

void StatusSubscribe(const SpStatePtr& s);

// The ids in requests of at most FollowBatchSize, each answer applied as it comes.
Platform::Task<void> StatusFollowInBatches(SpStatePtr s, std::vector<std::string> ids) {
    // The last batch is cut short by the min: 200 ids go out as 0 to 80, 80 to 160 and 160 to 200.
    for (std::size_t start = 0; start < ids.size(); start += StatusPresenceService::FollowBatchSize) {
        const std::size_t end = std::min(ids.size(), start + StatusPresenceService::FollowBatchSize);
        std::vector<std::string> batch(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                       ids.begin() + static_cast<std::ptrdiff_t>(end));
        // Fetched for each batch, because the socket may have changed during the previous wait.
        // Without one the remaining batches are dropped; their ids are already remembered for the
        // next reconnect.
        auto socket = s->gateway.Socket();
        if (!socket) co_return;
        try {
            auto follow = socket->FollowUsersAsync(batch);
            const SpPN::Status answer = co_await follow;
            StatusApplyAnswer(*s, &answer, batch);
        } catch (const SpPN::CancelledError&) {
            // Cancellation ends the whole run, while another failure costs only its own batch and
            // the loop goes on.
            throw;
        } catch (const std::exception& e) {
            StatusPresenceWarn(std::string("a status follow failed: ") + e.what());
        }
    }
}

Platform::Task<void> StatusPublishOnline(SpStatePtr s, Platform::CancellationToken cancel) {
    auto ensure = s->gateway.EnsureSocketAsync(cancel);
    if (!co_await ensure) co_return;
    // Subscribing after the socket is ensured lets the presence handler be attached to it before
    // anything is sent.
    StatusSubscribe(s);
    auto socket = s->gateway.Socket();
    if (!socket) co_return;
    try {
        auto update = socket->UpdateStatusAsync(std::string(ChatConstants::OnlineStatusMessage));
        co_await update;
    } catch (const SpPN::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        StatusPresenceWarn(std::string("publishing the online status failed: ") + e.what());
    }
}

Platform::Task<void> StatusFollowUsers(SpStatePtr s, std::vector<std::string> userIds, Platform::CancellationToken cancel) {
    auto ensure = s->gateway.EnsureSocketAsync(cancel);
    if (!co_await ensure) co_return;  // not remembered either: the owner asks again
    StatusSubscribe(s);
    std::vector<std::string> list;
    for (auto& id : userIds) {
        if (Core::Util::IsBlank(id)) continue;
        // Remembered before the request goes out, so an id whose follow fails is still followed
        // again after a reconnect.
        s->followedUsers.insert(id);
        list.push_back(std::move(id));
    }
    if (list.empty()) co_return;
    auto follow = StatusFollowInBatches(s, std::move(list));
    co_await follow;
}

Platform::Task<void> StatusRefollowAll(SpStatePtr s) {
    if (s->followedUsers.empty()) co_return;
    auto ensure = s->gateway.EnsureSocketAsync({});
    if (!co_await ensure) co_return;
    // A copy, since another follow may add ids to the set while the batches are awaited.
    std::vector<std::string> all(s->followedUsers.begin(), s->followedUsers.end());
    auto follow = StatusFollowInBatches(s, std::move(all));
    co_await follow;
}

// The hub handler drops this task, so errors are caught and logged here. A failed publish is
// already swallowed inside and does not stop the follows.
Platform::Task<void> StatusAfterSocketConnected(SpStatePtr s) {
    try {
        auto publish = StatusPublishOnline(s, {});
        co_await publish;
        auto refollow = StatusRefollowAll(s);
        co_await refollow;
    } catch (const std::exception& e) {
        StatusPresenceWarn(std::string("following again after a reconnect failed: ") + e.what());
    }
}

void StatusSubscribe(const SpStatePtr& s) {
    if (s->subscribed) return;
    auto* hub = StatusPresenceLiveHub();
    if (!hub) return;  // a later call tries again
    std::weak_ptr<SpState> weak = s;
    s->hub = hub;
    s->hubConnected = hub->OnSocketConnected.Subscribe([weak] {
        auto state = weak.lock();
        if (!state) return;
        if (auto* live = StatusPresenceLiveHub(); live && live->Socket()) StatusAttachHandler(state, live->Socket());
        auto after = StatusAfterSocketConnected(state);
        (void)after;
    });
    // The hub event only reports later connections; a socket that is already open has to be
    // attached here or its events would be missed until the next reconnect.
    if (hub->Socket()) StatusAttachHandler(s, hub->Socket());
    // Set last, so a call that found no hub leaves the flag false.
    s->subscribed = true;
    s->disposed = false;
}

}  // namespace

StatusPresenceService::StatusPresenceService(Infrastructure::NakamaChatGateway gateway,
                                             Infrastructure::ChatStateStore& state)
    : state_(std::make_shared<State>()) {
    state_->gateway = gateway;
    // Only the address is kept, so the store must outlive this service.
    state_->store = &state;
}

// A running coroutine can keep State alive past this point; clearing the store pointer stops it
// from writing to a store that may be gone.
StatusPresenceService::~StatusPresenceService() {
    state_->store = nullptr;
    state_->hubConnected.Disconnect();
    state_->socketConnection.Disconnect();
}

void StatusPresenceService::EnsureSubscribed() { StatusSubscribe(state_); }

Platform::Task<void> StatusPresenceService::PublishOnlineStatusAsync(Platform::CancellationToken cancel) {
    return StatusPublishOnline(state_, cancel);
}

Platform::Task<void> StatusPresenceService::FollowUsersAsync(std::vector<std::string> userIds,
                                                             Platform::CancellationToken cancel) {
    return StatusFollowUsers(state_, std::move(userIds), cancel);
}

// Not final: EnsureSubscribed, a publish or a follow can subscribe again, which also clears the
// disposed flag. The store pointer and the session sets are kept too.
void StatusPresenceService::Dispose() {
    // The remembered ids stay: a later subscription follows them again at the next reconnect.
    state_->hubConnected.Disconnect();
    state_->socketConnection.Disconnect();
    state_->hub = nullptr;
    state_->subscribed = false;
    state_->disposed = true;
}

bool StatusPresenceService::IsSubscribed() const { return state_->subscribed; }
bool StatusPresenceService::IsDisposed() const { return state_->disposed; }

std::vector<std::string> StatusPresenceService::FollowedUsers() const {
    return {state_->followedUsers.begin(), state_->followedUsers.end()};
}

std::size_t StatusPresenceService::PresentSockets(const std::string& userId) const {
    // Uses find, so asking about an unknown user adds no entry.
    auto it = state_->socketsByUser.find(userId);
    return it == state_->socketsByUser.end() ? 0 : it->second.size();
}

void StatusPresenceService::ApplyInitialPresences(const SpPN::Status* answer, const std::vector<std::string>& followed) {
    StatusApplyAnswer(*state_, answer, followed);
}

void StatusPresenceService::OnStatusPresence(const SpPN::StatusPresenceEvent* event) { StatusApplyEvent(*state_, event); }

}  // namespace Quillmoor::Chat::Services
