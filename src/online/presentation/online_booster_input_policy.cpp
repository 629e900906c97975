/*
 * Decides from the cells' booster modules alone whether a swap is refused and whether a cell can
 * be tapped, keeping no state.
 */
#include "online/presentation/online_booster_input_policy.h"

namespace Quillmoor::Online {

using Match3::Cells::Modules::BoosterModule;

namespace {
// A cell without a booster passes; whether the swap makes a match is not looked at.
bool CannotSwap(const Match3::Cells::Cell& cell) {
    auto* booster = cell.GetModule<BoosterModule>();
    return booster && !booster->CanSwap();
}
}  // namespace

bool OnlineMatch3BoosterInputPolicy::TryGetSwapRejection(const Cell* from, const Cell* to,
                                                         std::string& reason) {
    // Cleared first because its emptiness decides the result at the end. If both cells refuse, the
    // from cell's reason wins.
    reason.clear();
    if (!from || !to)
        reason = "empty_cell";
    else if (CannotSwap(*from))
        reason = "square_non_swappable";
    else if (CannotSwap(*to))
        reason = "square_target_non_swappable";
    return !reason.empty();
}

bool OnlineMatch3BoosterInputPolicy::CellHasActivatableBooster(const Cell* cell) {
    auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
    return booster && booster->CanInteract();
}

}  // namespace Quillmoor::Online
