/*
 * Hooks a reset function with an empty body into the reset points as economy_energy.
 */
#include "economy/energy/economy_energy_statics.h"

#include "platform/util/reset_point.h"

namespace Quillmoor::Economy {

void ResetEconomyEnergyStatics() {}

}  // namespace Quillmoor::Economy

QUILLMOOR_RESET_POINT(economy_energy, Quillmoor::Economy::ResetEconomyEnergyStatics)
