// The board: grid mapping, seeding, queries, finger power-ups, pre-level boosters, disposal.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/states/match_state.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// Builds small boards from a level builder and checks what the board offers the game: cell lookup,
// seeding, grid queries, power-ups, starting boosters, events and disposal. The fixture holds the
// level data and a view that records calls, while each test owns its board, which therefore goes
// away before them. The running board and the swap request are static state, so several tests look
// at what creating or disposing a board does to them.
class BoardTest : public Match3Test {
protected:
    // Replaces the level held by the fixture. A test that needs two boards at once must move the
    // first level out before calling this again, or that level is destroyed.
    std::unique_ptr<Board> Make(LevelBuilder& builder) {
        data = builder.Build();
        return std::make_unique<Board>(*data, &view);
    }
    RecordingBoardView view;
    RecordingBoardServices services;
    std::unique_ptr<BoardData> data;
};

// The index is y * width + x: on a board three wide, (2,1) is 1 * 3 + 2 = 5 and (0,1) is 3. A
// column past the edge gives null instead of running on into the next row.
TEST_F(BoardTest, GridIsFiledByRowMajorIndex) {
    LevelBuilder b(3, 2);
    auto board = Make(b);
    EXPECT_EQ(board->CellAt(2, 1), (*data->cells)[5].get());
    EXPECT_EQ(board->CellAt(0, 1), (*data->cells)[3].get());
    EXPECT_EQ(board->CellAt(3, 0), nullptr);
    EXPECT_EQ(Board::Current(), board.get());
    EXPECT_TRUE(Board::IsActive());
}

TEST_F(BoardTest, ALevelWithTooFewCellsCannotBeBuilt) {
    LevelBuilder b(3, 2);
    data = b.Build();
    // A 3 by 2 level needs six cells and five are left. The constructor must throw rather than
    // leave a gap in the grid.
    data->cells->pop_back();
    EXPECT_THROW(Board(*data, &view), std::out_of_range);
}

TEST_F(BoardTest, BoardsOfOneMillisecondShareTheirSequence) {
    // The seed is the millisecond part of the clock, 417 here, so the time must be set before
    // either board is made.
    clock->SetUtcNow(Platform::DateTime(2024, 5, 1, 10, 0, 0, Platform::DateTimeKind::Utc).AddMilliseconds(417));
    LevelBuilder b1(2, 2), b2(2, 2);
    auto first = Make(b1);
    auto d1 = std::move(data);
    auto second = Make(b2);
    EXPECT_EQ(first->RandomSeed(), 417);
    EXPECT_EQ(second->RandomSeed(), 417);
    // The draws alternate between the two boards. They agree only if each board has a generator of
    // its own; one shared generator would hand the boards successive values instead.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(first->Random().Next(1000), second->Random().Next(1000));
    first->Dispose();
    EXPECT_EQ(Board::Current(), second.get()) << "disposing an older board leaves the newer one running";
    EXPECT_TRUE(Board::IsActive());
}

TEST_F(BoardTest, GridQueries) {
    // Rows are given from the top, so the hole is at (1,1) and the empty cell at (0,0).
    auto b = LevelBuilder::FromRows({"R#", ".G"});
    b.Add<SpawnerModule>(0, 1);
    auto board = Make(b);
    // Neighbours share a side. A diagonal cell does not count, and neither does the cell itself.
    EXPECT_FALSE(Board::IsAdjacent({1, 1}, {2, 2}));
    EXPECT_TRUE(Board::IsAdjacent({1, 1}, {1, 0}));
    EXPECT_FALSE(Board::IsAdjacent({1, 1}, {1, 1}));
    // Queries off the board answer false, so callers need not check the range first.
    EXPECT_FALSE(board->HasEmptyCell(-1, 0));
    EXPECT_FALSE(board->HasEmptyCell(1, 1)) << "a hole";
    EXPECT_TRUE(board->HasEmptyCell(0, 0));
    EXPECT_TRUE(board->HasSpawnerCell({0, 1}));
    EXPECT_FALSE(board->HasSpawnerCell({5, 5}));
    EXPECT_TRUE(Board::IsIgnoredBlockType(BlockType::None()));
}

TEST_F(BoardTest, NestedTypesFirstEntryWins) {
    LevelBuilder b(1, 1);
    data = b.Build();
    auto nested = std::make_shared<View::BlockViewData>();
    nested->blockType = BlockType("wood", BlockColor::None);
    auto box = std::make_shared<View::BlockViewData>();
    box->blockType = BlockType("box", BlockColor::None);
    box->nestedBlockType = nested;
    auto again = std::make_shared<View::BlockViewData>();
    again->blockType = box->blockType;
    // The same box is listed twice, first with wood inside and then with nothing. The first entry
    // must win, or the later one would wipe out the nested kind. A kind that is not listed gives
    // "None".
    data->blockTypes = {box, again};
    Board board(*data, &view);
    EXPECT_EQ(board.GetNestedBlockType(box->blockType), nested->blockType);
    EXPECT_EQ(board.GetNestedBlockType(BlockType("simple", BlockColor::Red)), BlockType::None());
}

