// The board look's costs, headless at 720x1280:
//   BM_RasteriseWholeLook  - every sprite of the built-in look at the cell size of a 9 x 9 board,
//                            paid once before the first level
//   BM_EffectCycle         - one pooled effect handed out, placed, played and given back after
//                            warm-up; "allocs" counts heap allocations per cycle (it must stay 0)
//   BM_LevelSwitch         - a 9-wide campaign level onto the drawn view (the old level disposed,
//                            SetBoardData, every cell view, Show up to its first frame drawn)
//   BM_BoardFrameAtRest    - one frame of that board at rest, updated and rendered (target < 8 ms)
//   BM_BoardFrameRedrawn   - the same with the whole frame drawn again (the camera moves a hair)
//   BM_LevelFrameWithHud   - one frame of that board with the head-up display open over it, at rest
//                            (target < 8 ms)
//   BM_CoverCapture        - the cover's picture of the gameplay view (the hub's capture)
//   BM_CascadeFrame        - one frame (updated and rendered) while the 9-wide board resolves the
//                            automatic player's moves: clears, falls, refills, effects and flights;
//                            "allocs" counts heap allocations per frame after 30 undrawn moves of warm-up
//   BM_BiggestBlast        - two rainbows swapped on that board, the campaign's biggest blast (every
//                            piece cleared with its effect); per-frame time while it plays out, the
//                            slowest frame and the most effects alive at once (target < 8 ms a frame)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "main/startup_wiring.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/editor/level_player.h"
#include "match3/modules/booster_module.h"
#include "match3_view/effects/effect.h"
#include "match3/level/level_loader.h"
#include "match3/views/board_view_data_loader.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/grid_click_detector.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_windows_hub.h"
#include "match3/match3_statics.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "support/reset_statics.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/look/look_check.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/match3_view_statics.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting every allocation of the program; g++ cannot see that these pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Quillmoor;
using namespace Quillmoor::Match3::View;

namespace {

void BM_RasteriseWholeLook(benchmark::State& state) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    const BoardViewData look = LoadBoardViewData();
    const auto names = Drawn::ArtNames(look);
    const int cell = Drawn::LookSprites::CellPixelsFor(9, 720);
    for (auto _ : state) {
        Drawn::LookSprites::Reset();
        Drawn::LookSprites::SetCellPixels(cell);
        for (const auto& n : names) benchmark::DoNotOptimize(Drawn::LookSprites::Get(n));
    }
    state.counters["sprites"] = static_cast<double>(names.size());
    state.counters["cell_px"] = cell;
    ResetMatch3ViewStatics();
}
BENCHMARK(BM_RasteriseWholeLook)->Unit(benchmark::kMillisecond);

void BM_EffectCycle(benchmark::State& state) {
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    const BoardViewData look = LoadBoardViewData();
    Drawn::LookPrototypes::Register(look.layerViewData);
    auto& grid = Platform::SceneObject::Create("grid");
    Drawn::EffectPools::SetParent(&grid);
    Drawn::LookPrototypes::CreateEffectPools(look.layerViewData);
    const char* id = "simple-red";
    auto cycle = [&] {
        Drawn::Effect* e = Drawn::EffectPools::Get(id);
        e->sceneObject().SetPosition({1, 2, 0});
        e->Play();
        Drawn::EffectPools::Release(e);
    };
    cycle();  // the first play finds its particle systems once
    host.Step();
    long allocations = 0, cycles = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        cycle();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++cycles;
    }
    state.counters["allocs"] = cycles ? static_cast<double>(allocations) / static_cast<double>(cycles) : 0;
    ResetMatch3ViewStatics();
}
BENCHMARK(BM_EffectCycle)->Unit(benchmark::kMicrosecond);

// The first campaign level nine cells wide (the spawner row makes it ten high).
std::unique_ptr<Match3::BoardData> NineWideLevel() {
    for (const auto& id : Match3::Level::LevelLibrary::Ids()) {
        auto loaded = Match3::Level::LevelLibrary::Load(id);
        if (loaded.Ok() && loaded.level->width == 9 && loaded.level->height <= 10) return std::move(loaded.level);
    }
    return nullptr;
}

struct DrawnBoard {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    Drawn::BoardView* view = nullptr;
    std::unique_ptr<Match3::BoardData> level = NineWideLevel();
    std::unique_ptr<Match3::Board> board;

    DrawnBoard() {
        Drawn::CreatePuzzleCamera();
        view = &Platform::SceneObject::Create("BoardView").AddComponent<Drawn::BoardView>();
        view->SetViewData(LoadBoardViewData(), nullptr);
    }
    ~DrawnBoard() {
        if (board) board->Dispose();
        board.reset();
        ResetMatch3ViewStatics();
    }
    void Switch() {
        if (board) board->Dispose();
        level->Deserialize(false);
        board = std::make_unique<Match3::Board>(*level, view);
        Frame();  // the create state builds the views and starts the show
    }
    void Frame() {
        board->Update(1.0f / 60);
        host.Step();
    }
    // Switched in, with the fade-in and the pop-in over.
    void SwitchAndSettle() {
        Switch();
        for (int i = 0; i < 400; ++i) Frame();
    }
};

