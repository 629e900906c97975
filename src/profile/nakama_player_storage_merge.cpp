/*
 * Picks one cloud profile from up to three stored documents, then decides at login whether it or
 * the local profile is kept. Each document is parsed and offered to a running best candidate,
 * ranked by update time and then by a fixed tie priority. The winner receives the canonical
 * document's wallet when there is one and leaves as a bundle. The login decision compares play
 * progress instead of update times, lets the wallet reconcile run on the side that is kept, and
 * returns flags for the caller to act on.
 */
#include "profile/nakama_player_storage_merge.h"
#include "core/util/text.h"

#include "platform/time/date_time.h"
#include "profile/canonical_wallet_json.h"
#include "profile/cloud_json.h"
#include "profile/json_codec.h"

#include <charconv>
#include <exception>
#include <limits>

namespace Quillmoor::Profile {

using JsonCodec::JsonFormatError;

namespace {

using Quillmoor::Core::Util::IsBlank;
using Quillmoor::Core::Util::Trim;

// A JSON null gives an empty result, while a document that cannot be read as the record throws, so
// callers can tell the two apart.
template <class T>
std::optional<T> ReadRecord(const JsonCodec::Json& json) {
    if (json.is_null()) return std::nullopt;
    T record{};
    JsonCodec::RecordFromJson(json, record, JsonCodec::ReadMode::Cloud);
    return record;
}

template <class T>
std::optional<T> ParseRecord(std::string_view text) {
    return ReadRecord<T>(CloudJson::Parse(text));
}

// Read in place: the profile classes copy when moved.
std::shared_ptr<PlayerProfileV3> ReadProfile(const JsonCodec::Json& json) {
    if (json.is_null()) return nullptr;
    auto profile = std::make_shared<PlayerProfileV3>();
    JsonCodec::RecordFromJson(json, *profile, JsonCodec::ReadMode::Cloud);
    return profile;
}

// The best document so far. The lowest possible sort value together with tie -1 lets the first
// usable document win, even one whose update time reads as 0.
struct Candidate {
    std::shared_ptr<PlayerProfileV3> profile;
    std::int64_t sort = std::numeric_limits<std::int64_t>::min();
    int tie = -1;
    std::string source = "none";
    std::string updateTime;
};

void Consider(Candidate& best, const std::shared_ptr<PlayerProfileV3>& profile, const NakamaStorageEntry& entry, int tie,
              std::string_view source) {
    if (!profile || entry.IsEmpty()) return;
    const std::int64_t sort = NakamaPlayerStorageMerge::CompareUpdateTime(entry.UpdateTime);
    // A later time wins whatever the tie: time 200 with tie 1 beats time 100 with tie 3. With both
    // at 200, tie 3 wins. As the ties differ, the order in which documents are offered does not
    // affect the result.
    if (sort > best.sort || (sort == best.sort && tie > best.tie)) {
        best.profile = profile;
        best.sort = sort;
        best.tie = tie;
        best.source = std::string(source);
        best.updateTime = entry.UpdateTime;
    }
}

std::int64_t UtcTicksOf(Platform::DateTime t) {
    // A zero time is returned before any conversion, since a time zone offset could shift it away
    // from 0 or out of range. A failed conversion also counts as 0, so a bad time ranks as the
    // earliest and does not stop the comparison.
    if (t.Ticks() == 0) return 0;
    try {
        if (t.Kind() == Platform::DateTimeKind::Local) return t.ToUniversalTime().Ticks();
        return t.Ticks();
    } catch (const std::exception&) {
        return 0;
    }
}

std::int64_t ListCount(const auto& list) { return list ? static_cast<std::int64_t>(list->size()) : 0; }

}  // namespace

std::shared_ptr<PlayerProfileV3> NakamaPlayerStorageMerge::ParseProfile(std::string_view text) {
    return ReadProfile(CloudJson::Parse(text));
}

std::optional<NakamaPlayerDataBundle> NakamaPlayerStorageMerge::ParseBundle(std::string_view text) {
    return ParseRecord<NakamaPlayerDataBundle>(text);
}

std::int64_t NakamaPlayerStorageMerge::CompareUpdateTime(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty()) return 0;
    std::string_view digits = t;
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is removed first.
    if (digits.front() == '+') digits.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must use up the whole text. "2024-05-01" stops after 2024 and so goes on to the
    // date reading below, as does a number too large for 64 bits.
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return number;
    if (auto time = Platform::DateTime::TryParseIsoToUtc(t, Platform::DateTimeKind::Utc)) return time->Ticks();
    return 0;
}

