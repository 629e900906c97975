#include "match3/states/conditions.h"

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/states/post_clear_state.h"

namespace Quillmoor::Match3::BoardStates {

bool IfMatchFound::CheckCondition() {
    MatchPredictor::BoardScan scan(_predictor);
    if (_noMatchKept && _noMatchAt == Cells::CellContext::Writes() && _noMatchGrid == _predictor.GridVersion())
        return false;
    const std::uint64_t writes = Cells::CellContext::ObserveWrites();
    const bool found = Check();
    _noMatchKept = !found && Cells::CellContext::Writes() == writes;
    _noMatchAt = writes;
    _noMatchGrid = _predictor.GridVersion();
    return found;
}

bool IfMatchFound::Check() {
    // Inside the caller's scan.
    // Most boards after a fall hold no three of a colour in a line or a square: then only the
    // exits are asked. The answer is whether any cell has a match or a plant on an exit, so the
    // walk's order does not matter and it starts where a match can first be.
    const std::int32_t firstMatch = _predictor.FirstOpenWindow();
    const bool exits = Cells::CellContext::Holding<Cells::Modules::ExitModule>() > 0;
    if (firstMatch < 0 && !exits) return false;
    const std::int32_t h = _board.Height();
    const std::int32_t start = exits ? 0 : firstMatch;
    const auto& grid = _board.Grid();
    for (std::int32_t i = start, n = static_cast<std::int32_t>(grid.size()); i < n; ++i) {
        Cells::Cell* cell = grid[static_cast<std::size_t>(i)];
        if (!cell) continue;
        if (exits && cell->Contains<Cells::Modules::ExitModule>()) {
            // A plant above an exit leaves the board as a match of its own.
            Cells::Cell* above = _board.CellAt(i / h, i % h + 1);
            if (above && above->IsRestrictedBlock(ActionType::HitBlock) &&
                above->Contains<Cells::Modules::BlockModule>())
                return true;
        }
        if (firstMatch >= 0 && i >= firstMatch && _predictor.IsMatch(*cell)) return true;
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
