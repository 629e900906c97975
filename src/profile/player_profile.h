#pragma once
// The player's whole saved state. Each save version only adds fields to the one before, so the
// versions form a chain of base classes; older files upgrade through it.

#include "economy/wallet.h"
#include "platform/time/date_time.h"
#include "profile/game_state.h"
#include "profile/home_saved_records.h"
#include "profile/profile_stat_records.h"
#include "profile/service_data_slot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Profile {

template <class T>
using NullableList = Nullable<std::vector<Nullable<T>>>;
using IntVariableMap = std::map<std::string, std::int32_t>;
using StringVariableMap = std::map<std::string, Nullable<std::string>>;
using TimeVariableMap = std::map<std::string, Platform::DateTime>;

namespace Strings {
// The profile's named integer counters; a new profile holds all of them, and the repair adds any
// that is missing.
extern const std::array<std::string_view, 41> AllIntVariables;
}  // namespace Strings

class PlayerProfile {
public:
    PlayerProfile() = default;
    PlayerProfile(const PlayerProfile&) = default;
    PlayerProfile& operator=(const PlayerProfile&) = default;
    virtual ~PlayerProfile() = default;

    Nullable<std::string> Id;
    Platform::DateTime LastVisitTime;
    std::shared_ptr<Economy::Wallet> Wallet;
    std::shared_ptr<GameState> State;
    std::int64_t uuid = -1;
    Nullable<std::string> AuthKey = std::string();
    Nullable<std::string> AbGroup = std::string();
    std::int32_t TutorialStepStarted = -1;
    std::int32_t TutorialStepFinished = -1;
    Nullable<std::vector<ServiceDataSlot>> servicesData = std::vector<ServiceDataSlot>{};
    std::uint32_t launchCount = 0;

    // The null repair of this version; returns the record.
    virtual PlayerProfile& CheckForNull() { return *this; }

    // Slot 9 is reserved.
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Id", s.Id);
        v(1, "LastVisitTime", s.LastVisitTime);
        v(2, "Wallet", s.Wallet);
        v(3, "State", s.State);
        v(4, "uuid", s.uuid);
        v(5, "AuthKey", s.AuthKey);
        v(6, "AbGroup", s.AbGroup);
        v(7, "TutorialStepStarted", s.TutorialStepStarted);
        v(8, "TutorialStepFinished", s.TutorialStepFinished);
        v(10, "servicesData", s.servicesData);
        v(11, "launchCount", s.launchCount);
    }
};

class PlayerProfileV1 : public PlayerProfile {
public:
    PlayerProfileV1() = default;
    explicit PlayerProfileV1(const PlayerProfile& older);

    bool hasPurchasedOnce = false;
    Nullable<std::vector<std::int32_t>> _stagesOpened = std::vector<std::int32_t>{};

    PlayerProfile& CheckForNull() override;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        PlayerProfile::VisitFields(s, v);
        v(12, "hasPurchasedOnce", s.hasPurchasedOnce);
        v(13, "_stagesOpened", s._stagesOpened);
    }
};

class PlayerProfileV2 : public PlayerProfileV1 {
public:
    PlayerProfileV2() = default;
    explicit PlayerProfileV2(const PlayerProfileV1& older);

    std::int32_t ProfileVersion = 2;
    Nullable<IntVariableMap> IntVariables = IntVariableMap{};
    Nullable<StringVariableMap> StringVariables = StringVariableMap{};
    Nullable<TimeVariableMap> TimeVariable = TimeVariableMap{};

    PlayerProfile& CheckForNull() override;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        PlayerProfileV1::VisitFields(s, v);
        v(14, "ProfileVersion", s.ProfileVersion);
        v(15, "IntVariables", s.IntVariables);
        v(16, "StringVariables", s.StringVariables);
        v(17, "TimeVariable", s.TimeVariable);
    }
};

class PlayerProfileV3 : public PlayerProfileV2 {
public:
    PlayerProfileV3() = default;
    explicit PlayerProfileV3(const PlayerProfileV2& older);

    NullableList<ProfilePurchaseData> ProfilePurchaseDatas;
    NullableList<HomeDesign::ChallengeEventDataSaveable> ChallengeEventDataSaveables =
        std::vector<Nullable<HomeDesign::ChallengeEventDataSaveable>>{};
    NullableList<ProfileSceneData> ProfileSceneDatas = std::vector<Nullable<ProfileSceneData>>{};
    NullableList<ProfileEventData> ProfileEventDatas = std::vector<Nullable<ProfileEventData>>{};
    NullableList<ProfileLuxeryData> ProfileLuxeryDatas = std::vector<Nullable<ProfileLuxeryData>>{};
    Nullable<Profile::UserConfig> UserConfig;

    PlayerProfile& CheckForNull() override;
    bool IsValid() const;

    void SetIntVariable(const std::string& name, std::int32_t value);
    // Adds to a counter, creating the map and the counter (at 0) when missing.
    void AddToIntVariable(const std::string& name, std::int32_t delta);
    // The counter, added with 0 first when absent.
    std::int32_t EnsureIntVariable(const std::string& name);
    // Points the wallet's lifetime statistics at this profile's counters, and its commits at
    // `onCommit` (the module that holds this profile stores them). The profile owns the wallet,
    // so the binding lasts exactly as long as the wallet is in this profile.
    void BindWallet(Economy::Wallet::CommitSink onCommit = {});

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        PlayerProfileV2::VisitFields(s, v);
        v(18, "ProfilePurchaseDatas", s.ProfilePurchaseDatas);
        v(19, "ChallengeEventDataSaveables", s.ChallengeEventDataSaveables);
        v(20, "ProfileSceneDatas", s.ProfileSceneDatas);
        v(21, "ProfileEventDatas", s.ProfileEventDatas);
        v(22, "ProfileLuxeryDatas", s.ProfileLuxeryDatas);
        v(23, "UserConfig", s.UserConfig);
    }
};

// Part of every repair: the luxury decoration variants were withdrawn, so saved spots fall back to
// the plain variants and the luxury reminders are cancelled.
class LuxurySaveMigration {
public:
    static void Apply(PlayerProfileV3* profile);
    static void MigrateStageActionStates(PlayerProfileV3& profile);
    static void CancelLuxuryNotifications(PlayerProfileV3& profile);

    // Cancels a scheduled local notification by id; the notification service installs it.
    using NotificationCanceller = std::function<void(std::int32_t id)>;
    static void SetNotificationCanceller(NotificationCanceller canceller);
    // The reset point for tests.
    static void ResetForTests();
};

}  // namespace Quillmoor::Profile
