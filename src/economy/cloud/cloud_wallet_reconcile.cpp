/*
 * Decides, value by value, whether the device's or the cloud's figure goes into a target profile,
 * and remembers the cloud's figure in the preferences for the next comparison. ReconcileFromCloud
 * repairs the wallets, finds the user, settles currencies and capacities, then hands the profile
 * fields to ReconcileFields. AdvanceBaselinesToProfile moves the same stored baselines forward
 * without merging. Writes gather in PlayerPrefs and are flushed once at the end.
 */
#include "economy/cloud/cloud_wallet_reconcile.h"

#include <limits>

#include "core/app/game_time.h"
#include "core/networking/economy_hub.h"
#include "core/util/text.h"
#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "platform/prefs/player_prefs.h"

namespace Quillmoor::Economy {

namespace {

using Platform::PlayerPrefs;

constexpr std::int32_t kNoInt = std::numeric_limits<std::int32_t>::min();

std::string CurrencyKey(const std::string& user, CurrencyName c) {
    return "economy.lastKnownCurrency." + user + "." + CurrencyNameText(c);
}
std::string FieldKey(const std::string& user, std::string_view field) {
    return "economy.lastKnownProfileField." + user + "." + std::string(field);
}

// One flush when a reconcile or an advance ends: a flush per write cost the main thread about
// 60 ms on SQLite, and the stored state when the call returns is the same.
void Flush() { PlayerPrefs::Save(); }

// A stored integer, or nothing when absent or not an integer.
std::optional<std::int32_t> StoredInt(const std::string& key) {
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::int32_t v = PlayerPrefs::GetInt(key, kNoInt);
    if (v == kNoInt) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> AmountBaseline(const std::string& user, CurrencyName c) {
    if (user.empty()) return std::nullopt;
    auto v = StoredInt(CurrencyKey(user, c));
    if (!v) return std::nullopt;
    return *v < 0 ? 0u : static_cast<std::uint32_t>(*v);
}

// The preference holds a signed 32-bit integer, so larger amounts are capped: 3,000,000,000 is
// stored as 2,147,483,647. Without a user there is no key to store under.
void StoreAmount(const std::string& user, CurrencyName c, std::uint32_t amount) {
    if (user.empty()) return;
    PlayerPrefs::SetInt(CurrencyKey(user, c),
                        static_cast<std::int32_t>(std::min<std::uint32_t>(amount, std::numeric_limits<std::int32_t>::max())));
}

// A missing map, a missing key and a null value all read as an empty string, so the merge sees no
// difference between them.
std::string Text(const CloudWalletReconcile::StringFields* fields, std::string_view key) {
    if (!fields || !*fields) return {};
    auto it = (*fields)->find(std::string(key));
    return it == (*fields)->end() || !it->second ? std::string() : *it->second;
}

std::int32_t Int(const CloudWalletReconcile::IntFields* fields, std::string_view key) {
    if (!fields || !*fields) return 0;
    auto it = (*fields)->find(std::string(key));
    return it == (*fields)->end() ? 0 : it->second;
}

// ReconcileFields writes through the target's optional map, which must hold a value by then. Local
// and cloud profiles get empty maps too.
void EnsureMaps(const CloudWalletReconcile::ProfileView& v) {
    if (v.strings && !*v.strings) v.strings->emplace();
    if (v.ints && !*v.ints) v.ints->emplace();
}

bool ReconcileFields(const CloudWalletReconcile::ProfileView& local, const CloudWalletReconcile::ProfileView& cloud,
                     const CloudWalletReconcile::ProfileView& target, const std::string& user) {
    for (const auto* v : {&local, &cloud, &target}) EnsureMaps(*v);
    bool changed = false;
    for (std::string_view key : CloudWalletReconcile::AdminStringFields) {
        const std::string l = Text(local.strings, key), c = Text(cloud.strings, key);
        const std::string fieldKey = user.empty() ? std::string() : FieldKey(user, key);
        // Without a stored baseline the local value stands in for it, and then the cloud value
        // wins: either it equals the local one or it counts as changed.
        const std::string b = !user.empty() && PlayerPrefs::HasKey(fieldKey) ? PlayerPrefs::GetString(fieldKey) : l;
        const std::string r = c == b ? l : c;
        if (target.strings && Text(target.strings, key) != r) {
            (**target.strings)[std::string(key)] = r;
            changed = true;
        }
        // The baseline becomes the cloud's value even when the device's was kept, so the device's
        // edit still stands at the next merge if the cloud stays as it is.
        if (!user.empty()) PlayerPrefs::SetString(fieldKey, c);
    }
    for (std::string_view key : CloudWalletReconcile::AdminIntFields) {
        const std::int32_t l = Int(local.ints, key), c = Int(cloud.ints, key);
        const std::string fieldKey = user.empty() ? std::string() : FieldKey(user, key);
        // Same rule as for the texts. With baseline 20 and local 30, a cloud value of 20 keeps 30,
        // while a cloud value of 25 replaces it.
        const std::int32_t b = user.empty() ? l : StoredInt(fieldKey).value_or(l);
        const std::int32_t r = c == b ? l : c;
        if (target.ints && Int(target.ints, key) != r) {
            (**target.ints)[std::string(key)] = r;
            changed = true;
        }
        if (!user.empty()) PlayerPrefs::SetInt(fieldKey, c);
    }
    return changed;
}

}  // namespace

// Position 0 is left out and positions 1 to 12 fill the array, so Coin has to stay at position 0
// and CurrencyCount must not pass 13 without a larger array.
const std::array<CurrencyName, 12> CloudWalletReconcile::NonCoinCurrencies = [] {
    std::array<CurrencyName, 12> out{};
    for (int i = 1; i < CurrencyCount; ++i) out[i - 1] = CurrencyAt(i);
    return out;
}();
const std::array<std::string_view, 2> CloudWalletReconcile::AdminStringFields = {"PlayerDisplayName", "InstagramPageName"};
const std::array<std::string_view, 2> CloudWalletReconcile::AdminIntFields = {"PlayerAge", "PlayerAvatarId"};

std::string CloudWalletReconcile::ResolveUserId() {
    if (const auto& scoped = EconomyService::CurrentScopeUserId(); !scoped.empty()) return scoped;
    // CurrentScopeUserId does not load anything, so the stored binding is read here directly for
    // the time before the coin balance has been loaded.
    if (std::string bound = PlayerPrefs::GetString("economy.prefsBoundUserId"); !Core::Util::IsBlank(bound)) return bound;
    if (auto* hub = Networking::EconomyHubAccess::Find()) {
        if (std::string session = hub->SessionUserId(); !Core::Util::IsBlank(session)) return session;
    }
    return {};
}

bool CloudWalletReconcile::ReconcileFromCloud(const ProfileView& local, const ProfileView& cloud, const ProfileView& target) {
    if (!local.present || !cloud.present || !target.present || !local.wallet || !cloud.wallet || !target.wallet) return false;
    // Cloud profiles come from JSON.
    for (Wallet* w : {local.wallet, cloud.wallet, target.wallet}) w->RepairAfterJsonLoad();
    std::string user = ResolveUserId();
    if (user.empty()) {
        if (auto* hub = Networking::EconomyHubAccess::Find()) {
            const std::string session = hub->SessionUserId();
            if (!Core::Util::IsBlank(session)) {
                EconomyService::EnsureUserScope(session);
                user = session;
            }
        }
    }
    bool changed = false;
    for (CurrencyName currency : NonCoinCurrencies) {
        const std::uint32_t l = local.wallet->GetAmount(currency);
        const std::uint32_t c = cloud.wallet->GetAmount(currency);
        // With no baseline the local amount is used, which makes a differing cloud amount win.
        // Example with baseline 40 and local 50: cloud 40 keeps 50, cloud 70 gives 70 and the
        // local gain of 10 is dropped.
        const std::uint32_t b = AmountBaseline(user, currency).value_or(l);
        const std::uint32_t r = ResolveAmount(l, c, b);
        if (r != target.wallet->GetAmount(currency)) {
            target.wallet->SetValue(currency, r);  // a locked currency keeps its amount
            // Regeneration counts from the cloud's change.
            if (currency == CurrencyName::Energy && c != b && target.energyCollectStart)
                *target.energyCollectStart = Timers::GameTime::Now();
            changed = true;
        }
        // Capacity has no baseline: a cloud capacity other than 0 is taken, and 0 leaves the
        // target's own.
        const std::uint32_t cloudCapacity = cloud.wallet->GetCapacity(currency);
        if (cloudCapacity != 0 && cloudCapacity != target.wallet->GetCapacity(currency)) {
            target.wallet->SetCapacity(currency, cloudCapacity);
            changed = true;
        }
        // Stores c, not the merged r. With local 50 kept over cloud 40, a stored 50 would make the
        // unchanged 40 look new next time and overwrite the device's amount.
        StoreAmount(user, currency, c);
    }
    if (ReconcileFields(local, cloud, target, user)) changed = true;
    if (!user.empty()) Flush();
    return changed;
}

void CloudWalletReconcile::AdvanceBaselinesToProfile(const ProfileView& profile) {
    if (!profile.present || !profile.wallet) return;
    profile.wallet->RepairAfterJsonLoad();
    const std::string user = ResolveUserId();
    if (user.empty()) return;
    for (CurrencyName currency : NonCoinCurrencies) StoreAmount(user, currency, profile.wallet->GetAmount(currency));
    // An absent map leaves its baselines as they were, unlike the merge, which creates empty maps.
    // A key missing from a map that is there stores an empty text or 0.
    if (profile.strings && *profile.strings) {
        for (std::string_view key : AdminStringFields) PlayerPrefs::SetString(FieldKey(user, key), Text(profile.strings, key));
    }
    if (profile.ints && *profile.ints) {
        for (std::string_view key : AdminIntFields) PlayerPrefs::SetInt(FieldKey(user, key), Int(profile.ints, key));
    }
    Flush();
}

}  // namespace Quillmoor::Economy
