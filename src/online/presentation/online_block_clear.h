#pragma once
// OnlineBlockClear: takes a block out of a presentation cell, at once or with its own clear
// animation. Neither counts toward an offline level's goals.

#include <functional>

#include "match3/cells/cell.h"

namespace Quillmoor::Online {

class OnlineBlockClear {
public:
    using Cell = Match3::Cells::Cell;

    // Disposes the block's view and removes it; nothing without a block.
    static void RemoveBlockImmediate(Cell& cell);
    // The block's clear animation, then the block removed and onDone called; onDone at once
    // without a block. A block taken out meanwhile (a rebuild) is not touched again.
    static void ClearBlockAnimated(Cell& cell, std::function<void()> onDone);
};

}  // namespace Quillmoor::Online
