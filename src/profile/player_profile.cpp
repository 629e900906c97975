/*
 * Carries a saved profile forward from one version to the next, then fills in whatever the save
 * left null. Each upgrade constructor copies the fields of the version before it and leaves the
 * new ones at their defaults. The V3 repair then creates missing maps, lists, state and wallet,
 * adds absent counters and removes leftovers of the luxury variants. Run the repair after a load
 * or an upgrade and before code that dereferences these members; it can be repeated. The
 * notification canceller is shared by the whole process and guarded by a mutex.
 */
#include "profile/player_profile.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Quillmoor::Profile {

namespace Strings {
// These strings are keys in the saved counter map. Renaming one makes the repair add the new name
// at 0 and leaves the old entry, with its count, unread under the old name.
const std::array<std::string_view, 41> AllIntVariables = {
    "TotalSessionCount",          "ThisSessionTimePassedSync",    "TotalSessionsLengthMinute",
    "NumberOfMatch3Retries",      "AdsWatched",                   "HighestHomeDesignLevel",
    "NumberStarsAquired",         "NumberLuxuryFinished",         "AdsWatchedMainPageCount",
    "AdsWatchedMatch3StartCount", "AdsWatchedMatch3Lose",         "AdsWatchedMatch3Finish",
    "TotalGemProductPurchases",   "TotalBundleProductPurchases",  "TotalEarnedGemByProductPurchases",
    "TotalEarnedGemByPlaying",    "TotalCoinEarnedByPlaying",     "TotalPowerupsEarnedByPlaying",
    "GemPurchasesSumTooman",      "BundlePurchasesSumTooman",     "ShopVisitsCount",
    "ShopOfferVisitsCount",       "FurniturePlacedCount",         "DailyRewardsReceived",
    "TotalGemsUsedOnMoreMove",    "TotalGemsUsedOnHammer",        "TotalGemsUsedOnInCross",
    "TotalGemsUsedOnInRainbow",   "TotalGemsUsedOnStar",          "TotalGemsUsedOnJumbo",
    "TotalGemsUsedOnPreCross",    "TotalGemsUsedOnPreRainbow",    "TotalGemsUsedOnRefillEnergy",
    "TotalGemsUsedOnEventsReopen", "TotalUsedPreRainbow",         "TotalUsedHammer",
    "TotalUsedInCross",           "TotalUsedInRainbow",           "TotalUsedStar",
    "TotalUsedJumbo",             "TotalUsedPreCross",
};
}  // namespace Strings

namespace {

// A field added to the base record must be added here too, or each upgrade resets it to its
// default. Wallet and State are shared pointers, so the upgraded profile and the older one refer
// to the same objects.
void CopyVersion0(PlayerProfile& to, const PlayerProfile& from) {
    to.Id = from.Id;
    to.uuid = from.uuid;
    to.launchCount = from.launchCount;
    to.servicesData = from.servicesData;
    to.State = from.State;
    to.Wallet = from.Wallet;
    to.AbGroup = from.AbGroup;
    to.AuthKey = from.AuthKey;
    to.LastVisitTime = from.LastVisitTime;
    to.TutorialStepStarted = from.TutorialStepStarted;
    to.TutorialStepFinished = from.TutorialStepFinished;
}

// Creates only the variable maps that are missing. A profile that lost its counters keeps its
// texts and times (player name, join time …); the counters start again from 0.
void RepairVariableMaps(PlayerProfileV2& p) {
    // A missing counter map also sets the version to 2, the value a new record starts with. A map
    // that is present but empty does not count as missing.
    if (!p.IntVariables) {
        p.ProfileVersion = 2;
        p.IntVariables.emplace();
    }
    if (!p.StringVariables) p.StringVariables.emplace();
    if (!p.TimeVariable) p.TimeVariable.emplace();
}

// One in-order pass over the map against the names sorted once: the repair runs before every
// score and save, so 41 separate lookups (and key copies) showed in the score's time.
void AddMissingIntVariables(IntVariableMap& map) {
    // Built on the first call and reused. Sorting gives the names the same order as the map's
    // keys, which the single pass below depends on.
    static const std::vector<std::string> sorted = [] {
        std::vector<std::string> names(Strings::AllIntVariables.begin(), Strings::AllIntVariables.end());
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }();
    auto it = map.begin();
    for (const std::string& name : sorted) {
        while (it != map.end() && it->first < name) ++it;
        // With a map of AdsWatched=5 and MainPage=2, the name AdsWatched matches and keeps its 5,
        // and the iterator moves to MainPage. The next name, AdsWatchedMainPageCount, sorts before
        // MainPage, so it is inserted there with 0.
        if (it != map.end() && it->first == name) {
            ++it;
            continue;
        }
        // The iterator is the exact position after the new key, which makes the insertion constant
        // time on average. Inserting into a std::map leaves iterators valid, so the pass goes on
        // from the same place.
        map.emplace_hint(it, name, 0);
    }
}

std::mutex& CancellerMutex() {
    static std::mutex m;
    return m;
}
LuxurySaveMigration::NotificationCanceller& Canceller() {
    static LuxurySaveMigration::NotificationCanceller c;
    return c;
}

}  // namespace