std::optional<NakamaPlayerStorageMerge::BestChoice> NakamaPlayerStorageMerge::ChooseBest(const OptionalStorageEntry& bundleAll,
                                                                                         const OptionalStorageEntry& profileV3,
                                                                                         const OptionalStorageEntry& legacyProfile) {
    Candidate best;
    std::optional<NakamaPlayerDataBundle> parsedBundle;
    if (bundleAll && !bundleAll->IsEmpty()) {
        try {
            parsedBundle = ParseBundle(bundleAll->Value);
        } catch (const std::exception&) {
            parsedBundle.reset();  // an unreadable older bundle counts as absent
        }
        if (parsedBundle && parsedBundle->PlayerProfileV3)
            Consider(best, parsedBundle->PlayerProfileV3, *bundleAll, 1, BundleKey);
    }
    std::shared_ptr<PlayerProfileV3> canonical;
    if (profileV3 && !profileV3->IsEmpty()) {
        try {
            // The repair works on the parsed document, which is then read as it stands (the same
            // as reading the repaired text, without writing and parsing it again).
            auto document = CloudJson::Parse(profileV3->Value);
            CanonicalWalletJson::NormalizeDocument(document);
            canonical = ReadProfile(document);
        } catch (const std::exception&) {
            // Thrown from inside the handler so that the parse error is nested in the new one. It
            // ends the whole choice, even when the bundle has already supplied a usable candidate.
            std::throw_with_nested(JsonFormatError(CanonicalUnreadableMessage));
        }
        Consider(best, canonical, *profileV3, 3, CanonicalKey);
    }
    if (legacyProfile && !legacyProfile->IsEmpty()) {
        std::shared_ptr<PlayerProfileV3> legacy;
        try {
            legacy = ParseProfile(legacyProfile->Value);
        } catch (const std::exception&) {
            // An unreadable document here only drops out, unlike the canonical one; Consider
            // ignores a null profile.
            legacy.reset();
        }
        Consider(best, legacy, *legacyProfile, 2, LegacyProfileKey);
    }
    if (!best.profile) return std::nullopt;

    // The canonical wallet goes onto the winner even when another document is newer: a "profile"
    // document at time 200 beats a canonical one at 100, yet is returned with the canonical
    // wallet. The repair comes after this assignment so that it works on the wallet actually
    // returned.
    if (canonical && canonical->Wallet) best.profile->Wallet = canonical->Wallet;
    if (best.profile->Wallet) best.profile->Wallet->RepairAfterJsonLoad();

    BestChoice choice;
    choice.source = best.source;
    choice.updateTime = best.updateTime;
    // Pointer identity tells whether the bundle's own profile won. Only then are its statistics
    // packs kept; otherwise a new bundle takes just the format version from the old one, and its
    // packs stay empty.
    if (parsedBundle && best.profile == parsedBundle->PlayerProfileV3) {
        choice.bundle = std::move(*parsedBundle);
    } else {
        choice.bundle.BundleFormatVersion = parsedBundle ? parsedBundle->BundleFormatVersion : 1;
        choice.bundle.PlayerProfileV3 = best.profile;
        choice.bundle.UserConfig = best.profile->UserConfig;
    }
    return choice;
}

std::optional<NakamaPlayerDataBundle> NakamaPlayerStorageMerge::BuildBestBundle(const OptionalStorageEntry& bundleAll,
                                                                                const OptionalStorageEntry& profileV3,
                                                                                const OptionalStorageEntry& legacyProfile) {
    auto choice = ChooseBest(bundleAll, profileV3, legacyProfile);
    if (!choice) return std::nullopt;
    return std::move(choice->bundle);
}

