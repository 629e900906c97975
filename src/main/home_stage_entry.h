#pragma once
// The developer's room of a run: `--room NAME [--dev-profile ...]` enters that room through the
// home screen, with the profile's level and balances set from the developer profile before the
// meta controller starts (and the home tutorial done).

#include <optional>
#include <string>

#include "home_design/debug/home_stage_debug.h"

namespace Quillmoor::Main {

struct CommandLineOptions;
// With --room and none of --room-decorated, --photo, --dialogue the room is decorated through the
// home screen; with one of them it is looked at in the developer scene.
bool DeveloperRoomUsesDebugScene(const CommandLineOptions& options);
// The home scene's room: --room's address (remembering the developer profile), else Level_1.
std::string StartingRoom(const CommandLineOptions& options);

struct DeveloperRoom {
    std::string address;
    HomeDesign::DevProfile profile;
    bool applied = false;
    // Set by the command line for one run; nothing for the normal game.
    static std::optional<DeveloperRoom>& Current();
    // The profile's level and balances from the developer profile (once per run).
    static void ApplyToLoadedProfile();
};

}  // namespace Quillmoor::Main
