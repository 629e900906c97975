#pragma once
// Flat records for the server side that travel beside the profile in the cloud bundle: the
// profile's statistic lists with its ids, a flat record of the player's statistics, test-group
// records and the whole profile as text. They travel as JSON objects named after the fields.

#include "economy/wallet.h"
#include "profile/json_codec.h"
#include "profile/player_profile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::HomeDesign {

enum class ChallengeState : std::int32_t {
    NotEligible = 0,
    UpComing = 1,
    Announced = 2,
    Available = 3,
    InProgress = 4,
    Expired = 5,
    Completed = 6,
    NotAttended = 7,
};

// What the packs need of the challenge module: the status of each of its events for a profile.
// The challenge module implements it; the packs find it in the profile module's context.
class IChallengeStatusSource {
public:
    virtual ~IChallengeStatusSource() = default;
    virtual std::vector<ChallengeState> ChallengeStatuses(const Profile::PlayerProfileV3& profile) = 0;
};

}  // namespace Quillmoor::HomeDesign

namespace Quillmoor::Profile {

class ProfileModule;

namespace PackDefaults {
// The data sender's advertising id ("" when there is none); the game-server side installs it.
void SetAdvertisingIdSource(std::function<std::string()> source);
std::string AdvertisingId();
void ResetForTests();
}  // namespace PackDefaults

// The list is shared: a pack built around a profile holds the profile's own list object.
template <class T>
struct ProfileListPack {
    Nullable<std::string> ID = std::string();
    Nullable<std::string> AID = PackDefaults::AdvertisingId();
    std::shared_ptr<NullableList<T>> Items = std::make_shared<NullableList<T>>(std::vector<Nullable<T>>{});
};

struct ProfilePurchaseDataPack : ProfileListPack<ProfilePurchaseData> {
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ID", s.ID);
        v(1, "AID", s.AID);
        v(2, "ProfilePurchaseDatas", s.Items);
    }
};
struct ProfileSceneDataPack : ProfileListPack<ProfileSceneData> {
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ID", s.ID);
        v(1, "AID", s.AID);
        v(2, "ProfileSceneDatas", s.Items);
    }
};
struct ProfileEventDataPack : ProfileListPack<ProfileEventData> {
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ID", s.ID);
        v(1, "AID", s.AID);
        v(2, "ProfileEventDatas", s.Items);
    }
};
struct ProfileLuxeryDataPack : ProfileListPack<ProfileLuxeryData> {
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ID", s.ID);
        v(1, "AID", s.AID);
        v(2, "ProfileLuxeryDatas", s.Items);
    }
};

struct ProfileABGroupPack {
    Nullable<std::string> ID = std::string();
    Nullable<std::string> ABGroup = std::string();
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ID", s.ID);
        v(1, "ABGroup", s.ABGroup);
    }
};

struct ABGroupDataPack {
    Nullable<std::vector<Nullable<std::string>>> Segments;
    std::int32_t Day = 0, Month = 0, Year = 0, Count = 0, CountLeft = 0;
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Segments", s.Segments);
        v(1, "Day", s.Day);
        v(2, "Month", s.Month);
        v(3, "Year", s.Year);
        v(4, "Count", s.Count);
        v(5, "CountLeft", s.CountLeft);
    }
};

struct SaveDataPack {
    Nullable<std::string> ID;
    Nullable<std::string> SavedData;  // the profile's JSON form
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ID", s.ID);
        v(1, "SavedData", s.SavedData);
    }
};

// The int32 fields between the named ones, in stored order (name, key).
#define QUILLMOOR_PACK_INTS_A(X)                                                                          \
    X(LastLoginServerMinute, 2) X(LastLoginHourServer, 3) X(LastLoginDayServer, 4) X(LastLoginMonthServer, 5) \
    X(LastLoginYearServer, 6) X(LastLoginMinute, 7) X(LastLoginHour, 8) X(LastLoginDay, 9) X(LastLoginMonth, 10) \
    X(LastLoginYear, 11)
#define QUILLMOOR_PACK_INTS_B(X)                                                                           \
    X(CreatedOnDay, 13) X(CreatedOnMonth, 14) X(CreatedOnYear, 15) X(CreatedOnHour, 16) X(CreatedOnMinute, 17) \
    X(FirstServerOpenOnDay, 18) X(FirstServerOpenOnMonth, 19) X(FirstServerOpenOnYear, 20)                 \
    X(FirstServerOpenOnHour, 21) X(FirstServerOpenOnMinute, 22)
