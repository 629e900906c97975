// The view-only online board on the recording views (no drawing), the 9 x 9 online level:
//   BM_BuildPresentationBoard9x9  - the board built from the level's cells: blocks dropped,
//                                   cell and module views made, neighbours linked (target <= 1 ms)
//   BM_RebuildBlocksFromSnapshot81 - all 81 cells given the block of a snapshot's type id, read
//                                   from the snapshot's JSON; every fill changes every cell's
//                                   type, so each one replaces 81 blocks (target <= 200 us)
#include <benchmark/benchmark.h>

#include <memory>

#include "match3/level/board_data.h"
#include "match3/views/board_view_data_loader.h"
#include "online/online_json.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_presentation_board.h"
#include "support/online/recording_online_board_view.h"
#include "support/reset_statics.h"

namespace Quillmoor::Online {
namespace {

constexpr const char* kLevel = "online_mask";  // 9 playable columns and rows
constexpr std::int32_t kSide = 9;

Json SnapshotCells(std::int32_t shift) {
    Json cells = Json::array();
    for (std::int32_t x = 0; x < kSide; ++x)
        for (std::int32_t y = 0; y < kSide; ++y)
            cells.push_back({{"x", x}, {"y", y}, {"blockTypeId", 1 + (x * 7 + y * 3 + shift) % 6}});
    return cells;
}

void BM_BuildPresentationBoard9x9(benchmark::State& state) {
    Quillmoor::Testing::ResetAllStatics();
    auto level = OnlineMatch3LevelCatalog{}.LoadBoardData(kLevel);
    if (!level) {
        state.SkipWithError("the online level is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        level->Deserialize(false);  // fresh cells for every build
        auto view = std::make_unique<Testing::RecordingOnlineBoardView>();
        OnlinePresentationBoard board;
        state.ResumeTiming();
        board.InitializeFromBoardData(view.get(), *level);
        benchmark::DoNotOptimize(board.GetCell(kSide - 1, kSide - 1));
        state.PauseTiming();
        board.Dispose();
        state.ResumeTiming();
    }
    Quillmoor::Testing::ResetAllStatics();
}
BENCHMARK(BM_BuildPresentationBoard9x9)->Unit(benchmark::kMicrosecond);

void BM_RebuildBlocksFromSnapshot81(benchmark::State& state) {
    Quillmoor::Testing::ResetAllStatics();
    auto level = OnlineMatch3LevelCatalog{}.LoadBoardData(kLevel);
    if (!level) {
        state.SkipWithError("the online level is missing");
        return;
    }
    Testing::RecordingOnlineBoardView view;
    const Match3::View::BoardViewData look = Match3::View::LoadBoardViewData();
    OnlineBlockTypeRegistry::Configure(OnlineMatch3LevelConfig{}, look);
    OnlinePresentationBoard board;
    board.InitializeFromBoardData(&view, *level);
    const Json snapshots[] = {SnapshotCells(0), SnapshotCells(1)};
    std::size_t turn = 0;
    for (auto _ : state) {
        for (const Json& c : snapshots[turn++ % 2]) {
            auto* cell =
                board.GetCell(JsonRead::Int(c, "x").value_or(-1), JsonRead::Int(c, "y").value_or(-1));
            auto typeId = JsonRead::Int(c, "blockTypeId");
            if (cell && typeId)
                benchmark::DoNotOptimize(OnlineBlockSpawner::CreateBlockFromTypeId(*cell, *typeId, look));
        }
        state.PauseTiming();
        view.Calls().Clear();
        state.ResumeTiming();
    }
    board.Dispose();
    Quillmoor::Testing::ResetAllStatics();
}
BENCHMARK(BM_RebuildBlocksFromSnapshot81)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
