// The home screen's level flow, headless with the software renderer at 720x1280:
//   BM_CoinsFlyToHeaderFrame    - one frame of the first room under the hub while the won coins
//                                 and coupons fly to the header (replayed every 2 s); target under 8 ms
//   BM_LoadingIntroFrame        - one frame of the loading window during its character intro
//                                 (replayed every 5.5 s); target under 8 ms
//   BM_PlayButtonToFirstPlayable - wall time from the home screen's play button to the first frame
//                                 the board takes a swap, the start window's Play pressed at once;
//                                 frames are not throttled, so the animations' own durations do
//                                 not count, only the work of the frames they take (counters: frames
//                                 stepped and the game seconds they covered)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/startup/startup_scene_parts.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_ui/game_ui_manager.h"
#include "main/home_level_play.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/board/puzzle_camera.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::Platform;
using HomeDesign::Ui_Menus::GameUiManager;

namespace {

constexpr double kStep = 1.0 / 60;

// A root for windows; the hub's prototype brings its own canvas.
SceneObject& UiRoot(bool withCanvas) {
    SceneObject& root = SceneObject::Create("Ui");
    UI::EnsureRectTransform(root).Stretch();
    if (withCanvas) root.AddComponent<UI::Canvas>();
    auto& scaler = root.AddComponent<UI::CanvasScaler>();
    scaler.uiScaleMode = UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    return root;
}

void BM_CoinsFlyToHeaderFrame(benchmark::State& state) {
    GameUiManager::ResetStatics();
    HeadlessHost host(HeadlessOptions{720, 1280, kStep});
    HomeDesign::StageScenes::Register("Level_1", HomeDesign::StageScenes::BuiltinFile("Level_1"));
    host.engine().scenes().LoadScene("Level_1");
    host.Step();
    SceneObject& root = UiRoot(false);
    GameUiManager::BuildPrototype(root);
    auto& hub = *root.GetComponent<GameUiManager>();
    hub.Init();
    hub.Open();
    hub.OpenSceneUiController();
    host.Step();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 120 == 0) hub.ShowCollectedCoins(250, 6, [] {});
        host.Step();
    }
}
BENCHMARK(BM_CoinsFlyToHeaderFrame)->Unit(benchmark::kMillisecond);

void BM_LoadingIntroFrame(benchmark::State& state) {
    HeadlessHost host(HeadlessOptions{720, 1280, kStep});
    SceneObject& root = UiRoot(true);
    SceneObject& window = root.CreateChild("LoadingScreen");
    HomeDesign::Controllers::LoadingScreen::BuildPrototype(window);
    window.SetActive(false);
    auto& screen = *window.GetComponent<HomeDesign::Controllers::LoadingScreen>();
    screen.Init();
    screen.Open();
    host.Step();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 330 == 0) {
            screen.characterIntro()->ResetIntro();
            screen.characterIntro()->PlayIntro();
        }
        host.Step();
    }
}
BENCHMARK(BM_LoadingIntroFrame)->Unit(benchmark::kMillisecond);

void BM_PlayButtonToFirstPlayable(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "glimmark-bench-home-flow";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dataDir);
        Quillmoor::Testing::ResetAllStatics();
        GameUiManager::ResetStatics();
        auto host = std::make_unique<HeadlessHost>(HeadlessOptions{720, 1280, kStep});
        Main::CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.developer["--auto-start"] = std::string("1");  // g++ 12 misreads a literal here (-Wrestrict)
        Main::BootGame(host->engine(), options);
        Match3::View::Drawn::InstallDrawnBoardView();
        GameUiManager* hub = nullptr;
        Main::HomeLevelPlay* play = nullptr;
        for (int i = 0; i < 5000; ++i) {
            hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
            play = SceneObject::FindObjectOfType<Main::HomeLevelPlay>();
            Scene* active = SceneManager::GetActiveScene();
            if (hub && play && active && active->name() == Main::kStartingStageScene &&
                hub->SceneUiController->sceneObject().activeInHierarchy())
                break;
            host->Step();
        }
        if (!hub || !play) {
            state.SkipWithError("the home screen never came");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        hub->SceneUiController->Mach3BtnPressed.Raise();
        int frames = 0;
        bool played = false, playable = false;
        for (; frames < 5000 && !playable; ++frames) {
            host->Step();
            if (!played && hub->Match3StartMenu->sceneObject().activeInHierarchy()) {
                hub->Match3StartMenu->_playButton->Press();
                played = true;
            }
            Match3::PuzzleController* controller = play->controller();
            Match3::Board* board = controller ? controller->CurrentBoard() : nullptr;
            playable = board && controller->CurrentStateName() == "Puzzle Play" &&
                       Match3::Editor::BoardWaitsForSwap(*board) &&
                       !hub->PreMatch3->sceneObject().activeInHierarchy();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        state.counters["frames"] = frames;
        state.counters["game_s"] = frames * kStep;
        state.counters["wall_ms"] = seconds * 1000;
        state.counters["ms_per_frame"] = frames ? seconds * 1000 / frames : 0;
        if (!playable) state.SkipWithError("the level never became playable");
        host.reset();
        Quillmoor::Testing::ResetAllStatics();
        std::filesystem::remove_all(dataDir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayButtonToFirstPlayable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
