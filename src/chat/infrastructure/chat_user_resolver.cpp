/*
 * Turns user ids into shared chat user records kept in one State object, which the resolving
 * coroutines hold by shared pointer. A batch resolve splits the ids into cached and missing, asks
 * the server for the missing ones, fills the gaps with fallback records and then runs the avatar
 * pass. The message methods gather sender ids, send them through the same resolve and copy the
 * outcome onto each message. Because coroutines suspend in the middle, the cache may change
 * between their steps, so they look records up again after waiting.
 */
#include "chat/infrastructure/chat_user_resolver.h"

#include <set>

#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "platform/util/diag.h"
#include "server/hub/nakama_controller.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Chat::Infrastructure {

using Core::Util::IsBlank;
using Domain::ChatPresenceStatus;
using Domain::ChatUserModel;
using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;
using User = ChatUserResolver::User;
using UserMap = ChatUserResolver::UserMap;

// Copies of a resolver share this object, so the copy that ChatHistoryService keeps reads and
// fills the same cache as the resolver it came from.
struct ChatUserResolver::State {
    NakamaChatGateway gateway;
    ProfileLookup profiles;
    std::map<std::string, User> cache;
    // Cached as fallbacks for want of a login or after a failed request: asked again.
    std::set<std::string> retry;

    User Cached(const std::string& id) const {
        auto it = cache.find(id);
        return it == cache.end() ? nullptr : it->second;
    }
    // Indexing the map inserts an empty pointer for a new id, which the null test then fills. An
    // existing record comes back untouched, so its holders and the cache keep the same object.
    User EnsureCached(const std::string& id) {
        auto& slot = cache[id];
        if (!slot) slot = CreateFallback(id);
        return slot;
    }
    // A fallback for want of a server answer: asked again next time.
    User Fallback(const std::string& id) {
        // The count must be taken before EnsureCached adds the entry, otherwise the id would look
        // cached and never reach retry. An id that is already cached keeps whatever retry state it
        // had.
        if (!cache.count(id)) retry.insert(id);
        return EnsureCached(id);
    }
    // Creates a record for the local player when there is none; other ids in the list are passed
    // over and stay uncached.
    void ApplyLocalAvatarFallback(const std::vector<std::string>& ids) {
        auto local = Server::ChatProfileAvatarBridge::GetLocalUserId();
        if (!local || IsBlank(*local)) return;
        for (const auto& id : ids)
            if (id == *local) EnsureCached(id)->AvatarId = Server::ChatProfileAvatarBridge::GetLocalAvatarId();
    }
};

