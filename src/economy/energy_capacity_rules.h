#pragma once
// The energy capacity from the tuning: used by the start-up and by the energy module's Init.

#include <cstdint>

namespace Quillmoor::Economy {

class Wallet;

struct EnergyCapacityRules {
    // Sets the wallet's Energy capacity (the amount is clamped to it); nothing without a wallet.
    static void ApplyFromGameData(Wallet* wallet, std::uint32_t maximumEnergy);
};

}  // namespace Quillmoor::Economy
