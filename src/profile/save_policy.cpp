#include "profile/save_policy.h"

#include "economy/wallet_transaction.h"

#include <array>
#include <utility>

namespace Quillmoor::Profile {

SaveRule SaveRule::MergedWith(const SaveRule& other) const {
    return SaveRule{writeLocally || other.writeLocally, pushToCloud || other.pushToCloud,
                    markNeedsSync || other.markNeedsSync, requestSync || other.requestSync,
                    immediate || other.immediate};
}

namespace {

constexpr SaveRule Pushed{true, true, false, false, false};
constexpr SaveRule Written{true, false, false, false, false};
constexpr SaveRule AtOnce{true, false, false, false, true};
constexpr SaveRule AtOncePushed{true, true, false, false, true};

struct Row {
    SaveReason reason;
    std::string_view name;
    SaveRule rule;
};

constexpr std::array Table{
    Row{SaveReason::LevelWon, "LevelWon", Pushed},
    Row{SaveReason::LevelBookkeeping, "LevelBookkeeping", Pushed},
    Row{SaveReason::EnergyChanged, "EnergyChanged", Pushed},
    Row{SaveReason::StageProgress, "StageProgress", Pushed},
    Row{SaveReason::SocialAction, "SocialAction", Pushed},
    Row{SaveReason::SoundSettings, "SoundSettings", Pushed},
    Row{SaveReason::ProfileEdit, "ProfileEdit", Pushed},
    Row{SaveReason::AdReward, "AdReward", Pushed},
    Row{SaveReason::ShopOffer, "ShopOffer", Pushed},
    Row{SaveReason::DailyReward, "DailyReward", Pushed},
    Row{SaveReason::AbGroup, "AbGroup", Pushed},
    Row{SaveReason::StartupPrepared, "StartupPrepared", Pushed},
    Row{SaveReason::LoadingStep, "LoadingStep", Pushed},
    Row{SaveReason::LoadingLocalStep, "LoadingLocalStep", Written},
    Row{SaveReason::LevelEntryEnergy, "LevelEntryEnergy", Written},
    Row{SaveReason::CloudMerged, "CloudMerged", Written},
    Row{SaveReason::LoginSynced, "LoginSynced", AtOnce},
    Row{SaveReason::AppPausedOrQuitting, "AppPausedOrQuitting", AtOnce},
    Row{SaveReason::PurchaseGranted, "PurchaseGranted", AtOncePushed},
};

const Row& RowOf(SaveReason reason) {
    for (const Row& row : Table)
        if (row.reason == reason) return row;
    return Table.front();
}

}  // namespace

SaveRule SavePolicy::For(SaveReason reason) { return RowOf(reason).rule; }

std::string_view SavePolicy::Name(SaveReason reason) { return RowOf(reason).name; }

SaveRule SavePolicy::ForWalletCommit(const Economy::Wallet::Commit& commit, const WalletSaveContext& context) {
    if (commit.reason == Economy::AuthoritativeBalanceReason) return SaveRule{false, false, false, false, false};
    if (commit.reason == Economy::PurchaseGrantReason) return For(SaveReason::PurchaseGranted);
    if (commit.reason == StartingGrantReason) return Written;
    // Without a connectivity service the game cannot tell, and pushes.
    if (context.cloudAllowed && !context.hasConnectivity) return Pushed;
    const bool online = context.cloudAllowed && context.online;
    const bool coins = commit.Changed(Economy::CurrencyName::Coin);
    const bool others = commit.changed.size() > (coins ? 1u : 0u);
    // An empty commit (a grant that changed nothing) is stored as any other change.
    SaveRule rule{true, others || online || commit.changed.empty(), false, false, false};
    if (coins && !online) {
        rule.markNeedsSync = true;
        rule.requestSync = context.hasConnectivity && context.reconnecting;
    }
    return rule;
}

}  // namespace Quillmoor::Profile
