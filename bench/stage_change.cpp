// BM_StageChange: headless, the real game booted on a fresh data folder to stage 1's home screen,
// then one stage change per iteration, stage 1 and stage 2 in turn, from the playing state to the
// playing state of the other room: the exit, the room's scene load and the entry. Videos and the
// loading screen's intro are left out (the change loads the room at once, the intro is skipped).
// Both rooms are visited once before timing, so no first-visit dialogue is in the figure.
// Counters: scene_ms (the room's scene load, the last change), intro_ms (left out: should be 0),
// frames (engine steps per change).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/controllers/controller.h"
#include "home_design/meta/meta_states.h"
#include "home_ui/game_ui_manager.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "support/reset_statics.h"
#include "support/main/change_stage.h"
#include "support/main/enter_first_stage.h"

using namespace Quillmoor;
using namespace Quillmoor::Platform;

namespace {

void ResetStatics() {
    Quillmoor::Testing::ResetAllStatics();
    HomeDesign::Ui_Menus::GameUiManager::ResetStatics();
}

void BM_StageChange(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "glimmark-bench-stage-change";
    std::filesystem::remove_all(dataDir);
    ResetStatics();
    auto host = std::make_unique<HeadlessHost>(HeadlessOptions{720, 1280, 1.0 / 60});
    Main::CommandLineOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.developer["--auto-start"] = std::string("1");  // g++ 12 misreads a literal here (-Wrestrict)
    Main::BootGame(host->engine(), options);
    Main::TestBoot::EnterFirstStage(*host);
    bool ready = Main::TestBoot::PlaysStage("Stage_1") && Main::TestBoot::ChangeStage(*host, "Stage_2", false) &&
                 Main::TestBoot::ChangeStage(*host, "Stage_1", false);
    if (!ready) state.SkipWithError("the rooms were never entered");
    int change = 0;
    std::int64_t frames = 0;
    double intro = 0;
    for (auto _ : state) {
        if (!ready) break;
        const std::string title = change++ % 2 == 0 ? "Stage_2" : "Stage_1";
        if (!Main::TestBoot::StartStageChange(title, false)) {
            state.SkipWithError("no stage change");
            break;
        }
        int steps = 0;
        for (; steps < 3000 && !Main::TestBoot::PlaysStage(title); ++steps) {
            auto* meta = HomeDesign::MetaController::Instance();
            if (auto* screen = meta ? meta->_loadingScreen.Get() : nullptr)
                if (auto* skip = screen->characterIntro(); skip && !skip->IsFinished()) skip->SkipIntro();
            host->Step();
        }
        frames += steps;
        if (!Main::TestBoot::PlaysStage(title)) {
            state.SkipWithError("the stage change never ended");
            break;
        }
        intro += HomeDesign::MetaController::Instance()->Entering().introWaitSeconds();
    }
    if (auto* meta = HomeDesign::MetaController::Instance()) {
        state.counters["scene_ms"] = meta->Loading().sceneLoadSeconds() * 1000;
        state.counters["intro_ms"] = change ? intro * 1000 / change : 0;
        state.counters["frames"] = change ? double(frames) / change : 0;
    }
    host.reset();
    Core::Controllers::Controller::Context.reset();
    ResetStatics();
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_StageChange)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
