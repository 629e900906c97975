// Goals and moves: counting cleared modules, the move budget, the warning and the result.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/restriction_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_state.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// maxCount is the limit that RequiredBlockType looks at; the default 0 leaves no room for the
// block, so such a goal is passed over there but still counts clears.
std::shared_ptr<View::QuestViewData> BlockGoal(const BlockType& t, std::int32_t count, std::int32_t maxCount = 0) {
    auto g = std::make_shared<View::BlockQuestView>();
    g->blockViewData = std::make_shared<View::BlockViewData>();
    g->blockViewData->blockType = t;
    g->count = count;
    g->MaxCount = maxCount;
    return g;
}

std::shared_ptr<View::QuestViewData> CellGoal(const char* name, std::int32_t count) {
    auto g = std::make_shared<View::CellQuestView>();
    g->tileName = name;
    g->count = count;
    return g;
}

class Quests : public Match3Test {
protected:
    // The goals and moves are written into the data before the board and the quest giver are built
    // from it. The listeners are added last, so results and reports hold only what is raised after
    // SetData.
    void Start(LevelBuilder b, std::vector<std::shared_ptr<View::QuestViewData>> goals, std::int32_t moves) {
        data = b.Build();
        data->questData.questDatas = std::move(goals);
        data->questData.totalMoves = moves;
        board = std::make_unique<Board>(*data, &view);
        QuestGiver::SetData(*board, &view, data->questData);
        finished = QuestGiver::OnFinished().Subscribe([this](const Match3Result& r) { results.push_back(r); });
        progress = QuestGiver::OnBlocksMatched().Subscribe([this](const MoveData& m) { reports.push_back(m); });
    }
    // Raises the swap state's enter event, the moment at which the quest giver decides a win or a
    // loss. Until a test calls this, met goals or spent moves give no result.
    static void Rest() { BoardStates::SwapState::EnterState().Raise(); }
    // Raises the shared clear event directly; the module need not sit in a cell, and the board is
    // left unchanged.
    static void ClearModule(BaseModule& m) { BaseModule::InvokeClearEvent(&m); }
    static std::shared_ptr<BlockModule> Block(const BlockType& t) {
        auto b = std::make_shared<BlockModule>();
        b->Setup(t);
        return b;
    }

    RecordingBoardView view;
    RecordingBoardServices services;
    std::unique_ptr<BoardData> data;
    std::unique_ptr<Board> board;
    std::vector<Match3Result> results;
    std::vector<MoveData> reports;
    // The listeners capture this fixture while the events are static, so the connections must end
    // with it. Declared after the vectors, they are destroyed before them.
    Platform::ScopedConnection finished, progress;
    BlockType red = LevelBuilder::Simple(BlockColor::Red);
};

// With no goals there is nothing left to collect, so the first rest wins with all 10 moves unused.
// The second rest must not add another result.
TEST_F(Quests, NoGoalsWinsAtTheFirstRest) {
    Start(LevelBuilder(1, 1), {}, 10);
    Rest();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].winStatus, WinStatus::Win);
    EXPECT_EQ(results[0].RemainingMoves, 10);
    Rest();
    EXPECT_EQ(results.size(), 1u) << "decided once";
}

// The only move is spent and the only goal met before the board rests. Both endings would fit
// then, and the win has to be chosen ahead of the loss for no moves.
TEST_F(Quests, TheLastMoveCanWin) {
    Start(LevelBuilder(1, 1), {BlockGoal(red, 1)}, 1);
    board->ReduceAMove();
    auto block = Block(red);
    ClearModule(*block);
    Rest();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].winStatus, WinStatus::Win);
    EXPECT_EQ(results[0].RemainingMoves, 0);
}

// One move goes from 1 to 0 with 2 red still open, so the rest is a loss. Granting 5 moves reopens
// the level and reports the new total at once, without waiting for a rest.
TEST_F(Quests, ALossCanBeDecidedAgainAfterGrantedMoves) {
    Start(LevelBuilder(1, 1), {BlockGoal(red, 2)}, 1);
    board->ReduceAMove();
    Rest();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].winStatus, WinStatus::Lose);
    EXPECT_TRUE(QuestGiver::IsFinished());
    board->AddMoves(5);
    EXPECT_FALSE(QuestGiver::IsFinished());
    EXPECT_EQ(reports.back().RemainingMoves, 5);
    Rest();
    EXPECT_EQ(results.size(), 1u) << "moves left and goals open: nothing to decide";
    EXPECT_EQ(results[0].RemainingQuests->at(0).count, 2);
}

// The warning belongs to the step onto 5: 6 to 5 warns, 5 to 4 does not. Adding 2 brings the count
// back to 6, so the next step onto 5 warns again.
TEST_F(Quests, WarnsOnceWhenFiveMovesAreLeft) {
    Start(LevelBuilder(1, 1), {BlockGoal(red, 9)}, 6);
    board->ReduceAMove();
    board->ReduceAMove();
    EXPECT_EQ(services.effects, std::vector<std::string>{"move-warning"});
    EXPECT_EQ(services.sounds, std::vector<std::string>{"5MovesLeft"});
    // The effect is given back only when it completes, so the release is checked after this call.
    services.CompleteEffects();
    EXPECT_EQ(services.released, 1u);
    board->AddMoves(2);
    board->ReduceAMove();
    board->ReduceAMove();
    EXPECT_EQ(services.effects.size(), 2u) << "warned again after crossing 5 once more";
}