TEST_F(BoardTest, HammerReportsUseBeforeItsEffectEnds) {
    // Completions now wait for the next frame, which separates the moment the hammer is used from
    // the end of its effect.
    view.Queue().SetMode(CompletionMode::NextFrame);
    auto b = LevelBuilder::FromRows({"RG"});
    b.Add<CannonModule>(1, 0);
    auto board = Make(b);
    std::vector<std::string> order;
    auto used = board->OnFingerBoosterUsed.Subscribe([&] { order.push_back("used"); });

    board->CacheBoosterUnderFinger(BoosterType::Hammer);
    board->ExecuteFingerBooster(*board->CellAt(1, 0), [&] { order.push_back("clear"); });
    // A refused target costs nothing: neither event is raised and the hammer stays in hand for the
    // next cell.
    EXPECT_TRUE(order.empty()) << "a cannon cell refuses the hammer";
    EXPECT_TRUE(board->HasFingerBooster());

    auto* cell = board->CellAt(0, 0);
    board->ExecuteFingerBooster(*cell, [&] { order.push_back("clear"); });
    // Lets the effect finish. Without this step the clear callback would still be waiting and the
    // order could not be checked.
    view.Queue().AdvanceFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"used", "clear"}));
    // The hammer marks its cell with a direct hit and leaves one record of the booster kind, the
    // same trace that boosters leave on the board. Using it also empties the hand.
    EXPECT_EQ(cell->HitType, HitType::Direct);
    EXPECT_TRUE(BoardStates::MatchState::IgnoreAdjacent);
    ASSERT_EQ(board->MatchInfos().size(), 1u);
    EXPECT_EQ(board->MatchInfos()[0].matchType, MatchType::Booster);
    EXPECT_FALSE(board->HasFingerBooster());
    EXPECT_EQ(services.sounds, std::vector<std::string>{"Hammer"});
    EXPECT_TRUE(view.Calls().Has("Board.PlayEffect(0,0)hammer"));
}

TEST_F(BoardTest, OtherFingerPowerUpsPlaceABooster) {
    auto b = LevelBuilder::FromRows({"RP"});
    b.Block(1, 0, LevelBuilder::Simple(BlockColor::Purple));
    auto board = Make(b);
    int cleared = 0;
    board->CacheBoosterUnderFinger(BoosterType::Rainbow);
    board->ExecuteFingerBooster(*board->CellAt(0, 0), [&] { ++cleared; });
    // The callback has run without advancing a frame, in contrast to the hammer test, which delays
    // its completions.
    EXPECT_EQ(cleared, 1);
    auto* booster = board->CellAt(0, 0)->GetModule<BoosterModule>();
    ASSERT_NE(booster, nullptr);
    EXPECT_EQ(booster->BoosterType, BoosterType::Rainbow);
    EXPECT_EQ(booster->IdOrEmpty(), "rainbow");
    // The placed booster takes over the cell, so the red block that stood there must be gone.
    EXPECT_EQ(board->CellAt(0, 0)->GetModule<BlockModule>(), nullptr);
}

TEST_F(BoardTest, InitialBoostersPreferHostCellsThenDrawCells) {
    auto b = LevelBuilder::FromRows({"RRR", "RRR"});
    // There is one host cell for two boosters. The first choice falls on the host, and the other
    // booster has to find a place among the remaining cells.
    b.At(2, 0).IsBoosterHost = true;
    auto board = Make(b);
    board->CacheInitialBoosters({BoosterType::Horizontal, BoosterType::Cross});
    board->AddInitialBoosters();
    EXPECT_NE(board->CellAt(2, 0)->GetModule<BoosterModule>(), nullptr);
    int boosters = 0;
    // The second place is drawn at random, so the test counts boosters over the whole board
    // instead of naming a cell. Two in total also shows that they did not land on the same cell.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) boosters += board->CellAt(x, y)->Contains<BoosterModule>();
    EXPECT_EQ(boosters, 2);
}

TEST_F(BoardTest, InitialBoostersNeedACellThatTakesThem) {
    auto b = LevelBuilder::FromRows({"#."});
    // The level offers a hole and a plant, and neither takes a booster. The request then ends
    // without placing anything, and the plant's cell stays as it was.
    b.Block(1, 0, BlockType("plant", BlockColor::Red));
    auto board = Make(b);
    board->CacheInitialBoosters({BoosterType::Square});
    board->AddInitialBoosters();
    EXPECT_FALSE(board->CellAt(1, 0)->Contains<BoosterModule>());
}

TEST_F(BoardTest, DisposeStopsTheBoardAndItsCells) {
    auto b = LevelBuilder::FromRows({"R"});
    auto board = Make(b);
    // This subscription is still held when the board is disposed. The static request must be
    // emptied all the same, or handlers would outlive the board they belong to.
    auto sub = Cells::Cell::SwapRequest().Subscribe([](Point, Direction) {});
    board->CacheBoosterUnderFinger(BoosterType::Hammer);
    board->Dispose();
    // No other board was created, so nothing is current afterwards. With a newer board present,
    // disposing the older one leaves the newer in place.
    EXPECT_EQ(Board::Current(), nullptr);
    EXPECT_FALSE(Board::IsActive());
    EXPECT_FALSE(board->HasFingerBooster());
    EXPECT_EQ(board->LastValidSwap(), nullptr);
    EXPECT_TRUE(Cells::Cell::SwapRequest().Empty());
    EXPECT_TRUE(view.Calls().Has("Board.Dispose"));
    board->Update(0.1f);  // does nothing
}

// Each call raises its own event once, and the number given to AddMoves reaches the subscriber
// unchanged. A reshuffle is also passed on to the view.
TEST_F(BoardTest, MovesAndReshuffleAreRaised) {
    auto b = LevelBuilder::FromRows({"R"});
    auto board = Make(b);
    int moves = 0, added = 0, reshuffles = 0;
    auto c1 = board->OnSuccessMove.Subscribe([&] { ++moves; });
    auto c2 = board->OnAddMoves.Subscribe([&](std::int32_t n) { added += n; });
    auto c3 = board->OnReshuffle.Subscribe([&] { ++reshuffles; });
    board->ReduceAMove();
    board->AddMoves(5);
    board->InvokeReshuffle();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(reshuffles, 1);
    EXPECT_TRUE(view.Calls().Has("Board.Reshuffle"));
}

}  // namespace
}  // namespace Quillmoor::Match3
