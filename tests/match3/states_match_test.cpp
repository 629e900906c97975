// The match pass of a move: which booster each shape makes and where, the rising chime, and
// the reshuffle that keeps a move on the board.

#include "match3/states/booster_states.h"
#include "match3/states/fall_state.h"
#include "states_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;
using Editor::LevelPlayer;

const std::vector<BlockColor> kFive{BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple,
                                    BlockColor::Yellow};

// Rows of a 6x4 board (top first): a filler that holds no line, no square and no move except
// what the red cells of `reds` ("x,y" pairs) make.
std::vector<std::string> Board6x4(const std::vector<Point>& reds) {
    const char fill[] = "GCPY";
    std::vector<std::string> rows(4, std::string(6, ' '));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) rows[static_cast<std::size_t>(3 - y)][static_cast<std::size_t>(x)] = fill[(x + 2 * y) % 4];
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
    std::vector<std::pair<Point, BoosterType>> made;
    for (int x = 0; x < 6; ++x)
        if (auto* b = player.GetBoard().CellAt(x, 0)->GetModule<BoosterModule>()) made.emplace_back(Point(x, 0), b->BoosterType);
    ASSERT_EQ(made.size(), 1u) << "boosters in the bottom row";
    EXPECT_EQ(made[0].second, p.expected);
    if (p.at) EXPECT_EQ(made[0].first, *p.at);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MergeTable,
    ::testing::Values(
        // A horizontal four makes the crossing (vertical) line booster at the swapped cell.
        MergeCase{"FourInARow", {{0, 0}, {1, 0}, {3, 0}, {2, 1}}, {2, 1}, Direction::Bottom, BoosterType::Vertical, Point(2, 0)},
        // Five: a rainbow at the third cell of the line, whichever cell was swapped.
        MergeCase{"Five", {{0, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}}, {1, 1}, Direction::Bottom, BoosterType::Rainbow, Point(2, 0)},
        // Six: at the fourth.
        MergeCase{"Six", {{0, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {1, 1}}, {1, 1}, Direction::Bottom, BoosterType::Rainbow,
                  Point(3, 0)},
        // An L of two threes: a cross at the corner.
        MergeCase{"L", {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {3, 0}}, {3, 0}, Direction::Left, BoosterType::Cross, Point(2, 0)},
        // A square with a fifth cell along its row: a bomb, no square booster.
        MergeCase{"SquarePlusOne", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 0}}, {3, 0}, Direction::Left, BoosterType::Bomb,
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SquareToBomb, NeedsAFullSquareAndACellBesideIt) {
    ResetMatch3Statics();
    auto level = LevelBuilder::FromRows({"RRRR", "RRRR", "RRRR"}).Build();
    Board board(*level, nullptr);
    auto cells = [&](std::vector<Point> ps) {
        std::vector<Cells::Cell*> out;
        for (auto p : ps) out.push_back(board.CellAt(p));
        return out;
    };
    using BoardStates::DetectBoosterState;
    EXPECT_TRUE(DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}})));
    EXPECT_TRUE(DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 2}, {1, 0}, {0, 0}, {1, 1}, {0, 1}})));
    EXPECT_FALSE(DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}})));
    EXPECT_FALSE(DetectBoosterState::ShouldConvertSquareToBomb(cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}})));
    board.Dispose();
    ResetMatch3Statics();
}

class MovesTest : public Match3Test {};

TEST_F(MovesTest, TheChimeRisesOverCascadesAndRestartsAfterTheNextSwap) {
    RecordingBoardServices services;
    auto level = MakeLevel(std::vector<std::string>(8, std::string(8, '.')), {BlockColor::Red, BlockColor::Green, BlockColor::Cyan},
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
        auto first = std::find(chimes.begin(), chimes.end(), 1);
        ASSERT_NE(first, chimes.end());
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
    // Builds the board, lets it come to rest, then runs the reshuffle state on it.
    BoardStates::ReshuffleState& Enter(const std::vector<std::string>& rows) {
        level = MakeLevel(rows, FourColours(), {ColourGoal(BlockColor::Red, 500)}, 50);
        FillViewData(view, *level);
        player = std::make_unique<LevelPlayer>(*level, &view, 2);
        EXPECT_TRUE(player->RunUntilRest());
        reshuffles = player->GetBoard().OnReshuffle.Subscribe([this] { ++events; });
        auto* machine = player->GetBoard().Machine();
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

TEST_F(Reshuffle, AnOddBlockKeepsItsCell) {
    Enter({"RGCPR", "GCPRG", "CPRGC", "PRGCP", "RGCPR"});
    // 25 movable blocks: one attempt pairs off 24 of them.
    std::vector<BlockType> before;
    for (auto* c : state->Cells()) before.push_back(c->GetBlockType());
    std::vector<Cells::Modules::BlockModule*> blocks;
    for (auto* c : state->Cells()) blocks.push_back(c->GetModule<BlockModule>());
    state->ReShuffle();
    int kept = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) kept += state->Cells()[i]->GetModule<BlockModule>() == blocks[i];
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
