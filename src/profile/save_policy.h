#pragma once
// The save rule in one table: for each reason the game saves the profile, whether the save writes
// the local files, pushes the profile to the cloud, marks the wallet as waiting for a cloud sync,
// and whether it must be on disk before the caller goes on. Saves that may wait are merged: the
// ones asked in the same frame (or inside one SaveBatch) become one write.

#include "economy/currency_name.h"
#include "economy/wallet.h"

#include <string_view>

namespace Quillmoor::Profile {

enum class SaveReason {
    // Written and pushed when online.
    LevelWon,            // a won level's progress (its coins and coupons are a wallet commit)
    LevelBookkeeping,    // retries, a left or failed level, power-up packs
    EnergyChanged,       // energy refills, infinite energy, the level selector's energy
    StageProgress,       // stage states, completions, challenges, tutorial steps, stage entry
    SocialAction,
    SoundSettings,
    ProfileEdit,         // the player's own name, age and avatar
    AdReward,            // a rewarded video's count (its gems are a wallet commit)
    ShopOffer,           // the shop's offer and purchase records
    DailyReward,
    AbGroup,             // the test group from the server
    StartupPrepared,     // the profile prepared for the run (new player, market name)
    LoadingStep,         // the loading scene's steps
    // Written only.
    LoadingLocalStep,    // a loading step that must not reach the cloud
    LevelEntryEnergy,    // the energy the level selector takes and gives back
    CloudMerged,         // the cloud copy merged into the local one
    // Written at once, before the caller goes on.
    LoginSynced,         // after the login's coin sync: the next start loads the same balance
    AppPausedOrQuitting, // the app may be killed next
    PurchaseGranted,     // the market record turns Applied only once this is on disk
};

struct SaveRule {
    bool writeLocally = true;
    bool pushToCloud = false;
    bool markNeedsSync = false;   // the coins wait for a cloud sync
    bool requestSync = false;     // and a sync is asked for now (the connection is coming back)
    bool immediate = false;       // on disk before Save returns; never merged into a later write

    // Both rules in one write.
    SaveRule MergedWith(const SaveRule& other) const;
    bool operator==(const SaveRule&) const = default;
};

// How the game stands towards the server when a wallet change is saved.
struct WalletSaveContext {
    bool cloudAllowed = false;   // the cloud gate (a configured server, not the offline mode)
    bool hasConnectivity = false;  // a connectivity service exists
    bool online = false;
    bool reconnecting = false;
};

// The first coins and energy of a new profile: written, never marked for a cloud sync (the server
// learns of a new player from its first sync).
inline constexpr std::string_view StartingGrantReason = "StartingGrant";

namespace SavePolicy {

SaveRule For(SaveReason reason);
// A wallet commit: coins belong to the server, so coins changed while offline are written here,
// marked for a cloud sync and not pushed; every other change is pushed. A server's balance written
// into the wallet is the server's already and saves nothing; a purchase grant is written at once.
// A new profile's starting grant is only written.
SaveRule ForWalletCommit(const Economy::Wallet::Commit& commit, const WalletSaveContext& context);
std::string_view Name(SaveReason reason);

}  // namespace SavePolicy

}  // namespace Quillmoor::Profile
