// BM_MetaEntryToPlay: headless, the real game from the activation of "MainMenu" to the meta
// controller's "Meta PlayStage State" for stage 1 on a fresh data folder, without the loading
// intro's wait. Target: under 1 s (the room is built in and needs no download).
// Counters: wall_ms (the figure), scene_ms (the room's scene load: tree build and rasterising),
// svg_ms and svg_count (SVG rasterising in the whole span), intro_ms (left out of the figure).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/startup/startup_scenes.h"
#include "home_design/meta/meta_states.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/render/image_decoder.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::Platform;

namespace {

constexpr double kStep = 1.0 / 60;

void BM_MetaEntryToPlay(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "glimmark-bench-meta-entry";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dataDir);
        Quillmoor::Testing::ResetAllStatics();
        auto host = std::make_unique<HeadlessHost>(HeadlessOptions{720, 1280, kStep});
        Main::CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = std::string("1");  // g++ 12 misreads a literal here (-Wrestrict)
        Main::BootGame(host->engine(), options);
        // Up to the main scene's activation, untimed.
        for (int i = 0; i < 5000; ++i) {
            Scene* active = SceneManager::GetActiveScene();
            if (active && active->name() == HomeDesign::Controllers::StartupScenes::MainMenu) break;
            host->Step();
        }
        const auto svgBefore = GetSvgRasterTotals();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        HomeDesign::MetaController* meta = nullptr;
        bool playing = false;
        for (int i = 0; i < 5000 && !playing; ++i) {
            host->Step();
            meta = HomeDesign::MetaController::Instance();
            playing = meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!playing) {
            state.SkipWithError("the stage was never entered");
            break;
        }
        const auto svgAfter = GetSvgRasterTotals();
        const double intro = meta->Entering().introWaitSeconds();
        state.counters["wall_ms"] = (seconds - intro) * 1000;
        state.counters["intro_ms"] = intro * 1000;
        state.counters["scene_ms"] = meta->Loading().sceneLoadSeconds() * 1000;
        state.counters["svg_ms"] = (svgAfter.seconds - svgBefore.seconds) * 1000;
        state.counters["svg_count"] = static_cast<double>(svgAfter.count - svgBefore.count);
        host.reset();
        Quillmoor::Testing::ResetAllStatics();
        std::filesystem::remove_all(dataDir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MetaEntryToPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
