/*
 * Returns the server code's process-wide state to its start by destroying two singletons and then
 * resetting the static holders one by one. The macro at the end ties the function to the reset
 * point named server.
 */
#include "server/server_statics.h"

#include "platform/util/reset_point.h"
#include "server/analytics/analytics_service.h"
#include "server/analytics/player_activity_telemetry.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/gates/game_access_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller_settings.h"
#include "server/hub/nakama_debug_log.h"
#include "server/hub/nakama_server_time.h"
#include "server/gates/player_message_service.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Nakama {

// Server state that outlives a run needs a line here, or its old value survives the reset.
void ResetServerStatics() {
    CloudSyncCoordinator::DestroyInstance();
    Networking::ConnectivityService::DestroyInstance();
    NakamaEnvironment::ResetForTests();
    NakamaControllerSettings::ResetForTests();
    NakamaDebugLog::ResetForTests();
    NakamaServerTime::ResetForTests();
    GameAccessService::ResetForTests();
    PlayerMessageService::ResetForTests();
    Analytics::AnalyticsContext::ResetForTests();
    Analytics::AnalyticsDebugState::ResetForTests();
    Analytics::PlayerActivityTelemetry::ResetForTests();
    Server::PlayerAvatarService::ResetForTests();
    // The bridge holds its id apart from the catalogue, so clearing the catalogue alone would
    // leave the previous player's avatar in chat.
    Server::ChatProfileAvatarBridge::ResetForTests();
}

}  // namespace Quillmoor::Nakama

QUILLMOOR_RESET_POINT(server, Quillmoor::Nakama::ResetServerStatics)
