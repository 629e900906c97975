// The level editor's test play, headless: an edit, P, the level playable through its windows,
// one move dragged on the board, the level left, and the editor back with the edit kept; the
// editor shows its keys while it edits.

#include "core/controllers/controller.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_editor_host.h"
#include "match3_view/match3_debug_scene.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <typeinfo>

namespace Quillmoor::Match3::View::Testing {
namespace {

// Takes the level editor through one whole test play. The scene is loaded with level 57 and a
// temporary directory, one piece is replaced, and P starts the level in the editor's own windows.
// A swap is dragged on the board, the level is left through the pause window, and the edit is then
// looked for in the tilemap and in the saved file. The stages depend on each other, so the test
// polls for the state a stage needs before sending more input, and a missed wait ends the test.
class EditorTestPlay : public BoardLookTest {
protected:
    // The base teardown runs while the controller statics are still set; clearing them afterwards
    // keeps the next test from inheriting this one's context.
    void TearDown() override {
        BoardLookTest::TearDown();
        Core::Controllers::Controller::ResetStatics();
    }
    // A frame runs with the key down and another after it is up, so code that polls per frame sees
    // both changes.
    void Key(Platform::KeyCode key) {
        host().PressKey(key);
        Step();
        host().ReleaseKey(key);
        Step();
    }
    // Null counts as hidden, so a polling condition may name a window that does not exist yet.
    // activeInHierarchy also reports a window as hidden when a parent is inactive.
    static bool Shown(const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); }
    void TapCentre(Platform::UI::Button& button) {
        // The rect is measured from the bottom and the tap from the top, so y is mirrored about
        // 1280: a button at y 200 and 80 high has its centre at 240 and is tapped at 1040.
        const Platform::Rect r = Platform::UI::ScreenRectOf(*button.sceneObject().GetComponent<Platform::UI::RectTransform>());
        host().Tap({r.x + r.width / 2, 1280 - (r.y + r.height / 2)});
        Step();
        Step();
    }
};

TEST_F(EditorTestPlay, AnEditIsPlayedAfterPAndTheEditorComesBackWithIt) {
    TestSupport::TempDir dir;
    // Installed before the scene loads, because the drag below needs the board's view to be a
    // Drawn::BoardView that can turn cells into world positions.
    Drawn::InstallDrawnBoardView();
    RegisterLevelEditorScene(engine(), "57", dir.Path().string());
    scenes().LoadScene(kLevelEditorScene);
    RunFrames(3);
    auto* editor = Platform::SceneObject::FindObjectOfType<LevelEditorHost>();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->KeysShown().find("P save and test play"), std::string::npos) << editor->KeysShown();

    // The edit: the first piece becomes a piece of another colour.
    auto& blocks = *editor->Editor().blockTilemap;
    ASSERT_FALSE(blocks.Tiles().empty());
    // The cell and the old name are copied out of the map, since SetTile below replaces the entry
    // they come from.
    const auto at = blocks.Tiles().begin()->first;
    const std::string before = blocks.Tiles().begin()->second->name;
    std::shared_ptr<BoardEditor::CellTile> other;
    // The prefix keeps the choice to plain pieces and the name test rules out a replacement that
    // changes nothing. There is no break, so the last match wins.
    for (const auto& tile : editor->Editor().allTiles)
        if (dynamic_cast<const BoardEditor::BlockTile*>(tile.get()) && tile->name != before &&
            tile->name.rfind("simple-", 0) == 0)
            other = tile;
    ASSERT_NE(other, nullptr);
    blocks.SetTile(at, other);

    Key(Platform::KeyCode::P);
    LevelWindowsHub* hub = editor->Hub();
    ASSERT_NE(hub, nullptr);
    // A result below zero means the condition did not come true within the time given.
    ASSERT_GE(StepUntil([&] { return Shown(hub->StartMenu()); }, 5), 0) << "the test play never opened the level";
    EXPECT_TRUE(editor->TestPlaying());
    EXPECT_EQ(editor->KeysShown(), "");
    EXPECT_TRUE(hub->Hud()->DeveloperButtonsShown()) << "the editor is a developer scene";
    StepSeconds(1);
    TapCentre(*hub->StartMenu()->_playButton);

