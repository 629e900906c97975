#pragma once
// The board states' one door to the block factory, the booster activation service and the
// obstacle hooks whose rules live with the modules. Keeping these calls in one place keeps the
// states readable.

#include <functional>
#include <string>

#include "match3/cells/block_type.h"

namespace Quillmoor::Match3 {
class Board;
}
namespace Quillmoor::Match3::Cells {
class Cell;
}
namespace Quillmoor::Match3::Cells::Modules {
class CannonModule;
class IronWallModule;
}  // namespace Quillmoor::Match3::Cells::Modules
namespace Quillmoor::Match3::BoardModules {
class SofaModule;
}

namespace Quillmoor::Match3::BoardStates {

class BehaviourBridge {
public:
    // ---- blocks ----
    // Nothing when the cell is occupied.
    static void CreateBlock(Board& board, Cells::Cell& cell, const BlockType& type, bool falling);
    // The first level type whose id contains `id` and whose colour is `color`.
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

    // ---- obstacles ----
    // Fires the cannon along the line it was given; `done` runs once the shot has ended.
    static void FireCannon(Board& board, Cells::Cell& cell, Cells::Modules::CannonModule& cannon,
                           std::function<void()> done);
    // Asks the sofa whether it was freed; a freed sofa collects itself.
    static bool SofaShouldClear(Board& board, BoardModules::SofaModule& sofa);
    // True once a wall's health has run out (after its Clear of this pass).
    static bool IronWallBroken(Cells::Cell& cell, Cells::Modules::IronWallModule& wall);
};

}  // namespace Quillmoor::Match3::BoardStates
