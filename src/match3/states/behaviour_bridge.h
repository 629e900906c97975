#pragma once
// The board states' one door to the gravity, block-creation and booster-activation services.
// Until those services carry their full rules, the bridge gives each call a plain working form
// (straight-down gravity with refills, queue-less boosters), so a level plays from start to end.

#include "match3/cells/block_type.h"

#include <functional>
#include <string>

namespace Quillmoor::Match3 {
class Board;
}
namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3::BoardStates {

class BehaviourBridge {
public:
    // ---- creation and gravity ----
    // Makes the cell views and fills the empty playable cells with blocks that make no match.
    static void CreateBoard(Board& board, std::function<void()> done);
    // Lets the blocks fall and refills from the top; `done` runs when every fall has landed.
    static void Fall(Board& board, std::function<void()> done);
    // Nothing when the cell is occupied.
    static void CreateBlock(Board& board, Cells::Cell& cell, const BlockType& type, bool falling);
    // The first level type whose id contains `id` and whose colour is `color`; None when none.
    static BlockType BlockTypeByIdAndColor(Board& board, const std::string& id, BlockColor color);

    // ---- booster activation ----
    static void BeginResolutionPass(Board& board);
    static void EndResolutionPass(Board& board);
    static void Deselect(Board& board);
    static bool QueueHasPending(Board& board);
    // Runs the next valid queued activation; false (and `done` never called) when none waits.
    static bool ExecuteNextQueued(Board& board, std::function<void()> done);
    static void EnqueueSwapActivation(Board& board, Cells::Cell& cell);
    static void RegisterSwapActivation(Board& board, Cells::Cell& cell);
    static void FlushPendingSwapActivation(Board& board);
    static void ForgetPendingSwapActivation(Board& board);
    static void ScanAndEnqueueChainBoosters(Board& board);
    static bool HandleBoosterGridTap(Board& board, Cells::Cell& cell);
    static bool HandleJumboGridTap(Board& board, Cells::Cell& cell);
    // A jumbo block's blast at the cell (damage 1).
    static void ActivateJumboBlast(Board& board, Cells::Cell& cell);
};

}  // namespace Quillmoor::Match3::BoardStates