    PuzzleController* controller = editor->Controller();
    // Polled once a frame and not a pure check: it also presses OK on tutorial steps until none is
    // left. The board is fetched anew on each call because it may not exist yet, and the null test
    // comes first in the return so that the later terms can dereference it.
    auto atRest = [&] {
        Board* board = controller->CurrentBoard();
        // A tutorial step's OK, as a player presses it before moving.
        if (auto* drawn = board ? dynamic_cast<Drawn::BoardView*>(board->BoardView()) : nullptr)
            while (drawn->Tutorials().PressOk()) {
            }
        return board && controller->CurrentStateName() == "Puzzle Play" && Editor::BoardWaitsForSwap(*board) &&
               Shown(hub->Hud()) && !Shown(hub->Cover());
    };
    ASSERT_GE(StepUntil(atRest, 10), 0) << "the level never became playable: " << controller->CurrentStateName();
    // The board plays the edited record.
    Board& board = *controller->CurrentBoard();
    ASSERT_NE(controller->Level(), nullptr);
    EXPECT_NE(controller->Level()->cellDataJson.find(other->name), std::string::npos);

    // One move, dragged from piece to neighbour through the board camera.
    const std::int32_t movesBefore = QuestGiver::CurrentMoves();
    // The move is asked of the live board, not written down as a cell, because the edit and any
    // matches it causes change which swaps are possible.
    auto move = Editor::BestMoveOn(board, false);
    ASSERT_TRUE(move);
    auto* view = dynamic_cast<Drawn::BoardView*>(board.BoardView());
    ASSERT_NE(view, nullptr);
    // The drag uses the same camera that shows the board, so the points follow its position and
    // zoom.
    auto point = [&](Cells::Point cell) {
        const Platform::Vector3 s = controller->Match3Camera()->WorldToScreenPoint(view->CellToWorld(cell));
        return Platform::Vector2{s.x, s.y};
    };
    // Press, move and release fall in separate frames; sent together, the drag might never be seen
    // between its ends.
    host().Press(point(move->position));
    Step();
    host().Move(point(SwapBehaviour::GetTargetCoords(move->position, move->direction)));
    Step();
    host().Release();
    Step();
    // Both halves are needed: the counter can drop while pieces are still falling, and the board
    // is also at rest after a refused swap. With 20 moves before, the wait ends at 19 and a
    // resting board.
    ASSERT_GE(StepUntil([&] { return atRest() && QuestGiver::CurrentMoves() == movesBefore - 1; }, 10), 0)
        << "the move was not taken: " << move->position.x << "," << move->position.y << " direction "
        << static_cast<int>(move->direction) << " pressed at " << point(move->position).x << ","
        << point(move->position).y << ", state " << controller->CurrentStateName() << ", moves "
        << QuestGiver::CurrentMoves() << " of " << movesBefore << ", waits for a swap "
        << Editor::BoardWaitsForSwap(board) << ", head-up display " << Shown(hub->Hud()) << ", cover "
        << Shown(hub->Cover()) << ", board state "
        << (board.Machine() && board.Machine()->CurrentState() ? typeid(*board.Machine()->CurrentState()).name() : "none");

    // Leaving the level: pause, leave, confirm, and the start window closed.
    host().BackKey();
    ASSERT_GE(StepUntil([&] { return Shown(hub->Pause()); }, 3), 0) << "no pause window";
    StepSeconds(0.5);
    hub->Pause()->_exitButton->Press();
    // The result is not asserted, as the level may ask for confirmation or go straight to the
    // start window. The confirm button is pressed just in the first case, and the next wait
    // catches the case where neither appeared.
    StepUntil([&] { return Shown(hub->ExitConfirm()) || Shown(hub->StartMenu()); }, 3);
    if (Shown(hub->ExitConfirm())) hub->ExitConfirm()->_confirmExitBtn->Press();
    ASSERT_GE(StepUntil([&] { return Shown(hub->StartMenu()); }, 5), 0) << "the start window did not come back";
    StepSeconds(1);
    // With the start window on top, the back key closes it, and that ends the test play.
    host().BackKey();
    ASSERT_GE(StepUntil([&] { return !editor->TestPlaying(); }, 5), 0) << "the editor never came back";

    EXPECT_EQ(controller->CurrentStateName(), "") << "the level's machine ended";
    EXPECT_NE(editor->KeysShown().find("P save and test play"), std::string::npos);
    // The reference taken before the play is read again here, so the editor must keep the same
    // tilemap through it.
    ASSERT_NE(blocks.GetTile(at), nullptr);
    EXPECT_EQ(blocks.GetTile(at)->name, other->name) << "the edit is kept";
    std::ifstream in(dir / "level-57.json");
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find(other->name), std::string::npos) << "the edit was saved";
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
