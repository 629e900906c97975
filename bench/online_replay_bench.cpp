// The online board replay:
//   BM_ReplayTurn40Operations - one turn of 40 operations (per column: a clear of three, the fall
//                               of the five above, the three spawned in, an obstacle and a cannon)
//                               replayed on the recording views, which complete at once; the
//                               pauses after the clears are jumped by driving the tweens by hand.
//                               "time_per_op" and "allocs_per_op" per operation (target <= 200 us a
//                               turn, about 5 us an operation)
//   BM_RebuildFromSnapshot9x9 - the whole 9 x 9 board rebuilt from a snapshot of 81 cells, every
//                               rebuild changing every cell's type (target <= 300 us)
//   BM_CascadeFrameDrawn      - one headless frame at 720 x 1280 (software renderer), updated and
//                               rendered, while such a cascade animates on the drawn board view; a
//                               new turn starts as soon as the last one completes (target <= 4 ms)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "match3/views/board_view_data_loader.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/online_json.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_presentation_board.h"
#include "online/replay/online_match3_board_applier.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "support/online/recording_online_board_view.h"
#include "support/reset_statics.h"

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

namespace Quillmoor::Online {
namespace {

constexpr std::int32_t kSide = 8;

// Every column one type, so a clear, the fall above it and the refill leave the board as it was.
Json ColumnBoard(std::int32_t side, std::int32_t shift = 0) {
    Json cells = Json::array();
    for (std::int32_t x = 0; x < side; ++x)
        for (std::int32_t y = 0; y < side; ++y)
            cells.push_back({{"x", x}, {"y", y}, {"blockTypeId", 1 + (x + shift) % 6}, {"boosterType", nullptr},
                             {"jumboCount", 0}});
    return {{"cells", std::move(cells)}};
}

// Per column: clear the bottom three, the five above fall three rows, three spawn at the top.
Json CascadeTurn(bool extras) {
    Json ops = Json::array();
    for (std::int32_t x = 0; x < kSide; ++x) {
        Json cleared = Json::array(), moves = Json::array(), blocks = Json::array();
        for (std::int32_t y = 0; y < 3; ++y) cleared.push_back({x, y});
        for (std::int32_t y = 3; y < kSide; ++y) moves.push_back({{"from", {x, y}}, {"to", {x, y - 3}}});
        for (std::int32_t y = kSide - 3; y < kSide; ++y) blocks.push_back({{"x", x}, {"y", y}, {"typeId", 1 + x % 6}});
        ops.push_back({{"op", "clear"}, {"cells", cleared}, {"cascade", x}, {"matchSize", 3}});
        ops.push_back({{"op", "fall"}, {"moves", moves}, {"cascade", x}});
        ops.push_back({{"op", "spawn"}, {"blocks", blocks}, {"cascade", x}});
        if (extras) {
            ops.push_back({{"op", "obstacle_damage"}, {"x", x}, {"y", 0}, {"id", "glass1"}, {"health", 0}, {"cascade", x}});
            ops.push_back({{"op", "cannon_fire"}});
        }
    }
    return {{"type", "turn_resolved"}, {"operations", std::move(ops)}, {"board", ColumnBoard(kSide)}};
}

void BM_ReplayTurn40Operations(benchmark::State& state) {
    Quillmoor::Testing::ResetAllStatics();
    const Match3::View::BoardViewData look = Match3::View::LoadBoardViewData();
    OnlineMatch3LevelConfig config;
    OnlineBlockTypeRegistry::Configure(config, look);
    Testing::RecordingOnlineBoardView view;
    OnlinePresentationBoard board;
    board.Initialize(&view, config);
    OnlineMatch3BoardApplier applier;
    applier.Configure(&board, &look);
    const Json start = ColumnBoard(kSide);
    applier.RebuildFromSnapshot(start);
    const auto turn = std::make_shared<const Json>(CascadeTurn(true));
    const auto operations = static_cast<double>((*turn)["operations"].size());
    bool done = false;
    auto connection = applier.ApplyCompleted.Subscribe([&] { done = true; });
    auto& tweens = Platform::TweenManager::Default();
    long allocations = 0, turns = 0;
    for (auto _ : state) {
        done = false;
        const long before = g_allocations.load(std::memory_order_relaxed);
        applier.ApplyTurnResult(turn, true);
        while (!done) tweens.Update(0.25, 0.25);  // past each pause after a clear
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++turns;
        state.PauseTiming();
        view.Calls().Clear();
        state.ResumeTiming();
    }
    state.counters["ops"] = operations;
    // Seconds per operation (printed with its SI prefix, "u" for microseconds).
    state.counters["time_per_op"] = benchmark::Counter(static_cast<double>(turns) * operations,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_op"] = turns ? static_cast<double>(allocations) / (static_cast<double>(turns) * operations) : 0;
    board.Dispose();
    Quillmoor::Testing::ResetAllStatics();
}
BENCHMARK(BM_ReplayTurn40Operations)->Unit(benchmark::kMicrosecond);

void BM_RebuildFromSnapshot9x9(benchmark::State& state) {
    Quillmoor::Testing::ResetAllStatics();
    const Match3::View::BoardViewData look = Match3::View::LoadBoardViewData();
    OnlineMatch3LevelConfig config;
    config.width = config.height = 9;
    OnlineBlockTypeRegistry::Configure(config, look);
    Testing::RecordingOnlineBoardView view;
    OnlinePresentationBoard board;
    board.Initialize(&view, config);
    OnlineMatch3BoardApplier applier;
    applier.Configure(&board, &look);
    const Json snapshots[] = {ColumnBoard(9, 0), ColumnBoard(9, 1)};
    std::size_t turn = 0;
    long allocations = 0, rebuilds = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        applier.RebuildFromSnapshot(snapshots[turn++ % 2]);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++rebuilds;
        state.PauseTiming();
        view.Calls().Clear();
        state.ResumeTiming();
    }
    state.counters["allocs"] = rebuilds ? static_cast<double>(allocations) / static_cast<double>(rebuilds) : 0;
    board.Dispose();
    Quillmoor::Testing::ResetAllStatics();
}
BENCHMARK(BM_RebuildFromSnapshot9x9)->Unit(benchmark::kMicrosecond);

void BM_CascadeFrameDrawn(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    Quillmoor::Testing::ResetAllStatics();
    {
        Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
        const Match3::View::BoardViewData look = Match3::View::LoadBoardViewData();
        OnlineBlockTypeRegistry::Configure(OnlineMatch3LevelConfig{}, look);
        Match3::View::Drawn::CreatePuzzleCamera();
        auto* drawn = &Platform::SceneObject::Create("BoardView").AddComponent<Match3::View::Drawn::BoardView>();
        drawn->SetViewData(look, nullptr);
        DrawnOnlineBoardView online(*drawn);
        auto level = OnlineMatch3LevelCatalog{}.LoadBoardData("online_basic");
        if (!level) {
            state.SkipWithError("the online level is missing");
            return;
        }
        drawn->SetBoardData(*level);
        OnlinePresentationBoard board;
        board.InitializeFromBoardData(&online, *level);
        OnlineMatch3BoardApplier applier;
        applier.Configure(&board, &look);
        applier.RebuildFromSnapshot(ColumnBoard(kSide));
        bool shown = false;
        drawn->Show([&] { shown = true; });
        for (int i = 0; i < 600 && !shown; ++i) host.Step();
        for (int i = 0; i < 60; ++i) host.Step();

        const auto turn = std::make_shared<const Json>(CascadeTurn(false));
        bool done = true;
        auto connection = applier.ApplyCompleted.Subscribe([&] { done = true; });
        long frames = 0, turns = 0, allocations = 0;
        for (auto _ : state) {
            if (done) {
                done = false;
                ++turns;
                applier.ApplyTurnResult(turn, true);
            }
            const long before = g_allocations.load(std::memory_order_relaxed);
            host.Step();
            allocations += g_allocations.load(std::memory_order_relaxed) - before;
            ++frames;
        }
        state.counters["frames_per_turn"] = turns ? static_cast<double>(frames) / static_cast<double>(turns) : 0;
        state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
        applier.AbortPendingPresentation();
        board.Dispose();
        Quillmoor::Testing::ResetAllStatics();
    }
}
BENCHMARK(BM_CascadeFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
