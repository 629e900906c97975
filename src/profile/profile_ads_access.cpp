/*
 * Lets the ad flow read and change the active profile without owning the module. Each call locks
 * the weak reference and fetches the profile afresh, so a replaced profile is picked up at once;
 * with no module or profile, reads give 0, false or null and writes do nothing.
 */
#include "profile/profile_ads_access.h"

#include "profile/profile_module.h"

namespace Quillmoor::Profile {

namespace {
std::shared_ptr<PlayerProfileV3> ProfileOf(const std::weak_ptr<ProfileModule>& module) {
    auto pm = module.lock();
    return pm ? pm->GetLatestActiveProfile() : nullptr;
}
}  // namespace

bool ProfileModuleAdsProfile::Reachable() const { return ProfileOf(_module) != nullptr; }

bool ProfileModuleAdsProfile::HasIntVariable(const std::string& name) const {
    auto p = ProfileOf(_module);
    return p && p->IntVariables && p->IntVariables->count(name) > 0;
}

std::int32_t ProfileModuleAdsProfile::GetIntVariable(const std::string& name) const {
    auto p = ProfileOf(_module);
    if (!p || !p->IntVariables) return 0;
    auto it = p->IntVariables->find(name);
    return it == p->IntVariables->end() ? 0 : it->second;
}

std::int32_t ProfileModuleAdsProfile::EnsureIntVariable(const std::string& name) {
    auto p = ProfileOf(_module);
    return p ? p->EnsureIntVariable(name) : 0;
}

void ProfileModuleAdsProfile::AddToIntVariable(const std::string& name, std::int32_t delta) {
    if (auto p = ProfileOf(_module)) p->AddToIntVariable(name, delta);
}

// The pointer does not keep the wallet alive, so fetch it again for each use.
Economy::Wallet* ProfileModuleAdsProfile::Wallet() {
    auto p = ProfileOf(_module);
    return p ? p->Wallet.get() : nullptr;
}

void ProfileModuleAdsProfile::SaveAdReward() {
    if (auto pm = _module.lock()) pm->Save(SaveReason::AdReward);
}

void ProfileModuleAdsProfile::InstallFor(std::weak_ptr<ProfileModule> module) {
    auto access = std::make_shared<ProfileModuleAdsProfile>(std::move(module));
    // The lambda owns the adapter, and reachability is tested at each lookup, not at installation.
    Ads::AdsProfileReach::Install([access]() -> Ads::IAdsProfile* { return access->Reachable() ? access.get() : nullptr; });
}

}  // namespace Quillmoor::Profile