void BM_LevelSwitch(benchmark::State& state) {
    DrawnBoard b;
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    b.Switch();
    for (auto _ : state) b.Switch();
    state.counters["width"] = b.level->width;
    state.counters["height"] = b.level->height;
    auto* blocks = b.view->Layers()->GetLayer("Block");
    state.counters["shells"] = blocks ? blocks->ActiveCells() : 0;
    state.counters["layers"] = static_cast<double>(b.view->Layers()->Layers().size());
}
BENCHMARK(BM_LevelSwitch)->Unit(benchmark::kMillisecond);

void BM_BoardFrameAtRest(benchmark::State& state) {
    DrawnBoard b;
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    b.SwitchAndSettle();
    auto& r = b.host.engine().renderer();
    const auto repeated = r.framesRepeated(), inPart = r.framesDrawnInPart();
    for (auto _ : state) b.Frame();
    state.counters["repeated"] = double(r.framesRepeated() - repeated);
    state.counters["in_part"] = double(r.framesDrawnInPart() - inPart);
}
BENCHMARK(BM_BoardFrameAtRest)->Unit(benchmark::kMillisecond);

// The same frame drawn in full: the camera moves by a hair each frame, so the headless display
// cannot keep the frame before.
void BM_BoardFrameRedrawn(benchmark::State& state) {
    DrawnBoard b;
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    b.SwitchAndSettle();
    auto* camera = Platform::SceneObject::FindWithTag(Drawn::kMatch3CameraTag);
    float nudge = 0.001f;
    for (auto _ : state) {
        nudge = -nudge;
        camera->SetLocalPosition({nudge, 0, -10});
        b.Frame();
    }
}
BENCHMARK(BM_BoardFrameRedrawn)->Unit(benchmark::kMillisecond);

// The board played by the automatic player: frames go through the player (host step, then the
// board's update), moves are made between frames.
struct PlayedBoard {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    Drawn::BoardView* view = nullptr;
    std::unique_ptr<Match3::BoardData> level = NineWideLevel();
    std::unique_ptr<Match3::Editor::LevelPlayer> player;

    Platform::Camera* camera = nullptr;

    explicit PlayedBoard(bool endless) {
        camera = &Drawn::CreatePuzzleCamera();
        view = &Platform::SceneObject::Create("BoardView").AddComponent<Drawn::BoardView>();
        view->SetViewData(LoadBoardViewData(), nullptr);
        if (!level) return;
        level->Deserialize(false);
        if (endless) {
            level->questData.totalMoves = 100000;
            for (auto& goal : level->questData.questDatas)
                if (goal) goal->count = 100000;
        }
    }
    ~PlayedBoard() {
        if (player) player->GetBoard().Dispose();
        player.reset();
        ResetMatch3ViewStatics();
    }
    // Frames before the measured ones are updated but not drawn.
    void Draw(bool on) { camera->SetEnabled(on); }
    void Start(std::int32_t seed) {
        Draw(false);
        player = std::make_unique<Match3::Editor::LevelPlayer>(*level, view, seed);
        player->beforeFrame = [this] { host.Step(); };
        player->RunUntilRest();
    }
    bool MoveIfAtRest() {
        if (!player->AtRest()) return true;
        auto move = player->BestMove();
        return move && player->Swipe(*move);
    }
    static int LiveEffects() {
        int n = 0;
        for (auto* e : Platform::SceneObject::FindObjectsOfType<Drawn::Effect>(false)) n += e != nullptr;
        return n;
    }
};

void BM_CascadeFrame(benchmark::State& state) {
    PlayedBoard b(true);
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    b.Start(7);
    for (int i = 0; i < 30; ++i) {
        if (!b.MoveIfAtRest()) break;
        b.player->RunUntilRest();
    }
    b.Draw(true);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool moving = b.MoveIfAtRest();
        state.ResumeTiming();
        if (!moving) {
            state.SkipWithError("no move left");
            break;
        }
        const long before = g_allocations.load(std::memory_order_relaxed);
        b.player->RunUntilRest(1);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["moves"] = static_cast<double>(b.player->MovesTaken().size());
}
BENCHMARK(BM_CascadeFrame)->Unit(benchmark::kMillisecond);

