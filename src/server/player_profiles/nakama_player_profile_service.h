#pragma once
// Another player's public profile: the server's "player_public_profile_get", completed or
// replaced by the leaderboard entry the caller already holds (offline, or a player the server
// does not know). Stateless; create one where needed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/tasks/task.h"
#include "platform/time/date_time.h"
#include "server/leaderboards/leaderboard_entry.h"

namespace Quillmoor::Server {

struct PublicPlayerProfile {
    std::string UserId;
    std::optional<std::string> Username, DisplayName, InstagramUsername;
    std::int32_t Age = 0;
    std::int32_t Match3Level = 0;
    std::int64_t Score = 0;
    std::int64_t Rank = 0;
    std::vector<std::string> Groups;
    std::int64_t LastSeenUnix = 0;
    std::int32_t AvatarId = 1;
    bool Found = false;
    std::string Error;
};

class NakamaPlayerProfileService {
public:
    // Always a profile: problems show as Found false with "Invalid player id." or
    // "Profile unavailable offline.".
    Platform::Task<PublicPlayerProfile> GetPublicProfileAsync(std::string userId,
                                                              std::optional<LeaderboardEntry> fallback) const;
    // The server read alone; none on any failure.
    Platform::Task<std::optional<PublicPlayerProfile>> TryFetchPublicProfileRpcAsync(std::string userId) const;

    // A reply payload read as the server's answer; none when it does not read (blank, not an object,
    // a field of the wrong type).
    static std::optional<PublicPlayerProfile> ReadReply(const std::string& requestedId, const std::string& payload);
    static void MergeFallbackEntry(PublicPlayerProfile* profile, const LeaderboardEntry* entry);
    static PublicPlayerProfile BuildFallbackProfile(const std::string& userId, const LeaderboardEntry* entry);
    static std::string ResolveFallbackUsername(const LeaderboardEntry& entry);
    static std::int64_t ToUnixSeconds(Platform::DateTime value);
    static std::vector<std::string> ParseGroupsToken(const nlohmann::json& token);
};

}  // namespace Quillmoor::Server
