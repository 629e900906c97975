#pragma once
// The shop window's view of a loaded profile: the purchase guard's wallet and string variables,
// the last won level, the integer variables it counts in and the string variable it clears.

#include "economy/shop/shop_menu.h"
#include "profile/purchase_profile_access.h"

#include <memory>

namespace Quillmoor::Profile {

class PlayerProfileShopAccess : public HomeDesign::Ui_Menus::IShopProfile {
public:
    explicit PlayerProfileShopAccess(std::shared_ptr<PlayerProfileV3> profile) : _profile(std::move(profile)), _purchase(_profile) {}
    Economy::Wallet* Wallet() override { return _purchase.Wallet(); }
    std::optional<std::string> FindStringVariable(const std::string& name) const override { return _purchase.FindStringVariable(name); }
    void SetStringVariable(const std::string& name, const std::string& value) override { _purchase.SetStringVariable(name, value); }
    std::int32_t LastMatch3LevelWon() const override;
    std::int32_t GetIntVariable(const std::string& name) const override;
    void AddToIntVariable(const std::string& name, std::int32_t delta) override;
    void RemoveStringVariable(const std::string& name) override;

private:
    std::shared_ptr<PlayerProfileV3> _profile;
    PlayerProfilePurchaseAccess _purchase;
};

// Null for no profile.
std::shared_ptr<HomeDesign::Ui_Menus::IShopProfile> ShopProfileOf(std::shared_ptr<PlayerProfileV3> profile);

}  // namespace Quillmoor::Profile
