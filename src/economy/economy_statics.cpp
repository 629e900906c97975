#include "economy/economy_statics.h"

#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_profile.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/ads/save_transaction_guard.h"
#include "economy/purchase_input_overlay.h"

namespace Quillmoor::Economy {

void ResetStatics() {
    PurchaseInputOverlay::SetBlocksGameInput(false);
    Ads::RewardTransactionGuard::ResetStatics();
    Ads::SaveTransactionGuard::ResetStatics();
    Ads::AdsManager::ResetStatics();
    Ads::AdsProfileReach::ResetStatics();
}

}  // namespace Quillmoor::Economy
