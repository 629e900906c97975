#pragma once
// RewardTransactionGuard: every rewarded view is a numbered session (1, 2, 3 … for the life of
// the process, never reused); each consumer of a reward (the meta game, the home UI, the
// wallet) acts on a session at most once. Process-wide, main thread only.

#include "economy/ads/ads_manager.h"

#include <cstdint>

namespace Quillmoor::Ads {

class RewardTransactionGuard {
public:
    static std::int32_t ActiveSessionId() { return _activeSessionId; }
    static EAdZone SessionZone() { return _sessionZone; }

    // Starts the next session for `zone` and resets the save hold-back for it.
    static void Reset(EAdZone zone);
    static bool IsActiveSession(EAdZone zone, std::int32_t sessionId);
    static bool CanGrantReward(EAdZone zone, std::int32_t sessionId);
    static bool IsRewardGranted(EAdZone zone, std::int32_t sessionId);
    static void MarkRewardGranted(EAdZone zone, std::int32_t sessionId);
    static bool TryBeginMetaProcessing(EAdZone zone, std::int32_t sessionId);
    static bool TryBeginUiProcessing(EAdZone zone, std::int32_t sessionId);
    static bool TryBeginWalletReward(std::int32_t sessionId);

    // The reset point (tests): as at process start.
    static void ResetStatics();

private:
    static inline std::int32_t _nextSessionId = 1;
    static inline std::int32_t _activeSessionId = 0;
    static inline EAdZone _sessionZone = EAdZone::MainPage;
    static inline bool _rewardGranted = false;
    static inline bool _walletRewardGranted = false;
    static inline bool _metaProcessed = false;
    static inline bool _uiProcessed = false;
};

}  // namespace Quillmoor::Ads