// A jumbo of 4 counts as four blocks for both goals: 3 minus 4 stops at 0, and 5 minus 4 leaves 1.
// The coupon counts once for the block, not four times.
TEST_F(Quests, CountsJumboBlocksCouponsAndNeverGoesBelowZero) {
    Start(LevelBuilder(1, 1), {BlockGoal(red, 3), BlockGoal(red, 5)}, 10);
    auto jumbo = Block(red);
    jumbo->ApplyJumboCount(4);
    jumbo->HasCoupon = true;
    ClearModule(*jumbo);
    EXPECT_EQ(QuestGiver::QuestData()[0].count, 0);
    EXPECT_EQ(QuestGiver::QuestData()[1].count, 1) << "every goal of the name counts";
    EXPECT_EQ(QuestGiver::Coupons(), 1);
    EXPECT_EQ(reports.back().TotalCoupons, 1);
    // Compares addresses: the report points to the board's own match list and not to a copy.
    EXPECT_EQ(reports.back().MatchInfos, &board->MatchInfos());
}

// Asking has a side effect. After the goal drops from 1 to 0, the first question still gets true
// and uses up that answer; the second gets false. An extra call to IsInQuest would therefore
// change what the next caller sees.
TEST_F(Quests, AFinishedGoalAnswersOnceMore) {
    Start(LevelBuilder(1, 1), {BlockGoal(red, 1), CellGoal("flower", 2)}, 10);
    EXPECT_TRUE(QuestGiver::IsInQuest("simple-red"));
    auto block = Block(red);
    ClearModule(*block);
    EXPECT_TRUE(QuestGiver::IsInQuest("simple-red"));
    EXPECT_FALSE(QuestGiver::IsInQuest("simple-red"));
    EXPECT_FALSE(QuestGiver::IsInQuest(""));

    // The flower goal is still open here, yet the module with the plain flower id is refused.
    // Clearing it under the id "flower-x" takes the goal from 2 to 1.
    auto flower = Block(BlockType("flower", BlockColor::None));
    EXPECT_FALSE(QuestGiver::IsInQuest(*flower)) << "the flower id never counts as a goal module";
    flower->id = "flower-x";
    ClearModule(*flower);
    EXPECT_EQ(QuestGiver::QuestData()[1].count, 1) << "a colourless flower counts for \"flower\"";
}

// The red goal comes first but has a maximum of 0, so the green one, with a maximum of 1 and no
// green block on the board, is returned.
TEST_F(Quests, RequiredBlockTypeSkipsGoalsWithoutRoom) {
    auto b = LevelBuilder::FromRows({"R."});
    Start(std::move(b), {BlockGoal(red, 3, 0), BlockGoal(LevelBuilder::Simple(BlockColor::Green), 3, 1)}, 10);
    EXPECT_EQ(QuestGiver::RequiredBlockType(), LevelBuilder::Simple(BlockColor::Green));
    EXPECT_EQ(QuestGiver::GetMaxCount("simple"), 0);
    EXPECT_EQ(QuestGiver::GetBlockTypeCountInBoard(red), 1);
}

// The wood is a goal and the candle is not, but the unlit candle at (2, 0) is still chosen. Once
// it is active, the choice falls to the wood at (0, 0), whose "wood1" matches the goal "wood".
TEST_F(Quests, SquareTargetPrefersAnUnlitCandle) {
    auto b = LevelBuilder::FromRows({"RRR"});
    b.Add<WoodIronModule>(0, 0)->Setup("wood1");
    b.Add<CandleModule>(2, 0)->Setup("candle");
    Start(std::move(b), {CellGoal("wood", 1)}, 10);
    EXPECT_EQ(QuestGiver::GetQuestPos(), Point(2, 0));
    board->CellAt(2, 0)->GetModule<CandleModule>()->active = true;
    EXPECT_EQ(QuestGiver::GetQuestPos(), Point(0, 0)) << "then wood that is a goal";
}

TEST_F(Quests, SquareTargetIsNoneWhenNothingIsLeft) {
    auto b = LevelBuilder::FromRows({"#"});
    Start(std::move(b), {}, 10);
    EXPECT_EQ(QuestGiver::GetQuestPos(), Point::None());
}

// After Dispose, a spent move and a cleared block leave the counters at 3 and 2. The fixture's own
// listener on OnFinished is dropped as well, so code that wants results later has to subscribe
// again.
TEST_F(Quests, DisposeUnhooksEverything) {
    Start(LevelBuilder(1, 1), {BlockGoal(red, 2)}, 3);
    QuestGiver::Dispose();
    board->ReduceAMove();
    auto block = Block(red);
    ClearModule(*block);
    EXPECT_EQ(QuestGiver::CurrentMoves(), 3);
    EXPECT_EQ(QuestGiver::QuestData()[0].count, 2);
    EXPECT_TRUE(QuestGiver::OnFinished().Empty());
    EXPECT_TRUE(BaseModule::Cleared().Empty());
}

}  // namespace
}  // namespace Quillmoor::Match3
