/*
 * Turns bought minutes into a new or longer infinite-energy period, and does nothing once the
 * energy module is gone.
 */
#include "economy/energy/energy_purchase_reward.h"

#include "economy/energy/energy_module.h"

namespace Quillmoor::HomeDesign::Payment {

void EnergyPurchaseReward::GrantInfiniteEnergy(std::uint32_t amountMinutes) {
    if (auto module = _module.lock()) module->ActiveInfiniteEnergy(Platform::TimeSpan::FromMinutes(amountMinutes));
}

}  // namespace Quillmoor::HomeDesign::Payment
