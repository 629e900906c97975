/*
 * Builds a flat snapshot of the active profile: identity, dates, counters, purchases and challenge
 * totals. The constructor does all the work in one pass, and a field whose source is missing
 * mostly keeps its default. It is not a pure read, because many counters are added to the profile
 * with 0 when absent, and the wallet is shared rather than copied. The advertising id comes from a
 * process-wide source that has to be installed before a pack is built, or the id is an empty
 * string.
 */
#include "profile/profile_data_packs.h"

#include "core/di/context.h"
#include "platform/time/clock.h"
#include "profile/profile_module.h"

#include <mutex>

namespace Quillmoor::Profile {

using Platform::DateTime;

namespace PackDefaults {
namespace {
std::mutex& SourceMutex() {
    static std::mutex m;
    return m;
}
std::function<std::string()>& Source() {
    static std::function<std::string()> s;
    return s;
}
}  // namespace

void SetAdvertisingIdSource(std::function<std::string()> source) {
    std::lock_guard lock(SourceMutex());
    Source() = std::move(source);
}

std::string AdvertisingId() {
    std::function<std::string()> source;
    {
        // The source is copied under the lock and called outside it, so a slow source does not
        // block others and one that calls SetAdvertisingIdSource does not deadlock.
        std::lock_guard lock(SourceMutex());
        source = Source();
    }
    return source ? source() : std::string();
}

void ResetForTests() { SetAdvertisingIdSource(nullptr); }
}  // namespace PackDefaults

namespace {

// The caller must have checked that TimeVariable is present. The result points into the map and is
// valid as long as that entry stays there.
const Platform::DateTime* FindTime(const PlayerProfileV3& p, const char* key) {
    auto it = p.TimeVariable->find(key);
    return it == p.TimeVariable->end() ? nullptr : &it->second;
}

// Looks a counter up without creating it, unlike the counter lambda in the constructor. An empty
// result lets the caller tell an absent counter from one that holds 0.
std::optional<std::int32_t> FindInt(const PlayerProfileV3& p, const std::string& key) {
    if (!p.IntVariables) return std::nullopt;
    auto it = p.IntVariables->find(key);
    if (it == p.IntVariables->end()) return std::nullopt;
    return it->second;
}

}  // namespace

ProfileDataPack::ProfileDataPack(ProfileModule& module) {
    // This shared pointer keeps the profile alive until the constructor ends, even if the module
    // switches to another one meanwhile.
    std::shared_ptr<PlayerProfileV3> held = module.GetLatestActiveProfile();
    // Without a profile, all fields keep their declared defaults, including the device date and
    // app version.
    if (!held) return;
    PlayerProfileV3& p = *held;

    if (p.StringVariables) {
        if (auto it = p.StringVariables->find("MarketName"); it != p.StringVariables->end()) MarketName = it->second;
    }
    Id = p.Id;
    AID = PackDefaults::AdvertisingId();
    AbGroup = p.AbGroup;
    CurrentAppVersion = module.Environment().appVersion;

    // The clock is read once, so the five parts belong to the same moment. Separate readings
    // around midnight could pair the old day with hour 0.
    const DateTime localNow = Platform::Clock::Current().LocalNow();
    LastLoginDay = localNow.Day();
    LastLoginMonth = localNow.Month();
    LastLoginYear = localNow.Year();
    LastLoginHour = localNow.Hour();
    LastLoginMinute = localNow.Minute();

    if (p.TimeVariable) {
        if (const DateTime* join = FindTime(p, "JoinTime")) {
            // The join time is converted to local time to match the device's login fields. The two
            // server times below are used as stored, without conversion.
            DateTime local = join->ToLocalTime();
            CreatedOnDay = local.Day();
            CreatedOnMonth = local.Month();
            CreatedOnYear = local.Year();
            CreatedOnHour = local.Hour();
            CreatedOnMinute = local.Minute();
        }
        if (const DateTime* t = FindTime(p, "ServerJoinTime")) {
            FirstServerOpenOnDay = t->Day();
            FirstServerOpenOnHour = t->Hour();
            FirstServerOpenOnMinute = t->Minute();
            FirstServerOpenOnMonth = t->Month();
            FirstServerOpenOnYear = t->Year();
        }
        if (const DateTime* t = FindTime(p, "ServerLastLoginTime")) {
            LastLoginServerMinute = t->Minute();
            LastLoginHourServer = t->Hour();
            LastLoginDayServer = t->Day();
            LastLoginMonthServer = t->Month();
            LastLoginYearServer = t->Year();
        }
    }
    if (p.StringVariables) {
        if (auto it = p.StringVariables->find("JoinVersion"); it != p.StringVariables->end()) CreatedOnAppVersion = it->second;
    }
    LaunchCount = p.launchCount;

    // The current level is the one after the last win: with 12 won, it is 13.
    if (p.State) CurrentMatch3Level = p.State->LastMatch3LevelWon + 1;
    if (p._stagesOpened) {
        if (auto v = FindInt(p, "HighestHomeDesignLevel")) CurrentHomeDesignLevel = *v;
    }

    // Goes through EnsureIntVariable, so a missing map or counter is created in the profile
    // itself. A name that differs from the saved key therefore adds a stray counter at 0 instead
    // of failing.
    auto counter = [&p](const char* name) { return p.EnsureIntVariable(name); };
    DailyRewardsReceived = counter("DailyRewardsReceived");
    TotalEarnedGemByProductPurchases = counter("TotalEarnedGemByProductPurchases");
    TotalGemsEarnedByPlaying = counter("TotalEarnedGemByPlaying");
    TotalCoinEarnedByPlaying = counter("TotalCoinEarnedByPlaying");
    TotalPowerupsEarnedByPlaying = counter("TotalPowerupsEarnedByPlaying");
    TotalGemProductPurchases = counter("TotalGemProductPurchases");
    BundleProductPurchases = counter("TotalBundleProductPurchases");
    GemPurchasesSumTooman = counter("GemPurchasesSumTooman");
    BundlePurchasesSumTooman = counter("BundlePurchasesSumTooman");
    // The per-zone ad counters live under the rewarded-ad zone names.
    AdsWatchedMainPageCount = counter("MainPage");
    AdsWatchedMatch3StartCount = counter("Match3Start");
    AdsWatchedMatch3Finish = counter("Match3Finish");
    AdsWatchedMatch3Lose = counter("Match3Lose");
    TotalGemsUsedOnMoreMove = counter("TotalGemsUsedOnMoreMove");
    TotalGemsUsedOnEventsReopen = counter("TotalGemsUsedOnEventsReopen");
    TotalGemsUsedOnRefillEnergy = counter("TotalGemsUsedOnRefillEnergy");
    TotalGemsUsedOnPreRainbow = counter("TotalGemsUsedOnPreRainbow");
    TotalGemsUsedOnPreCross = counter("TotalGemsUsedOnPreCross");
    TotalGemsUsedOnJumbo = counter("TotalGemsUsedOnJumbo");
    TotalGemsUsedOnStar = counter("TotalGemsUsedOnStar");
    TotalGemsUsedOnInRainbow = counter("TotalGemsUsedOnInRainbow");
    TotalGemsUsedOnInCross = counter("TotalGemsUsedOnInCross");
    TotalGemsUsedOnHammer = counter("TotalGemsUsedOnHammer");
    TotalUsedPreRainbow = counter("TotalUsedPreRainbow");
    TotalUsedPreCross = counter("TotalUsedPreCross");
    TotalUsedJumbo = counter("TotalUsedJumbo");
    TotalUsedStar = counter("TotalUsedStar");
    TotalUsedInRainbow = counter("TotalUsedInRainbow");
    TotalUsedInCross = counter("TotalUsedInCross");
    TotalUsedHammer = counter("TotalUsedHammer");
    TotalSessionsLengthMinute = counter("TotalSessionsLengthMinute");
    TotalSessionCount = counter("TotalSessionCount");
    // Reads the same counter as NumberOfMatch3Retries further down. This call has created it if it
    // was absent, so the later lookup finds it.
    Match3LoseCount = counter("NumberOfMatch3Retries");

    // Later changes to the wallet show through the pack, while the counters copied above stay as
    // they were.
    Wallet = p.Wallet;  // the same object

    if (auto v = FindInt(p, "AdsWatched")) NumberOfAdsWatched = *v;
    if (auto v = FindInt(p, "NumberOfMatch3Retries")) NumberOfMatch3Retries = *v;

    if (p.ProfilePurchaseDatas) {
        // The count includes null entries, but the sum skips them. Entries of 100, null and 250
        // give a count of 3 and an amount of 350.
        TotalPurchaseCount = static_cast<std::int32_t>(p.ProfilePurchaseDatas->size());
        std::int64_t sum = 0;
        for (const auto& purchase : *p.ProfilePurchaseDatas)
            if (purchase) sum += purchase->PricePayed;
        TotalPurchaseAmount = sum;
    } else {
        // Only the amount is set here; TotalPurchaseCount keeps its default when there is no list.
        TotalPurchaseAmount = 0;
    }

    if (auto v = FindInt(p, "ShopVisitsCount")) ShopVisitsCount = *v;
    if (auto v = FindInt(p, "ShopOfferVisitsCount")) ShopOfferVisitsCount = *v;
    if (auto v = FindInt(p, "NumberOfTimesEnergyDepleted")) NumberOfTimesEnergyDepleted = *v;

    TotalChallengesStarted = 0;
    TotalEventsFinished = 0;
    TotalEventsExpired = 0;
    if (p.StringVariables) {
        if (auto it = p.StringVariables->find("InstallSource"); it != p.StringVariables->end()) TrackerName = it->second;
    }

    // With no context, or no challenge source in it, the three totals stay at the 0 set above.
    if (Core::DI::IContext* context = module.Context()) {
        for (const auto& source : context->GetAll<HomeDesign::IChallengeStatusSource>()) {
            for (HomeDesign::ChallengeState state : source->ChallengeStatuses(p)) {
                // Expired and completed challenges also count as started. One each of InProgress,
                // Expired and Completed gives 3 started, 1 expired and 1 finished; other states
                // count nowhere.
                switch (state) {
                    case HomeDesign::ChallengeState::InProgress: ++TotalChallengesStarted; break;
                    case HomeDesign::ChallengeState::Expired:
                        ++TotalEventsExpired;
                        ++TotalChallengesStarted;
                        break;
                    case HomeDesign::ChallengeState::Completed:
                        ++TotalEventsFinished;
                        ++TotalChallengesStarted;
                        break;
                    default: break;
                }
            }
            break;  // one challenge module
        }
    }

    // This name is not in AllIntVariables, so the repair does not supply it and this call may be
    // what adds it.
    CurrentMatch3Retries = counter("CurrentMatch3Retries");
}

}  // namespace Quillmoor::Profile
