#include "main/analytics_wiring.h"

#include "home_design/decor/action_set.h"
#include "match3/puzzle/board_tutorial.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/device/local_notifications.h"
#include "platform/scene/scene_manager.h"
#include "profile/player_profile.h"
#include "server/analytics/analytics_debug_hud.h"
#include "server/analytics/analytics_service.h"
#include "server/analytics/player_activity_telemetry.h"

namespace Quillmoor::Main {

using Analytics::PlayerActivityTelemetry;

namespace {

// Presses the panel's story button once the hub is connected.
class HudAutoSend : public Platform::Component {
protected:
    void Update() override {
        auto* hud = Analytics::AnalyticsDebugHUD::Instance();
        if (_sent || !hud || !Analytics::AnalyticsTrackEventService::IsHubReady(Analytics::AnalyticsTrackEventService::ResolveHub()))
            return;
        _sent = true;
        hud->_visible = true;
        hud->SendStoryShared("runtime_hud");
    }

private:
    bool _sent = false;
};

}  // namespace

void WireAnalytics(bool openHud) {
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
    firstScene = Platform::SceneManager::sceneLoaded().Subscribe([openHud](Platform::Scene&, Platform::LoadSceneMode) {
        firstScene.Disconnect();
        PlayerActivityTelemetry::Install();
        Analytics::AnalyticsDebugHUD::AutoCreate();
        auto* hud = Analytics::AnalyticsDebugHUD::Instance();
        if (openHud && hud) {
            hud->_visible = true;
            hud->sceneObject().AddComponent<HudAutoSend>();
        }
    });
}

}  // namespace Quillmoor::Main
