// Gravity: flows, straight and diagonal refills, booster drops, spawning, determinism.

#include "behaviour_fixture.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;

class GravityTest : public BehaviourTest {};

TEST_F(GravityTest, ColumnRefillsOneBlockPerWaveIntoTheLowestGap) {
    // Column 0 under a spawner: rows 4 and 3 hold blocks, rows 2..0 are empty.
    LevelBuilder b(2, 6);
    SpawnersOnTop(b, 6, {0});
    b.Hole(1, 5);
    b.Block(0, 4, LevelBuilder::Simple(BlockColor::Red));
    b.Block(0, 3, LevelBuilder::Simple(BlockColor::Green));
    for (int y = 0; y < 5; ++y) b.Hole(1, y);
    view.Queue().SetMode(CompletionMode::Manual);
    Make(b);
    for (int y = 0; y < 6; ++y) view.CreateCellView(At(0, y));
    board->CreateNewBoardFlow();
    auto& fall = board->GetFallBehaviour();
    fall.Fall();
    // Wave 1: the lower block drops straight across the gap to row 0.
    EXPECT_EQ(At(0, 0).GetBlockType(), LevelBuilder::Simple(BlockColor::Green));
    EXPECT_FALSE(At(0, 3).HasTileOccupant());
    EXPECT_EQ(fall.PendingFalls(), 1);
    view.Queue().CompleteNext();
    // Wave 2 moved the upper block into row 1; no new block yet.
    EXPECT_EQ(At(0, 1).GetBlockType(), LevelBuilder::Simple(BlockColor::Red));
    EXPECT_FALSE(At(0, 4).HasTileOccupant());
    EXPECT_FALSE(At(0, 5).HasTileOccupant());
    // Only once nothing of the column stands above a gap does the spawner put a block on top.
    view.Queue().CompleteNext();
    EXPECT_TRUE(At(0, 4).HasTileOccupant());
    EXPECT_FALSE(At(0, 2).HasTileOccupant());
    while (view.Queue().CompleteNext()) {
    }
    EXPECT_TRUE(fall.IsFinished());
    for (int y = 0; y < 5; ++y) EXPECT_TRUE(At(0, y).HasTileOccupant()) << y;
}

TEST_F(GravityTest, CellUnderAWallIsFedDiagonallyOnlyWithoutAStraightFall) {
    // Column 1 is cut by a wall under row 2, so (1,1) and (1,0) hang from column 0's flow.
    LevelBuilder b(2, 4);
    SpawnersOnTop(b, 4, {0, 1});
    b.Lock<RestrictionModule>(1, 2, ActionType::Move, Direction::Bottom);
    b.Block(1, 2, LevelBuilder::Simple(BlockColor::Red));
    b.Block(0, 2, LevelBuilder::Simple(BlockColor::Green));
    b.Block(0, 1, LevelBuilder::Simple(BlockColor::Cyan));
    view.Queue().SetMode(CompletionMode::Manual);
    Make(b);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 4; ++y) view.CreateCellView(At(x, y));
    board->CreateNewBoardFlow();
    auto* flow = At(1, 1).flow;
    ASSERT_NE(flow, nullptr);
    ASSERT_EQ(flow->Incommings.size(), 1u);
    EXPECT_EQ(flow->Incommings[0].first, &At(0, 2));
    board->GetFallBehaviour().Fall();
    // Three waves of straight falls in column 0 (two blocks, then a spawned one) come first.
    for (int wave = 0; wave < 3; ++wave) {
        EXPECT_FALSE(At(1, 1).HasTileOccupant()) << "wave " << wave;
        ASSERT_TRUE(view.Queue().CompleteNext());
    }
    EXPECT_TRUE(At(1, 1).HasTileOccupant()) << "the first wave without a straight fall slides diagonally";
    EXPECT_FALSE(At(0, 2).HasTileOccupant());
    view.Queue().CompleteAll();
    EXPECT_TRUE(board->GetFallBehaviour().IsFinished());
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_TRUE(At(x, y).HasTileOccupant()) << x << "," << y;
}

TEST_F(GravityTest, IronWallsClosingACornerStopADiagonalSlide) {
    struct Case {
        const char* name;
        Direction receiverWall;
        Direction besideWall;
        bool refused;
    };
    const Case cases[] = {
        {"open corner", Direction::None, Direction::None, false},
        {"top of receiver and of the cell beside", Direction::Top, Direction::Top, true},
        {"top of receiver only", Direction::Top, Direction::None, false},
    };
    for (const auto& c : cases) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(2, 2);
        // Provider (0,1) is top-left of the receiver (1,0); B is (0,0) beside the receiver.
        if (c.receiverWall != Direction::None) b.Lock<IronWallModule>(1, 0, ActionType::Move, c.receiverWall);
        if (c.besideWall != Direction::None) b.Lock<IronWallModule>(0, 0, ActionType::Move, c.besideWall);
        Make(b);
        EXPECT_EQ(board->GetBoardFlow()->CanTradeBlock(&At(0, 1), &At(1, 0)), !c.refused) << c.name;
        board.reset();
    }
}

