// Gravity and board creation on a 9 x 9 level: a full-board initial fill, and the refill of
// one cleared row (flow rebuild and every fall until the board rests) with views that complete
// at once.

#include "match3/behaviours/board_flow.h"
#include "match3/behaviours/create_behaviour.h"
#include "match3/behaviours/fall_behaviour.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/match3_statics.h"
#include "match3/modules/feature_modules.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace Quillmoor::Match3;
using namespace Quillmoor::Match3::Cells::Modules;
using Quillmoor::Match3::Cells::Cell;

constexpr int kSide = 9;

// 9 x 9 playable cells under a tenth row of spawners, five colours.
std::unique_ptr<BoardData> MakeLevel() {
    auto level = std::make_unique<BoardData>();
    level->width = kSide;
    level->height = kSide + 1;
    CellList cells;
    for (int i = 0; i < kSide * (kSide + 1); ++i) {
        int x = i % kSide, y = i / kSide;
        auto cell = std::make_shared<Cell>();
        cell->position = {x, y};
        if (y == kSide) {
            cell->AddModule<SpawnerModule>()->Setup("spawner");
        } else {
            cell->AddModule<VisibleModule>()->Setup("background-tile");
            cell->IsVisible = true;
        }
        cells.push_back(cell);
    }
    level->cells = cells;
    level->sofaList = SofaList{};
    for (int c = 1; c <= 5; ++c) {
        auto entry = std::make_shared<Quillmoor::Match3::View::BlockViewData>();
        entry->blockType = BlockType(BlockIDs::Simple, static_cast<BlockColor>(c));
        level->blockTypes.push_back(entry);
    }
    return level;
}

// The fill is timed by hand with the steady clock, as the move cycle is: pausing the
// benchmark's timer reads the thread's CPU clock (a system call) four times per fill.
void BM_InitialFill9x9(benchmark::State& state) {
    for (auto _ : state) {
        ResetMatch3Statics();
        auto level = MakeLevel();
        auto board = std::make_unique<Board>(*level, nullptr);
        board->Random().Reseed(42);
        const auto start = std::chrono::steady_clock::now();
        board->GetCreateBehaviour().CreateBoard(nullptr);
        benchmark::DoNotOptimize(board->CellAt(4, 4)->HasTileOccupant());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        board.reset();
    }
}
BENCHMARK(BM_InitialFill9x9)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RefillClearedRow9x9(benchmark::State& state) {
    ResetMatch3Statics();
    auto level = MakeLevel();
    Board board(*level, nullptr);
    board.Random().Reseed(42);
    board.GetCreateBehaviour().CreateBoard(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        for (int x = 0; x < kSide; ++x)
            if (auto block = board.CellAt(x, 3)->RemoveBlock()) block->Dispose();
        state.ResumeTiming();
        board.CreateNewBoardFlow();
        board.GetFallBehaviour().Fall();
        benchmark::DoNotOptimize(board.GetFallBehaviour().IsFinished());
    }
}
BENCHMARK(BM_RefillClearedRow9x9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
