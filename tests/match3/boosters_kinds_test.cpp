// Booster kinds: the cells each hits, its match records, rainbow targets, shielding, parquet.

#include "behaviour_fixture.h"
#include "match3/boosters/booster.h"
#include "match3/modules/feature_modules.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// Activates booster kinds directly on a board, without the queue, and checks the two traces they
// leave: hit flags on cells and match records on the board. The two need not agree, since a
// shielded cell is listed but not hit. Rainbow targeting is also tested through its static rules,
// apart from any board. Records and flags pile up on a board, so a test that activates twice
// clears the records or looks at the last one.
class BoosterKindsTest : public BehaviourTest {
protected:
    // Counts cells with a direct hit over the whole board, so a hit outside the expected line
    // shows up as well.
    int HitCount() const {
        int n = 0;
        for (int x = 0; x < board->Width(); ++x)
            for (int y = 0; y < board->Height(); ++y) n += board->CellAt(x, y)->HitType == HitType::Direct;
        return n;
    }
};

TEST_F(BoosterKindsTest, LinesAndCrossHitWholeRowsAndColumns) {
    LevelBuilder b(9, 9);
    Make(b);
    HorizontalBooster line(board.get(), Point(4, 3), 1);
    line.Activate();
    ASSERT_EQ(board->MatchInfos().size(), 1u);
    // The line covers the full row of nine, including the cell it starts from, which is also kept
    // as the origin of the record.
    EXPECT_EQ(board->MatchInfos()[0].MatchedCells.size(), 9u);
    EXPECT_EQ(board->MatchInfos()[0].OriginCell, &At(4, 3));
    EXPECT_EQ(board->MatchInfos()[0].matchType, MatchType::Booster);
    EXPECT_EQ(At(4, 3).HitType, HitType::Direct);
    EXPECT_EQ(HitCount(), 9);

    // The records are cleared but the hit flags of the line remain, so the cross is judged by its
    // positions and records and not by a hit count.
    board->MatchInfos().clear();
    CrossBooster cross(board.get(), Point(2, 2), 1);
    auto points = cross.GetCellPositions();
    // The centre lies on both the row and the column and is listed twice. Code that counts these
    // positions must allow for the duplicate.
    EXPECT_EQ(std::count(points.begin(), points.end(), Point(2, 2)), 2);
    cross.Activate();
    EXPECT_EQ(board->MatchInfos().size(), 2u);
}

TEST_F(BoosterKindsTest, JumboHitsItsDiamondOnTheBoardButNeverItsOwnCell) {
    LevelBuilder b(9, 9);
    Make(b);
    JumboBooster corner(board.get(), Point(0, 0), 1);
    auto points = corner.GetCellPositions();
    // In the corner the diamond is cut to the five cells that are on the board. The order is
    // checked too: along the row, up the column, then the diagonal cell.
    EXPECT_EQ(points, (std::vector<Point>{Point(1, 0), Point(2, 0), Point(0, 1), Point(0, 2), Point(1, 1)}));
    JumboBooster middle(board.get(), Point(4, 4), 1);
    middle.Activate();
    // A diamond reaching two cells out has 13 cells, and leaving out its own gives 12. In the
    // middle of a 9 by 9 board none is cut off.
    EXPECT_EQ(board->MatchInfos().back().MatchedCells.size(), 12u);
    EXPECT_EQ(At(4, 4).HitType, HitType::None);
}

