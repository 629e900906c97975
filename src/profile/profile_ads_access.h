#pragma once
// The ad flow's view of the player's profile (economy/ads/ads_profile.h) over the profile module:
// its loaded profile's counters and wallet, and its save. Nothing is reachable while the module
// holds no profile.

#include "economy/ads/ads_profile.h"

#include <memory>

namespace Quillmoor::Profile {

class ProfileModule;

class ProfileModuleAdsProfile : public Ads::IAdsProfile {
public:
    explicit ProfileModuleAdsProfile(std::weak_ptr<ProfileModule> module) : _module(std::move(module)) {}

    // Whether the module is alive and holds a profile.
    bool Reachable() const;

    bool HasIntVariable(const std::string& name) const override;
    std::int32_t GetIntVariable(const std::string& name) const override;
    std::int32_t EnsureIntVariable(const std::string& name) override;
    void AddToIntVariable(const std::string& name, std::int32_t delta) override;
    Economy::Wallet* Wallet() override;
    void SaveAdReward() override;

    // Installs the way to `module`'s profile as the one the ad flow reaches.
    static void InstallFor(std::weak_ptr<ProfileModule> module);

private:
    std::weak_ptr<ProfileModule> _module;
};

}  // namespace Quillmoor::Profile
