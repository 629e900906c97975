// Predicting matches: swaps tried and undone, booster pairs, walls, windows at the edges.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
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

}  // namespace
}  // namespace Quillmoor::Match3