TEST_F(BoosterKindsTest, RainbowTargetRules) {
    LevelBuilder b = LevelBuilder::FromRows({"RrBG", "PGPY"});
    Make(b);
    const BlockType red = LevelBuilder::Simple(BlockColor::Red);
    // A red simple target takes red meters and red boxes too; (2,1) is a colourless box.
    EXPECT_TRUE(RainbowBooster::ShouldHit(red, BlockType(BlockIDs::Meter, BlockColor::Red)));
    EXPECT_TRUE(RainbowBooster::ShouldHit(red, BlockType(BlockIDs::Box, BlockColor::Red)));
    EXPECT_FALSE(RainbowBooster::ShouldHit(red, BlockType(BlockIDs::Plant, BlockColor::Red)));
    const BlockType plant(BlockIDs::Plant, BlockColor::Red);
    EXPECT_TRUE(RainbowBooster::ShouldHit(plant, plant));
    // The rule has a direction. A red simple target takes other kinds of its colour, but a plant
    // target does not take a red simple.
    EXPECT_FALSE(RainbowBooster::ShouldHit(plant, red));
    // A colour alone is not a target; the id must name a kind.
    EXPECT_FALSE(RainbowBooster::HasTarget(BlockType(BlockIDs::None, BlockColor::Red)));

    // The target is passed in here, so the rainbow does not have to choose one from the board.
    RainbowBooster atRed(board.get(), Point(0, 0), 1, red);
    atRed.Activate();
    ASSERT_EQ(board->MatchInfos().size(), 1u);
    EXPECT_EQ(board->MatchInfos()[0].MatchedCells.size(), 2u);  // the red simple and the red meter
    EXPECT_EQ(atRed.GetBlockType(), red);

    // Green and Purple tie: the earlier colour wins; kinds outside the colour family do not count.
    const std::vector<BlockType> types{LevelBuilder::Simple(BlockColor::Purple), LevelBuilder::Simple(BlockColor::Green),
                                       BlockType(BlockIDs::Meter, BlockColor::Green), LevelBuilder::Simple(BlockColor::Purple),
                                       plant, plant, plant};
    // Purple has two simple blocks. Green has one simple and one meter, which counts toward the
    // colour, so it also has two. The three plants would win a plain count but are left out, and
    // the answer is given as a simple block.
    EXPECT_EQ(RainbowBooster::FindMostCommonMatchableType(types), LevelBuilder::Simple(BlockColor::Green));
    EXPECT_EQ(RainbowBooster::FindMostCommonMatchableType(std::vector<BlockType>{plant}), BlockType::None());
}

// The only block is a colourless box, which gives no colour to aim at. The rainbow then adds no
// record at all, unlike a square without a goal, which adds an empty one.
TEST_F(BoosterKindsTest, RainbowWithNothingToAimAtHitsNothing) {
    LevelBuilder b(3, 1);
    b.Block(1, 0, BlockType(BlockIDs::Box, BlockColor::None));
    Make(b);
    RainbowBooster rainbow(board.get(), Point(0, 0), 1);
    rainbow.Activate();
    EXPECT_TRUE(board->MatchInfos().empty());
    EXPECT_EQ(HitCount(), 0);
}

TEST_F(BoosterKindsTest, PendingBoosterShieldsItsCell) {
    LevelBuilder b(5, 1);
    auto* pending = b.Booster(3, 0, BoosterType::Vertical);
    Make(b);
    // The state is set by hand after the board is made, in place of a real request. A booster
    // waiting for its turn must not be hit by another blast first.
    pending->SetLifecycleState(BoosterLifecycleState::PendingActivation);
    HorizontalBooster line(board.get(), Point(0, 0), 1);
    line.Activate();
    EXPECT_EQ(At(3, 0).HitType, HitType::None);
    EXPECT_EQ(board->MatchInfos()[0].MatchedCells.size(), 5u) << "a shielded cell is still listed";
}

TEST_F(BoosterKindsTest, SquareWithoutAGoalCellAddsAnEmptyRecord) {
    LevelBuilder b(3, 3);
    Make(b);
    SquareBooster square(board.get(), Point(1, 1), 1);
    square.Activate();
    ASSERT_EQ(board->MatchInfos().size(), 1u);
    // The record is there but lists no cells, so code that reads records must accept an empty
    // list.
    EXPECT_TRUE(board->MatchInfos()[0].MatchedCells.empty());
    EXPECT_EQ(square.TrailID, "star-trail");
}

TEST_F(BoosterKindsTest, LineSpreadsParquetBeyondTheDistributingCells) {
    struct Case {
        std::int32_t origin;
        std::vector<bool> marked;
    };
    // Parquet lies at x 1, 6 and 8. A line from x 4, which has none, marks only x 0, while a line
    // from x 6, which has it, marks all nine cells.
    const Case cases[] = {
        {4, {true, false, false, false, false, false, false, false, false}},
        {6, {true, true, true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        Quillmoor::Testing::ResetAllStatics();
        // The sound list belongs to the fixture and outlives each board. Without clearing it the
        // second case would count the first one's sound too.
        services.sounds.clear();
        LevelBuilder b(9, 1);
        for (int x : {1, 6, 8}) b.Add<ParquetModule>(x, 0)->Setup("parquet");
        Make(b);
        HorizontalBooster line(board.get(), Point(c.origin, 0), 1);
        line.Activate();
        for (int x = 0; x < 9; ++x) EXPECT_EQ(At(x, 0).markForParquet, c.marked[x]) << "origin " << c.origin << " x " << x;
        // The sound plays once per line, however many cells are marked: one cell in the first
        // case, nine in the second.
        EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), "parquet"), 1);
        board.reset();
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
