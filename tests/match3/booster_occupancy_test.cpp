// A booster never shares its cell with a block: the board's walks drop the block under it,
// however many other cells held both before and have gone since.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Cell;

class BoosterOccupancy : public Match3Test {};

void PutBoth(Cell& cell) {
    auto block = std::make_shared<BlockModule>();
    block->Setup(LevelBuilder::Simple(BlockColor::Red));
    cell.AddInstance(block);
    cell.AddModule<BoosterModule>();
}

TEST_F(BoosterOccupancy, TheBoardDropsTheBlockUnderABoosterAfterOtherCellsWentAway) {
    auto level = LevelBuilder::FromRows({"R.C", "GCR"}).Build();
    Board board(*level, nullptr);
    Cell* empty = nullptr;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y)
            if (!board.CellAt(x, y)->Contains<BlockModule>()) empty = board.CellAt(x, y);
    ASSERT_NE(empty, nullptr);
    PutBoth(*empty);
    {
        // Cells that held both and were emptied or destroyed do not hide the board's cell.
        Cell emptied;
        PutBoth(emptied);
        emptied.RemoveModule<BoosterModule>();
        Cell gone;
        PutBoth(gone);
        Cell again;
        PutBoth(again);
        again.RemoveModule<BlockModule>();
        auto block = std::make_shared<BlockModule>();
        block->Setup(LevelBuilder::Simple(BlockColor::Green));
        again.AddInstance(block);
    }
    board.RepairBoardTileIntegrity();
    EXPECT_FALSE(empty->Contains<BlockModule>());
    EXPECT_TRUE(empty->Contains<BoosterModule>());

    // A cell that leaves the state and comes back to it is seen again.
    Cell* full = board.CellAt(0, 0);
    ASSERT_TRUE(full->Contains<BlockModule>());
    full->AddModule<BoosterModule>();
    full->RemoveModule<BoosterModule>();
    full->AddModule<BoosterModule>();
    board.EnforceAllBoosterExclusiveOccupancy();
    EXPECT_FALSE(full->Contains<BlockModule>());
    EXPECT_TRUE(full->Contains<BoosterModule>());
    board.Dispose();
}

}  // namespace
}  // namespace Quillmoor::Match3
