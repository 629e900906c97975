#pragma once
// CloudWalletReconcile: merges the cloud copy of the profile into the device's, three-way. For each
// non-coin currency and four public profile fields the device remembers, per server user, the
// cloud value it saw last (its baseline, "economy.lastKnownCurrency.*" and
// "economy.lastKnownProfileField.*"). A cloud value equal to its baseline has not changed, so the
// device's value stands; a different one is taken. Coins never take part (the server owns them).
// The profile type lives above the economy, so callers hand in profiles (a PlayerProfileV3) and
// the templates below read the members the merge needs; the merge itself works on views.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "economy/currency_name.h"
#include "platform/time/date_time.h"

namespace Quillmoor::Economy {

class Wallet;

class CloudWalletReconcile {
public:
    using StringFields = std::optional<std::map<std::string, std::optional<std::string>>>;
    using IntFields = std::optional<std::map<std::string, std::int32_t>>;

    // The parts of one profile the merge reads and writes; null members are absent.
    struct ProfileView {
        bool present = false;
        Wallet* wallet = nullptr;
        StringFields* strings = nullptr;
        IntFields* ints = nullptr;
        Platform::DateTime* energyCollectStart = nullptr;  // null without a game state
    };

    static const std::array<CurrencyName, 12> NonCoinCurrencies;
    static const std::array<std::string_view, 2> AdminStringFields;
    static const std::array<std::string_view, 2> AdminIntFields;

    // True when the target changed.
    static bool ReconcileFromCloud(const ProfileView& local, const ProfileView& cloud, const ProfileView& target);
    // After an upload: the profile's values become the baselines.
    static void AdvanceBaselinesToProfile(const ProfileView& profile);
    static std::uint32_t ResolveAmount(std::uint32_t localAmount, std::uint32_t cloudAmount, std::uint32_t lastKnown) {
        return cloudAmount == lastKnown ? localAmount : cloudAmount;
    }
    // The user whose baselines are used: the economy's scoped user, else the stored bound user,
    // else the session's; empty when none.
    static std::string ResolveUserId();

    // A profile (PlayerProfileV3 or alike: Wallet, State->EnergyCollectStartTime, StringVariables,
    // IntVariables) as a view; a null pointer is an absent profile.
    template <class Profile>
    static ProfileView ViewOf(Profile* profile) {
        ProfileView v;
        if (!profile) return v;
        v.present = true;
        v.wallet = profile->Wallet.get();
        v.strings = &profile->StringVariables;
        v.ints = &profile->IntVariables;
        if (profile->State) v.energyCollectStart = &profile->State->EnergyCollectStartTime;
        return v;
    }
    template <class Profile>
    static bool ReconcileFromCloud(Profile* local, Profile* cloud, Profile* target) {
        return ReconcileFromCloud(ViewOf(local), ViewOf(cloud), ViewOf(target));
    }
    template <class Profile>
    static void AdvanceBaselinesToProfile(Profile* profile) {
        AdvanceBaselinesToProfile(ViewOf(profile));
    }
};

}  // namespace Quillmoor::Economy
