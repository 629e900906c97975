/*
 * Settles how many gems a social action is worth and credits them to the wallet.
 */
#include "home_design/meta/social_action_rewards.h"

namespace Quillmoor::HomeDesign::SocialActionRewards {

std::int32_t Gems(SocialActionName name, const SocialActionData* record) {
    if (name == SocialActionName::RateUs) return 0;
    if (record) return record->GemAmount;
    return name == SocialActionName::Instagram ? DefaultInstagramGems : 0;
}

bool Pay(Economy::Wallet& wallet, SocialActionName name, const SocialActionData* record, int level) {
    const std::int32_t gems = Gems(name, record);
    // Stops zero or negative amounts before the unsigned cast, where -5 would turn into 4294967291
    // gems.
    if (gems <= 0) return false;
    return wallet.Earn(Economy::CurrencyName::Gem, static_cast<std::uint32_t>(gems), "SocialAction", level);
}

}  // namespace Quillmoor::HomeDesign::SocialActionRewards
