/*
 * Writes the tuned maximum into the wallet as its Energy capacity, tolerating a null wallet.
 */
#include "economy/energy_capacity_rules.h"

#include "economy/wallet.h"

namespace Quillmoor::Economy {

void EnergyCapacityRules::ApplyFromGameData(Wallet* wallet, std::uint32_t maximumEnergy) {
    if (wallet) wallet->SetCapacity(CurrencyName::Energy, maximumEnergy);
}

}  // namespace Quillmoor::Economy
