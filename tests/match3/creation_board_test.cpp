// Board creation: the initial fill, coupons, hand-placed and pre-game boosters.

#include "behaviour_fixture.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/puzzle_controller.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;

// Each case describes a level with LevelBuilder, builds it through Make and then checks the cells
// of the resulting board.
class CreationTest : public BehaviourTest {
protected:
    // A 9x9 board with a spawner over every column of a tenth row.
    Board& MakeFed(std::vector<BlockColor> colours, std::int32_t seed) {
        // Ten rows are built, but the spawners take row 9, so the cells that get blocks are rows 0
        // to 8. That is why the loops in the cases stop at y < 9.
        LevelBuilder b(9, 10);
        SpawnersOnTop(b, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        return Make(b, std::move(colours), seed);
    }
    // False when either cell has no block, so a gap cannot count as part of a line. The whole
    // block type is compared, id and colour together.
    bool Same(int x, int y, int x2, int y2) {
        auto* a = At(x, y).GetModule<BlockModule>();
        auto* c = At(x2, y2).GetModule<BlockModule>();
        return a && c && a->blockType == c->blockType;
    }
};

TEST_F(CreationTest, InitialFillMakesNoLineOfThreeAndNoSquare) {
    for (std::int32_t seed : {1, 2, 3, 99, 4242}) {
        // Resetting before each seed keeps one pass from depending on what the previous one left
        // in static state.
        Quillmoor::Testing::ResetAllStatics();
        MakeFed(FourColours(), seed);
        bool done = false;
        board->GetCreateBehaviour().CreateBoard([&] { done = true; });
        // Completion has to arrive before CreateBoard returns; the loop below reads the cells
        // straight away.
        ASSERT_TRUE(done);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                ASSERT_TRUE(At(x, y).Contains<BlockModule>());
                // Column 6 is the last start of a line of three, as 6 + 2 = 8 is the last column.
                // A square reaches only one cell further, so its limit is 7.
                if (x <= 6) {
                    EXPECT_FALSE(Same(x, y, x + 1, y) && Same(x, y, x + 2, y)) << seed << " row at " << x << "," << y;
                }
                if (y <= 6) {
                    EXPECT_FALSE(Same(x, y, x, y + 1) && Same(x, y, x, y + 2)) << seed << " column at " << x << "," << y;
                }
                if (x <= 7 && y <= 7) {
                    EXPECT_FALSE(Same(x, y, x + 1, y) && Same(x, y, x, y + 1) && Same(x, y, x + 1, y + 1))
                        << seed << " square at " << x << "," << y;
                }
            }
        board.reset();
    }
}

TEST_F(CreationTest, WhenEveryColourWouldMatchTheFirstShuffledOneIsUsed) {
    // With one colour, every third cell in a row would complete a line. The fill must still end
    // and use that colour instead of leaving a gap.
    MakeFed({BlockColor::Yellow}, 5);
    board->GetCreateBehaviour().CreateBoard(nullptr);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_EQ(At(x, y).GetBlockType(), LevelBuilder::Simple(BlockColor::Yellow));
}

TEST_F(CreationTest, ShowCompletesOnceAfterTheViewIsShown) {
    // Manual mode holds every view completion back until CompleteAll, which makes the moment
    // between hiding and showing visible.
    view.Queue().SetMode(CompletionMode::Manual);
    MakeFed(FourColours(), 3);
    int calls = 0;
    board->GetCreateBehaviour().CreateBoard([&] { ++calls; });
    // The callback waits for the view: the board is already hidden, yet nothing has been reported
    // to the caller.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(view.Calls().Has("Board.Hide"));
    view.Queue().CompleteAll();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(view.Calls().Has("Board.ShowNextTutorial"));
}

TEST_F(CreationTest, CouponDrawWinsUpToSevenInclusive) {
    // Both ends of the winning range and the first losing value are fixed: 7 still wins, 8 does
    // not.
    EXPECT_TRUE(BlockFactory::CouponDrawWins(0));
    EXPECT_TRUE(BlockFactory::CouponDrawWins(7));
    EXPECT_FALSE(BlockFactory::CouponDrawWins(8));
}

