/*
 * Builds one score as a weighted sum of profile data: named integer counters, the sizes of two
 * lists, the last level won and the launch count. The profile is repaired in place first, so the
 * caller's object may change, and the terms are then read through a const reference. Missing data
 * adds zero instead of stopping the sum.
 */
#include "server/leaderboards/player_score_calculator.h"

#include <string>

#include "profile/player_profile.h"
#include "server/leaderboards/leaderboard_constants.h"

namespace Quillmoor::Server {

namespace {
// Keys as strings made once: a lookup by literal would build (and often allocate) a key each call.
std::int64_t IntVariable(const Profile::PlayerProfileV3& p, const std::string& name) {
    if (!p.IntVariables) return 0;
    auto it = p.IntVariables->find(name);
    // A name that is absent reads as 0, and find leaves the map without a new key.
    return it == p.IntVariables->end() ? 0 : it->second;
}

const std::string kGemPurchasesSumTooman{"GemPurchasesSumTooman"};
const std::string kBundlePurchasesSumTooman{"BundlePurchasesSumTooman"};
const std::string kHighestHomeDesignLevel{"HighestHomeDesignLevel"};
const std::string kNumberStarsAquired{"NumberStarsAquired"};
const std::string kTotalSessionsLengthMinute{"TotalSessionsLengthMinute"};
const std::string kTotalSessionCount{"TotalSessionCount"};
const std::string kAdsWatched{"AdsWatched"};
const std::string kNumberLuxuryFinished{"NumberLuxuryFinished"};

template <class List>
std::int64_t CountOf(const List& list) {
    // A list that is not set counts like an empty one, so both add nothing.
    return list ? static_cast<std::int64_t>(list->size()) : 0;
}
}  // namespace

std::int64_t PlayerScoreCalculator::Calculate(Profile::PlayerProfileV3* profile) {
    if (!profile) return 0;
    profile->CheckForNull();
    const Profile::PlayerProfileV3& p = *profile;
    namespace W = LeaderboardScoreWeights;

    // The two purchase sums are 32-bit counters and add as such (wrapping) before weighting.
    const auto gem = static_cast<std::uint32_t>(IntVariable(p, kGemPurchasesSumTooman));
    const auto bundle = static_cast<std::uint32_t>(IntVariable(p, kBundlePurchasesSumTooman));
    // Unsigned addition makes the wrap well defined. For example, 2,000,000,000 + 2,000,000,000
    // becomes -294,967,296 once read as a signed 32-bit value, and that negative amount is what
    // gets weighted.
    const auto purchaseSum = static_cast<std::int32_t>(gem + bundle);

    std::int64_t score = 0;
    score += static_cast<std::int64_t>(p.State ? p.State->LastMatch3LevelWon : 0) * W::Match3Level;
    score += IntVariable(p, kHighestHomeDesignLevel) * W::HomeDesignLevel;
    score += IntVariable(p, kNumberStarsAquired) * W::StarsEarned;
    score += static_cast<std::int64_t>(purchaseSum) * W::PurchaseAmount;
    score += CountOf(p.ProfilePurchaseDatas) * W::PurchaseCount;
    score += IntVariable(p, kTotalSessionsLengthMinute) * W::SessionMinute;
    score += IntVariable(p, kTotalSessionCount) * W::SessionCount;
    score += IntVariable(p, kAdsWatched) * W::AdsWatched;
    score += CountOf(p.ProfileEventDatas) * W::EventsParticipated;
    score += IntVariable(p, kNumberLuxuryFinished) * W::LuxuryFinished;
    score += static_cast<std::int64_t>(p.launchCount) * W::LaunchCount;
    // Only the total is clamped, so a negative term first cancels others: 500 and -800 give 0, not
    // 500.
    return score < 0 ? 0 : score;
}

}  // namespace Quillmoor::Server