PlayerProfileV1::PlayerProfileV1(const PlayerProfile& older) { CopyVersion0(*this, older); }

PlayerProfileV2::PlayerProfileV2(const PlayerProfileV1& older) {
    CopyVersion0(*this, older);
    _stagesOpened = older._stagesOpened;
    // Kept through the upgrade: losing it would show a paying player first-purchase offers again.
    hasPurchasedOnce = older.hasPurchasedOnce;
}

// Lists that are new in this version are not taken from the older record, and a null Wallet or
// State stays null until CheckForNull runs.
PlayerProfileV3::PlayerProfileV3(const PlayerProfileV2& older) {
    CopyVersion0(*this, older);
    _stagesOpened = older._stagesOpened;
    hasPurchasedOnce = older.hasPurchasedOnce;
    IntVariables = older.IntVariables;
    ProfileVersion = older.ProfileVersion;
    StringVariables = older.StringVariables;
    TimeVariable = older.TimeVariable;
}

PlayerProfile& PlayerProfileV1::CheckForNull() {
    if (!_stagesOpened) _stagesOpened.emplace();
    return *this;
}

PlayerProfile& PlayerProfileV2::CheckForNull() {
    RepairVariableMaps(*this);
    if (!_stagesOpened) _stagesOpened.emplace();
    return *this;
}

PlayerProfile& PlayerProfileV3::CheckForNull() {
    if (!ChallengeEventDataSaveables) ChallengeEventDataSaveables.emplace();
    if (!ProfilePurchaseDatas) ProfilePurchaseDatas.emplace();
    // Has to come before AddMissingIntVariables, which is handed the dereferenced counter map.
    RepairVariableMaps(*this);
    if (!_stagesOpened) _stagesOpened.emplace();
    if (!State) State = std::make_shared<GameState>();
    if (!servicesData) servicesData.emplace();
    AddMissingIntVariables(*IntVariables);
    if (!ProfileEventDatas) ProfileEventDatas.emplace();
    if (!ProfileSceneDatas) ProfileSceneDatas.emplace();
    if (!ProfileLuxeryDatas) ProfileLuxeryDatas.emplace();
    // The two luxury keys this erases are not in AllIntVariables, so the next repair does not
    // bring them back.
    LuxurySaveMigration::Apply(this);
    // A new wallet is repaired as well, so that a second repair finds nothing left to do.
    if (!Wallet) Wallet = std::make_shared<Economy::Wallet>();
    Wallet->RepairAfterJsonLoad();
    return *this;
}

// Tests presence, not content: empty lists and maps pass. CheckForNull makes every member tested
// here non-null. servicesData and UserConfig are not part of the test.
bool PlayerProfileV3::IsValid() const {
    return Wallet && State && IntVariables && StringVariables && TimeVariable && _stagesOpened &&
           ChallengeEventDataSaveables && ProfilePurchaseDatas && ProfileEventDatas && ProfileSceneDatas &&
           ProfileLuxeryDatas;
}

