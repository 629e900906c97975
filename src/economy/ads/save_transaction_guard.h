#pragma once
// SaveTransactionGuard: holds back the profile's automatic saves on wallet changes while an ad
// reward is applied, so the reward is saved by its one save, and for a short window after it.
// Process-wide, main thread only; real time comes from an injectable clock.

#include <functional>

namespace Quillmoor::Ads {

class SaveTransactionGuard {
public:
    static constexpr float SuppressAutoSaveWindowSeconds = 2.0f;

    static void ResetForRewardSession();
    // True only for the first call after a reset; stamps the save's real time.
    static bool TryBeginRewardSave();
    static void EndRewardSession();
    static bool ShouldSuppressAutoSave();

    // Seconds of real time since app start; null: the engine clock's.
    static void SetRealtimeSource(std::function<double()> source);
    // The reset point (tests): no session, no save, the engine clock.
    static void ResetStatics();

    static bool IsRewardSessionActive() { return _rewardSessionActive; }

private:
    static float Now();

    static inline bool _rewardSessionActive = false;
    static inline bool _rewardSaveCompleted = false;
    static inline float _rewardSaveCompletedAt = 0;
};

}  // namespace Quillmoor::Ads
