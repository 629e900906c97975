#pragma once
// The profile side of start-up (StartupProfileServices of core/startup): registering and loading
// the profile module, and the rules that prepare the profile for a run (first-run creation and
// grants, energy capacity, market name, unlock records, session counters). The challenge events
// live above the profile, so RegisterLiveOps is left to the executable's subclass.

#include "core/startup/startup_services.h"

#include <string>

namespace Quillmoor::Profile {

class ProfileStartupServices : public HomeDesign::Controllers::StartupProfileServices {
public:
    void RegisterProfileModule(Core::DI::IContext& context) override;
    void LoadProfile(Core::DI::IContext& context, std::function<void()> onLoaded) override;
    void PrepareProfileForRun(Core::DI::IContext& context, double realtimeSinceStartup) override;
    bool HasProfile(Core::DI::IContext& context) const override;
    std::string AbGroup(Core::DI::IContext& context) const override;
    std::string ProfileId(Core::DI::IContext& context) const override;
    std::optional<std::array<bool, 2>> SoundSettings(Core::DI::IContext& context) const override;
    void EnsureVersionVariable(Core::DI::IContext& context, const std::string& appVersion) override;
    bool IsInIntro(Core::DI::IContext& context) const override;
    std::string GetString(Core::DI::IContext& context, const std::string& key) const override;
    void SetString(Core::DI::IContext& context, const std::string& key, const std::string& value) override;
    void RemoveString(Core::DI::IContext& context, const std::string& key) override;
    void SetTutorialStepStarted(Core::DI::IContext& context, int step) override;
    void SetTutorialStepFinished(Core::DI::IContext& context, int step) override;
    void CheckForNull(Core::DI::IContext& context) override;
    void Save(Core::DI::IContext& context, bool pushCloudIfOnline) override;

    // The name of the market this build sells through ("CafeBazaar", "Myket").
    static std::string ActiveMarketName();
};

}  // namespace Quillmoor::Profile
