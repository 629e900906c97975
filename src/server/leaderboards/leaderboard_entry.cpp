/*
 * Fills a leaderboard row and picks its visible name, treating whitespace-only names as missing.
 */
#include "server/leaderboards/leaderboard_entry.h"

#include "core/startup/player_display_name.h"

namespace Quillmoor::Server {

using HomeDesign::Controllers::PlayerDisplayName;

// Username is declared before DisplayName, so it copies the parameter before DisplayName moves
// from it; reversing the member order would leave Username with moved-from text.
LeaderboardEntry::LeaderboardEntry(std::string userId, std::string username, std::int64_t score, std::int64_t rank,
                                   Platform::DateTime lastUpdated)
    : UserId(std::move(userId)),
      Username(username),
      DisplayName(std::move(username)),
      Score(score),
      Rank(rank),
      LastUpdated(lastUpdated) {}

std::string LeaderboardEntry::GetDisplayLabel() const {
    if (!PlayerDisplayName::Trim(DisplayName).empty()) return DisplayName;
    if (!PlayerDisplayName::Trim(Username).empty()) return Username;
    return "Player";
}

}  // namespace Quillmoor::Server
