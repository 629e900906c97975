#include "profile/shop_profile_access.h"

#include "profile/player_profile.h"

namespace Quillmoor::Profile {

std::int32_t PlayerProfileShopAccess::LastMatch3LevelWon() const {
    return _profile && _profile->State ? _profile->State->LastMatch3LevelWon : 0;
}

std::int32_t PlayerProfileShopAccess::GetIntVariable(const std::string& name) const {
    if (!_profile || !_profile->IntVariables) return 0;
    auto it = _profile->IntVariables->find(name);
    return it == _profile->IntVariables->end() ? 0 : it->second;
}

void PlayerProfileShopAccess::AddToIntVariable(const std::string& name, std::int32_t delta) {
    if (!_profile) return;
    if (!_profile->IntVariables) _profile->IntVariables.emplace();
    (*_profile->IntVariables)[name] += delta;
}

void PlayerProfileShopAccess::RemoveStringVariable(const std::string& name) {
    if (_profile && _profile->StringVariables) _profile->StringVariables->erase(name);
}

std::shared_ptr<HomeDesign::Ui_Menus::IShopProfile> ShopProfileOf(std::shared_ptr<PlayerProfileV3> profile) {
    if (!profile) return nullptr;
    return std::make_shared<PlayerProfileShopAccess>(std::move(profile));
}

}  // namespace Quillmoor::Profile
