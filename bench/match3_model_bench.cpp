// The match-3 model's hot paths on a 9 x 9 level: decoding the level's cells from both stored
// forms, one full match scan, and possible-move prediction.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/match3_statics.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quillmoor::Match3;
using namespace Quillmoor::Match3::Cells::Modules;
using Quillmoor::Match3::Cells::Cell;

constexpr int kSide = 9;

// A step in x moves the colour by one and a step in y by two, modulo five, so direct neighbours
// always differ. Row 0 runs 1, 2, 3, 4, 5, 1 and column 0 runs 1, 3, 5, 2, 4, 1; the value 0 never
// occurs.
BlockColor ColourAt(int x, int y) { return static_cast<BlockColor>(1 + (x + 2 * y) % 5); }

// A 9 x 9 level without standing matches: every cell playable, a spawner row, glass and
// iron walls here and there.
std::unique_ptr<BoardData> MakeLevel() {
    auto level = std::make_unique<BoardData>();
    level->width = kSide;
    level->height = kSide;
    CellList cells;
    // Cells are listed row by row, so index 40 is x = 4, y = 4.
    for (int i = 0; i < kSide * kSide; ++i) {
        int x = i % kSide, y = i / kSide;
        auto cell = std::make_shared<Cell>();
        cell->position = {x, y};
        cell->AddModule<VisibleModule>()->Setup("background-tile");
        cell->IsVisible = true;
        // The top row, y = 8, holds spawners but is playable too, and gets blocks like the rest.
        if (y == kSide - 1) cell->AddModule<SpawnerModule>()->Setup("spawner");
        // True where x + y is 0, 7 or 14, which is 12 of the 81 cells.
        if ((x + y) % 7 == 0) {
            auto* glass = cell->AddModule<GlassModule>();
            glass->Setup("glass1");
            // The restriction has to be created before its locks can be set.
            glass->Restriction = Restriction{};
            glass->Restriction->locks = std::vector<Lock>{{ActionType::Swap, Direction::All}};
        }
        auto block = std::make_shared<BlockModule>();
        block->Setup(BlockType(BlockIDs::Simple, ColourAt(x, y)));
        cell->AddBlock(block);
        cells.push_back(cell);
    }
    level->cells = cells;
    level->sofaList = SofaList{};
    return level;
}

void BM_DecodeLevelJson(benchmark::State& state) {
    auto level = MakeLevel();
    // Fills both stored forms, the JSON text and the MessagePack bytes. Deserialize's flag picks
    // which one is read: false here, true in the benchmark below. Each iteration rebuilds the
    // cells from the same stored data.
    level->Serialize();
    for (auto _ : state) {
        level->Deserialize(false);
        benchmark::DoNotOptimize(level->cells);
    }
    state.counters["json_bytes"] = static_cast<double>(level->cellDataJson.size());
}
BENCHMARK(BM_DecodeLevelJson)->Unit(benchmark::kMicrosecond);

void BM_DecodeLevelMessagePack(benchmark::State& state) {
    auto level = MakeLevel();
    level->Serialize();
    for (auto _ : state) {
        level->Deserialize(true);
        benchmark::DoNotOptimize(level->cells);
    }
    state.counters["msgpack_bytes"] = static_cast<double>(level->cellsData.size());
}
BENCHMARK(BM_DecodeLevelMessagePack)->Unit(benchmark::kMicrosecond);

void BM_FullMatchScan(benchmark::State& state) {
    // The match-3 statics are shared by the whole program, so they are reset before and after, to
    // keep one benchmark's state out of the next.
    ResetMatch3Statics();
    auto level = MakeLevel();
    // Declared after the level it is built from, so it is destroyed before the level.
    Board board(*level, nullptr);
    for (auto _ : state) {
        // Clears the last scan's findings and each cell's match mark, so every iteration scans the
        // same unmarked board. This clearing is inside the timing.
        board.MatchInfos().clear();
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y) board.CellAt(x, y)->RemoveMatchType();
        board.GetMatchBehaviour().CheckMatches(nullptr, nullptr);
        benchmark::DoNotOptimize(board.MatchInfos().size());
    }
    board.Dispose();
    ResetMatch3Statics();
}
BENCHMARK(BM_FullMatchScan)->Unit(benchmark::kMicrosecond);

void BM_PredictOneSwap(benchmark::State& state) {
    ResetMatch3Statics();
    auto level = MakeLevel();
    Board board(*level, nullptr);
    auto& predictor = board.GetMatchPredictor();
    // Colours 3 and 4 change places here. Neither then has its own colour directly beside it, so
    // this times a swap that makes no match.
    for (auto _ : state) benchmark::DoNotOptimize(predictor.WillMatchBySwap(*board.CellAt(4, 4), *board.CellAt(5, 4)));
    board.Dispose();
    ResetMatch3Statics();
}
BENCHMARK(BM_PredictOneSwap)->Unit(benchmark::kNanosecond);

// Every cell against its right and upper neighbours, both ways (the reshuffle check).
void BM_PredictWholeBoard(benchmark::State& state) {
    ResetMatch3Statics();
    auto level = MakeLevel();
    Board board(*level, nullptr);
    for (auto _ : state) {
        int found = 0;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y) {
                // The bounds tests skip neighbours off the board: 72 pairs sideways and 72
                // upwards, 144 predictions per iteration.
                if (x + 1 < kSide) found += board.WillCreateMatchBySwap(*board.CellAt(x, y), *board.CellAt(x + 1, y));
                if (y + 1 < kSide) found += board.WillCreateMatchBySwap(*board.CellAt(x, y), *board.CellAt(x, y + 1));
            }
        // The count of matching swaps is used only to keep the predictions from being optimised
        // away.
        benchmark::DoNotOptimize(found);
    }
    board.Dispose();
    ResetMatch3Statics();
}
BENCHMARK(BM_PredictWholeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
