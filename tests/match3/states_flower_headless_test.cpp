// Flowers on a board played without a presentation: the block factory then knows only the
// level's own kinds, and a spreading flower must still leave flowers behind.

#include <gtest/gtest.h>

#include "match3/states/obstacle_states.h"
#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// A plain TEST has no fixture behind it, so statics are reset here before the first board, and
// again after each pass because the loop builds two boards in one test.
TEST(FlowerHeadless, ASpreadFlowerKeepsItsNextStageWithoutViewData) {
    Quillmoor::Testing::ResetAllStatics();
    for (BlockColor stage : {BlockColor::Green, BlockColor::Red}) {
        SCOPED_TRACE(ToString(stage));
        auto b = LevelBuilder::FromRows({"R.R"});
        b.Block(1, 0, BlockType(BlockIDs::flower, stage));
        auto level = b.Build();
        // Simple red is the only kind listed, so no flower kind can be found among the level's own
        // kinds when the spread leaves its flowers.
        level->blockTypes.push_back(ViewEntry(LevelBuilder::Simple(BlockColor::Red)));
        Board board(*level, nullptr);
        board.Machine()->Start();
        board.CellAt(1, 0)->Hit(HitType::Direct, 1);
        BoardStates::FlowerState* flower = nullptr;
        for (auto* s : board.Machine()->States())
            if (s->Name == "Board:Flower") flower = dynamic_cast<BoardStates::FlowerState*>(s);
        ASSERT_NE(flower, nullptr);
        board.Machine()->ChangeState(flower);
        // The loop stops as soon as the state is left. The cap of five frames keeps a state that
        // never ends from hanging the test.
        for (int i = 0; i < 5 && board.Machine()->CurrentState() == flower; ++i) board.Update(1.0f / 60);
        // Each hit moves the flower one stage on: a green one at (1,0) must leave red flowers at
        // (0,0) and (2,0), a red one leaves flowers with no colour.
        const BlockType next(BlockIDs::flower, stage == BlockColor::Green ? BlockColor::Red : BlockColor::None);
        for (std::int32_t x : {0, 2}) {
            auto* block = board.CellAt(x, 0)->GetModule<BlockModule>();
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->blockType, next) << "at " << x;
        }
        board.Dispose();
        Quillmoor::Testing::ResetAllStatics();
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
