#include "match3/states/swap_behaviour.h"

#include <stdexcept>

#include "match3/board/board.h"
#include "match3/board/match_predictor.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"

namespace Quillmoor::Match3 {

using Cells::Cell;
using Cells::Point;
using Cells::Modules::BlockModule;
using Cells::Modules::BoosterModule;
using Cells::Modules::CannonModule;

Point SwapBehaviour::GetTargetCoords(Point p, Direction dir) {
    switch (dir) {
        case Direction::Top:
            return Point(p.x, p.y + 1);
        case Direction::Left:
            return Point(p.x - 1, p.y);
        case Direction::Bottom:
            return Point(p.x, p.y - 1);
        case Direction::Right:
            return Point(p.x + 1, p.y);
        case Direction::None:
        case Direction::Center:
        case Direction::All:
            return p;
    }
    throw std::out_of_range("dir");
}

Direction SwapBehaviour::GetOppositeDirection(Direction direction) {
    switch (direction) {
        case Direction::Top:
            return Direction::Bottom;
        case Direction::Bottom:
            return Direction::Top;
        case Direction::Left:
            return Direction::Right;
        case Direction::Right:
            return Direction::Left;
        default:
            throw std::out_of_range("direction");
    }
}

void SwapBehaviour::Swap(SwapData& data, const std::function<void()>& onSuccess,
                         const std::function<void(SwapResponse)>& onFail) {
    auto fail = [&](SwapResponse r) {
        if (onFail) onFail(r);
    };
    if (!data.cell) return fail(SwapResponse::InvalidBlock);
    const Point target = GetTargetCoords(data.cell->position, data.direction);
    if (!_board.HasEmptyCell(target)) return fail(SwapResponse::InvalidBlock);
    const auto bits = static_cast<std::int32_t>(data.direction);
    if (bits == 0 || (bits & ~ValidDirection) != 0) return fail(SwapResponse::InvalidDirection);
    Cell* other = _board.CellAt(target);
    // A direction with several bits has no opposite: it can only be refused above.
    if (data.cell->IsLocked(ActionType::Swap, data.direction) ||
        other->IsLocked(ActionType::Swap, GetOppositeDirection(data.direction)) ||
        data.cell->Contains<CannonModule>() || other->Contains<CannonModule>())
        return fail(SwapResponse::Restricted);
    data.otherCell = other;
    SwapResponse verdict;
    {
        // The verdict only reads the board: in a scan its predictions read the scan's grid,
        // most often the one the last search for a move left.
        MatchPredictor::BoardScan scan(_predictor);
        verdict = IsAValidSwap(*data.cell, *other);
    }
    if (verdict == SwapResponse::Success || verdict == SwapResponse::BoosterActivated ||
        verdict == SwapResponse::BoosterCombo) {
        if (SwapData* last = _board.MutableLastValidSwap()) {
            last->cell = data.cell;
            last->otherCell = data.otherCell;
            last->direction = data.direction;
            last->boosterResponse = verdict;
        }
        data.boosterResponse = verdict;
        if (onSuccess) onSuccess();
        return;
    }
    fail(verdict);
}

SwapResponse SwapBehaviour::IsAValidSwap(Cell& cell, Cell& otherCell) {
    return Verdict(cell, otherCell, nullptr);
}

SwapResponse SwapBehaviour::IsAValidSwap(Cell& cell, Cell& otherCell, bool willMatch) {
    return Verdict(cell, otherCell, &willMatch);
}

SwapResponse SwapBehaviour::Verdict(Cell& cell, Cell& otherCell, const bool* willMatch) {
    auto* a = cell.GetModule<BoosterModule>();
    auto* b = otherCell.GetModule<BoosterModule>();
    const bool anyBlock = cell.Contains<BlockModule>() || otherCell.Contains<BlockModule>();
    SwapResponse fallback;
    if (a) {
        if (!a->CanInteract()) return SwapResponse::Restricted;
        if (b || !a->CanSwap()) {
            if (b && b->CanInteract() && a->CanSwap() && b->CanSwap())
                return Board::IsAdjacent(cell.position, otherCell.position) ? SwapResponse::BoosterCombo
                                                                            : SwapResponse::NotAdjacent;
            return SwapResponse::Restricted;
        }
        if (!anyBlock) return SwapResponse::InvalidBlock;
        fallback = SwapResponse::BoosterActivated;
    } else if (b) {
        if (!b->CanInteract() || !b->CanSwap()) return SwapResponse::Restricted;
        if (!anyBlock) return SwapResponse::InvalidBlock;
        fallback = SwapResponse::BoosterActivated;
    } else {
        if (Board::IsIgnoredBlockType(cell.BlockTypeRef()) || Board::IsIgnoredBlockType(otherCell.BlockTypeRef()))
            return SwapResponse::IgnoredBlockID;
        fallback = SwapResponse::WontMatch;
    }
    if (!Board::IsAdjacent(cell.position, otherCell.position)) return SwapResponse::NotAdjacent;
    const bool match = willMatch ? *willMatch
                                 : _predictor.WillMatchBySwap(cell, otherCell) || _predictor.WillMatchBySwap(otherCell, cell);
    if (match) return SwapResponse::Success;
    return fallback;
}

}  // namespace Quillmoor::Match3
