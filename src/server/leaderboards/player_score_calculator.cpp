#include "server/leaderboards/player_score_calculator.h"

#include <string>

#include "profile/player_profile.h"
#include "server/leaderboards/leaderboard_constants.h"

namespace Quillmoor::Server {

namespace {
std::int64_t IntVariable(const Profile::PlayerProfileV3& p, const char* name) {
    if (!p.IntVariables) return 0;
    auto it = p.IntVariables->find(name);
    return it == p.IntVariables->end() ? 0 : it->second;
}

template <class List>
std::int64_t CountOf(const List& list) {
    return list ? static_cast<std::int64_t>(list->size()) : 0;
}
}  // namespace

std::int64_t PlayerScoreCalculator::Calculate(Profile::PlayerProfileV3* profile) {
    if (!profile) return 0;
    profile->CheckForNull();
    const Profile::PlayerProfileV3& p = *profile;
    namespace W = LeaderboardScoreWeights;

    // The two purchase sums are 32-bit counters and add as such (wrapping) before weighting.
    const auto gem = static_cast<std::uint32_t>(IntVariable(p, "GemPurchasesSumTooman"));
    const auto bundle = static_cast<std::uint32_t>(IntVariable(p, "BundlePurchasesSumTooman"));
    const auto purchaseSum = static_cast<std::int32_t>(gem + bundle);

    std::int64_t score = 0;
    score += static_cast<std::int64_t>(p.State ? p.State->LastMatch3LevelWon : 0) * W::Match3Level;
    score += IntVariable(p, "HighestHomeDesignLevel") * W::HomeDesignLevel;
    score += IntVariable(p, "NumberStarsAquired") * W::StarsEarned;
    score += static_cast<std::int64_t>(purchaseSum) * W::PurchaseAmount;
    score += CountOf(p.ProfilePurchaseDatas) * W::PurchaseCount;
    score += IntVariable(p, "TotalSessionsLengthMinute") * W::SessionMinute;
    score += IntVariable(p, "TotalSessionCount") * W::SessionCount;
    score += IntVariable(p, "AdsWatched") * W::AdsWatched;
    score += CountOf(p.ProfileEventDatas) * W::EventsParticipated;
    score += IntVariable(p, "NumberLuxuryFinished") * W::LuxuryFinished;
    score += static_cast<std::int64_t>(p.launchCount) * W::LaunchCount;
    return score < 0 ? 0 : score;
}

}  // namespace Quillmoor::Server
