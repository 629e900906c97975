#pragma once
// The gems a social action pays: its record's amount, the Instagram gift's own default when no
// record names it; rating the game pays none. The windows that offer an action ask here.

#include "economy/wallet.h"
#include "home_design/ui/standin_home_ui_records.h"

#include <cstdint>

namespace Quillmoor::HomeDesign::SocialActionRewards {

inline constexpr std::int32_t DefaultInstagramGems = 50;

// `record` may be null (no record loaded for the action).
std::int32_t Gems(SocialActionName name, const SocialActionData* record);
// Pays them for the player about to play `level`; true when something was paid.
bool Pay(Economy::Wallet& wallet, SocialActionName name, const SocialActionData* record, int level);

}  // namespace Quillmoor::HomeDesign::SocialActionRewards
