#pragma once
// One row of a leaderboard and one page of rows, as the leaderboard and profile windows show them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/date_time.h"

namespace Quillmoor::Server {

struct LeaderboardEntry {
    std::string UserId;
    std::string Username;
    std::string DisplayName;
    std::optional<std::string> InstagramPageName;
    std::int32_t Age = 0;
    std::int32_t Match3Level = 0;
    std::int32_t AvatarId = 0;
    std::int64_t Score = 0;
    std::int64_t Rank = 0;  // 1 is the top
    Platform::DateTime LastUpdated;

    LeaderboardEntry() = default;
    // The display name starts as the user name.
    LeaderboardEntry(std::string userId, std::string username, std::int64_t score, std::int64_t rank,
                     Platform::DateTime lastUpdated);

    // The display name, else the user name, else "Player".
    std::string GetDisplayLabel() const;
};

struct LeaderboardPageResult {
    std::vector<LeaderboardEntry> Entries;
    std::optional<std::string> NextCursor;  // none on the last page
    bool HasMore = false;
};

}  // namespace Quillmoor::Server
