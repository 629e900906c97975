// The match pass of a move: which booster each shape makes and where, the rising chime, and
// the reshuffle that keeps a move on the board.

#include <gtest/gtest.h>

#include "match3/states/booster_states.h"
#include "match3/states/fall_state.h"
#include "match3/states/match_state.h"
#include "match3/states/swap_behaviour.h"
#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;
using Quillmoor::Match3::Editor::LevelPlayer;

const std::vector<BlockColor> kFive{BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple,
                                    BlockColor::Yellow};

// Rows of a 6x4 board (top first): a filler that holds no line, no square and no move except
// what the red cells of `reds` ("x,y" pairs) make.
std::vector<std::string> Board6x4(const std::vector<Point>& reds) {
    const char fill[] = "GCPY";
    std::vector<std::string> rows(4, std::string(6, ' '));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            rows[static_cast<std::size_t>(3 - y)][static_cast<std::size_t>(x)] = fill[(x + 2 * y) % 4];
    for (auto p : reds) rows[static_cast<std::size_t>(3 - p.y)][static_cast<std::size_t>(p.x)] = 'R';
    return rows;
}

struct MergeCase {
    const char* name;
    std::vector<Point> reds;
    Point from;
    Direction direction;
    BoosterType expected;
    std::optional<Point> at;  // where it must stand; anywhere in the bottom row when absent
};

class MergeTable : public Match3Test, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTable, MakesTheBoosterOfTheShape) {
    const auto& p = GetParam();
    auto level = MakeLevel(Board6x4(p.reds), kFive, {ColourGoal(BlockColor::Red, 500)}, 50);
    LevelPlayer player(*level, nullptr, 5);
    ASSERT_TRUE(player.RunUntilRest());
    ASSERT_TRUE(player.Swipe({p.from, p.direction}));
    ASSERT_TRUE(player.RunUntilRest());
    // Refills may cascade into more boosters; the shape's own booster is the first one made.
    std::vector<std::pair<Point, BoosterType>> made;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            if (auto* b = player.GetBoard().CellAt(x, y)->GetModule<BoosterModule>())
                made.emplace_back(Point(x, y), b->BoosterType);
    if (p.at) {
        auto* b = player.GetBoard().CellAt(*p.at)->GetModule<BoosterModule>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->BoosterType, p.expected);
    } else {
        // Somewhere on the shape's own cells, and the square gave no square booster.
        auto onShape = [&](const std::pair<Point, BoosterType>& m) {
            return std::find(p.reds.begin(), p.reds.end(), m.first) != p.reds.end() ||
                   m.first == SwapBehaviour::GetTargetCoords(p.from, p.direction);
        };
        EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                                [&](auto& m) { return onShape(m) && m.second == p.expected; }));
        EXPECT_FALSE(std::any_of(made.begin(), made.end(),
                                 [&](auto& m) { return onShape(m) && m.second == BoosterType::Square; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MergeTable,
    ::testing::Values(
        // A horizontal four makes the crossing (vertical) line booster at the swapped cell.
        MergeCase{"FourInARow",
                  {{0, 0}, {1, 0}, {3, 0}, {2, 1}},
                  {2, 1},
                  Direction::Bottom,
                  BoosterType::Vertical,
                  Point(2, 0)},
        MergeCase{"Five",
                  {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {2, 1}},
                  {2, 1},
                  Direction::Bottom,
                  BoosterType::Rainbow,
                  Point(2, 0)},
        // An L of two threes: a cross at the corner.
        MergeCase{"L",
                  {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {3, 0}},
                  {3, 0},
                  Direction::Left,
                  BoosterType::Cross,
                  Point(2, 0)},
        // A square with a fifth cell along its row: a bomb, no square booster.
        MergeCase{"SquarePlusOne",
                  {{2, 1}, {1, 2}, {2, 2}, {3, 1}, {1, 0}},
                  {1, 0},
                  Direction::Top,
                  BoosterType::Bomb,
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Merger, LongLinesBecomeRainbowsAtTheirMiddleWhateverTheOrigin) {
    Quillmoor::Testing::ResetAllStatics();
    auto level = LevelBuilder::FromRows({"RRRRRR"}).Build();
    Board board(*level, nullptr);
    for (std::size_t length : {5u, 6u}) {
        MatchInfoList list(1);
        for (std::size_t x = 0; x < length; ++x)
            list[0].MatchedCells.push_back(board.CellAt(static_cast<int>(x), 0));
        list[0].OriginCell = board.CellAt(0, 0);
        list[0].matchType = MatchType::Horizontal;
        BoardStates::MatchInfoMerger::Merge(list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].matchType, MatchType::Rainbow);
        EXPECT_EQ(list[0].OriginCell, board.CellAt(static_cast<int>(length / 2), 0)) << length;
    }
    board.Dispose();
    Quillmoor::Testing::ResetAllStatics();
}

TEST(SquareToBomb, NeedsAFullSquareAndACellBesideIt) {
    Quillmoor::Testing::ResetAllStatics();
    auto level = LevelBuilder::FromRows({"RRRR", "RRRR", "RRRR"}).Build();
    Board board(*level, nullptr);
    auto cells = [&](std::vector<Point> ps) {
        std::vector<Cells::Cell*> out;
        for (auto p : ps) out.push_back(board.CellAt(p));
        return out;
    };
    using BoardStates::DetectBoosterState;
    EXPECT_TRUE(
        DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}})));
    EXPECT_TRUE(
        DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 2}, {1, 0}, {0, 0}, {1, 1}, {0, 1}})));
    EXPECT_FALSE(
        DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}})));
    EXPECT_FALSE(DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}})));
    board.Dispose();
    Quillmoor::Testing::ResetAllStatics();
}

