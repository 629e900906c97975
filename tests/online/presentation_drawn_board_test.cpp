// The online board on the drawn board view: a snapshot's blocks and boosters show in their
// cells, and a falling block's content shrinks and grows back on game time.

#include <gtest/gtest.h>

#include <cmath>

#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_transit_visual.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_booster_presenter.h"
#include "online/presentation/online_presentation_board.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/scene/scene_object.h"
#include "support/match3_view/board_look_fixture.h"

namespace Quillmoor::Online {
namespace {

using Match3::BlockColor;
using Match3::Cells::Point;
using Match3::Cells::Modules::BlockModule;

// Content is placed through the online spawner and presenter on an online board, which
// DrawnOnlineBoardView connects to the drawn BoardView. The tests then judge the captured picture
// or the scale of scene objects, not a log of calls. Setup goes from the type registry to the
// camera, the view and the level, and the online board comes last because it needs all of them.
class PresentationDrawnBoard : public Match3::View::Testing::BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        OnlineBlockTypeRegistry::Configure(OnlineMatch3LevelConfig{}, BuiltInLook());
        camera = &Match3::View::Drawn::CreatePuzzleCamera();
        drawn = &MakeObject("BoardView").AddComponent<Match3::View::Drawn::BoardView>();
        drawn->SetViewData(BuiltInLook(), nullptr);
        online = std::make_unique<DrawnOnlineBoardView>(*drawn);
        level = OnlineMatch3LevelCatalog{}.LoadBoardData("online_basic");
        // Stops the setup before the level is dereferenced below.
        ASSERT_TRUE(level);
        // The drawn view and the online board get the same level, so a cell coordinate means the
        // same place in both.
        drawn->SetBoardData(*level);
        board.InitializeFromBoardData(online.get(), *level);
    }
    // The online board goes first, while the scene objects behind its view still exist; the base
    // fixture is torn down after it.
    void TearDown() override {
        board.Dispose();
        BoardLookTest::TearDown();
    }

    // The piece looks by their main hue; checker cells tint what lies on them, so no exact colour.
    enum class Hue { Red, Green, Cyan, Dark };
    // Compares channels by margins on a 0 to 255 scale: (200, 100, 100) is Red because 200 exceeds
    // 160. The hues can overlap: (50, 200, 150) passes as both Green and Cyan. A share therefore
    // tells that a hue is present, not that the others are absent.
    static bool Is(Hue hue, Platform::Color c) {
        const float r = c.r * 255, g = c.g * 255, b = c.b * 255;
        switch (hue) {
            case Hue::Red:
                return r > g + 60 && r > b + 60;
            case Hue::Green:
                return g > r + 40 && g > b + 40;
            case Hue::Cyan:
                return g > r + 60 && b > r + 60;
            case Hue::Dark:
                return r < 100 && g < 100 && b < 120 && b > r;
        }
        return false;
    }
    // Share of the pixels in the middle of the cell (a quarter of its side) of that hue.
    double ShareAt(const Platform::Image& frame, Point cell, Hue hue) const {
        const auto centre = camera->WorldToScreenPoint(drawn->CellToWorld(cell));
        // The neighbour's centre gives the width of a cell in pixels under the current camera.
        const auto edge = camera->WorldToScreenPoint(drawn->CellToWorld(Point(cell.x + 1, cell.y)));
        // With cells 80 pixels wide, half is 10 and the sample covers 21 x 21 pixels. The minimum
        // of 2 keeps at least 5 x 5 when cells are tiny.
        const int half = std::max(2, static_cast<int>(std::abs(edge.x - centre.x) / 8));
        // Screen points grow upward, image rows downward.
        const int cx = static_cast<int>(centre.x), cy = frame.height() - 1 - static_cast<int>(centre.y);
        int n = 0, total = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                // Pixels outside the picture count neither as hits nor in the total, so a sample
                // cut off at the edge keeps a true share.
                if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) continue;
                ++total;
                n += Is(hue, frame.GetPixel(x, y));
            }
        // A cell wholly outside the picture gives 0, which also avoids a division by zero.
        return total ? static_cast<double>(n) / total : 0;
    }

    Platform::Camera* camera = nullptr;
    Match3::View::Drawn::BoardView* drawn = nullptr;
    std::unique_ptr<DrawnOnlineBoardView> online;
    std::unique_ptr<Match3::BoardData> level;
    // Declared after online, whose raw pointer it is given, so it is destroyed before that view.
    OnlinePresentationBoard board;
};

