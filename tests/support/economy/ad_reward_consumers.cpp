/*
 * Carries a granted ad reward from the manager's status event to the wallet. The meta consumer
 * claims the session, opens a wallet transaction and calls the home UI, which claims its own step
 * and earns the gems; the commit then reaches the profile's callback, which counts the save.
 */
#include "support/economy/ad_reward_consumers.h"

#include "economy/ads/reward_transaction_guard.h"
#include "economy/wallet_transaction.h"

namespace Quillmoor::Testing {

using Ads::EAdZone;
using Ads::RewardTransactionGuard;
FakeAdsProfile::FakeAdsProfile() : wallet(std::make_unique<Economy::Wallet>()) {
    wallet->RepairAfterJsonLoad();
    // Both kinds of commit count as a save; only those with another reason than the ad reward also
    // raise walletChangeSaves.
    wallet->Init({}, [this](const Economy::Wallet::Commit& commit) {
        if (commit.reason != Economy::AdRewardReason) ++walletChangeSaves;
        SaveAdReward();
        return true;
    });
}

std::int32_t FakeAdsProfile::GetIntVariable(const std::string& name) const {
    auto it = ints.find(name);
    return it == ints.end() ? 0 : it->second;
}

void FakeAdsProfile::Install() {
    Ads::AdsProfileReach::Install([this]() -> Ads::IAdsProfile* { return this; });
}

void HomeUiAdRewardConsumer::AdRewardReceived(std::int32_t sessionId) {
    EAdZone zone = RewardTransactionGuard::SessionZone();
    if (!RewardTransactionGuard::TryBeginUiProcessing(zone, sessionId)) return;
    if (zone == EAdZone::MainPage || zone == EAdZone::Match3Finish) {
        // A separate claim from the UI one above, so the session's gems are paid only if no one
        // has claimed the wallet step yet.
        if (RewardTransactionGuard::TryBeginWalletReward(sessionId)) {
            ++walletRewards;
            if (zone == EAdZone::MainPage) _profile.wallet->Earn(Economy::CurrencyName::Gem, _freeGems, "AddMain");
            else _profile.wallet->Earn(Economy::CurrencyName::Gem, _winGems, "AddMatch3Win");
        }
    }
    // Counts zones that pay no gems here too, and sessions whose wallet claim was refused.
    ++confirmedWindows;
}

MetaAdRewardConsumer::MetaAdRewardConsumer(Ads::AdsManager& manager, FakeAdsProfile& profile,
                                           HomeUiAdRewardConsumer& homeUi)
    : _profile(profile), _homeUi(homeUi) {
    _connections += manager.AdRewardStatus.Subscribe(
        [this](EAdZone zone, bool granted, std::int32_t id) { OnAdRewardStatus(zone, granted, id); });
}

void MetaAdRewardConsumer::OnAdRewardStatus(EAdZone zone, bool granted, std::int32_t sessionId) {
    if (!granted) {
        _homeUi.ForgetWaitingWindow();
        return;
    }
    if (!RewardTransactionGuard::TryBeginMetaProcessing(zone, sessionId)) return;
    ++processedRewards;
    if (_profile.HasIntVariable("AdsWatched")) _profile.AddToIntVariable("AdsWatched", 1);
    else _profile.ints["AdsWatched"] = 1;
    // Opened before the home UI earns, so the gems fall inside this transaction and are committed
    // under the ad reward's reason.
    Economy::WalletTransaction tx(*_profile.wallet, Economy::AdRewardReason);
    _homeUi.AdRewardReceived(sessionId);
    tx.Commit();
}

}  // namespace Quillmoor::Testing
