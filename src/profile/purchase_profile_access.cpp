#include "profile/purchase_profile_access.h"

#include "profile/player_profile.h"

namespace Quillmoor::Profile {

Economy::Wallet* PlayerProfilePurchaseAccess::Wallet() { return _profile ? _profile->Wallet.get() : nullptr; }

std::optional<std::string> PlayerProfilePurchaseAccess::FindStringVariable(const std::string& name) const {
    if (!_profile || !_profile->StringVariables) return std::nullopt;
    auto it = _profile->StringVariables->find(name);
    if (it == _profile->StringVariables->end()) return std::nullopt;
    return it->second;
}

void PlayerProfilePurchaseAccess::SetStringVariable(const std::string& name, const std::string& value) {
    if (!_profile) return;
    if (!_profile->StringVariables) _profile->StringVariables.emplace();
    (*_profile->StringVariables)[name] = value;
}

std::shared_ptr<Payment::IPurchaseProfile> PurchaseProfileOf(std::shared_ptr<PlayerProfileV3> profile) {
    if (!profile) return nullptr;
    return std::make_shared<PlayerProfilePurchaseAccess>(std::move(profile));
}

}  // namespace Quillmoor::Profile
