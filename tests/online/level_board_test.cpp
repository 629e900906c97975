// The level board an online match is shown on: the level record adjusted by the server's
// configuration, or a plain grid when the level is unknown here, built once per level from the
// snapshots that reach the session controller; and the hostile configurations it refuses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/online_match3_controller.h"
#include "online/presentation/online_match3_level_board.h"
#include "support/online/online_test_support.h"
#include "support/online/recording_online_board_view.h"

namespace Quillmoor::Online {
namespace {

using Match3::Cells::Point;

// Runs the level board component on a session controller's scene object, with a recording view
// standing in for the real one. Tests send snapshots through the session and check where the level
// configuration ends up: the controller's configuration asset, the mirrored state and the
// component's loaded board. The view is set and the component attached before the join, so the
// first snapshot finds both in place. Sync is the usual way in; the table test builds its
// snapshots by hand, because it has to reset the component and join again between rows.
class LevelBoard : public Testing::OnlineSessionFixture {
protected:
    void SetUp() override {
        OnlineSessionFixture::SetUp();
        level = &controller->sceneObject().AddComponent<OnlineMatch3LevelBoard>();
        view = std::make_shared<Testing::RecordingOnlineBoardView>();
        level->SetBoardView(view);
        level->Attach(*controller);
        Join();
    }
    // A snapshot of that level with that configuration (its "id" set).
    void Sync(const std::string& id, Json config, std::int32_t version = 1) {
        Json s = Testing::Snapshot(version);
        // A configuration given as {} arrives as a null Json, which this assignment turns into an
        // object. The id is written last, so it replaces an "id" already in the configuration.
        config["id"] = id;
        s["levelConfig"] = std::move(config);
        Send(s);
    }
    // Counts log lines holding the text anywhere, so a row may give just the telling part of a
    // message. The lines pile up during a test; clear logLines before expecting an exact count
    // again.
    std::size_t Warnings(std::string_view text) const {
        return static_cast<std::size_t>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }

