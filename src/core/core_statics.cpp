#include "core/core_statics.h"

#include "core/app/android_fullscreen.h"
#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/logging/game_log.h"
#include "core/logging/log.h"
#include "core/logging/main_thread_dispatcher.h"
#include "core/networking/economy_hub.h"
#include "core/serialization/message_pack_startup.h"
#include "core/startup/core_hooks.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_art.h"
#include "core/startup/startup_services.h"
#include "core/ui/clickable_object.h"
#include "core/ui/ui_prototypes.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Core {

void ResetCoreStatics() {
    Tolme::Logging::GameLog::ResetForTests();
    Tolme::Logging::MainThreadDispatcher::ResetForTests();
    Logger::Log::SetObserver(nullptr);
    Serialization::MessagePackStartup::ResetForTests();
    Serialization::MessagePackHelper::ResetForTests();
    Controllers::Controller::ResetStatics();
    HomeDesign::Controllers::PreloadController::ResetStatics();
    HomeDesign::Controllers::StartupServices::ResetForTests();
    HomeDesign::Controllers::CoreHooks::ResetForTests();
    HomeDesign::Controllers::StartupArt::ResetForTests();
    AppLifeCycle::App::ResetStatics();
    Tolme::Platform::Android::AndroidFullscreenService::ResetForTests();
    AssetStreaming::CharacterCache::ResetForTests();
    AssetStreaming::AssetLoader::ResetForTests();
    Modules::GUI::UiPrototypes::ResetForTests();
    Utilities::ClickableObjectSystem::ResetForTests();
    Networking::EconomyHubAccess::ResetForTests();
}

}  // namespace Quillmoor::Core

QUILLMOOR_RESET_POINT(core, Quillmoor::Core::ResetCoreStatics)
