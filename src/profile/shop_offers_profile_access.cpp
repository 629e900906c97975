#include "profile/shop_offers_profile_access.h"

#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::Profile {

const StageState* OfferReferenceStage(const PlayerProfileV3& profile) {
    if (!profile.State || !profile.State->StageStates) return nullptr;
    const StageState* best = nullptr;
    for (const auto& [name, state] : *profile.State->StageStates) {
        if (!state || state->IsChallenge || state->Index <= 0) continue;
        if (!best || state->Index > best->Index) best = &*state;
    }
    return best;
}

bool PlayerProfileShopOffersAccess::IsOfferAvailable(ShopOfferData& offer) {
    if (!_profile) return false;
    return offer.IsOfferAvailable(*_profile, OfferReferenceStage(*_profile));
}

std::optional<std::int32_t> PlayerProfileShopOffersAccess::FindIntVariable(const std::string& name) const {
    if (!_profile || !_profile->IntVariables) return std::nullopt;
    auto it = _profile->IntVariables->find(name);
    if (it == _profile->IntVariables->end()) return std::nullopt;
    return it->second;
}

void PlayerProfileShopOffersAccess::SetIntVariable(const std::string& name, std::int32_t value) {
    if (_profile) _profile->SetIntVariable(name, value);
}

void PlayerProfileShopOffersAccess::AddToIntVariable(const std::string& name, std::int32_t delta) {
    if (_profile) _profile->AddToIntVariable(name, delta);
}

void PlayerProfileShopOffersAccess::SetStringVariable(const std::string& name, const std::string& value) {
    if (!_profile) return;
    if (!_profile->StringVariables) _profile->StringVariables.emplace();
    (*_profile->StringVariables)[name] = value;
}

void PlayerProfileShopOffersAccess::SaveOfferRecords() {
    if (auto module = _module.lock(); module && module->GetLatestActiveProfile()) module->Save(SaveReason::ShopOffer);
}

std::shared_ptr<HomeDesign::Ui_Menus::IShopOffersProfile> ShopOffersProfileOf(
    std::shared_ptr<PlayerProfileV3> profile, std::weak_ptr<ProfileModule> module) {
    if (!profile) return nullptr;
    return std::make_shared<PlayerProfileShopOffersAccess>(std::move(profile), std::move(module));
}

}  // namespace Quillmoor::Profile
