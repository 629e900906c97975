#pragma once
// The purchase guard's view of a loaded profile (its wallet and string variables), and the save
// the guard triggers after a grant: the profile module's save with a cloud push.

#include "economy/payment/purchase_transaction_guard.h"

#include <memory>

namespace Quillmoor::Profile {

class PlayerProfileV3;
class ProfileModule;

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
// The guard's save goes to this module (nothing is saved once it is gone or holds no profile).
void InstallPurchaseProfileSaver(std::weak_ptr<ProfileModule> module);

}  // namespace Quillmoor::Profile
