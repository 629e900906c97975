/*
 * Decides whether automatic saves are held back around a reward's save. ResetForRewardSession
 * starts an open-ended hold, the first TryBeginRewardSave turns it into a timed window, and
 * ShouldSuppressAutoSave reads both states.
 */
#include "economy/ads/save_transaction_guard.h"

#include "platform/time/time.h"

namespace Quillmoor::Ads {

namespace {
std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}
}  // namespace

float SaveTransactionGuard::Now() {
    return static_cast<float>(Source() ? Source()() : Platform::Time::realtimeSinceStartup());
}

void SaveTransactionGuard::ResetForRewardSession() {
    _rewardSessionActive = true;
    _rewardSaveCompleted = false;
    _rewardSaveCompletedAt = 0;
}

bool SaveTransactionGuard::TryBeginRewardSave() {
    if (_rewardSaveCompleted) return false;
    _rewardSaveCompleted = true;
    _rewardSaveCompletedAt = Now();
    return true;
}

// Clears only the session flag: a save already stamped keeps its window, while without one the
// hold ends at once.
void SaveTransactionGuard::EndRewardSession() { _rewardSessionActive = false; }

bool SaveTransactionGuard::ShouldSuppressAutoSave() {
    if (_rewardSessionActive && !_rewardSaveCompleted) return true;
    // The bound is inclusive: a save stamped at 10.0 still suppresses at 12.0, but not at 12.5.
    if (_rewardSaveCompleted) return Now() - _rewardSaveCompletedAt <= SuppressAutoSaveWindowSeconds;
    return false;
}

void SaveTransactionGuard::SetRealtimeSource(std::function<double()> source) { Source() = std::move(source); }

void SaveTransactionGuard::ResetStatics() {
    _rewardSessionActive = false;
    _rewardSaveCompleted = false;
    _rewardSaveCompletedAt = 0;
    Source() = nullptr;
}

}  // namespace Quillmoor::Ads
