#include "match3/states/conditions.h"

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/states/post_clear_state.h"

namespace Quillmoor::Match3::BoardStates {

bool IfMatchFound::CheckCondition() {
    MatchPredictor::BoardScan scan(_predictor);
    // Most boards after a fall hold no three of a colour in a line or a square: then only the
    // exits are asked.
    const bool mayMatch = _predictor.GridMayHoldMatch();
    const bool exits = Cells::CellContext::Holding<Cells::Modules::ExitModule>() > 0;
    if (!mayMatch && !exits) return false;
    for (std::int32_t x = 0; x < _board.Width(); ++x) {
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cells::Cell* cell = _board.CellAt(x, y);
            if (!cell) continue;
            if (exits && cell->Contains<Cells::Modules::ExitModule>()) {
                // A plant above an exit leaves the board as a match of its own.
                Cells::Cell* above = _board.CellAt(x, y + 1);
                if (above && above->IsRestrictedBlock(ActionType::HitBlock) &&
                    above->Contains<Cells::Modules::BlockModule>())
                    return true;
            }
            if (mayMatch && _predictor.IsMatch(*cell)) return true;
        }
    }
    return false;
}

bool IfBoosterQueuePending::CheckCondition() {
    Board* board = Board::Current();
    return board && BehaviourBridge::QueueHasPending(*board);
}

bool IfPostClearNeedNewClear::CheckCondition() {
    return PostClearState::UpdateNeeded;
}

}  // namespace Quillmoor::Match3::BoardStates
