#pragma once
// The purchase guard's view of a loaded profile (its wallet and string variables). The guard's save
// is its grant's wallet commit, which the module holding the profile writes at once.

#include "economy/payment/purchase_transaction_guard.h"

#include <memory>

namespace Quillmoor::Profile {

class PlayerProfileV3;

class PlayerProfilePurchaseAccess : public Payment::IPurchaseProfile {
public:
    explicit PlayerProfilePurchaseAccess(std::shared_ptr<PlayerProfileV3> profile) : _profile(std::move(profile)) {}
    Economy::Wallet* Wallet() override;
    std::optional<std::string> FindStringVariable(const std::string& name) const override;
    void SetStringVariable(const std::string& name, const std::string& value) override;

private:
    std::shared_ptr<PlayerProfileV3> _profile;
};

// Null for no profile.
std::shared_ptr<Payment::IPurchaseProfile> PurchaseProfileOf(std::shared_ptr<PlayerProfileV3> profile);

}  // namespace Quillmoor::Profile
