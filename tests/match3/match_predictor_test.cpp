// Predicting matches: swaps tried and undone, booster pairs, walls, windows at the edges.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/states/conditions.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

class Predictor : public Match3Test {
protected:
    Board& Make(LevelBuilder b) {
        data = b.Build();
        board = std::make_unique<Board>(*data, &view);
        return *board;
    }
    bool Swap(Point a, Point b) {
        return board->GetMatchPredictor().WillMatchBySwap(*board->CellAt(a), *board->CellAt(b));
    }
    RecordingBoardView view;
    std::unique_ptr<BoardData> data;
    std::unique_ptr<Board> board;
};

TEST_F(Predictor, FindsASwapAndLeavesTheBoardAsItWas) {
    auto& b = Make(LevelBuilder::FromRows({"GRRG", "RGCY"}));
    EXPECT_TRUE(Swap({0, 0}, {0, 1}));  // the red at (0,0) goes up next to two reds
    EXPECT_EQ(b.CellAt(0, 0)->GetBlockType(), LevelBuilder::Simple(BlockColor::Red));
    EXPECT_EQ(b.CellAt(0, 1)->GetBlockType(), LevelBuilder::Simple(BlockColor::Green));
    EXPECT_EQ(b.CellAt(0, 0)->GetPreviousBlockType(), LevelBuilder::Simple(BlockColor::Green))
        << "the tentative exchange shows in the cells' previous types";
    auto hint = b.GetPossibleMatch();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->ToString(), "(0,0) -> Top - ((1,1),(2,1),)");
}

TEST_F(Predictor, OnlyThePieceMovedFromTheFirstCellIsTested) {
    Make(LevelBuilder::FromRows({"GRRG", "RGCY"}));
    EXPECT_FALSE(Swap({0, 1}, {0, 0}));
    EXPECT_TRUE(board->WillCreateMatchBySwap(*board->CellAt(0, 1), *board->CellAt(0, 0)));
}

TEST_F(Predictor, ARefusedSwapEmptiesTheStoredHintsCells) {
    auto& b = Make(LevelBuilder::FromRows({"GRRG", "RGCY"}));
    ASSERT_TRUE(Swap({0, 0}, {0, 1}));
    auto hint = b.GetPossibleMatch();
    EXPECT_FALSE(Swap({2, 0}, {3, 0}));
    EXPECT_EQ(b.GetPossibleMatch(), hint);
    EXPECT_EQ(hint->mainCell, b.CellAt(0, 0));
    EXPECT_EQ(hint->direction, Direction::Top);
    EXPECT_TRUE(hint->otherCells->empty());
}

TEST_F(Predictor, NoHorizontalWindowOnATwoWideBoard) {
    auto& b = Make(LevelBuilder::FromRows({"RR", "RR", "RR"}));
    auto red = LevelBuilder::Simple(BlockColor::Red);
    auto& p = b.GetMatchPredictor();
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_FALSE(p.WillMatchHorizontal(x, y, red));
    EXPECT_TRUE(p.WillMatchVertical(0, 0, red));
    EXPECT_TRUE(p.IsMatch(*b.CellAt(1, 2)));
}

TEST_F(Predictor, NoSquareOnASingleRow) {
    auto& b = Make(LevelBuilder::FromRows({"RRRR"}));
    for (int x = 0; x < 4; ++x) EXPECT_FALSE(b.GetMatchPredictor().WillMatchSqure(x, 0, LevelBuilder::Simple(BlockColor::Red)));
}

TEST_F(Predictor, TwoAdjacentBoostersAlwaysCombineUnlessKeptApart) {
    Make(LevelBuilder::FromRows({"HV", "RG"}));
    EXPECT_TRUE(Swap({0, 1}, {1, 1}));

    auto walled = LevelBuilder::FromRows({"HV", "RG"});
    walled.Lock<IronWallModule>(0, 1, ActionType::Swap, Direction::Right);
    Make(std::move(walled));
    EXPECT_FALSE(Swap({0, 1}, {1, 1}));
    EXPECT_FALSE(Swap({1, 1}, {0, 1})) << "the wall is seen from both sides";

    auto locked = LevelBuilder::FromRows({"HV", "RG"});
    locked.Lock<GrassModule>(1, 1, ActionType::Swap, Direction::All);
    Make(std::move(locked));
    EXPECT_FALSE(Swap({0, 1}, {1, 1}));
}

TEST_F(Predictor, ABoosterSwappedWithABlockTestsTheBlockInItsNewPlace) {
    auto& b = Make(LevelBuilder::FromRows({"GHGG"}));
    EXPECT_TRUE(Swap({1, 0}, {0, 0}));
    EXPECT_NE(b.CellAt(1, 0)->GetModule<BoosterModule>(), nullptr) << "swapped back";
    EXPECT_EQ(b.CellAt(0, 0)->GetBlockType(), LevelBuilder::Simple(BlockColor::Green));
    EXPECT_FALSE(Swap({1, 0}, {1, 0}));
}

