// The daily reward calendar over the home screen, headless with the software renderer at 720x1280:
//   BM_CalendarOverHomeDuringConfetti - one frame (update and render) of the first room with the
//                                       home UI hub and the calendar open while its claim effects
//                                       play (replayed as they end); target under 8 ms
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/ui/particle_wrapper.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/daily_reward/daily_reward_ui.h"
#include "home_ui/game_ui_manager.h"
#include "platform/app/headless_host.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_object.h"
#include "profile/profile_module.h"
#include "server/server_data_sender.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;

namespace {

void BM_CalendarOverHomeDuringConfetti(benchmark::State& state) {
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
        hub.SceneUiControllerOnDailyRewardBtnPressed();
        Ui_Menus::DailyRewardUI& calendar = *hub.DailyReward;
        calendar.ReceiveReward();
        host.Step();
        for (auto _ : state) {
            if (!calendar._confetti->IsWatching()) calendar.ShowVfx([] {});
            host.Step();
        }
        sender.ProfileModule = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Platform::PlayerPrefs::ResetForTests();
}
BENCHMARK(BM_CalendarOverHomeDuringConfetti)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
