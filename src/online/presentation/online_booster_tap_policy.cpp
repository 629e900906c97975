/*
 * Turns presses on a cell into ignored, selected or activate by one of two rules: squares and
 * jumbo blocks need two taps within a time window, while other boosters are selected by one tap
 * and activated by the next. The two rules keep separate memories. After HandleCellPress,
 * ApplySelectionSideEffects takes the selected look from the other boosters on the board.
 */
#include "online/presentation/online_booster_tap_policy.h"

#include <algorithm>

#include "online/presentation/online_presentation_board.h"

namespace Quillmoor::Online {

using Match3::Cells::Modules::BlockModule;
using Match3::Cells::Modules::BoosterLifecycleState;
using Match3::Cells::Modules::BoosterModule;
using Match3::Cells::Modules::BoosterType;
using Kind = OnlineBoosterTapResultKind;

namespace {
const OnlineBoosterTapResult kIgnored(Kind::Ignored, Match3::Cells::Point::None());

void ShowIdle(BoosterModule& booster) {
    booster.SetLifecycleState(BoosterLifecycleState::Idle);
    booster.SetSelected(false);
}
}  // namespace

OnlineBoosterTapResult OnlineBoosterTapPolicy::HandleCellPress(Cell* cell, float unscaledTime,
                                                               std::int32_t frame) {
    if (!cell) return kIgnored;
    // Tested before the booster, so a jumbo block takes the window rule whatever else the cell
    // holds.
    if (auto* block = cell->GetModule<BlockModule>(); block && block->IsJumbo)
        return WindowRule(*cell, unscaledTime);
    auto* booster = cell->GetModule<BoosterModule>();
    if (!booster || !booster->CanInteract()) return kIgnored;
    if (booster->BoosterType == BoosterType::Square) return WindowRule(*cell, unscaledTime);
    return SelectionRule(*cell, *booster, frame);
}

OnlineBoosterTapResult OnlineBoosterTapPolicy::WindowRule(const Cell& cell, float now) {
    // With a window of 0.3 s, taps at 10.0 and 10.2 activate; the memory is then wiped, so a tap
    // at 10.3 counts as a first one. A late tap, or one on another cell, starts a new window
    // there.
    if (cell.position == _lastWindowTapCell && now - _lastWindowTapTime <= _doubleTapWindowSeconds) {
        _lastWindowTapCell = Point::None();
        _lastWindowTapTime = 0;
        return {Kind::Activate, cell.position};
    }
    _lastWindowTapCell = cell.position;
    _lastWindowTapTime = now;
    return kIgnored;
}

OnlineBoosterTapResult OnlineBoosterTapPolicy::SelectionRule(Cell& cell, BoosterModule& booster,
                                                             std::int32_t frame) {
    // One touch can reach the gate twice in a frame; the second must not activate.
    if (frame == _lastBoosterTapFrame && cell.position == _lastBoosterTapCell) return kIgnored;
    _lastBoosterTapFrame = frame;
    _lastBoosterTapCell = cell.position;
    // No time limit applies: the selected cell activates however much later it is pressed again.
    if (cell.position == _selectedPoint) {
        _selectedPoint = Point::None();
        return {Kind::Activate, cell.position};
    }
    _selectedPoint = cell.position;
    booster.SetLifecycleState(BoosterLifecycleState::Selected);
    booster.SetSelected(true);
    return {Kind::Selected, cell.position};
}

void OnlineBoosterTapPolicy::ApplySelectionSideEffects(const OnlinePresentationBoard& board,
                                                       const OnlineBoosterTapResult& result) {
    // The press itself set _selectedPoint, so this has to follow the HandleCellPress that gave the
    // result, before another press moves the selection.
    if (result.Kind() != Kind::Selected || board.Cells().empty() || _selectedPoint == Point::None()) return;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            if (Point(x, y) == _selectedPoint) continue;
            Cell* cell = board.GetCell(x, y);
            auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
            if (booster && booster->LifecycleState == BoosterLifecycleState::Selected) ShowIdle(*booster);
        }
}

void OnlineBoosterTapPolicy::ClearBoardSelection(const OnlinePresentationBoard& board) {
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cell* cell = board.GetCell(x, y);
            auto* booster = cell ? cell->GetModule<BoosterModule>() : nullptr;
            if (booster && booster->LifecycleState == BoosterLifecycleState::Selected) ShowIdle(*booster);
        }
    // Cleared even when no booster was shown as selected, so the next press selects rather than
    // activates.
    _selectedPoint = Point::None();
}

void OnlineBoosterTapPolicy::DeselectAll(const OnlinePresentationBoard& board) {
    // The frame and cell of the last booster press stay, so a repeat of that touch in the same
    // frame is still ignored.
    ClearBoardSelection(board);
    _lastWindowTapCell = Point::None();
    _lastWindowTapTime = 0;
}

void OnlineBoosterTapPolicy::Reset() {
    _lastWindowTapCell = Point::None();
    _lastWindowTapTime = 0;
    _selectedPoint = Point::None();
    // With -1 and no cell, the first press after a reset does not look like a repeat within its
    // frame.
    _lastBoosterTapFrame = -1;
    _lastBoosterTapCell = Point::None();
}

void OnlineBoosterTapPolicy::SetDoubleTapWindowSeconds(float seconds) {
    // A shorter window is raised to the minimum; there is no upper limit.
    _doubleTapWindowSeconds = std::max(seconds, MinDoubleTapWindowSeconds);
}

}  // namespace Quillmoor::Online
