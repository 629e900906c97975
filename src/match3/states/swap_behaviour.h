#pragma once
// The rules of one swap: where it goes, whether it is allowed, and its verdict.

#include <functional>

#include "match3/cells/point.h"
#include "match3/cells/swap_data.h"

namespace Quillmoor::Match3 {
class Board;
class MatchPredictor;

class SwapBehaviour {
public:
    static constexpr std::int32_t ValidDirection = 29;  // Top | Left | Bottom | Right

    SwapBehaviour(Board& board, MatchPredictor& predictor) : _board(board), _predictor(predictor) {}

    // Calls exactly one of onSuccess or onFail, before returning.
    void Swap(SwapData& data, const std::function<void()>& onSuccess,
              const std::function<void(SwapResponse)>& onFail);
    SwapResponse IsAValidSwap(Cells::Cell& cell, Cells::Cell& otherCell);
    // The same verdict for a caller that has already asked the predictor about both directions of
    // this swap: `willMatch` is whether either made a match (the answer is not asked again).
    SwapResponse IsAValidSwap(Cells::Cell& cell, Cells::Cell& otherCell, bool willMatch);

    // Throws std::out_of_range ("dir") for a value outside the enumeration.
    static Cells::Point GetTargetCoords(Cells::Point point, Direction dir);
    // Throws std::out_of_range ("direction") for anything but the four sides.
    static Direction GetOppositeDirection(Direction direction);

private:
    SwapResponse Verdict(Cells::Cell& cell, Cells::Cell& otherCell, const bool* willMatch);

    Board& _board;
    MatchPredictor& _predictor;
};

}  // namespace Quillmoor::Match3