// Two rainbows side by side in the middle of the board, swapped.
void BM_BiggestBlast(benchmark::State& state) {
    double frameSeconds = 0, slowest = 0;
    long frames = 0, slowestAt = 0;
    int peakEffects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<PlayedBoard>(true);
        if (!b->level) {
            state.SkipWithError("no nine-wide level");
            break;
        }
        const Match3::Cells::Point a(b->level->width / 2 - 1, b->level->height / 2), c(a.x + 1, a.y);
        for (auto p : {a, c}) {
            auto& cell = *b->level->cells->at(static_cast<std::size_t>(b->level->width * p.y + p.x));
            cell.RemoveBlock();
            cell.AddModule<Match3::Cells::Modules::BoosterModule>()->SetData(
                Match3::Cells::Modules::BoosterType::Rainbow, p, false, nullptr, false, false);
        }
        b->Start(3);
        if (!b->player->Swipe({a, Match3::Direction::Right})) {
            state.SkipWithError("the rainbows did not swap");
            break;
        }
        b->Draw(true);
        state.ResumeTiming();
        for (int i = 0; i < 2000 && !b->player->AtRest(); ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            b->player->RunUntilRest(1);
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            frameSeconds += dt;
            if (dt > slowest) {
                slowest = dt;
                slowestAt = i;
            }
            ++frames;
            state.PauseTiming();
            peakEffects = std::max(peakEffects, PlayedBoard::LiveEffects());
            state.ResumeTiming();
        }
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["frame_ms"] = frames ? 1000 * frameSeconds / static_cast<double>(frames) : 0;
    state.counters["slowest_ms"] = 1000 * slowest;
    state.counters["slowest_frame"] = static_cast<double>(slowestAt);  // its index after the swap
    state.counters["frames"] = static_cast<double>(frames) / std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["peak_effects"] = peakEffects;
}
BENCHMARK(BM_BiggestBlast)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LevelFrameWithHud(benchmark::State& state) {
    DrawnBoard b;
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    auto& hub = Platform::SceneObject::Create("GameUiManager").AddComponent<LevelWindowsHub>();
    hub.OpenMatch3Game(*b.level, false, 0);
    b.SwitchAndSettle();
    for (auto _ : state) b.Frame();
}
BENCHMARK(BM_LevelFrameWithHud)->Unit(benchmark::kMillisecond);

// A cascade frame of the level scene with the head-up display open over the board (update and
// render, software renderer, 720 x 1280); target under 8 ms.
void BM_CascadeFrameWithHud(benchmark::State& state) {
    PlayedBoard b(true);
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    auto& hub = Platform::SceneObject::Create("GameUiManager").AddComponent<LevelWindowsHub>();
    hub.OpenMatch3Game(*b.level, false, 0);
    b.Start(7);
    b.Draw(true);
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool moving = b.MoveIfAtRest();
        state.ResumeTiming();
        if (!moving) {
            state.SkipWithError("no move left");
            break;
        }
        b.player->RunUntilRest(1);
        ++frames;
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_CascadeFrameWithHud)->Unit(benchmark::kMillisecond);

// `--enter-level 1 --auto-start` headless from the boot to the first frame the board waits for a
// swap. Headless frames run as fast as they can, so the wall time is the work alone; "simulated_s"
// is the time the animations themselves take (splash, loading, start window, cover, pop-in).
void BM_EnterLevelToPlayable(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Quillmoor::Testing::ResetAllStatics();
        Match3::ResetMatch3Statics();
        ResetMatch3ViewStatics();
        const auto dir = std::filesystem::temp_directory_path() / "glimmark-bench-enter";
        std::filesystem::remove_all(dir);
        auto host = std::make_unique<Platform::HeadlessHost>();
        Quillmoor::Main::CommandLineOptions options;
        options.headless = true;
        options.dataDir = dir.string();
        options.developer["--enter-level"] = std::string("1");
        options.developer["--auto-start"] = std::string("1");  // g++ 12 misreads a literal here (-Wrestrict)
        state.ResumeTiming();
        Quillmoor::Main::BootGame(host->engine(), options);
        Drawn::InstallDrawnBoardView();
        frames = 0;
        for (; frames < 6000; ++frames) {
            auto* controller = Platform::SceneObject::FindObjectOfType<Match3::PuzzleController>();
            auto* board = controller ? controller->CurrentBoard() : nullptr;
            if (board && controller->CurrentStateName() == "Puzzle Play" && Match3::Editor::BoardWaitsForSwap(*board)) break;
            host->Step();
        }
        state.PauseTiming();
        host.reset();
        Core::Controllers::Controller::Context.reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    state.counters["simulated_s"] = static_cast<double>(frames) / 60.0;
}
BENCHMARK(BM_EnterLevelToPlayable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CoverCapture(benchmark::State& state) {
    DrawnBoard b;
    if (!b.level) {
        state.SkipWithError("no nine-wide level");
        return;
    }
    auto& hub = Platform::SceneObject::Create("GameUiManager").AddComponent<LevelWindowsHub>();
    b.SwitchAndSettle();
    for (auto _ : state) benchmark::DoNotOptimize(hub.CaptureGameplayBackgroundForTransition());
}
BENCHMARK(BM_CoverCapture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
