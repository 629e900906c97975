#include "main/analytics_wiring.h"

#include "home_design/decor/action_set.h"
#include "match3/puzzle/board_tutorial.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/device/local_notifications.h"
#include "platform/scene/scene_manager.h"
#include "profile/player_profile.h"
#include "server/analytics/analytics_debug_hud.h"
#include "server/analytics/player_activity_telemetry.h"

namespace Quillmoor::Main {

using Analytics::PlayerActivityTelemetry;

void WireAnalytics() {
    Match3::PuzzleController::TelemetrySink = [](const std::string& type, const std::string& levelId) {
        PlayerActivityTelemetry::Record(type, levelId);
    };
    Match3::BoardTutorial::Telemetry() = [](const std::string& type, const std::string& levelId) {
        PlayerActivityTelemetry::Record(type, levelId);
    };
    HomeDesign::ActionSet::TelemetrySink = [](const std::string& type, const std::optional<std::string>& levelId) {
        PlayerActivityTelemetry::Record(type, levelId);
    };
    Profile::LuxurySaveMigration::SetNotificationCanceller(&Notifications::NotificationManager::CancelNotification);
    // Once, after the first scene has loaded.
    static Platform::ScopedConnection firstScene;
    firstScene = Platform::SceneManager::sceneLoaded().Subscribe([](Platform::Scene&, Platform::LoadSceneMode) {
        firstScene.Disconnect();
        PlayerActivityTelemetry::Install();
        Analytics::AnalyticsDebugHUD::AutoCreate();
    });
}

}  // namespace Quillmoor::Main
