#pragma once
// The shared string constants of the game (scene and asset names, profile keys, analytics
// categories, counter and funnel names, statistics and time keys), beside the list of integer
// statistics every profile carries (AllIntVariables in player_profile.h); and the byte-size text.
// Each constant's value is its own name, except MultiplayerScene, BoardViewData and TotalStarsEarned.

#include "profile/player_profile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmoor::Profile::Strings {

#define QUILLMOOR_STRINGS(X)                                                                                      \
    X(GameData) X(MainMenu) X(PreloadScene) X(LoadingScene) X(AppSetting) X(Match3Debug) X(Match3LevelData)       \
    X(InstallSource) X(MarketName) X(PlayerDisplayName) X(PendingLoadingNameSelection) X(InstagramPageName)       \
    X(PlayerAge) X(PlayerAvatarId) X(LastNormalLevel) X(LastChallengeLevel) X(CurrentShopSource)                  \
    X(IfShopOpenedEvent) X(Monetization) X(Design) X(Technical) X(Resource) X(Tutorial) X(Move) X(Project)        \
    X(Challenge) X(DailyAward) X(Ad) X(Event) X(Match3Level) X(NumberOfTries) X(NumberOfTimesMovePurchased)       \
    X(NumberOfInGameBoosterUsed) X(NumberOFPreGameBoosterUsed) X(InBoosterPurchaseWindowShown)                    \
    X(PurchaseInBoosterButtonPressed) X(InBoosterShopWindowShown) X(InBoosterPurchaseSuccess)                     \
    X(PreBoosterPurchaseWindowShown) X(PurchasePreBoosterButtonPressed) X(PreBoosterShopWindowShown)              \
    X(PreBoosterPurchaseSuccess) X(ShopOfferPurchaseSuccess) X(OutOfMoveWindowShown) X(PurchaseMoveButtonPressed) \
    X(MoveShopWindowShown) X(MovePurchaseSuccess) X(OutOfEnergyWindowShown) X(RefillEnergyButtonPressed)          \
    X(EnergyShopWindowShown) X(EnergyPurchaseSuccess) X(TotalSessionCount) X(ThisSessionTimePassedSync)           \
    X(TotalSessionsLengthMinute) X(NumberOfMatch3Retries) X(AdsWatched) X(HighestHomeDesignLevel)                 \
    X(NumberLuxuryFinished) X(AdsWatchedMainPageCount) X(AdsWatchedMatch3StartCount) X(AdsWatchedMatch3Lose)      \
    X(AdsWatchedMatch3Finish) X(TotalGemProductPurchases) X(TotalBundleProductPurchases)                          \
    X(TotalEarnedGemByProductPurchases) X(TotalEarnedGemByPlaying) X(TotalCoinEarnedByPlaying)                    \
    X(TotalPowerupsEarnedByPlaying) X(GemPurchasesSumTooman) X(BundlePurchasesSumTooman) X(ShopVisitsCount)       \
    X(ShopOfferVisitsCount) X(FurniturePlacedCount) X(DailyRewardsReceived) X(TotalGemsUsedOnMoreMove)            \
    X(TotalGemsUsedOnHammer) X(TotalGemsUsedOnInCross) X(TotalGemsUsedOnInRainbow) X(TotalGemsUsedOnStar)         \
    X(TotalGemsUsedOnJumbo) X(TotalGemsUsedOnPreCross) X(TotalGemsUsedOnPreRainbow)                               \
    X(TotalGemsUsedOnRefillEnergy) X(TotalGemsUsedOnEventsReopen) X(TotalUsedPreRainbow) X(TotalUsedHammer)       \
    X(TotalUsedInCross) X(TotalUsedInRainbow) X(TotalUsedStar) X(TotalUsedJumbo) X(TotalUsedPreCross)             \
    X(JoinVersion) X(TotalEventsExpired) X(NumberOfTimesEnergyDepleted) X(CurrentHintIndex)                       \
    X(CurrentMatch3Retries) X(LastMatch3LevelPlayed) X(NumberLuxuryStarted) X(TotalLuxEarned)                     \
    X(LuxuryStartNotifID) X(LuxuryExpireNotifID) X(JoinTime) X(ServerJoinTime) X(ServerLastLoginTime)             \
    X(ClientLastLoginTime)

#define QUILLMOOR_STRING_CONSTANT(name) inline constexpr std::string_view name = #name;
QUILLMOOR_STRINGS(QUILLMOOR_STRING_CONSTANT)
#undef QUILLMOOR_STRING_CONSTANT

inline constexpr std::string_view MultiplayerScene = "multiplayerScene";
inline constexpr std::string_view BoardViewData = "board-view-data";
inline constexpr std::string_view TotalStarsEarned = "NumberStarsAquired";

inline constexpr std::array<std::string_view, 9> SizeSuffixes = {"bytes", "KB", "MB", "GB", "TB",
                                                                 "PB",    "EB", "ZB", "YB"};

// Every constant as (its name, its value).
std::vector<std::pair<std::string_view, std::string_view>> AllConstants();

// "1.5 KB" for (1536, 1): the value in the largest unit below 1000 of it, with decimalPlaces
// decimals and group separators; a negative value is "-" and its magnitude with one decimal.
// Throws std::out_of_range naming "decimalPlaces" when decimalPlaces is negative.
std::string SizeSuffix(std::int64_t value, int decimalPlaces = 1);

}  // namespace Quillmoor::Profile::Strings
