#pragma once
// What a boot into the home game leaves in statics beyond the boot's own: the home screen's
// windows and design state, the developer's room, the connectivity service and the server
// environment. Tests that play the home game reset it between runs.

#include "home_design/home_design_statics.h"
#include "home_ui/game_ui_manager.h"
#include "main/home_stage_entry.h"
#include "server/connectivity_service.h"
#include "server/game_server_config.h"
#include "support/main/boot_statics.h"

namespace Quillmoor::Main::TestBoot {

inline void ResetHomeGameStatics() {
    ResetBootStatics();
    HomeDesign::Ui_Menus::GameUiManager::ResetStatics();
    HomeDesign::HomeDesignStatics::ResetForTests();
    DeveloperRoom::Current().reset();
    Networking::ConnectivityService::DestroyInstance();
    ::Quillmoor::Nakama::NakamaEnvironment::ResetForTests();
}

}  // namespace Quillmoor::Main::TestBoot
