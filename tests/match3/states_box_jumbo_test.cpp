// Boxes and jumbo blocks in the match pass: matched boxes gather in one cell and only that box
// opens; a jumbo block taken by a match, or tapped twice, blows up its surroundings.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "match3/views/i_grid_click_detector.h"
#include "states_fixture.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;
using Editor::LevelPlayer;

const BlockType kBox(BlockIDs::Box, BlockColor::None);

// A level from rows (top first) with no spawners, so nothing new comes in to blur what was
// cleared; every colour the rows use is a level kind.
std::unique_ptr<BoardData> Level(const std::vector<std::string>& rows, std::optional<Point> jumbo = {}) {
    auto builder = LevelBuilder::FromRows(rows);
    if (jumbo) builder.At(jumbo->x, jumbo->y).GetModule<BlockModule>()->ApplyJumboCount(3);
    auto data = builder.Build();
    for (auto c : {BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple, BlockColor::Yellow,
                   BlockColor::Orange})
        data->blockTypes.push_back(ViewEntry(LevelBuilder::Simple(c)));
    data->questData.questDatas = {ColourGoal(BlockColor::Red, 100)};
    data->questData.totalMoves = 20;
    return data;
}

std::int32_t CountOf(Board& board, const BlockType& t) {
    std::int32_t n = 0;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y)
            if (auto* b = board.CellAt(x, y)->GetModule<BlockModule>(); b && b->blockType == t) ++n;
    return n;
}

class BoxJumboTest : public Match3Test {
protected:
    void Play(BoardData& level) {
        FillViewData(view, level);
        player = std::make_unique<LevelPlayer>(level, &view, 3);
        // The states the machine passes through, in order.
        player->beforeFrame = [this] {
            auto* s = player->GetBoard().Machine()->CurrentState();
            if (s && (states.empty() || states.back() != s->Name)) states.push_back(s->Name);
        };
        ASSERT_TRUE(player->RunUntilRest());
        view.Calls().Clear();
        states.clear();
    }
    Board& GetBoard() { return player->GetBoard(); }

    RecordingBoardServices services;
    RecordingBoardView view;
    std::unique_ptr<LevelPlayer> player;
    std::vector<std::string> states;
};

TEST_F(BoxJumboTest, ThreeMatchedBoxesGatherInTheOriginAndOnlyItsBoxOpens) {
    // Swapping the box at (2,1) down lines up three boxes on the floor; (2,0) is the swapped cell.
    auto level = Level({"GCPGY", "CPBCY", "BBGPC"});
    auto box = ViewEntry(kBox);
    box->nestedBlockType = ViewEntry(LevelBuilder::Simple(BlockColor::Orange));
    level->blockTypes.push_back(box);
    Play(*level);
    ASSERT_EQ(CountOf(GetBoard(), LevelBuilder::Simple(BlockColor::Orange)), 0);

    ASSERT_TRUE(player->Swipe({Point(2, 1), Direction::Bottom}));
    ASSERT_TRUE(player->RunUntilRest());
    EXPECT_EQ(view.Calls().Count("Block.SetMergeIntoOther"), 2u) << "the two other boxes slide into the origin";
    EXPECT_EQ(view.Calls().Count("Block.MoveTo(2,0)"), 3u) << "the swap, then the two slides";
    EXPECT_EQ(CountOf(GetBoard(), kBox), 0);
    EXPECT_EQ(CountOf(GetBoard(), LevelBuilder::Simple(BlockColor::Orange)), 1) << "only the origin's box opens";
}

// The jumbo red block at (1,0) joins a floor line when (2,1) swaps down; the orange block at
// (1,2) is two steps from it, out of reach of the match.
const std::vector<std::string> kJumboRows{"CPGCP", "GOCPG", "PGRCC", "RRGPY"};

TEST_F(BoxJumboTest, AMatchedJumboBlastsAfterTheClearAndTheClearCycleRunsAgain) {
    auto level = Level(kJumboRows, Point(1, 0));
    Play(*level);
    ASSERT_TRUE(GetBoard().CellAt(1, 0)->GetModule<BlockModule>()->IsJumbo);

    ASSERT_TRUE(player->Swipe({Point(2, 1), Direction::Bottom}));
    ASSERT_TRUE(player->RunUntilRest());
    EXPECT_TRUE(view.Calls().Has("Board.PlayEffect(1,0)simple-red-jumbo"));
    EXPECT_EQ(CountOf(GetBoard(), LevelBuilder::Simple(BlockColor::Orange)), 0) << "the blast reached (1,2)";
    // After the post-clear step the machine goes back to the flower and clear states, and only
    // then on to the boosters.
    auto post = std::find(states.begin(), states.end(), "Board:Post Clear");
    ASSERT_NE(post, states.end());
    const std::vector<std::string> again{"Board:Flower", "Board:Clear", "Board:Lock State", "Board:Post Clear"};
    EXPECT_TRUE(std::equal(again.begin(), again.end(), post + 1, std::min(post + 1 + 4, states.end())))
        << ::testing::PrintToString(states);
    auto hit = std::find(states.begin(), states.end(), "Board:Hit Boosters");
    EXPECT_GT(hit - states.begin(), post + 4 - states.begin());
}

TEST_F(BoxJumboTest, TwoTapsOnAJumboFireItFromTheBoardAndUseAMove) {
    auto level = Level(kJumboRows, Point(1, 0));
    Play(*level);
    const auto moves = QuestGiver::CurrentMoves();

    auto tap = [&] {
        View::IGridClickDetector::RaiseClick(Point(1, 0));
        GetBoard().Update(LevelPlayer::FrameTime);  // the swap state takes the tap's verdict
        ASSERT_TRUE(player->RunUntilRest());
    };
    tap();
    EXPECT_EQ(QuestGiver::CurrentMoves(), moves) << "one tap only arms it";
    EXPECT_TRUE(GetBoard().CellAt(1, 0)->GetModule<BlockModule>()->IsJumbo);

    tap();
    EXPECT_EQ(QuestGiver::CurrentMoves(), moves - 1);
    EXPECT_EQ(CountOf(GetBoard(), LevelBuilder::Simple(BlockColor::Orange)), 0) << "the blast reached (1,2)";
}

}  // namespace
}  // namespace Quillmoor::Match3
