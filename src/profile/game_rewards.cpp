/*
 * Turns tuning values into gem payments: the ad zone or a completed home stage decides the amount,
 * the wallet's Earn decides whether it counts.
 */
#include "profile/game_rewards.h"

namespace Quillmoor::Profile::GameRewards {

using Economy::CurrencyName;

std::uint32_t VideoAdGems(EAdZone zone, const GameData& data) {
    switch (zone) {
        case EAdZone::MainPage: return data.FreeGemsToGetByTimeBasedVideoAds;
        case EAdZone::Match3Finish: return data.GemsToGetByAdsAfterWinMatch3;
        default: return 0;
    }
}

std::uint32_t PayVideoAd(Economy::Wallet& wallet, EAdZone zone, const GameData& data) {
    const std::uint32_t gems = VideoAdGems(zone, data);
    // A zone without gems ends here, so the wallet sees no zero payment from this path.
    if (gems == 0) return 0;
    // The statistics tell the zones apart by the source.
    const char* source = zone == EAdZone::MainPage ? "AddMain" : "AddMatch3Win";
    return wallet.Earn(CurrencyName::Gem, gems, source, -1) ? gems : 0;
}

std::uint32_t PayHomeStageWin(Economy::Wallet& wallet, const GameData& data) {
    const std::uint32_t gems = data.HomeLevelWiningRewardGems;
    // The result is the full amount or 0, following Earn's answer, not a part.
    return wallet.Earn(CurrencyName::Gem, gems, "LevelComplete", -1) ? gems : 0;
}

}  // namespace Quillmoor::Profile::GameRewards
