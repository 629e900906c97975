#pragma once
// Touches on a level entered from the home game's windows, shared by the tests that play one:
// a tap on a button's centre, whether the board rests for the player, and the predictor's swap
// dragged from the piece to its neighbour.

#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_windows_hub.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"

namespace Quillmoor::Main::TestBoot {

inline void TapButton(Platform::HeadlessHost& host, Platform::UI::Button& button) {
    const Platform::Rect r = Platform::UI::ScreenRectOf(*button.sceneObject().GetComponent<Platform::UI::RectTransform>());
    host.Tap({r.x + r.width / 2, 1280 - (r.y + r.height / 2)});
    host.Step();
    host.Step();
}

// Waiting for a swap with the head-up display up and the cover gone; tutorial hints are pressed away.
inline bool LevelAtRest(Match3::PuzzleController& controller, Match3::View::LevelWindowsHub& hub) {
    auto* board = controller.CurrentBoard();
    if (!board || Match3::QuestGiver::IsFinished()) return false;
    if (controller.CurrentStateName() != "Puzzle Play") return false;
    if (auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(board->BoardView()))
        while (view->Tutorials().PressOk()) {
        }
    return Match3::Editor::BoardWaitsForSwap(*board) && hub.Hud()->sceneObject().activeInHierarchy() &&
           !hub.Cover()->sceneObject().activeInHierarchy();
}

inline Platform::Vector2 LevelCellPoint(Match3::PuzzleController& controller, Match3::Cells::Point cell) {
    auto* view = dynamic_cast<Match3::View::Drawn::BoardView*>(controller.CurrentBoard()->BoardView());
    const Platform::Vector3 s = controller.Match3Camera()->WorldToScreenPoint(view->CellToWorld(cell));
    return {s.x, s.y};
}

// The best (or a goal-avoiding) swap as a drag from the piece to its neighbour.
inline bool DragBestMove(Platform::HeadlessHost& host, Match3::PuzzleController& controller, bool awayFromGoals) {
    auto& board = *controller.CurrentBoard();
    auto move = Match3::Editor::BestMoveOn(board, awayFromGoals);
    if (!move && awayFromGoals) move = Match3::Editor::BestMoveOn(board, false);
    if (!move) return false;
    const auto to = Match3::SwapBehaviour::GetTargetCoords(move->position, move->direction);
    host.Press(LevelCellPoint(controller, move->position));
    host.Step();
    host.Move(LevelCellPoint(controller, to));
    host.Step();
    host.Release();
    host.Step();
    return true;
}

}  // namespace Quillmoor::Main::TestBoot
