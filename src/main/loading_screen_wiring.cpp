// The loading window's hint counter lives in the player's profile, reached through the data
// sender as every start-up screen reaches it; a run without a loaded profile rotates no hint.

#include "main/loading_screen_wiring.h"

#include "core/startup/startup_scene_parts.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::Main {

namespace {
Profile::PlayerProfileV3* LoadedProfile() {
    auto* sender = Server::ServerDataSender::Instance();
    auto* module = sender ? sender->ProfileModule : nullptr;
    auto profile = module ? module->GetLatestActiveProfile() : nullptr;
    return profile.get();
}
}  // namespace

void WireLoadingScreenProfile() {
    auto& access = HomeDesign::Controllers::LoadingScreen::Profile();
    access.get = [](const std::string& key) -> std::optional<std::int32_t> {
        Profile::PlayerProfileV3* profile = LoadedProfile();
        if (!profile || !profile->IntVariables) return std::nullopt;
        auto it = profile->IntVariables->find(key);
        if (it == profile->IntVariables->end()) return std::nullopt;
        return it->second;
    };
    access.set = [](const std::string& key, std::int32_t value) {
        Profile::PlayerProfileV3* profile = LoadedProfile();
        if (!profile) return;
        if (!profile->IntVariables) profile->IntVariables.emplace();
        (*profile->IntVariables)[key] = value;
    };
}

}  // namespace Quillmoor::Main