// The graph a fall keeps must be the one a rebuild would make, colours and cell links included;
// a lock that changes in place is a change of shape.
TEST_F(GravityTest, AFallKeepsTheFlowGraphOnlyWhileTheShapeStays) {
    LevelBuilder b(3, 5);
    SpawnersOnTop(b, 5, {0, 1, 2});
    auto* wall = b.Lock<RestrictionModule>(1, 2, ActionType::Move, Direction::Bottom);
    Make(b);
    auto describe = [&] {
        std::string out = std::to_string(Flow::colorIndex) + "|";
        for (Flow* f : board->GetBoardFlow()->GetFlows()) {
            const auto c = f->Color();
            out += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ":";
            for (auto* cell : f->Cells) out += cell->position.ToString() + (cell->flow == f ? "" : "!");
            for (auto& in : f->Incommings) out += "<" + in.first->position.ToString() + in.second->position.ToString();
            out += "+" + std::to_string(f->subFlows.size()) + ";";
        }
        return out;
    };
    auto rebuilt = [&](std::int32_t colorIndex) {
        Flow::colorIndex = colorIndex;
        board->CreateNewBoardFlow();
        return describe();
    };
    const std::int32_t start = Flow::colorIndex;
    BoardFlow* kept = board->GetBoardFlow();
    board->RefreshBoardFlow();
    EXPECT_EQ(board->GetBoardFlow(), kept);
    const std::string reused = describe();
    EXPECT_EQ(reused, rebuilt(start));

    // The wall's lock is lifted without taking the module away: column 1 becomes one flow.
    const std::string walled = describe();
    wall = At(1, 2).GetModule<RestrictionModule>();
    ASSERT_NE(wall, nullptr);
    wall->Restriction->locks->clear();
    const std::int32_t before = Flow::colorIndex;
    kept = board->GetBoardFlow();
    board->RefreshBoardFlow();
    EXPECT_NE(board->GetBoardFlow(), kept);
    const std::string open = describe();
    EXPECT_NE(open, walled);
    EXPECT_EQ(open, rebuilt(before));
}

TEST_F(GravityTest, BoosterDropsBeforeBlocksAndLeavesItsQueuedActivation) {
    LevelBuilder b(1, 4);
    SpawnersOnTop(b, 4, {0});
    b.Booster(0, 2, BoosterType::Horizontal);
    Make(b);
    auto& activation = board->BoosterActivation();
    ASSERT_TRUE(activation.Queue().TryEnqueue(&At(0, 2), BoosterType::Horizontal, BoosterActivationSource::Tap));
    At(0, 2).GetModule<BoosterModule>()->SetBoard(board.get());
    view.Queue().SetMode(CompletionMode::Manual);
    board->CreateNewBoardFlow();
    board->GetFallBehaviour().Fall();
    // The booster is at the bottom at once; the block wave has only started.
    EXPECT_TRUE(At(0, 0).Contains<BoosterModule>());
    EXPECT_EQ(At(0, 0).GetModule<BoosterModule>()->LifecycleState, BoosterLifecycleState::Idle);
    EXPECT_FALSE(activation.Queue().HasPending());
    EXPECT_FALSE(activation.Queue().IsCellQueued(&At(0, 2)));
    view.Queue().CompleteAll();
    EXPECT_TRUE(board->GetFallBehaviour().IsFinished());
    EXPECT_TRUE(At(0, 1).Contains<BlockModule>());
    EXPECT_TRUE(At(0, 2).Contains<BlockModule>());
}

}  // namespace

// Determinism: the same seed, level and calls give the same board whether the views complete
// at once or on later frames.
class GravityDeterminism : public BehaviourTest {
protected:
    std::string Run(CompletionMode mode) {
        Quillmoor::Testing::ResetAllStatics();
        board.reset();
        view.Queue().SetMode(mode);
        LevelBuilder b(6, 7);
        SpawnersOnTop(b, 7, {0, 1, 2, 4, 5});  // column 3 is fed only diagonally
        b.Lock<Cells::Modules::GlassModule>(2, 3, ActionType::Move, Direction::All);
        Make(b, FourColours(), 1234);
        board->GetCreateBehaviour().CreateBoard(nullptr);
        for (int round = 0; round < 200 && view.Queue().Pending(); ++round) view.Queue().AdvanceFrame();
        // Empty two columns partly and refill.
        for (auto p : {Cells::Point(0, 0), Cells::Point(0, 1), Cells::Point(3, 2), Cells::Point(4, 5)})
            if (auto block = At(p.x, p.y).RemoveBlock()) block->Dispose();
        board->CreateNewBoardFlow();
        board->GetFallBehaviour().Fall();
        for (int round = 0; round < 500 && !board->GetFallBehaviour().IsFinished(); ++round) view.Queue().AdvanceFrame();
        EXPECT_TRUE(board->GetFallBehaviour().IsFinished());
        return Dump();
    }
};

TEST_F(GravityDeterminism, ImmediateAndDeferredViewsGiveTheSameBoard) {
    const std::string immediate = Run(CompletionMode::Immediate);
    const std::string deferred = Run(CompletionMode::NextFrame);
    EXPECT_EQ(immediate, deferred);
    EXPECT_EQ(immediate, Run(CompletionMode::Immediate));
    // Only the cells nothing feeds stay empty: column 3's top and the glass cell that refuses falls.
    EXPECT_EQ(std::count(immediate.begin(), immediate.end(), '.'), 2) << immediate;
}

}  // namespace Quillmoor::Match3
