#pragma once
// OnlineBoosterTapPolicy: which presses of the local player on a booster or a jumbo block count
// as an activation. Jumbo blocks and square boosters activate on a double tap within the
// window; directional boosters are selected by one tap and activated by the next one in a later
// frame, with no time limit.

#include <cstdint>

#include "match3/cells/cell.h"
#include "match3/cells/point.h"

namespace Quillmoor::Online {

class OnlinePresentationBoard;

enum class OnlineBoosterTapResultKind : std::int32_t { Ignored = 0, Selected = 1, Activate = 2 };

class OnlineBoosterTapResult {
public:
    OnlineBoosterTapResult(OnlineBoosterTapResultKind kind, Match3::Cells::Point activateAt)
        : _kind(kind), _activateAt(activateAt) {}
    OnlineBoosterTapResultKind Kind() const { return _kind; }
    Match3::Cells::Point ActivateAt() const { return _activateAt; }

private:
    OnlineBoosterTapResultKind _kind;
    Match3::Cells::Point _activateAt;
};

class OnlineBoosterTapPolicy {
public:
    using Cell = Match3::Cells::Cell;
    using Point = Match3::Cells::Point;

    static constexpr float DefaultDoubleTapWindowSeconds = 0.45f;
    static constexpr float MinDoubleTapWindowSeconds = 0.1f;

    // `unscaledTime` in seconds of the unscaled clock; `frame` the frame number.
    OnlineBoosterTapResult HandleCellPress(Cell* cell, float unscaledTime, std::int32_t frame);
    // After a Selected answer: every other selected booster of the board shows idle again.
    void ApplySelectionSideEffects(const OnlinePresentationBoard& board,
                                   const OnlineBoosterTapResult& result);
    void ClearBoardSelection(const OnlinePresentationBoard& board);
    // ClearBoardSelection, and a half-made double tap forgotten.
    void DeselectAll(const OnlinePresentationBoard& board);
    // Every field but the window back to its start.
    void Reset();

    float DoubleTapWindowSeconds() const { return _doubleTapWindowSeconds; }
    void SetDoubleTapWindowSeconds(float seconds);
    Point SelectedPoint() const { return _selectedPoint; }

private:
    OnlineBoosterTapResult WindowRule(const Cell& cell, float now);
    OnlineBoosterTapResult SelectionRule(Cell& cell, Match3::Cells::Modules::BoosterModule& booster,
                                         std::int32_t frame);

    Point _lastWindowTapCell = Point::None();
    float _lastWindowTapTime = 0;
    Point _selectedPoint = Point::None();
    std::int32_t _lastBoosterTapFrame = -1;
    Point _lastBoosterTapCell = Point::None();
    float _doubleTapWindowSeconds = DefaultDoubleTapWindowSeconds;
};

}  // namespace Quillmoor::Online
