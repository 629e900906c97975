#pragma once
// Bought energy is minutes of infinite energy: the purchase reward's way to the energy module.

#include "economy/payment/iap_services.h"

#include <memory>

namespace Quillmoor::Economy {
class EnergyModule;
}

namespace Quillmoor::HomeDesign::Payment {

class EnergyPurchaseReward : public Quillmoor::Payment::IPurchaseEnergyReward {
public:
    explicit EnergyPurchaseReward(std::shared_ptr<Economy::EnergyModule> module) : _module(std::move(module)) {}
    void GrantInfiniteEnergy(std::uint32_t amountMinutes) override;

private:
    std::weak_ptr<Economy::EnergyModule> _module;
};

}  // namespace Quillmoor::HomeDesign::Payment