int NakamaPlayerStorageMerge::CompareOfflineProgressAgainst(const PlayerProfileV3* local, const PlayerProfileV3* remote) {
    if (!local || !remote) return 0;
    auto sign = [](auto a, auto b) { return a > b ? 1 : (a < b ? -1 : 0); };
    auto level = [](const PlayerProfileV3& p) -> std::int64_t { return p.State ? p.State->LastMatch3LevelWon : 0; };
    auto home = [](const PlayerProfileV3& p) -> std::int64_t {
        if (!p.IntVariables) return 0;
        auto it = p.IntVariables->find("HighestHomeDesignLevel");
        return it == p.IntVariables->end() ? 0 : it->second;
    };
    auto purchases = [](const PlayerProfileV3& p) { return ListCount(p.ProfilePurchaseDatas); };
    auto records = [](const PlayerProfileV3& p) {
        return ListCount(p.ProfileSceneDatas) + ListCount(p.ProfileEventDatas) + ListCount(p.ProfileLuxeryDatas);
    };
    // The first criterion that differs decides and later ones are not looked at. Local level 40
    // against remote 35 gives 1, even if the remote has more launches and purchases. Missing
    // state, variables or lists count as 0.
    if (int r = sign(level(*local), level(*remote))) return r;
    if (int r = sign(home(*local), home(*remote))) return r;
    if (int r = sign(local->launchCount, remote->launchCount)) return r;
    if (int r = sign(UtcTicksOf(local->LastVisitTime), UtcTicksOf(remote->LastVisitTime))) return r;
    if (int r = sign(purchases(*local), purchases(*remote))) return r;
    return sign(records(*local), records(*remote));
}

bool NakamaPlayerStorageMerge::MergeHigherWalletCurrencies(PlayerProfileV3* local, PlayerProfileV3* cloud,
                                                           const std::vector<Economy::CurrencyName>* currencies) {
    if (!local || !cloud || !local->Wallet || !cloud->Wallet || !currencies || currencies->empty()) return false;
    // Both wallets are repaired before any amount is read, so the cloud profile is modified too.
    // The repair alone does not make the result true.
    local->Wallet->RepairAfterJsonLoad();
    cloud->Wallet->RepairAfterJsonLoad();
    bool changed = false;
    for (auto currency : *currencies) {
        const auto cloudAmount = cloud->Wallet->GetAmount(currency);
        if (cloudAmount > local->Wallet->GetAmount(currency)) {
            local->Wallet->SetValue(currency, cloudAmount);
            changed = true;
        }
        const auto cloudCapacity = cloud->Wallet->GetCapacity(currency);
        // A cloud capacity of 0 leaves the local one as it is; any other differing value replaces
        // it, higher or lower.
        if (cloudCapacity != 0 && cloudCapacity != local->Wallet->GetCapacity(currency)) {
            local->Wallet->SetCapacity(currency, cloudCapacity);
            changed = true;
        }
    }
    return changed;
}

LoginMergeDecision DecideLoginMerge(const std::shared_ptr<PlayerProfileV3>& local,
                                    const std::optional<NakamaPlayerDataBundle>& bundle, bool preferLocal,
                                    const CloudWalletReconcileFn& reconcile) {
    LoginMergeDecision d;
    if (!bundle || !bundle->PlayerProfileV3) {
        // With no cloud profile to merge, a local one is still marked for pushing; with neither,
        // nothing is to be done.
        d.pushLater = local != nullptr;
        return d;
    }
    const std::shared_ptr<PlayerProfileV3>& cloud = bundle->PlayerProfileV3;
    if (!local) {
        d.adopt = cloud;
        return d;
    }
    const int progress = NakamaPlayerStorageMerge::CompareOfflineProgressAgainst(local.get(), cloud.get());
    // The cloud profile is taken only when progress is -1 and local is not preferred. Equal
    // progress keeps the local profile but, unlike a local lead, does not by itself ask for a
    // push.
    const bool keepLocal = preferLocal || progress >= 1 || progress == 0;
    PlayerProfileV3& target = keepLocal ? *local : *cloud;
    if (preferLocal || progress >= 1) d.pushLater = true;
    if (!keepLocal) d.adopt = cloud;
    // The target refers to the same object as one of the first two arguments, so writes to it
    // change that profile directly. An empty function counts as no change.
    d.reconcileChanged = reconcile ? reconcile(*local, *cloud, target) : false;
    if (d.reconcileChanged) {
        d.pushLater = true;
        // A changed wallet must reach the cloud whichever side was kept, but a local save is
        // requested only for the kept local profile; an adopted one is handed over through adopt.
        d.saveLocally = keepLocal;
    }
    return d;
}

}  // namespace Quillmoor::Profile
