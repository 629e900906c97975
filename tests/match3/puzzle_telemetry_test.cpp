// A won level played through the puzzle controller reaches the activity telemetry's queue with
// its level id, the way the boot wires the controller's telemetry hook.

#include "puzzle_fixture.h"

#include "platform/app/headless_host.h"
#include "server/analytics/player_activity_telemetry.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using Analytics::PlayerActivityTelemetry;

TEST_F(PuzzleTest, AWonLevelIsRecordedWithItsLevelId) {
    Platform::HeadlessHost host;  // the telemetry lives on a scene object
    PlayerActivityTelemetry::ResetForTests();
    PlayerActivityTelemetry::Install();
    PuzzleController::TelemetrySink = [](const std::string& type, const std::string& levelId) {
        PlayerActivityTelemetry::Record(type, levelId);
    };
    EnterLevel(false, Level(12));
    Play();
    Report();
    Finish(WinStatus::Win, 10, 4);
    controller.Tick(0.016f);
    std::vector<std::pair<std::string, std::string>> recorded;
    for (const auto& e : PlayerActivityTelemetry::Instance()->Queued()) recorded.emplace_back(e.type, e.levelId);
    EXPECT_EQ(recorded, (std::vector<std::pair<std::string, std::string>>{
                            {"level_started", "12"}, {"first_playable", "12"}, {"level_completed", "12"}}));
    PuzzleController::TelemetrySink = nullptr;
    PlayerActivityTelemetry::ResetForTests();
}

}  // namespace
}  // namespace Quillmoor::Match3