namespace {

void Warn(const std::string& line) {
    GameLog::Warning(LogCategory::Social, "ChatUserResolver", line);
}

using StatePtr = std::shared_ptr<ChatUserResolver::State>;

Platform::Task<void> Enrich(StatePtr s, std::vector<std::string> ids) {
    // With no cloud to ask, the local player's avatar is the one number that can still be set, so
    // the other records keep theirs.
    if (ids.empty() || !Nakama::NakamaController::ShouldAttemptNakamaCloud()) {
        s->ApplyLocalAvatarFallback(ids);
        co_return;
    }
    const auto local = Server::ChatProfileAvatarBridge::GetLocalUserId();
    for (const auto& id : ids) {
        if (IsBlank(id)) continue;
        // This shared pointer keeps the record alive across the wait below. If Invalidate drops
        // the id meanwhile, the number is written to the dropped record and not to a newer one.
        User user = s->EnsureCached(id);
        if (local && !IsBlank(*local) && *local == id) {
            user->AvatarId = Server::ChatProfileAvatarBridge::GetLocalAvatarId();
            continue;
        }
        std::optional<Server::PublicPlayerProfile> profile;
        std::exception_ptr failure;
        // The try sits inside the loop, so a failed look-up affects one player and the loop goes
        // on. Starting the look-up is covered too, in case it throws before anything is awaited.
        try {
            auto lookup = s->profiles(id);
            profile = co_await lookup;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            Warn("[Chat] The avatar of " + id + " could not be read: " + Platform::Diag::MessageOf(failure));
        // A found profile replaces the number. Without one, a number of 1 or more from an earlier
        // pass stays, while the 0 that MapApiUser gives a new record becomes 1.
        if (profile && profile->Found)
            user->AvatarId = Server::PlayerAvatarService::NormalizeAvatarId(profile->AvatarId);
        else if (user->AvatarId < 1)
            user->AvatarId = 1;
    }
}

// The server's users for the ids, in one request; none when the request failed.
Platform::Task<std::optional<std::vector<Platform::Nakama::User>>> FetchUsers(NakamaChatGateway gateway,
                                                                            std::vector<std::string> ids) {
    auto client = gateway.Client();
    auto session = gateway.Session();
    // No value means there was no answer, whereas an empty list is an answer in which the server
    // knew nobody. ResolveMany retries the ids later in the first case and settles them in the
    // second.
    if (!client || !session) co_return std::nullopt;
    std::exception_ptr failure;
    std::vector<Platform::Nakama::User> users;
    try {
        auto request = client->GetUsersAsync(*session, ids);
        users = co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Warn("[Chat] Users could not be read: " + Platform::Diag::MessageOf(failure));
        co_return std::nullopt;
    }
    co_return users;
}

Platform::Task<UserMap> ResolveMany(StatePtr s, std::vector<std::string> ids) {
    UserMap result;
    if (ids.empty()) co_return result;
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (const auto& id : ids) {
        // Repeats are dropped because the insert reports false for an id already seen, so A, A, B
        // asks for A once.
        if (IsBlank(id) || !seen.insert(id).second) continue;
        // A cached fallback that waits for a retry goes both into the result and into the request.
        // With A settled, B in retry and C unknown, missing becomes B, C.
        if (User cached = s->Cached(id)) {
            result[id] = cached;
            if (!s->retry.count(id)) continue;
        }
        missing.push_back(id);
    }
    // When all the ids are settled, no login is attempted here and the method goes straight to the
    // avatar pass.
    if (!missing.empty()) {
        auto ensure = s->gateway.EnsureSessionAsync();
        const bool ready = co_await ensure;
        std::optional<std::vector<Platform::Nakama::User>> users;
        if (ready) {
            auto fetch = FetchUsers(s->gateway, missing);
            users = co_await fetch;
        }
        std::set<std::string> found;
        if (users) {
            for (const auto& u : *users) {
                if (IsBlank(u.id)) continue;
                User mapped = ChatUserResolver::MapApiUser(u);
                // Looked up again after the waits, since another resolve may have cached the same
                // user meanwhile. The cached record wins, which keeps one object per user, and its
                // presence and avatar number are left as they are.
                if (User cached = s->Cached(u.id)) {
                    // Filled in place, so lists that hold the record show the names.
                    cached->Username = mapped->Username;
                    cached->DisplayName = mapped->DisplayName;
                    mapped = cached;
                } else {
                    s->cache[u.id] = mapped;
                }
                s->retry.erase(u.id);
                result[u.id] = mapped;
                found.insert(u.id);
            }
        }
        // Handles the ids that no returned user matched; when the request gave no answer, found is
        // empty and that is all of them.
        for (const auto& id : missing) {
            if (found.count(id)) continue;
            if (users) {
                // The server does not know the user: a fallback it is not asked for again.
                result[id] = s->EnsureCached(id);
                s->retry.erase(id);
            } else {
                result[id] = s->Fallback(id);
            }
        }
    }
    // Takes the full list and not just the missing ids, so settled users get their avatar numbers
    // renewed too.
    auto enrich = Enrich(s, ids);
    co_await enrich;
    // The avatar pass waits, and an Invalidate followed by another resolve can replace a record
    // during it, so the cache is read once more. An id that is gone from the cache keeps the
    // record placed in the result earlier.
    for (const auto& id : ids)
        if (!IsBlank(id))
            if (User cached = s->Cached(id)) result[id] = cached;
    co_return result;
}

Platform::Task<User> Resolve(StatePtr s, std::string id) {
    if (IsBlank(id)) co_return nullptr;
    // The short path for a settled user skips the user request and renews just the avatar. The
    // local pointer keeps the record valid while that runs.
    if (User cached = s->Cached(id); cached && !s->retry.count(id)) {
        auto enrich = Enrich(s, {id});
        co_await enrich;
        co_return cached;
    }
    auto many = ResolveMany(s, {id});
    UserMap result = co_await many;
    auto it = result.find(id);
    // A record made here is a guard against a missing entry and does not enter the cache.
    co_return it != result.end() && it->second ? it->second : ChatUserResolver::CreateFallback(id);
}

// The message is taken as a shared pointer by value, so it outlives the wait even if the caller
// lets go of it.
Platform::Task<void> ApplyOne(StatePtr s, ChatUserResolver::Message message) {
    if (!message || IsBlank(message->SenderUserId)) co_return;
    auto resolve = Resolve(s, message->SenderUserId);
    User user = co_await resolve;
    ChatUserResolver::ApplySenderMetadata(message.get(), user.get());
}

Platform::Task<void> ApplyMany(StatePtr s, std::vector<ChatUserResolver::Message> messages) {
    std::vector<std::string> senders;
    std::set<std::string> seen;
    // Senders are listed once, in order of first appearance: messages from A, B, A give A, B.
    for (const auto& m : messages)
        if (m && !IsBlank(m->SenderUserId) && seen.insert(m->SenderUserId).second) senders.push_back(m->SenderUserId);
    if (senders.empty()) co_return;
    auto resolve = ResolveMany(s, senders);
    UserMap users = co_await resolve;
    // Walks the messages again and not the senders, because one record may serve many messages.
    for (const auto& m : messages) {
        if (!m || IsBlank(m->SenderUserId)) continue;
        auto it = users.find(m->SenderUserId);
        ChatUserResolver::ApplySenderMetadata(m.get(), it == users.end() ? nullptr : it->second.get());
    }
}

}  // namespace

ChatUserResolver::ChatUserResolver(NakamaChatGateway gateway, ProfileLookup profiles)
    : state_(std::make_shared<State>()) {
    state_->gateway = gateway;
    if (!profiles) {
        // Kept with the look-up: a look-up under way refers to its service.
        auto service = std::make_shared<Server::NakamaPlayerProfileService>();
        profiles = [service](std::string id) { return service->GetPublicProfileAsync(std::move(id), std::nullopt); };
    }
    state_->profiles = std::move(profiles);
}

User ChatUserResolver::GetCached(const std::string& userId) const {
    if (IsBlank(userId)) return nullptr;
    return state_->Cached(userId);
}

Platform::Task<User> ChatUserResolver::ResolveAsync(std::string userId, Platform::CancellationToken) {
    return Resolve(state_, std::move(userId));
}

Platform::Task<UserMap> ChatUserResolver::ResolveManyAsync(std::vector<std::string> userIds, Platform::CancellationToken) {
    return ResolveMany(state_, std::move(userIds));
}

// An uncached sender gives a null user: an incoming message then keeps its name and has its avatar
// number raised to at least 1.
void ChatUserResolver::ApplyDisplayName(Domain::ChatMessageModel* message) const {
    if (!message || IsBlank(message->SenderUserId)) return;
    ApplySenderMetadata(message, GetCached(message->SenderUserId).get());
}

Platform::Task<void> ChatUserResolver::ApplyDisplayNameAsync(Message message, Platform::CancellationToken) {
    return ApplyOne(state_, std::move(message));
}

Platform::Task<void> ChatUserResolver::ApplyDisplayNamesAsync(std::vector<Message> messages, Platform::CancellationToken) {
    return ApplyMany(state_, std::move(messages));
}

void ChatUserResolver::SetPresence(const std::string& userId, ChatPresenceStatus status) {
    if (User cached = GetCached(userId)) cached->Presence = status;
}

// Both entries go together, so an id in retry is also in the cache. Lists that hold the old record
// keep it, and the next resolve creates a separate object.
void ChatUserResolver::Invalidate(const std::string& userId) {
    state_->cache.erase(userId);
    state_->retry.erase(userId);
}

Platform::Task<void> ChatUserResolver::EnrichAvatarIdsAsync(std::vector<std::string> userIds, Platform::CancellationToken) {
    return Enrich(state_, std::move(userIds));
}

void ChatUserResolver::ApplySenderMetadata(Domain::ChatMessageModel* message, const ChatUserModel* user) {
    if (!message) return;
    // The local player's avatar does not depend on a cached record, so an outgoing message gets it
    // even when the user is null.
    if (message->IsOutgoing) {
        message->SenderAvatarId = Server::ChatProfileAvatarBridge::GetLocalAvatarId();
        if (user) message->SenderDisplayName = user->GetDisplayLabel();
        return;
    }
    if (user) {
        message->SenderDisplayName = user->GetDisplayLabel();
        // A record whose avatar pass has not run yet may hold 0; the message shows 1 and the
        // record itself is not changed.
        message->SenderAvatarId = user->AvatarId < 1 ? 1 : user->AvatarId;
    } else if (message->SenderAvatarId < 1) {
        message->SenderAvatarId = 1;
    }
}

void ChatUserResolver::ApplyLocalAvatarFallback(const std::vector<std::string>& userIds) {
    state_->ApplyLocalAvatarFallback(userIds);
}

User ChatUserResolver::EnsureCached(const std::string& userId) {
    return state_->EnsureCached(userId);
}

// The id doubles as both names, so a label can be shown before the server has answered. The record
// is not cached here; that is up to the caller.
User ChatUserResolver::CreateFallback(const std::string& userId) {
    auto u = std::make_shared<ChatUserModel>();
    u->UserId = userId;
    u->Username = userId;
    u->DisplayName = userId;
    u->Presence = ChatPresenceStatus::Unknown;
    u->AvatarId = 1;
    u->IsBlocked = false;
    return u;
}

User ChatUserResolver::MapApiUser(const Platform::Nakama::User& user) {
    auto u = std::make_shared<ChatUserModel>();
    u->UserId = user.id;
    // A user with id u7 and no names gets u7 for both names; with just the username ann, both are
    // ann.
    u->Username = user.hasUsername ? user.username : user.id;
    // Only an absent name falls through; an empty one stays.
    u->DisplayName = user.hasDisplayName ? user.displayName : user.hasUsername ? user.username : user.id;
    u->Presence = ChatPresenceStatus::Unknown;
    // 0 marks an avatar not looked up yet, which lets Enrich tell it from a real number.
    u->AvatarId = 0;
    return u;
}

}  // namespace Quillmoor::Chat::Infrastructure