void PlayerProfileV3::SetIntVariable(const std::string& name, std::int32_t value) {
    if (!IntVariables) IntVariables.emplace();
    (*IntVariables)[name] = value;
}

void PlayerProfileV3::AddToIntVariable(const std::string& name, std::int32_t delta) {
    if (!IntVariables) IntVariables.emplace();
    // Indexing creates an absent counter at 0 before the addition. At the top of the range,
    // 2147483647 plus 1 becomes -2147483648.
    auto& slot = (*IntVariables)[name];
    // Two's-complement wrap, as the counters always have; never undefined behaviour.
    slot = static_cast<std::int32_t>(static_cast<std::uint32_t>(slot) + static_cast<std::uint32_t>(delta));
}

void PlayerProfileV3::BindWallet(Economy::Wallet::CommitSink onCommit) {
    if (!Wallet) return;
    // The callback holds this profile's bare address, while copies and upgrades share the wallet
    // pointer. A profile that takes over a wallet must therefore bind it again for the statistics
    // to reach its own counters.
    Wallet->Init(
        [this](std::string_view key, std::uint32_t amount) {
            AddToIntVariable(std::string(key), static_cast<std::int32_t>(amount));
        },
        std::move(onCommit));
}

std::int32_t PlayerProfileV3::EnsureIntVariable(const std::string& name) {
    if (!IntVariables) IntVariables.emplace();
    // try_emplace leaves an existing counter untouched and returns its entry either way.
    return IntVariables->try_emplace(name, 0).first->second;
}

void LuxurySaveMigration::Apply(PlayerProfileV3* profile) {
    if (!profile) return;
    MigrateStageActionStates(*profile);
    CancelLuxuryNotifications(*profile);
}

void LuxurySaveMigration::MigrateStageActionStates(PlayerProfileV3& profile) {
    if (!profile.State || !profile.State->StageStates) return;
    for (auto& [stageName, stage] : *profile.State->StageStates) {
        if (!stage || !stage->ActionStates) continue;
        for (auto& [spotName, spot] : *stage->ActionStates) {
            if (!spot) continue;
            // An index of 4 or more becomes 3, so 5 turns into 3 while 2 stays 2. Running it again
            // changes nothing.
            if (spot->AppliedIndex >= 4) spot->AppliedIndex = 3;
            spot->IsLuxuryPurchased = false;
            spot->HasLuxuryVariant = false;
        }
    }
}

void LuxurySaveMigration::CancelLuxuryNotifications(PlayerProfileV3& profile) {
    if (!profile.IntVariables) return;
    static const std::string keys[] = {"LuxuryStartNotifID", "LuxuryExpireNotifID"};
    for (const std::string& key : keys) {
        auto it = profile.IntVariables->find(key);
        // An id of 0 means there is nothing to cancel, and such an entry stays in the map.
        if (it == profile.IntVariables->end() || it->second == 0) continue;
        std::int32_t id = it->second;
        NotificationCanceller cancel;
        {
            // The canceller is copied under the lock and called after it is released, so a
            // callback that installs another canceller does not deadlock on this non-recursive
            // mutex.
            std::lock_guard lock(CancellerMutex());
            cancel = Canceller();
        }
        if (cancel) cancel(id);
        // The id is removed whether or not a canceller was installed, so install one before the
        // first repair if it is to receive the id. Erasing by key does not rely on the iterator
        // from before the callback.
        profile.IntVariables->erase(key);
    }
}

void LuxurySaveMigration::SetNotificationCanceller(NotificationCanceller canceller) {
    std::lock_guard lock(CancellerMutex());
    Canceller() = std::move(canceller);
}

void LuxurySaveMigration::ResetForTests() { SetNotificationCanceller(nullptr); }

}  // namespace Quillmoor::Profile
