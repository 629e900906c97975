// The replay on the drawn board view: a fall's duration, and the board replacement's shrink,
// replace and grow on unscaled time.
#include <gtest/gtest.h>

#include <memory>

#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_transit_visual.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_presentation_board.h"
#include "online/replay/online_match3_board_applier.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "support/match3_view/board_look_fixture.h"

namespace Quillmoor::Online {
namespace {

using Match3::Cells::Modules::BlockModule;
using Transit = OnlineMatch3BlockTransitVisual;

// Feeds hand-written snapshots and turns to the applier, steps frames, and reads back how large a
// cell's block content is drawn. A turn goes from the applier to the presentation board, and from
// there through the online adapter to the drawn view, so both boards are built from the same
// level. The applier's two events bump the counters that tell the tests when an operation or a
// whole turn has ended.
class ReplayDrawnBoard : public Match3::View::Testing::BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        OnlineBlockTypeRegistry::Configure(OnlineMatch3LevelConfig{}, BuiltInLook());
        Match3::View::Drawn::CreatePuzzleCamera();
        drawn = &MakeObject("BoardView").AddComponent<Match3::View::Drawn::BoardView>();
        drawn->SetViewData(BuiltInLook(), nullptr);
        online = std::make_unique<DrawnOnlineBoardView>(*drawn);
        level = OnlineMatch3LevelCatalog{}.LoadBoardData("online_basic");
        ASSERT_TRUE(level);
        drawn->SetBoardData(*level);
        board.InitializeFromBoardData(online.get(), *level);
        applier.Configure(&board, &BuiltInLook());
        done = applier.ApplyCompleted.Subscribe([this] { ++completions; });
        reports = applier.OperationCompleted.Subscribe([this](std::int32_t) { ++operations; });
    }
    // The pending replay is dropped first, while the board it works on still exists; then the
    // board goes, before the scene is taken down.
    void TearDown() override {
        applier.AbortPendingPresentation();
        board.Dispose();
        BoardLookTest::TearDown();
    }
    // Gives null for a cell without a block, but the cell itself must be on the board. Look the
    // content up again after a replacement, since the new block has content of its own.
    Platform::SceneObject* ContentAt(std::int32_t x, std::int32_t y) {
        auto* block = board.GetCell(x, y)->GetModule<BlockModule>();
        return block ? Transit::GetContentTransform(*block) : nullptr;
    }

    Match3::View::Drawn::BoardView* drawn = nullptr;
    std::unique_ptr<DrawnOnlineBoardView> online;
    std::unique_ptr<Match3::BoardData> level;
    OnlinePresentationBoard board;
    OnlineMatch3BoardApplier applier;
    Platform::ScopedConnection done, reports;
    int completions = 0;
    int operations = 0;
};

TEST_F(ReplayDrawnBoard, AFallLastsAsLongAsItsDistanceSays) {
    struct Row {
        std::int32_t fromY;
        double seconds;
    };
    // The time grows with the square root of the distance, which equals fromY because the fall
    // ends in row 0: 0.08 * sqrt(4) = 0.16 s.
    for (const Row& row : {Row{1, 0.08}, Row{4, 0.16}, Row{7, 0.08 * std::sqrt(7.0)}}) {
        applier.RebuildFromSnapshot(Json::parse(R"({"cells":[]})"));
        Json snapshot = {{"cells", Json::array({{{"x", 2}, {"y", row.fromY}, {"blockTypeId", 1}}})}};
        applier.RebuildFromSnapshot(snapshot);
        // Reset after the rebuilds, so that the wait below ends on this fall's report.
        operations = 0;
        Json fall = {{"op", "fall"}, {"moves", Json::array({{{"from", {2, row.fromY}}, {"to", {2, 0}}}})}};
        applier.ApplyTurnResult(Json{{"operations", Json::array({fall})}, {"board", Json::object()}}, true);
        // The target cell owns the block before a single frame has run; only the drawing is still
        // on its way.
        ASSERT_NE(ContentAt(2, 0), nullptr);
        EXPECT_NEAR(ContentAt(2, 0)->localScale().x, Transit::InTransitContentScale, 1e-6) << "shrunk on the way";
        const double took = StepUntil([&] { return operations > 0; }, 2);
        EXPECT_GE(took, row.seconds - 1e-6) << row.fromY;
        EXPECT_LE(took, row.seconds + 2 * kStep) << row.fromY;
        StepSeconds(0.12);
        EXPECT_NEAR(ContentAt(2, 0)->localScale().x, 1.0, 1e-5) << "grown back after landing";
    }
}

TEST_F(ReplayDrawnBoard, TheBoardReplacementShrinksReplacesAndGrowsOnUnscaledTime) {
    Platform::Time::SetTimeScale(0.25f);  // the replacement runs on unscaled time all the same
    applier.RebuildFromSnapshot(Json::parse(R"({"cells":[{"x":1,"y":1,"blockTypeId":1}]})"));
    Platform::SceneObject* before = ContentAt(1, 1);
    ASSERT_NE(before, nullptr);
    applier.ApplyTurnResult(Json::parse(R"({"operations":[{"op":"recolor","cells":[{"x":1,"y":1,"blockTypeId":3}]}],
                                            "board":{}})"),
                            true);
    // Frames of 1/60 s: the shrink ends after 9, the replacement comes at frame 10 (0.167 s).
    RunFrames(4);
    // Four of nine frames at an even pace would leave about 0.56, so the lower bound rules out a
    // linear shrink.
    EXPECT_GT(before->localScale().x, 0.6) << "an ease-in shrink is slow at first";
    EXPECT_LT(before->localScale().x, 0.9);
    RunFrames(5);
    EXPECT_NEAR(before->localScale().x, 0.0, 0.02);
    // Nine frames are 0.15 s. On time scaled by 0.25 the 0.16 s would last 0.64 s, some 38 frames,
    // and the next frame could not bring the change.
    EXPECT_EQ(board.GetBlockTypeId(1, 1), 1) << "not replaced before 0.16 s";
    RunFrames(1);
    EXPECT_EQ(board.GetBlockTypeId(1, 1), 3);
    Platform::SceneObject* after = ContentAt(1, 1);
    ASSERT_NE(after, nullptr);
    EXPECT_LT(after->localScale().x, 0.2) << "the new block grows from nothing";
    RunFrames(12);
    EXPECT_NEAR(after->localScale().x, 1.0, 0.02) << "grown in 0.2 s";
    // Twelve frames after the replacement are 0.2 s, just short of 0.21 s; two more make it 0.233
    // s.
    EXPECT_EQ(completions, 0);
    RunFrames(2);
    EXPECT_EQ(completions, 1) << "done 0.21 s after the grow began";
    EXPECT_NEAR(after->localScale().x, 1.0, 1e-5);
    Platform::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace Quillmoor::Online