TEST_F(CreationTest, OnlyFallingSimpleBlocksDrawCouponsDuringTheEvent) {
    LevelBuilder b(1, 1);
    Make(b);
    auto& factory = board->GetBlockFactory();
    // Creates 400 blocks in the one cell under the given event and falling flags, and returns how
    // many carry a coupon.
    auto count = [&](bool event, bool falling) {
        PuzzleController::IsCouponEvent = event;
        int coupons = 0;
        for (int i = 0; i < 400; ++i) {
            // The cell is emptied first, so each CreateBlock call starts from a free cell.
            if (auto old = At(0, 0).RemoveBlock()) old->Dispose();
            auto* block = factory.CreateBlock(At(0, 0), LevelBuilder::Simple(BlockColor::Red), falling);
            if (block && block->HasCoupon) ++coupons;
        }
        return coupons;
    };
    EXPECT_EQ(count(false, true), 0);
    EXPECT_EQ(count(true, false), 0);
    const int won = count(true, true);
    // The draw is random, so the bounds are wide: 11 to 69 wins in 400, roughly 3 to 17 percent.
    EXPECT_GT(won, 10);
    EXPECT_LT(won, 70);
}

TEST_F(CreationTest, InitialCouponsNeedEnoughSimpleBlocks) {
    struct Case {
        int width;
        bool some;
    };
    for (auto c : {Case{1, false}, Case{9, true}}) {
        Quillmoor::Testing::ResetAllStatics();
        // The event flag is static, so it is set after the reset and again in each pass.
        PuzzleController::IsCouponEvent = true;
        LevelBuilder b(c.width, 10);
        std::vector<std::int32_t> columns;
        for (int x = 0; x < c.width; ++x) columns.push_back(x);
        SpawnersOnTop(b, 10, columns);
        Make(b, FourColours(), 11);
        // The narrow board's authored boxes leave no simple block to carry a coupon.
        if (!c.some) {
            for (int y = 0; y < 9; ++y) b.Block(0, y, BlockType(BlockIDs::Box, BlockColor::None));
        }
        board->GetCreateBehaviour().CreateBoard(nullptr);
        int coupons = 0;
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < 9; ++y)
                if (auto* block = At(x, y).GetModule<BlockModule>(); block && block->HasCoupon) ++coupons;
        if (c.some) {
            EXPECT_GE(coupons, 2);
            EXPECT_LE(coupons, 4);
        } else {
            EXPECT_EQ(coupons, 0);
        }
        board.reset();
    }
}

TEST_F(CreationTest, HandPlacedBoosterOnARefusingCellIsRemoved) {
    LevelBuilder b(4, 1);
    b.Booster(0, 0, BoosterType::Horizontal);
    b.Booster(1, 0, BoosterType::Vertical);
    // The builder gets a valid type and the stored one is then replaced, so the record asks for a
    // booster that cannot be made.
    b.Booster(3, 0, BoosterType::Vertical)->BoosterType = BoosterType::Hammer;
    // Grass locks swapping at the centre of (1,0), which makes that cell refuse the booster
    // authored there.
    b.Lock<GrassModule>(1, 0, ActionType::Swap, Direction::Center);
    b.Block(2, 0, LevelBuilder::Simple(BlockColor::Red))->ApplyJumboCount(3);
    Make(b);
    board->GetCreateBehaviour().CreateBoard(nullptr);
    ASSERT_TRUE(At(0, 0).Contains<BoosterModule>());
    // A booster that stays must also be tied to the board it stands on.
    EXPECT_EQ(At(0, 0).GetModule<BoosterModule>()->GetBoard(), board.get());
    EXPECT_FALSE(At(1, 0).Contains<BoosterModule>());
    EXPECT_TRUE(At(2, 0).GetModule<BlockModule>()->IsJumbo);
    EXPECT_FALSE(At(3, 0).Contains<BoosterModule>()) << "a stored type that makes no booster";
}

TEST_F(CreationTest, PreGameBoostersWithNoQualifyingCellPlaceNothing) {
    // Every cell is covered by grass, so no cell can take a booster.
    LevelBuilder b(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) b.Lock<GrassModule>(x, y, ActionType::Swap, Direction::Center);
    Make(b);
    // Caching only records the requested types; placing them is the separate call that follows.
    // With all nine cells covered, both requests must be dropped.
    board->CacheInitialBoosters({BoosterType::Horizontal, BoosterType::Square});
    board->AddInitialBoosters();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_FALSE(At(x, y).Contains<BoosterModule>());
}

}  // namespace
}  // namespace Quillmoor::Match3
