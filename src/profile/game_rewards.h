#pragma once
// The gems the game's tuning (GameData) pays outside a level's own take: a rewarded video by its
// zone and a completed home stage. The windows that show these rewards ask for the payment here;
// they never pick the amount.

#include "economy/ads/ads_manager.h"
#include "economy/wallet.h"
#include "profile/game_data.h"

#include <cstdint>

namespace Quillmoor::Profile::GameRewards {

using EAdZone = Ads::AdsManager::EAdZone;

// 0 for the zones whose windows pay something else (extra moves, a pre-level booster).
std::uint32_t VideoAdGems(EAdZone zone, const GameData& data);
// Pays the zone's gems; the gems paid (0 for a zone that pays none, or a full wallet).
std::uint32_t PayVideoAd(Economy::Wallet& wallet, EAdZone zone, const GameData& data);
std::uint32_t PayHomeStageWin(Economy::Wallet& wallet, const GameData& data);

}  // namespace Quillmoor::Profile::GameRewards
