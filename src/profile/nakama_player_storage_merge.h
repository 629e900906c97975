#pragma once
// The choice of the one profile the cloud offers among the player's three documents, the
// comparison of offline progress, and the login merge of the local and the cloud profile.
// Pure functions: no network, no state between calls.
//
// Documents (collection "PlayerData"), with their tie priority on equal update times:
//   "json_profile_v3" (3)  the canonical profile, written by the server; its wallet is repaired
//                          first and a failure to read it blocks cloud saving (the error below)
//   "profile"         (2)  an older profile document, read without repair
//   "json_bundle_all" (1)  an older bundle document
// All are read in the lenient JSON mode (JsonCodec::ReadMode::Cloud), bounded by CloudJson.

#include "economy/currency_name.h"
#include "profile/nakama_player_data_bundle.h"
#include "profile/nakama_storage_entry.h"
#include "profile/player_profile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Profile {

class NakamaPlayerStorageMerge {
public:
    static constexpr std::string_view Collection = "PlayerData";
    static constexpr std::string_view BundleKey = "json_bundle_all";
    static constexpr std::string_view CanonicalKey = "json_profile_v3";
    static constexpr std::string_view LegacyProfileKey = "profile";
    static constexpr const char* CanonicalUnreadableMessage =
        "Canonical cloud profile could not be read; cloud save must remain blocked.";

    // The documents parsed with the reading settings. Throw JsonCodec::JsonFormatError for text
    // that is not the record; "null" gives none.
    static std::shared_ptr<PlayerProfileV3> ParseProfile(std::string_view text);
    static std::optional<NakamaPlayerDataBundle> ParseBundle(std::string_view text);

    struct BestChoice {
        NakamaPlayerDataBundle bundle;
        std::string source;      // the key of the winning document
        std::string updateTime;  // its update time as the server sent it
    };
    // The winner with where it came from; none when no document is usable. An unreadable
    // canonical document throws a JsonFormatError with CanonicalUnreadableMessage whose nested
    // error is the parse failure.
    static std::optional<BestChoice> ChooseBest(const OptionalStorageEntry& bundleAll, const OptionalStorageEntry& profileV3,
                                                const OptionalStorageEntry& legacyProfile);
    static std::optional<NakamaPlayerDataBundle> BuildBestBundle(const OptionalStorageEntry& bundleAll,
                                                                 const OptionalStorageEntry& profileV3,
                                                                 const OptionalStorageEntry& legacyProfile);

    // Sort value of an update time: an integer text as is, a date-time as its UTC ticks (no
    // offset: UTC), anything else 0.
    static std::int64_t CompareUpdateTime(std::string_view text);

    // 1 when `local` has more progress, -1 when `remote` has, 0 when equal or either is absent.
    static int CompareOfflineProgressAgainst(const PlayerProfileV3* local, const PlayerProfileV3* remote);

    // Raises the local amounts (and capacities) of the listed currencies to the cloud's; true
    // when something changed.
    static bool MergeHigherWalletCurrencies(PlayerProfileV3* local, PlayerProfileV3* cloud,
                                            const std::vector<Economy::CurrencyName>* currencies);
};

// The economy's three-way wallet reconcile of the local and the cloud profile into `target`
// (one of the two); true when it changed the target.
using CloudWalletReconcileFn = std::function<bool(PlayerProfileV3& local, PlayerProfileV3& cloud, PlayerProfileV3& target)>;

// What the login merge decided; the profile bridge applies it.
struct LoginMergeDecision {
    std::shared_ptr<PlayerProfileV3> adopt;  // the cloud profile to adopt; nullptr keeps the local one
    bool pushLater = false;                  // the result must reach the cloud after the wallet sync
    bool reconcileChanged = false;           // the wallet reconcile changed its target
    bool saveLocally = false;                // save the kept local profile (without a cloud push)
};

// The login merge rule of the local profile (or none), the cloud's bundle (or none) and the
// prefer-local switch. The reconcile runs only when both profiles exist.
LoginMergeDecision DecideLoginMerge(const std::shared_ptr<PlayerProfileV3>& local,
                                    const std::optional<NakamaPlayerDataBundle>& bundle, bool preferLocal,
                                    const CloudWalletReconcileFn& reconcile);

}  // namespace Quillmoor::Profile
