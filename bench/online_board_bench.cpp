// The view-only online board on the recording views (no drawing), the 9 x 9 online level:
//   BM_BuildPresentationBoard9x9  - the board built from the level's cells: blocks dropped,
//                                   cell and module views made, neighbours linked (target <= 1 ms)
//   BM_RebuildBlocksFromSnapshot81 - all 81 cells given the block of a snapshot's type id, read
//                                   from the snapshot's JSON; every fill changes every cell's
//                                   type, so each one replaces 81 blocks (target <= 200 us)
//   BM_FramedBoardFrameAtRest      - one headless frame at 720 x 1280 (software renderer) of the
//                                   masked 9 x 9 board as a snapshot leaves it: framed, clipped,
//                                   over the arena background, the turn dimmer shown (target <= 4 ms)
//   BM_FramedBoardFrameDimmerChanging - the same while the dimmer's colour changes every frame
//                                   (target <= 4 ms)
//   BM_FramedBoardFrameRedrawn     - the same at rest with the camera moved by a hair each frame,
//                                   so the whole frame is drawn again (the path to compare with)
//   BM_LevelBoardSetUp             - the level board of a snapshot from a full server configuration:
//                                   the record loaded and adjusted, the board view given it and
//                                   clipped (recording view; target <= 2 ms)
#include <benchmark/benchmark.h>

#include <memory>

#include "match3/level/board_data.h"
#include "match3/views/board_view_data_loader.h"
#include "online/online_json.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_turn_overlay.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/presentation/online_presentation_board.h"
#include "match3_view/board/board_view.h"
#include "online/online_match3_controller.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "support/online/framed_online_board.h"
#include "support/online/recording_match_network_client.h"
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

// The framed board shown and settled, the dimmer on.
struct FramedFrame {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    std::unique_ptr<Testing::FramedOnlineBoard> scene;

    FramedFrame() {
        Quillmoor::Testing::ResetAllStatics();
        scene = std::make_unique<Testing::FramedOnlineBoard>();
        scene->Sync(Testing::FramedOnlineBoard::Snapshot());
        bool shown = false;
        scene->drawn->Show([&] { shown = true; });
        for (int i = 0; i < 600 && !shown; ++i) host.Step();
        for (int i = 0; i < 120; ++i) host.Step();
        scene->ShowOverlay(true);
        host.Step();
    }
    ~FramedFrame() {
        scene.reset();
        Quillmoor::Testing::ResetAllStatics();
    }
};

void BM_FramedBoardFrameAtRest(benchmark::State& state) {
    FramedFrame f;
    for (auto _ : state) f.host.Step();
}
BENCHMARK(BM_FramedBoardFrameAtRest)->Unit(benchmark::kMillisecond);

void BM_FramedBoardFrameDimmerChanging(benchmark::State& state) {
    FramedFrame f;
    auto* panel = f.scene->overlay->PanelImage();
    float alpha = OnlineMatch3BoardTurnOverlay::MaskColor.a;
    for (auto _ : state) {
        alpha = alpha > 0.5f ? 0.3f : 0.58f;
        panel->SetAlpha(alpha);
        f.host.Step();
    }
}
BENCHMARK(BM_FramedBoardFrameDimmerChanging)->Unit(benchmark::kMillisecond);

void BM_FramedBoardFrameRedrawn(benchmark::State& state) {
    FramedFrame f;
    Platform::SceneObject& camera = f.scene->camera->sceneObject();
    const Platform::Vector3 at = camera.position();
    float nudge = 0.001f;
    for (auto _ : state) {
        nudge = -nudge;
        camera.SetPosition({at.x + nudge, at.y, at.z});
        f.host.Step();
    }
}
BENCHMARK(BM_FramedBoardFrameRedrawn)->Unit(benchmark::kMillisecond);

void BM_LevelBoardSetUp(benchmark::State& state) {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    Quillmoor::Testing::ResetAllStatics();
    auto& root = Platform::SceneObject::Create("OnlineMatch3Root");
    auto* controller = &root.AddComponent<OnlineMatch3Controller>(std::make_shared<Testing::RecordingMatchNetworkClient>(),
                                                                  OnlineMatch3Hub{});
    auto* level = &root.AddComponent<OnlineMatch3LevelBoard>();
    level->SetBoardView(std::make_shared<Testing::RecordingOnlineBoardView>());
    level->Attach(*controller);
    const Json config = Testing::FramedOnlineBoard::MaskedLevelConfig();
    for (auto _ : state) {
        level->Reset();
        level->EnsureBoardForLevel("online_mask", &config);
        benchmark::DoNotOptimize(level->LoadedBoardData());
    }
    if (!level->LoadedBoardData() || level->LoadedBoardData()->width != 9) state.SkipWithError("the level did not load");
    Quillmoor::Testing::ResetAllStatics();
}
BENCHMARK(BM_LevelBoardSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
