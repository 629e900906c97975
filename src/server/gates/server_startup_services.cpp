/*
 * Turns start-up's calls into calls on the static gate services, the update check, the telemetry
 * and the hub, and keeps no data in these methods. Both gates go through the same round:
 * EnsureResolvedForStartup can settle a gate whose answer cannot come, IsCheckComplete tells
 * whether it is settled, and the blocking and presenting calls act on the outcome. The hub is
 * looked up afresh by the calls that need it and may be null.
 */
#include "server/gates/server_startup_services.h"

#include "core/logging/game_log.h"
#include "core/startup/app_update_check.h"
#include "platform/time/time.h"
#include "server/analytics/player_activity_telemetry.h"
#include "server/hub/nakama_controller.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"

namespace Quillmoor::Server {

using Nakama::GameAccessService;
using Nakama::PlayerMessageService;

bool ServerStartupServices::IsForceUpdateBlockingGameplay() const {
    return HomeDesign::Controllers::AppUpdateCheck::IsForceUpdateBlockingGameplay();
}
void ServerStartupServices::AccessEnsureResolvedForStartup() { GameAccessService::EnsureResolvedForStartup(); }
bool ServerStartupServices::AccessIsCheckComplete() const { return GameAccessService::IsCheckComplete(); }
bool ServerStartupServices::AccessIsBlockingGameplay() const { return GameAccessService::IsBlockingGameplay(); }
void ServerStartupServices::AccessPresentBlockingUiOnce() { GameAccessService::PresentBlockingUiOnce(); }
void ServerStartupServices::AccessShowBlockingUiIfNeeded() { GameAccessService::ShowBlockingUiIfNeeded(); }
void ServerStartupServices::MessagesEnsureResolvedForStartup() { PlayerMessageService::EnsureResolvedForStartup(); }
bool ServerStartupServices::MessagesIsCheckComplete() const { return PlayerMessageService::IsCheckComplete(); }
bool ServerStartupServices::MessagesIsBlockingGameplay() const { return PlayerMessageService::IsBlockingGameplay(); }
bool ServerStartupServices::MessagesIsAwaitingDismiss() const { return PlayerMessageService::IsAwaitingDismiss(); }
void ServerStartupServices::MessagesPresentBlockingUiOnce() { PlayerMessageService::PresentBlockingUiOnce(); }
void ServerStartupServices::MessagesShowBlockingUiIfNeeded() { PlayerMessageService::ShowBlockingUiIfNeeded(); }
void ServerStartupServices::MessagesPresentNonBlockingIfNeeded() { PlayerMessageService::PresentNonBlockingIfNeeded(); }

void ServerStartupServices::MarkStartup(const std::string& stage) { Analytics::PlayerActivityTelemetry::MarkStartup(stage); }

}  // namespace Quillmoor::Server

namespace Quillmoor::Server {

using Nakama::GameAccessService;
using Nakama::PlayerMessageService;

// The hub pointer is tested first, so before a hub exists the answer is false and nothing is
// called through null.
bool ServerStartupServices::CanChooseNameOnServer() const {
    auto* hub = Nakama::NakamaController::Instance();
    return hub && hub->IsConnected() && Nakama::NakamaController::ShouldAttemptNakamaCloud();
}

void ServerStartupServices::SendDisplayName(const std::string& name) {
    // The returned task is dropped, so the caller learns neither success nor failure. Without a
    // hub the name is not sent and not kept here for later; CanChooseNameOnServer also asks for a
    // connection, which this test does not.
    if (auto* hub = Nakama::NakamaController::Instance()) hub->Names().TryUpdateDisplayNameOnServerAsync(name);
}

}  // namespace Quillmoor::Server