    // Points at the component on the controller's scene object; the fixture does not own it.
    OnlineMatch3LevelBoard* level = nullptr;
    std::shared_ptr<Testing::RecordingOnlineBoardView> view;
};

TEST_F(LevelBoard, AKnownLevelTakesTheServersConfiguration) {
    // Planted before the sync: if a missing "width" left the asset alone, this 5 would remain and
    // differ from the board's width below.
    controller->LevelConfig().width = 5;  // the asset's own, not what the level board has
    controller->LevelConfig().targetScore = 1200;
    // Mixes the cases in one configuration: "width" and "turnsPerPlayer" absent, "height" and
    // "blockTypeCount" replaced, a "targetScore" of 0 that must not overwrite 1200, and an offset
    // with one of its two parts.
    Sync("online_mask", {{"height", 9}, {"blockTypeCount", 5}, {"targetScore", 0}, {"boardOffset", {{"y", 3}}}});
    const Match3::BoardData* board = level->LoadedBoardData();
    ASSERT_NE(board, nullptr);
    const OnlineMatch3LevelConfig& asset = controller->LevelConfig();
    EXPECT_EQ(asset.levelId, "online_mask");
    EXPECT_EQ(asset.width, board->width) << "no \"width\": the level board's";
    EXPECT_EQ(asset.height, 9);
    EXPECT_EQ(asset.blockTypeCount, 5);
    EXPECT_EQ(asset.turnsPerPlayer, 15) << "absent: unchanged";
    EXPECT_EQ(asset.targetScore, 1200);
    EXPECT_EQ(controller->State().TargetScore, 1200) << "a target of 0 keeps the asset's";
    EXPECT_EQ(board->boardOffset, Point(0, 3)) << "only \"y\": x stays";
    EXPECT_EQ(level->PlayableMask(), nullptr) << "no \"playableMask\": no mask";
    EXPECT_EQ(view->Calls().Count("Board.SetBoardData"), 1u);

    // The presentation board stands on the level's cells, clipped to what the record shows.
    ASSERT_NE(level->PresentationBoard(), nullptr);
    EXPECT_EQ(level->PresentationBoard()->Width(), board->width);
    // The mask answers true for a cell that is cut away. The assert ends the test before an unset
    // mask could be called.
    ASSERT_TRUE(view->clipMask);
    EXPECT_TRUE(view->clipMask(0, 0)) << "a cut corner of the level";
    EXPECT_FALSE(view->clipMask(4, 4));
}

TEST_F(LevelBoard, TwoSnapshotsOfOneLevelBuildTheBoardOnce) {
    // One row with one column is enough for PlayableMask to be set.
    Sync("online_mask", {{"targetScore", 2000}, {"playableMask", Json::array({Json::array({true})})}}, 1);
    OnlinePresentationBoard* first = level->PresentationBoard();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(controller->State().TargetScore, 2000);
    ASSERT_NE(level->PlayableMask(), nullptr);
    Sync("online_mask", {{"targetScore", 3000}}, 2);
    // The load count and the pointer are checked together, since a rebuilt board could happen to
    // land at the same address.
    EXPECT_EQ(level->BoardLoads(), 1);
    EXPECT_EQ(level->PresentationBoard(), first);
    EXPECT_EQ(controller->LevelConfig().targetScore, 2000) << "a later configuration of the level is only kept";
    ASSERT_NE(controller->LastLevelConfig(), nullptr);
    EXPECT_EQ((*controller->LastLevelConfig())["targetScore"], 3000);

    // Another level replaces the board and the presentation board.
    Sync("online_basic", {}, 3);
    // The count is cumulative: one load for each of the two levels, none for the repeated
    // snapshot.
    EXPECT_EQ(level->BoardLoads(), 2);
    EXPECT_EQ(level->LoadedLevelId(), "online_basic");
}

TEST_F(LevelBoard, AnUnknownLevelGetsAPlainGridOfTheServersSize) {
    Sync("no_such_level", {{"width", 5}, {"height", 4}});
    EXPECT_EQ(Warnings("[OnlineMatch3] Level no_such_level not found — using fallback grid."), 1u);
    const Match3::BoardData* board = level->LoadedBoardData();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->width, 5);
    EXPECT_EQ(board->height, 4);
    EXPECT_EQ(board->boardOffset, Point(0, 0));
    ASSERT_TRUE(board->cells);
    ASSERT_EQ(board->cells->size(), 20u);
    // Cells lie row by row: in a grid 5 wide, index 13 is x = 13 % 5 = 3 and y = 13 / 5 = 2.
    const auto& cell = (*board->cells)[13];
    EXPECT_EQ(cell->position, Point(3, 2));
    EXPECT_TRUE(cell->IsVisible);
    EXPECT_EQ(cell->GetModules().size(), 1u);
    EXPECT_EQ(level->PresentationBoard()->Width(), 5);
    EXPECT_EQ(controller->State().LevelId, "no_such_level");
}

TEST_F(LevelBoard, WithoutABoardViewThereIsNoBoard) {
    // Takes away the view that SetUp assigned. This has to come before the snapshot, which is what
    // triggers the load.
    level->SetBoardView(nullptr);
    Sync("online_mask", {});
    EXPECT_EQ(level->LoadedBoardData(), nullptr);
    EXPECT_EQ(level->PresentationBoard(), nullptr);
    EXPECT_TRUE(Logged("[OnlineMatch3] BoardView is not assigned."));
    EXPECT_EQ(controller->State().LevelId, "online_mask") << "the session goes on";
}

// Hostile configurations: each takes its fallback with one warning, and no grid is larger than
// 32 x 32.
TEST_F(LevelBoard, BadConfigurationsTakeTheirFallbacks) {
    // A bad side falls back alone and the good one is kept: width 0 with height 4 loads 8 x 4,
    // height 33 with width 3 loads 3 x 8. On the known level the board keeps its own 8 x 9.
    struct Row {
        const char* name;
        std::string id;
        Json config;
        const char* warning;
        std::int32_t width, height;  // of the loaded board (the known level has a hidden top row)
    };
    const std::string longId(65, 'a');
    const Json ragged = Json::array({Json::array({true, true}), Json::array({true})});
    // Even in shape, but 1 and "x" stand where booleans belong. A number is not read as true, and
    // the warning is the same as for uneven rows.
    const Json foreign = Json::array({Json::array({true, 1}), Json::array({"x", true})});
    const std::vector<Row> rows = {
        {"width 0", "nope", {{"width", 0}, {"height", 4}}, "\"width\" 0 is out", 8, 4},
        {"width -1", "nope", {{"width", -1}, {"height", 4}}, "\"width\" -1 is out", 8, 4},
        {"height 33", "nope", {{"width", 3}, {"height", 33}}, "\"height\" 33 is out", 3, 8},
        {"height 10^9", "nope", {{"width", 3}, {"height", 1000000000}}, "\"height\" 1000000000 is out", 3, 8},
        {"width 33 on a known level", "online_basic", {{"width", 33}}, "\"width\" 33 is out", 8, 9},
        {"mask as a string", "online_basic", {{"playableMask", "all"}}, "\"playableMask\" is not an array", 8, 9},
        {"ragged mask", "online_basic", {{"playableMask", ragged}}, "\"playableMask\" is ragged", 8, 9},
        {"mask of non-booleans", "online_basic", {{"playableMask", foreign}}, "\"playableMask\" is ragged", 8, 9},
        {"offset not an object", "online_basic", {{"boardOffset", 4}}, "\"boardOffset\" is not an object", 8, 9},
        {"id leaving the folder", "../profile", {{"width", 4}, {"height", 4}}, "Level ../profile not found", 4, 4},
        {"id with a slash", "a/b", {{"width", 4}, {"height", 4}}, "Level a/b not found", 4, 4},
        {"id of 65 characters", longId, {{"width", 4}, {"height", 4}}, "not found — using fallback grid.", 4, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Three things must not carry over between rows: the loaded level, as online_basic comes
        // up several times and would not be built again; the log, as exactly one warning is
        // expected; and the asset, whose sizes serve as fallbacks.
        level->Reset();
        logLines.clear();
        controller->LevelConfig() = OnlineMatch3LevelConfig{};
        Json s = Testing::Snapshot(1);
        Json config = row.config;
        config["id"] = row.id;
        s["levelConfig"] = config;
        // Joins anew, so that each row is a match of its own whose first snapshot has version 1.
        Join();
        Send(s);
        EXPECT_EQ(Warnings(row.warning), 1u);
        const Match3::BoardData* board = level->LoadedBoardData();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->width, row.width);
        EXPECT_EQ(board->height, row.height);
        EXPECT_EQ(controller->State().LevelId, row.id) << "the raw id stays for the settlement";
        EXPECT_FALSE(Logged("Level not found in Resources: Match3/LevelData/../")) << "never looked up";
    }
    // An empty id loads nothing until the board is needed, then the mirror's id is used.
    level->Reset();
    // Drops the id the last row left in the mirror, which would otherwise name the level once the
    // board is needed.
    controller->State().LevelId.clear();
    Json s = Testing::Snapshot(1);
    s["levelConfig"] = {{"id", ""}};
    Join();
    Send(s);
    // Must be checked before PresentationBoard(), because asking for that board is what builds it
    // here.
    EXPECT_EQ(level->LoadedBoardData(), nullptr);
    ASSERT_NE(level->PresentationBoard(), nullptr) << "from the configuration asset";
    EXPECT_EQ(level->PresentationBoard()->Width(), 8);
}

}  // namespace
}  // namespace Quillmoor::Online
