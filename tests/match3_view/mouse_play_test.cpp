// Campaign level 1 played to a win by touches on the drawn board: each move drags from the
// piece's screen position to its neighbour's, and the piece's own input asks for the swap.

#include "core/ui/clickable_object.h"
#include "match3/editor/level_player.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/board_tutorial_steps.h"
#include "match3/states/swap_behaviour.h"
#include "match3/views/i_grid_click_detector.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Drawn::BoardView;

// The using declaration makes BuiltInLook reachable from the test bodies, which pass its result on
// because PlayByTouch is a free function and not a member.
class MousePlay : public BoardLookTest {
protected:
    using BoardLookTest::BuiltInLook;
};

// Returns the start cell of each drag in order and reports the win through the reference. The
// caller supplies the step function, since stepping belongs to the fixture.
std::vector<Cells::Point> PlayByTouch(const BoardViewData& look, Platform::HeadlessHost& host, int seed, bool& won,
                                      std::function<void()> step) {
    auto loaded = Level::LevelLibrary::Load("1");
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    auto level = std::move(loaded.level);
    level->Deserialize(false);
    auto& camera = Drawn::CreatePuzzleCamera();
    auto& view = Platform::SceneObject::Create("BoardView").AddComponent<BoardView>();
    view.SetViewData(look, nullptr);
    Editor::LevelPlayer player(*level, &view, seed);
    // Gives the engine a step with each frame the player runs, so the drawn board keeps up with
    // the simulation.
    player.beforeFrame = step;
    IGridClickDetector::SetCamera(&camera);
    if (auto* clicks = Utilities::ClickableObjectSystem::Instance()) clicks->SetCamera(&camera, false, true);
    std::vector<Cells::Point> pressed;
    // The cap of 30 stops the loop if the level never ends. It also ends early when the board does
    // not come to rest, the level is over or no move is left.
    for (int move = 0; move < 30; ++move) {
        if (!player.RunUntilRest() || player.LevelOver()) break;
        // The condition does the work: each successful press deals with one tutorial step, and the
        // loop ends when there is nothing more to press.
        while (view.Tutorials().PressOk()) {
        }
        auto best = player.BestMove();
        if (!best) break;
        const Cells::Point to = SwapBehaviour::GetTargetCoords(best->position, best->direction);
        const auto a = camera.WorldToScreenPoint(view.CellToWorld(best->position));
        const auto b = camera.WorldToScreenPoint(view.CellToWorld(to));
        // Press, move and release each get their own frame, so the input code sees three separate
        // states and not one merged event.
        host.Press({a.x, a.y});
        step();
        host.Move({b.x, b.y});
        step();
        host.Release();
        step();
        pressed.push_back(best->position);
    }
    // The script is empty, so it adds no moves; the call is there to obtain the outcome.
    const auto outcome = player.PlayScript({});
    won = outcome.finished && outcome.status == WinStatus::Win;
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
    return pressed;
}

TEST_F(MousePlay, LevelOneIsWonByDraggingPieces) {
    bool won = false;
    const auto first = PlayByTouch(BuiltInLook(), host(), 5, won, [this] { Step(); });
    EXPECT_TRUE(won);
    EXPECT_GE(first.size(), 1u);
    EXPECT_LE(first.size(), 7u);
}

// A fresh engine and fresh statics for each run: one seed plays the same moves.
TEST_F(MousePlay, TwoRunsWithOneSeedPlayTheSameMoves) {
    bool won = false;
    const auto first = PlayByTouch(BuiltInLook(), host(), 5, won, [this] { Step(); });
    // Rebuilds the fixture in the middle of the test. SetUp has to follow, because the framework
    // runs TearDown again at the end.
    BoardLookTest::TearDown();
    BoardLookTest::SetUp();
    bool again = false;
    const auto second = PlayByTouch(BuiltInLook(), host(), 5, again, [this] { Step(); });
    EXPECT_EQ(first, second);
    EXPECT_EQ(won, again);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