TEST_F(Predictor, ABlockNextToAnEmptyCellMovesIntoIt) {
    Make(LevelBuilder::FromRows({"R.RR"}));
    EXPECT_TRUE(Swap({0, 0}, {1, 0}));
    Make(LevelBuilder::FromRows({"R#RR"}));
    EXPECT_FALSE(Swap({0, 0}, {1, 0})) << "not into a hole";
}

TEST_F(Predictor, SquareCandidates) {
    auto& b = Make(LevelBuilder::FromRows({"RR.", "RGC"}));
    auto& p = b.GetMatchPredictor();
    auto red = LevelBuilder::Simple(BlockColor::Red);
    EXPECT_TRUE(p.WillMatchSqureTopLeft(1, 0, red));
    EXPECT_FALSE(p.WillMatchSqureTopRight(1, 0, red)) << "an empty corner";
    EXPECT_FALSE(p.WillMatchSqureBottomLeft(1, 0, red)) << "leaves the board";
    EXPECT_FALSE(p.IsMatch(*b.CellAt(1, 0)));
    EXPECT_TRUE(Swap({1, 0}, {2, 0}) == false);
    EXPECT_TRUE(Swap({2, 0}, {1, 0}) == false);
}

TEST_F(Predictor, NoCellBeforeTheFirstOpenWindowMatches) {
    // Random small boards of three colours, empty cells and holes: the walk after a fall starts
    // at the first window of one colour, so no match may stand before it.
    std::uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const char pieces[] = "RGYRGY.#";
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> rows(4, std::string(4, ' '));
        for (auto& row : rows)
            for (char& c : row) c = pieces[next() % 8];
        auto& b = Make(LevelBuilder::FromRows(rows));
        auto& p = b.GetMatchPredictor();
        MatchPredictor::BoardScan scan(p);
        const std::int32_t first = p.FirstOpenWindow();
        for (std::int32_t x = 0; x < b.Width(); ++x)
            for (std::int32_t y = 0; y < b.Height(); ++y) {
                Cells::Cell* cell = b.CellAt(x, y);
                if (!cell || (first >= 0 && x * b.Height() + y >= first)) continue;
                EXPECT_FALSE(p.IsMatch(*cell)) << rows[0] << "/" << rows[1] << "/" << rows[2] << "/" << rows[3]
                                               << " at " << x << "," << y << " before " << first;
            }
    }
}

TEST_F(Predictor, ScansAndTheMatchCheckSeeEveryChangeBetweenThem) {
    // The grid and a board found without a match are kept between scans: each way of changing
    // a cell must still show in the next scan. Top row R R G Y, bottom row Y G C R, the cyan
    // locked against matching.
    LevelBuilder rows = LevelBuilder::FromRows({"RRGY", "YGCR"});
    rows.Lock<RestrictionModule>(2, 0, ActionType::Match, Direction::Center);
    auto& b = Make(std::move(rows));
    auto& p = b.GetMatchPredictor();
    BoardStates::IfMatchFound matchFound(b, p);
    auto firstWindow = [&] {
        MatchPredictor::BoardScan scan(p);
        return p.FirstOpenWindow();
    };
    auto block = [&](std::int32_t x, std::int32_t y) { return b.CellAt(x, y)->GetModule<BlockModule>(); };
    const auto red = LevelBuilder::Simple(BlockColor::Red);
    ASSERT_EQ(firstWindow(), -1);
    ASSERT_FALSE(matchFound.CheckCondition());
    ASSERT_FALSE(matchFound.CheckCondition()) << "asked again, unchanged";

    // A block given another kind in place makes the top row red (its window starts at (0,1)).
    block(2, 1)->Setup(red);
    EXPECT_EQ(firstWindow(), 1);
    EXPECT_TRUE(matchFound.CheckCondition());
    block(2, 1)->Setup(LevelBuilder::Simple(BlockColor::Green));
    EXPECT_EQ(firstWindow(), -1);
    EXPECT_FALSE(matchFound.CheckCondition());

    // A block moved: the red at (3,0) into the emptied (2,1), and back.
    b.CellAt(2, 1)->RemoveBlock();
    EXPECT_FALSE(matchFound.CheckCondition());
    ASSERT_TRUE(b.CellAt(3, 0)->TryMoveBlockTo(b.CellAt(2, 1)));
    EXPECT_EQ(firstWindow(), 1);
    EXPECT_TRUE(matchFound.CheckCondition());
    ASSERT_TRUE(b.CellAt(2, 1)->TryMoveBlockTo(b.CellAt(3, 0)));
    EXPECT_FALSE(matchFound.CheckCondition());

    // A lock lifted in place, without a module coming or going: the bottom row Y R R R, its
    // middle red locked, then freed.
    block(1, 0)->Setup(red);
    block(2, 0)->Setup(red);
    EXPECT_EQ(firstWindow(), -1) << "the lock keeps (2,0) out";
    EXPECT_FALSE(matchFound.CheckCondition());
    b.CellAt(2, 0)->GetModule<RestrictionModule>()->Restriction->locks->clear();
    EXPECT_EQ(firstWindow(), 2);
    EXPECT_TRUE(matchFound.CheckCondition());
}

}  // namespace
}  // namespace Quillmoor::Match3
