#pragma once
// OnlineMatch3BoosterInputPolicy: the local refusals of a swap that involves an empty cell or a
// square booster (which never swaps), and whether a cell holds a booster that can be tapped.
// It plays no sound; the gate does.

#include <string>

#include "match3/cells/cell.h"

namespace Quillmoor::Online {

class OnlineMatch3BoosterInputPolicy {
public:
    using Cell = Match3::Cells::Cell;

    // True with "empty_cell", "square_non_swappable" (from) or "square_target_non_swappable"
    // (to) when the swap is refused; false (reason cleared) otherwise.
    static bool TryGetSwapRejection(const Cell* from, const Cell* to, std::string& reason);
    // A booster in the idle or selected state.
    static bool CellHasActivatableBooster(const Cell* cell);
};

}  // namespace Quillmoor::Online
