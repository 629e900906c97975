/*
 * Tracks one rewarded view at a time and hands out its claims. Reset opens a session and clears
 * the claims, MarkRewardGranted records the grant, and only after that can the meta and UI claims
 * succeed. The next Reset makes the earlier id stale, so late calls that still carry it are
 * refused.
 */
#include "economy/ads/reward_transaction_guard.h"

#include "economy/ads/ad_flow_log.h"

#include <string>

namespace Quillmoor::Ads {

void RewardTransactionGuard::Reset(EAdZone zone) {
    // Post-increment: the first session gets 1 and leaves 2 for the next.
    _activeSessionId = _nextSessionId++;
    _sessionZone = zone;
    _rewardGranted = _walletRewardGranted = _metaProcessed = _uiProcessed = false;
    AdFlowLog::Step("RewardTransactionGuard.Reset",
                    "session " + std::to_string(_activeSessionId) + " zone " + std::string(ToString(zone)));
}

bool RewardTransactionGuard::IsActiveSession(EAdZone zone, std::int32_t sessionId) {
    // The test for > 0 matters before the first Reset: the active id is then 0 and the zone
    // MainPage, so id 0 would otherwise pass as a session.
    return sessionId > 0 && sessionId == _activeSessionId && zone == _sessionZone;
}

bool RewardTransactionGuard::CanGrantReward(EAdZone zone, std::int32_t sessionId) {
    return IsActiveSession(zone, sessionId) && !_rewardGranted;
}

bool RewardTransactionGuard::IsRewardGranted(EAdZone zone, std::int32_t sessionId) {
    return IsActiveSession(zone, sessionId) && _rewardGranted;
}

void RewardTransactionGuard::MarkRewardGranted(EAdZone zone, std::int32_t sessionId) {
    if (IsActiveSession(zone, sessionId)) _rewardGranted = true;
}

bool RewardTransactionGuard::TryBeginMetaProcessing(EAdZone zone, std::int32_t sessionId) {
    // A call before the grant returns false without using up the claim, so a later one can still
    // succeed.
    if (!IsRewardGranted(zone, sessionId) || _metaProcessed) return false;
    _metaProcessed = true;
    return true;
}

bool RewardTransactionGuard::TryBeginUiProcessing(EAdZone zone, std::int32_t sessionId) {
    if (!IsRewardGranted(zone, sessionId) || _uiProcessed) return false;
    _uiProcessed = true;
    return true;
}

bool RewardTransactionGuard::TryBeginWalletReward(std::int32_t sessionId) {
    if (sessionId != _activeSessionId || _walletRewardGranted) return false;
    _walletRewardGranted = true;
    return true;
}

void RewardTransactionGuard::ResetStatics() {
    _nextSessionId = 1;
    _activeSessionId = 0;
    _sessionZone = EAdZone::MainPage;
    _rewardGranted = _walletRewardGranted = _metaProcessed = _uiProcessed = false;
}

}  // namespace Quillmoor::Ads
