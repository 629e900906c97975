/*
 * Turns the developer's room options into a starting stage and a one-time edit of the loaded
 * profile. StartingRoom reads the command line and stores the request in DeveloperRoom::Current;
 * ApplyToLoadedProfile takes it from there once a profile exists. The two share nothing else, so
 * StartingRoom has to run first.
 */
#include "main/home_stage_entry.h"

#include "core/audio/audio_player.h"
#include "core/controllers/controller.h"
#include "economy/energy/energy_module.h"
#include "economy/wallet.h"
#include "home_design/photo/stage_reward.h"
#include "home_design/stage/stage.h"
#include "home_design/stage_records.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_design/vfx/vfx_manager.h"
#include "main/command_line.h"
#include "main/home_scene.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::Main {

using namespace Platform;

namespace {
std::shared_ptr<Profile::ProfileModule> Profiles() {
    auto context = Core::Controllers::Controller::Context;
    return context ? context->Get<Profile::ProfileModule>() : nullptr;
}
}  // namespace

// An empty optional means that no developer room was asked for.
std::optional<DeveloperRoom>& DeveloperRoom::Current() {
    static std::optional<DeveloperRoom> room;
    return room;
}

// Without a profile the request stays pending and a later call can still apply it.
void DeveloperRoom::ApplyToLoadedProfile() {
    auto& room = Current();
    if (!room || room->applied) return;
    auto profiles = Profiles();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    if (!profile) return;
    // Marked before the edits so that a later call does not reset the level and the currencies
    // after play has changed them.
    room->applied = true;
    if (profile->State) profile->State->LastMatch3LevelWon = room->profile.level;
    // A developer room is for decorating: the home tutorial counts as done.
    profile->SetIntVariable("TutorialStepStarted", 15);
    profile->SetIntVariable("TutorialStepFinished", 15);
    // The progress is kept both as named variables and as fields, so both are set to the same
    // step.
    profile->TutorialStepStarted = 15;
    profile->TutorialStepFinished = 15;
    if (auto& w = profile->Wallet) {
        w->SetValue(Economy::CurrencyName::Coin, static_cast<std::uint32_t>(room->profile.coins));
        w->SetValue(Economy::CurrencyName::Gem, static_cast<std::uint32_t>(room->profile.gems));
        w->SetValue(Economy::CurrencyName::Coupon, static_cast<std::uint32_t>(room->profile.coupons));
    }
}

bool DeveloperRoomUsesDebugScene(const CommandLineOptions& options) {
    return options.developer.count("--room-decorated") || options.developer.count("--photo") ||
           options.developer.count("--dialogue");
}

// Returns the default room when --room is absent, and in that case does not read --dev-profile. An
// unknown room, a room without an address or an unreadable profile throws std::runtime_error. The
// request is stored last, so a throw leaves the previous one unchanged.
std::string StartingRoom(const CommandLineOptions& options) {
    auto room = options.developer.find("--room");
    if (room == options.developer.end()) {
        DeveloperRoom::Current().reset();
        return std::string(kStartingStageScene);
    }
    auto record = HomeDesign::StageRecords::Find(room->second);
    if (!record || !record->Address) throw std::runtime_error("--room " + room->second + ": no such room");
    DeveloperRoom dev;
    dev.address = *record->Address;
    if (auto p = options.developer.find("--dev-profile"); p != options.developer.end()) {
        std::string error;
        auto parsed = HomeDesign::DevProfile::Parse(p->second, &error);
        if (!parsed) throw std::runtime_error(error);
        dev.profile = *parsed;
    }
    // A downloadable room comes through the content loader, as a player's does.
    DeveloperRoom::Current() = dev;
    return dev.address;
}

}  // namespace Quillmoor::Main
