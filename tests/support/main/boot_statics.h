#pragma once
// What a whole boot leaves behind in statics; tests that boot the game reset it between runs.

#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "home_design/meta/meta_controller.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/player_prefs.h"
#include "server/game_access_service.h"
#include "server/player_message_service.h"

namespace Quillmoor::Main::TestBoot {

inline void ResetBootStatics() {
    Core::Controllers::Controller::ResetStatics();
    HomeDesign::Controllers::PreloadController::ResetStatics();
    HomeDesign::Controllers::StartupServices::ResetForTests();
    AppLifeCycle::App::ResetStatics();
    Core::AssetStreaming::CharacterCache::ResetForTests();
    Core::AssetStreaming::AssetLoader::ResetForTests();
    Core::Modules::GUI::UiPrototypes::ResetForTests();
    Nakama::GameAccessService::ResetForTests();
    Nakama::PlayerMessageService::ResetForTests();
    Platform::PlayerPrefs::ResetForTests();
    Platform::AppPaths::ResetForTests();
    Platform::Device::ResetForTests();
    HomeDesign::MetaController::ResetStatics();
}

}  // namespace Quillmoor::Main::TestBoot