class MovesTest : public Match3Test {};

TEST_F(MovesTest, TheChimeRisesOverCascadesAndRestartsAfterTheNextSwap) {
    RecordingBoardServices services;
    auto level = MakeLevel(std::vector<std::string>(8, std::string(8, '.')),
                           {BlockColor::Red, BlockColor::Green, BlockColor::Cyan},
                           {ColourGoal(BlockColor::Red, 100000)}, 1000);
    LevelPlayer player(*level, nullptr, 11);
    ASSERT_TRUE(player.RunUntilRest());
    std::int32_t longest = 0;
    for (int move = 0; move < 40; ++move) {
        services.sounds.clear();
        ASSERT_TRUE(player.Swipe(*player.BestMove()));
        ASSERT_TRUE(player.RunUntilRest());
        std::vector<int> chimes;
        for (auto& s : services.sounds)
            if (s.rfind("Match_chrom_", 0) == 0) chimes.push_back(std::stoi(s.substr(12)));
        // A booster moved by the swap may chime first with the last move's index.
        // A booster fired by a swipe makes no match pass of its own.
        auto first = std::find(chimes.begin(), chimes.end(), 1);
        if (first == chimes.end()) continue;
        chimes.erase(chimes.begin(), first);
        // New boosters repeat the chime of their pass; each pass is one step higher, up to 7.
        EXPECT_EQ(chimes.front(), 1);
        for (std::size_t i = 1; i < chimes.size(); ++i) {
            EXPECT_TRUE(chimes[i] == chimes[i - 1] || chimes[i] == std::min(chimes[i - 1] + 1, 7))
                << chimes[i - 1] << " then " << chimes[i];
        }
        longest = std::max<std::int32_t>(longest, chimes.back());
    }
    EXPECT_GT(longest, 1) << "three colours on an 8x8 board cascade now and then";
}

class Reshuffle : public Match3Test {
protected:
    // Builds the board and lets it come to rest, counting reshuffles from the start.
    void Start(const std::vector<std::string>& rows) {
        level = MakeLevel(rows, FourColours(), {ColourGoal(BlockColor::Red, 500)}, 50);
        FillViewData(view, *level);
        player = std::make_unique<LevelPlayer>(*level, &view, 2);
        reshuffles = player->GetBoard().OnReshuffle.Subscribe([this] { ++events; });
        EXPECT_TRUE(player->RunUntilRest());
    }
    // Starts the level, lays the rows' colours back (the start may have shuffled them), then
    // runs the reshuffle state on that board.
    BoardStates::ReshuffleState& Enter(const std::vector<std::string>& rows) {
        Start(rows);
        auto laid = LevelBuilder::FromRows(rows).Build();
        auto& board = player->GetBoard();
        for (auto& cell : *laid->cells)
            if (auto* want = cell->GetModule<BlockModule>())
                if (auto* block = board.CellAt(cell->position)->GetModule<BlockModule>()) block->Setup(want->blockType);
        events = 0;
        auto* machine = board.Machine();
        for (auto* s : machine->States())
            if (s->Name == "Board:Reshuffle") state = dynamic_cast<BoardStates::ReshuffleState*>(s);
        view.Calls().Clear();
        machine->ChangeState(state);
        return *state;
    }
    std::size_t Count(const std::string& prefix) {
        std::size_t n = 0;
        for (auto& c : view.Calls().calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    RecordingBoardView view;
    std::unique_ptr<BoardData> level;
    std::unique_ptr<LevelPlayer> player;
    BoardStates::ReshuffleState* state = nullptr;
    Platform::ScopedConnection reshuffles;
    int events = 0;
};

TEST_F(Reshuffle, ABoardWithAMoveIsLeftAlone) {
    Enter({"RGRC", "GRCP", "CPRG", "PRGC"});
    EXPECT_FALSE(state->Reshuffled());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Count("Block.Reshuffle"), 0u);
}

TEST_F(Reshuffle, ABoardWithoutAMoveShufflesOnceAndMovesEveryMovableBlock) {
    Enter({"RGCP", "GCPR", "CPRG", "PRGC"});
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Count("Block.Reshuffle"), 16u);
    EXPECT_TRUE(state->HasPossibleMatch());
}

TEST_F(Reshuffle, ALevelThatStartsWithoutAMoveIsShuffledBeforeTheFirstTurn) {
    Start({"RGCP", "GCPR", "CPRG", "PRGC"});
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Count("Block.Reshuffle"), 16u);
    EXPECT_TRUE(player->BestMove().has_value());
}

TEST_F(Reshuffle, AnOddBlockKeepsItsCell) {
    Enter({"RGCPR", "GCPRG", "CPRGC", "PRGCP", "RGCPR"});
    // 25 movable blocks: one attempt pairs off 24 of them.
    std::vector<BlockType> before;
    for (auto* c : state->Cells()) before.push_back(c->GetBlockType());
    std::vector<Cells::Modules::BlockModule*> blocks;
    for (auto* c : state->Cells()) blocks.push_back(c->GetModule<BlockModule>());
    state->ReShuffle();
    int kept = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        kept += state->Cells()[i]->GetModule<BlockModule>() == blocks[i];
    EXPECT_EQ(kept, 1);
}

TEST_F(Reshuffle, ABoardThatCanNeverHaveAMoveStillEnds) {
    // Two playable cells: no arrangement and no recolouring gives a move.
    auto& s = Enter({"R#", "G#"});
    for (int i = 0; i < 3 && player->GetBoard().Machine()->CurrentState() == &s; ++i)
        player->GetBoard().Update(LevelPlayer::FrameTime);
    EXPECT_NE(player->GetBoard().Machine()->CurrentState(), &s);
}

}  // namespace
}  // namespace Quillmoor::Match3