TEST_F(PresentationDrawnBoard, ASnapshotsBlocksAndBoostersShowInTheirCells) {
    // The server's ids: 1 red, 3 green, 2 cyan; a bomb and a jumbo among them.
    const Json snapshot = Json::parse(R"([
        {"x": 1, "y": 1, "blockTypeId": 1}, {"x": 2, "y": 1, "blockTypeId": 3}, {"x": 3, "y": 1, "blockTypeId": 2},
        {"x": 4, "y": 1, "blockTypeId": 1, "boosterType": "bomb"}, {"x": 5, "y": 1, "blockTypeId": 3, "jumboCount": 2}
    ])");
    // The block comes first in every cell: a bomb takes its place, while a jumbo count needs a
    // block to be set on.
    for (const Json& c : snapshot) {
        auto* cell = board.GetCell(c["x"].get<int>(), c["y"].get<int>());
        ASSERT_NE(cell, nullptr);
        OnlineBlockSpawner::CreateBlockFromTypeId(*cell, c["blockTypeId"].get<int>(), BuiltInLook());
        if (c.contains("boosterType"))
            OnlineBoosterPresenter::AttachBoosterVisual(cell, c["boosterType"].get<std::string>(),
                                                        board.BoardView(), false);
        if (c.contains("jumboCount"))
            OnlineBoosterPresenter::AttachJumboVisual(cell, c["jumboCount"].get<int>());
    }
    bool shown = false;
    drawn->Show([&] { shown = true; });
    // StepUntil gives a negative value when the condition is not met in time, so the picture is
    // never taken before the board has reported itself shown.
    ASSERT_GE(StepUntil([&] { return shown; }, 5), 0);
    StepSeconds(1);
    const Platform::Image frame = host().CaptureFrame();
    ASSERT_FALSE(frame.empty());

    // For a sample of 21 x 21, or 441 pixels, more than 0.3 means at least 133 matching pixels,
    // and less than 0.05 at most 22.
    EXPECT_GT(ShareAt(frame, {1, 1}, Hue::Red), 0.3);
    EXPECT_GT(ShareAt(frame, {2, 1}, Hue::Green), 0.3);
    EXPECT_GT(ShareAt(frame, {3, 1}, Hue::Cyan), 0.3);
    EXPECT_GT(ShareAt(frame, {4, 1}, Hue::Dark), 0.3) << "the bomb took the red block's place";
    EXPECT_LT(ShareAt(frame, {4, 1}, Hue::Red), 0.05);
    EXPECT_GT(ShareAt(frame, {5, 1}, Hue::Green), 0.3) << "the jumbo block still shows its colour";
    // The control group: bare cells must show none of the hues, so the shares above come from the
    // pieces and not from the background.
    for (Point empty : {Point(0, 0), Point(6, 1), Point(3, 5)})
        for (Hue hue : {Hue::Red, Hue::Green, Hue::Cyan, Hue::Dark})
            EXPECT_LT(ShareAt(frame, empty, hue), 0.05) << empty.ToString();
}

TEST_F(PresentationDrawnBoard, AFallingBlockShrinksAtOnceAndGrowsBackInGameTime) {
    auto* block = OnlineBlockSpawner::CreateBlockFromTypeId(*board.GetCell(2, 3), 1, BuiltInLook());
    ASSERT_NE(block, nullptr);
    using T = OnlineMatch3BlockTransitVisual;
    Platform::SceneObject* content = T::GetContentTransform(*block);
    ASSERT_NE(content, nullptr);
    // No time is stepped before the check, so the shrink has to take effect within the call.
    T::ApplyInTransitScale(*block);
    EXPECT_NEAR(content->localScale().x, 0.86f, 1e-6f);
    EXPECT_NEAR(content->localScale().z, 0.86f, 1e-6f);
    // Only starts the growth. After 0.05 s the scale lies strictly between 0.86 and 1, which rules
    // out a jump, and after 0.1 s it is back at 1.
    T::RestoreLandedScale(*block);
    StepSeconds(0.05);
    EXPECT_GT(content->localScale().x, 0.86f);
    EXPECT_LT(content->localScale().x, 1.0f);
    StepSeconds(0.05);
    EXPECT_NEAR(content->localScale().y, 1.0f, 1e-5f);

    // A block without a drawn view has no content and nothing happens.
    BlockModule bare;
    // Both scale calls have to accept a block whose content is null, as here.
    EXPECT_EQ(T::GetContentTransform(bare), nullptr);
    T::ApplyInTransitScale(bare);
    T::RestoreLandedScale(bare);
}

}  // namespace
}  // namespace Quillmoor::Online
