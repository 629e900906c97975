// The daily reward calendar over the home screen, headless with the software renderer at 720x1280:
//   BM_CalendarOverHomeDuringConfetti - one frame (update and render) of the first room with the
//                                       home UI hub and the calendar open while its claim effects
//                                       play (replayed as they end); target under 8 ms
//   BM_CalendarOverHomeAtRest, BM_HomeWithoutCalendar - the same without the effects, and without
//                                       the calendar
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/ui/particle_wrapper.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/daily_reward/daily_reward_ui.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/social_router.h"
#include "platform/app/headless_host.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_object.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;

namespace {

void CalendarFrames(benchmark::State& state, bool open, bool effects) {
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    const auto dir = std::filesystem::temp_directory_path() / "quillmoor-bench-calendar";
    std::filesystem::create_directories(dir);
    Profile::ProfileEnvironment env;
    env.dataDir = dir;
    env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    env.deviceUid = [] { return std::string("bench-device"); };
    auto profiles = std::make_shared<Profile::ProfileModule>(env);
    auto profile = profiles->Create();
    {
        Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
        StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1"));
        host.engine().scenes().LoadScene("Level_1");
        host.Step();
        auto& sender = Platform::SceneObject::Create("ServerDataSender").AddComponent<Server::ServerDataSender>();
        sender.ProfileModule = profiles.get();
        Platform::SceneObject& root = Platform::SceneObject::Create("GameUiManager");
        Ui_Menus::GameUiManager::BuildPrototype(root);
        auto& hub = *root.GetComponent<Ui_Menus::GameUiManager>();
        hub.Init();
        hub.SetProfile(profile.get());
        Ui_Menus::DailyRewardUI& calendar = *hub.DailyReward;
        if (open) {
            hub.Router<Ui_Menus::SocialRouter>().SceneUiControllerOnDailyRewardBtnPressed();
            if (effects) calendar.ReceiveReward();
        }
        host.Step();
        for (auto _ : state) {
            if (effects && !calendar._confetti->IsWatching()) calendar.ShowVfx([] {});
            host.Step();
        }
        sender.ProfileModule = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Platform::PlayerPrefs::ResetForTests();
}
void BM_CalendarOverHomeDuringConfetti(benchmark::State& state) { CalendarFrames(state, true, true); }
BENCHMARK(BM_CalendarOverHomeDuringConfetti)->Unit(benchmark::kMillisecond);
// For comparison: the calendar at rest, and the home screen without it.
void BM_CalendarOverHomeAtRest(benchmark::State& state) { CalendarFrames(state, true, false); }
BENCHMARK(BM_CalendarOverHomeAtRest)->Unit(benchmark::kMillisecond);
void BM_HomeWithoutCalendar(benchmark::State& state) { CalendarFrames(state, false, false); }
BENCHMARK(BM_HomeWithoutCalendar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
