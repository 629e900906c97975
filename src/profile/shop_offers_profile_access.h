#pragma once
// The offers window's view of a loaded profile: the offers' availability rule for the profile's
// reference stage, the integer and string variables the window counts in, and the save (the
// profile module's, with a cloud push).

#include <memory>

#include "economy/shop/shop_offer_element.h"

namespace Quillmoor::Profile {

class PlayerProfileV3;
class ProfileModule;
struct StageState;

class PlayerProfileShopOffersAccess : public HomeDesign::Ui_Menus::IShopOffersProfile {
public:
    PlayerProfileShopOffersAccess(std::shared_ptr<PlayerProfileV3> profile,
                                  std::weak_ptr<ProfileModule> module)
        : _profile(std::move(profile)), _module(std::move(module)) {}

    bool IsOfferAvailable(ShopOfferData& offer) override;
    std::optional<std::int32_t> FindIntVariable(const std::string& name) const override;
    void SetIntVariable(const std::string& name, std::int32_t value) override;
    void AddToIntVariable(const std::string& name, std::int32_t delta) override;
    void SetStringVariable(const std::string& name, const std::string& value) override;
    void SaveOfferRecords() override;

private:
    std::shared_ptr<PlayerProfileV3> _profile;
    std::weak_ptr<ProfileModule> _module;
};

// The stage the offers are judged by: among the stage states that are not challenge stages, the
// one with the highest Index above 0 (the first met wins a tie); null when there is none.
const StageState* OfferReferenceStage(const PlayerProfileV3& profile);

// Null for no profile.
std::shared_ptr<HomeDesign::Ui_Menus::IShopOffersProfile> ShopOffersProfileOf(
    std::shared_ptr<PlayerProfileV3> profile, std::weak_ptr<ProfileModule> module);

}  // namespace Quillmoor::Profile
