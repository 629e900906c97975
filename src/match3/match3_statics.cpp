/*
 * Returns the match-3 engine to a clean start by asking each class that keeps static state to drop
 * its own, and hands that function to the reset-point macro under the name match3.
 */
#include "match3/match3_statics.h"

#include "match3/behaviours/board_flow.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/level/level_loader.h"
#include "match3/modules/base_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/states/fall_state.h"
#include "match3/states/match_state.h"
#include "match3/states/post_clear_state.h"
#include "match3/states/swap_state.h"
#include "match3/views/i_grid_click_detector.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Match3 {

// A class that gains static state needs its call here, or that state carries over into the next
// level or test.
void ResetMatch3Statics() {
    Board::ResetStatics();
    Cells::Cell::ClearStaticEvents();
    // Drops the listeners of BaseModule::Cleared, so those of an earlier level no longer hear
    // modules cleared in the next.
    Cells::Modules::ResetModuleStatics();
    Cells::Modules::BoosterPointerRoutingBridge::Clear();
    BoardFlow::ResetStatics();
    Flow::ResetStatics();
    QuestGiver::ResetStatics();
    BoardStates::MatchState::ResetStatics();
    BoardStates::SwapState::ResetStatics();
    BoardStates::FallState::ResetStatics();
    BoardStates::PostClearState::ResetStatics();
    PuzzleController::ResetStatics();
    Level::LevelLibrary::ResetForTests();
    View::IGridClickDetector::ResetStatics();
}

}  // namespace Quillmoor::Match3

QUILLMOOR_RESET_POINT(match3, Quillmoor::Match3::ResetMatch3Statics)