#define QUILLMOOR_PACK_INTS_C(X) X(CurrentMatch3Level, 25) X(CurrentHomeDesignLevel, 26)
#define QUILLMOOR_PACK_INTS_D(X) X(TotalChallengesStarted, 28)
#define QUILLMOOR_PACK_INTS_E(X) X(NumberOfAdsWatched, 30) X(NumberOfMatch3Retries, 31) X(TotalPurchaseCount, 32)
#define QUILLMOOR_PACK_INTS_F(X) X(TotalEventsFinished, 34) X(TotalEventsExpired, 35)
#define QUILLMOOR_PACK_INTS_G(X)                                                                            \
    X(DailyRewardsReceived, 38) X(TotalGemsEarnedByPlaying, 39) X(TotalPowerupsEarnedByPlaying, 40)         \
    X(TotalCoinEarnedByPlaying, 41) X(TotalGemProductPurchases, 42) X(BundleProductPurchases, 43)           \
    X(TotalEarnedGemByProductPurchases, 44) X(GemPurchasesSumTooman, 45) X(BundlePurchasesSumTooman, 46)    \
    X(AdsWatchedMainPageCount, 47) X(AdsWatchedMatch3StartCount, 48) X(AdsWatchedMatch3Lose, 49)            \
    X(AdsWatchedMatch3Finish, 50) X(TotalGemsUsedOnMoreMove, 51) X(TotalGemsUsedOnEventsReopen, 52)         \
    X(TotalGemsUsedOnRefillEnergy, 53) X(TotalGemsUsedOnPreRainbow, 54) X(TotalGemsUsedOnPreCross, 55)      \
    X(TotalGemsUsedOnJumbo, 56) X(TotalGemsUsedOnStar, 57) X(TotalGemsUsedOnInRainbow, 58)                  \
    X(TotalGemsUsedOnInCross, 59) X(TotalGemsUsedOnHammer, 60) X(TotalUsedPreRainbow, 61)                   \
    X(TotalUsedPreCross, 62) X(TotalUsedJumbo, 63) X(TotalUsedStar, 64) X(TotalUsedInRainbow, 65)           \
    X(TotalUsedInCross, 66) X(TotalUsedHammer, 67) X(TotalSessionCount, 68) X(TotalOnlineSessionCount, 69)  \
    X(TotalSessionsLengthMinute, 70) X(ShopVisitsCount, 71) X(ShopOfferVisitsCount, 72) X(Match3LoseCount, 73) \
    X(FurniturePlacedChomeount, 74) X(NumberOfTimesEnergyDepleted, 75)
#define QUILLMOOR_PACK_INTS_H(X) \
    X(CurrentMatch3Retries, 77) X(NumberLuxStarted, 78) X(TotalLuxEarned, 79) X(NumberLuxFinished, 80) X(TotalStarGained, 81)

struct ProfileDataPack {
#define QUILLMOOR_PACK_DECLARE(name, key) std::int32_t name = 0;
    Nullable<std::string> Id;
    Nullable<std::string> CurrentAppVersion;
    QUILLMOOR_PACK_INTS_A(QUILLMOOR_PACK_DECLARE)
    Nullable<std::string> CreatedOnAppVersion;
    QUILLMOOR_PACK_INTS_B(QUILLMOOR_PACK_DECLARE)
    Nullable<std::string> AbGroup = std::string();
    std::uint32_t LaunchCount = 0;
    QUILLMOOR_PACK_INTS_C(QUILLMOOR_PACK_DECLARE)
    Nullable<std::vector<Nullable<std::string>>> HomeDesignLevelsFinished = std::vector<Nullable<std::string>>{};
    QUILLMOOR_PACK_INTS_D(QUILLMOOR_PACK_DECLARE)
    std::shared_ptr<Economy::Wallet> Wallet = std::make_shared<Economy::Wallet>();
    QUILLMOOR_PACK_INTS_E(QUILLMOOR_PACK_DECLARE)
    std::int64_t TotalPurchaseAmount = 0;
    QUILLMOOR_PACK_INTS_F(QUILLMOOR_PACK_DECLARE)
    Nullable<std::string> TrackerName = std::string();
    Nullable<std::string> MarketName = std::string();
    QUILLMOOR_PACK_INTS_G(QUILLMOOR_PACK_DECLARE)
    Nullable<std::string> AID = PackDefaults::AdvertisingId();
    QUILLMOOR_PACK_INTS_H(QUILLMOOR_PACK_DECLARE)
#undef QUILLMOOR_PACK_DECLARE

    ProfileDataPack() = default;
    // The statistics of the module's held profile (adds missing counters to it).
    explicit ProfileDataPack(ProfileModule& module);

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
#define QUILLMOOR_PACK_VISIT(name, key) v(key, #name, s.name);
        v(0, "Id", s.Id);
        v(1, "CurrentAppVersion", s.CurrentAppVersion);
        QUILLMOOR_PACK_INTS_A(QUILLMOOR_PACK_VISIT)
        v(12, "CreatedOnAppVersion", s.CreatedOnAppVersion);
        QUILLMOOR_PACK_INTS_B(QUILLMOOR_PACK_VISIT)
        v(23, "AbGroup", s.AbGroup);
        v(24, "LaunchCount", s.LaunchCount);
        QUILLMOOR_PACK_INTS_C(QUILLMOOR_PACK_VISIT)
        v(27, "HomeDesignLevelsFinished", s.HomeDesignLevelsFinished);
        QUILLMOOR_PACK_INTS_D(QUILLMOOR_PACK_VISIT)
        v(29, "Wallet", s.Wallet);
        QUILLMOOR_PACK_INTS_E(QUILLMOOR_PACK_VISIT)
        v(33, "TotalPurchaseAmount", s.TotalPurchaseAmount);
        QUILLMOOR_PACK_INTS_F(QUILLMOOR_PACK_VISIT)
        v(36, "TrackerName", s.TrackerName);
        v(37, "MarketName", s.MarketName);
        QUILLMOOR_PACK_INTS_G(QUILLMOOR_PACK_VISIT)
        v(76, "AID", s.AID);
        QUILLMOOR_PACK_INTS_H(QUILLMOOR_PACK_VISIT)
#undef QUILLMOOR_PACK_VISIT
    }
};

// JSON object of any pack.
template <class Pack>
nlohmann::ordered_json PackToJson(const Pack& pack) {
    return JsonCodec::RecordToJson(pack);
}

}  // namespace Quillmoor::Profile
