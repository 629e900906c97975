#pragma once
// ChatUserResolver: user ids to chat user records, one cached record per user handed out as the
// same object every time (a later change, an avatar number or a presence, reaches every list
// that holds it). Users not cached are fetched in one request per resolve; avatar numbers come
// from the players' public profiles on every resolve, one look-up after the other. Messages get
// copies of the sender's name and avatar number.
//   A user cached as a fallback because there was no login or the request failed is asked again
//   at the next resolve with a login, and the same record is filled in place.
//   A failed avatar look-up is logged and leaves that user's avatar at 1 or more; it never fails
//   the resolve.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/domain/chat_message_model.h"
#include "chat/domain/chat_user_model.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "server/player_profiles/nakama_player_profile_service.h"

namespace Quillmoor::Chat::Infrastructure {

class ChatUserResolver {
public:
    using User = std::shared_ptr<Domain::ChatUserModel>;
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    using UserMap = std::map<std::string, User>;  // ordinal keys
    // A player's public profile (nothing: the server's, through NakamaPlayerProfileService).
    using ProfileLookup = std::function<Platform::Task<Server::PublicPlayerProfile>(std::string userId)>;

    explicit ChatUserResolver(NakamaChatGateway gateway = {}, ProfileLookup profiles = {});

    User GetCached(const std::string& userId) const;
    // Nothing for a blank id.
    Platform::Task<User> ResolveAsync(std::string userId, Platform::CancellationToken cancel = {});
    // Every non-blank id asked for, each cached afterwards (as a fallback when it could not be fetched).
    Platform::Task<UserMap> ResolveManyAsync(std::vector<std::string> userIds, Platform::CancellationToken cancel = {});
    // The sender from the cache alone.
    void ApplyDisplayName(Domain::ChatMessageModel* message) const;
    Platform::Task<void> ApplyDisplayNameAsync(Message message, Platform::CancellationToken cancel = {});
    // All senders in one resolve.
    Platform::Task<void> ApplyDisplayNamesAsync(std::vector<Message> messages, Platform::CancellationToken cancel = {});
    // A cached user's presence; creates no record.
    void SetPresence(const std::string& userId, Domain::ChatPresenceStatus status);
    void Invalidate(const std::string& userId);
    Platform::Task<void> EnrichAvatarIdsAsync(std::vector<std::string> userIds, Platform::CancellationToken cancel = {});
    static void ApplySenderMetadata(Domain::ChatMessageModel* message, const Domain::ChatUserModel* user);
    void ApplyLocalAvatarFallback(const std::vector<std::string>& userIds);
    User EnsureCached(const std::string& userId);
    static User CreateFallback(const std::string& userId);
    static User MapApiUser(const Platform::Nakama::User& user);

    struct State;

private:
    std::shared_ptr<State> state_;  // the coroutines hold it: a resolve may outlive the resolver
};

}  // namespace Quillmoor::Chat::Infrastructure
