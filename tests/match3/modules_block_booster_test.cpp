// Block and booster modules: clears and goal events, jumbo counts, coupons, line turns,
// rainbow memory, pointer routing and the booster lifecycle.

#include "behaviour_fixture.h"
#include "match3/boosters/booster.h"
#include "match3/states/match_state.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// Runs block and booster modules on tiny boards and checks their state, the static events they
// raise and the sounds they play. A test lays out modules with LevelBuilder, turns them into a
// board with Make, and then acts on them through At, a view's request events or the module itself.
// Board, view and sounds belong to the fixture, while events such as BaseModule::Cleared are
// static. Loops that build several boards therefore reset the statics at the start of each pass
// and drop the board at its end.
class ModulesTest : public BehaviourTest {};

TEST_F(ModulesTest, BlockClearRaisesTheGoalEventWithItsCouponStillOn) {
    struct Case {
        const char* name;
        BlockType type;
        bool ignoreBySquare;
        bool raises;
    };
    // A block with the ignore flag and a box both clear without raising the event, but all three
    // rows still end with the coupon and the flag off and the block held in ClearedBlock.
    const Case cases[] = {
        {"simple", LevelBuilder::Simple(BlockColor::Red), false, true},
        {"square-matched", LevelBuilder::Simple(BlockColor::Red), true, false},
        {"box", BlockType(BlockIDs::Box, BlockColor::None), false, false},
    };
    for (const auto& c : cases) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(1, 1);
        auto* block = b.Block(0, 0, c.type);
        Make(b);
        view.CreateCellView(At(0, 0));
        // Set after the view is created, because attaching a view takes the coupon off and the
        // event would then see none.
        block->SetCoupon(true);
        block->IgnoreQuestBySquareMatch = c.ignoreBySquare;
        std::vector<bool> couponAtEvent;
        // Records the coupon while the event runs, since the flag is already off once ClearBlock
        // returns. The cast holds because a block is the only module the builder placed.
        auto sub = BaseModule::Cleared().Subscribe([&](BaseModule* m) {
            couponAtEvent.push_back(static_cast<BlockModule*>(m)->HasCoupon);
        });
        // The checks below read the block through a raw pointer after the clear, so the test holds
        // its own reference.
        auto keep = block->shared_from_this();
        std::int32_t damage = 1;
        At(0, 0).Hit(HitType::Direct, 1);
        At(0, 0).ClearBlock(damage, HitType::Direct, nullptr);
        EXPECT_EQ(couponAtEvent.size(), c.raises ? 1u : 0u) << c.name;
        if (c.raises) {
            EXPECT_TRUE(couponAtEvent[0]) << c.name;
        }
        EXPECT_FALSE(block->HasCoupon) << c.name;
        EXPECT_FALSE(block->IgnoreQuestBySquareMatch) << c.name;
        EXPECT_EQ(block->hitPosition, Point(0, 0));
        EXPECT_EQ(At(0, 0).ClearedBlock.get(), block);
        board.reset();
    }
}

TEST_F(ModulesTest, JumboCountRules) {
    LevelBuilder b(1, 1);
    auto* block = b.Block(0, 0, LevelBuilder::Simple(BlockColor::Red));
    // Zero is lifted to a plain count of 1, and 25 is cut to the limit of 20.
    block->ApplyJumboCount(0);
    EXPECT_FALSE(block->IsJumbo);
    EXPECT_EQ(block->Count, 1);
    block->ApplyJumboCount(25);
    EXPECT_TRUE(block->IsJumbo);
    EXPECT_EQ(block->Count, 20);
    block->Setup(LevelBuilder::Simple(BlockColor::Red));
    EXPECT_FALSE(block->IsJumbo);
    EXPECT_EQ(block->Count, 1);
    // The jumbo flag does not follow from the count: here it is on while the count stays 1.
    // AddCount then takes 1 + 30 = 31 down to 20.
    block->SetJumbo();
    EXPECT_TRUE(block->IsJumbo);
    EXPECT_EQ(block->Count, 1);
    block->AddCount(30);
    EXPECT_EQ(block->Count, 20);
}

TEST_F(ModulesTest, AttachingAViewClearsTheCoupon) {
    LevelBuilder b(1, 1);
    auto* block = b.Block(0, 0, LevelBuilder::Simple(BlockColor::Red));
    block->SetCoupon(true);
    Make(b);
    view.CreateCellView(At(0, 0));
    EXPECT_FALSE(block->HasCoupon);
}

TEST_F(ModulesTest, LineBoosterTurnsOnlyOnAParallelHit) {
    struct Case {
        BoosterType booster, hit, after;
    };
    // A line hit along its own direction turns to the other one. A crossing line or a Cross hit
    // leaves it as it was, and the Square does not turn.
    const Case cases[] = {
        {BoosterType::Horizontal, BoosterType::Horizontal, BoosterType::Vertical},
        {BoosterType::Horizontal, BoosterType::Vertical, BoosterType::Horizontal},
        {BoosterType::Horizontal, BoosterType::Cross, BoosterType::Horizontal},
        {BoosterType::Vertical, BoosterType::Vertical, BoosterType::Horizontal},
        {BoosterType::Square, BoosterType::Horizontal, BoosterType::Square},
    };
    for (const auto& c : cases) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(3, 3);
        auto* booster = b.Booster(1, 1, c.booster);
        Make(b);
        booster->SetBoard(board.get());
        booster->SetLifecycleState(BoosterLifecycleState::Selected);
        // The hit type is passed separately from the hitter, so one horizontal booster can deliver
        // every kind of hit in the table.
        HorizontalBooster hitter(board.get(), Point(0, 1), 1);
        hitter.HitCell(&At(1, 1), c.hit, 1);
        EXPECT_EQ(booster->BoosterType, c.after) << ToString(c.booster) << " hit by " << ToString(c.hit);
        EXPECT_TRUE(At(1, 1).WasHitByBoosterChain);
        if (c.after != c.booster) {
            EXPECT_EQ(booster->LifecycleState, BoosterLifecycleState::Idle);
            EXPECT_EQ(services.sounds.back(), "BoosterApear");
        }
        board.reset();
    }
}

TEST_F(ModulesTest, RainbowRemembersTheRemovedBlockOrKeepsItsTarget) {
    LevelBuilder b(2, 1);
    b.Block(0, 0, LevelBuilder::Simple(BlockColor::Green));
    Make(b);
    // Taking the green block out this way leaves it as the cell's previous block, which SetData
    // uses for the rainbow's target when there is no current one.
    At(0, 0).RemoveBlockForBoosterPlacement();
    auto* rainbow = At(0, 0).AddModule<BoosterModule>();
    rainbow->SetBoard(board.get());
    rainbow->SetData(BoosterType::Rainbow, Point(0, 0), true, nullptr, true, true);
    EXPECT_EQ(rainbow->TargetBlockType, LevelBuilder::Simple(BlockColor::Green));
    EXPECT_EQ(services.sounds.back(), "RainbowAppear");
    // A cell with neither a current nor a previous coloured block leaves the target alone.
    rainbow->RememberRainbowTargetFrom(&At(1, 0));
    EXPECT_EQ(rainbow->TargetBlockType, LevelBuilder::Simple(BlockColor::Green));
}

TEST_F(ModulesTest, SquareIgnoresSwipesButNotPresses) {
    LevelBuilder b(2, 1);
    auto* square = b.Booster(0, 0, BoosterType::Square);
    auto* line = b.Booster(1, 0, BoosterType::Horizontal);
    Make(b);
    square->SetBoard(board.get());
    line->SetBoard(board.get());
    view.CreateCellView(At(0, 0));
    view.CreateCellView(At(1, 0));
    std::vector<std::string> got;
    auto s1 = Cells::Cell::BoosterSwapRequest().Subscribe([&](Point p, Direction) { got.push_back("swap" + p.ToString()); });
    auto s2 = Cells::Cell::BoosterPressRequest().Subscribe([&](Point p) { got.push_back("press" + p.ToString()); });
    square->BoosterView()->SwapRequest.Raise(Direction::Right);
    square->BoosterView()->PressRequest.Raise();
    line->BoosterView()->SwapRequest.Raise(Direction::Left);
    // A line accepts swaps, but once activation is pending its press is dropped. With the square's
    // swap dropped too, four raised requests leave two entries.
    line->SetLifecycleState(BoosterLifecycleState::PendingActivation);
    line->BoosterView()->PressRequest.Raise();
    EXPECT_EQ(got, (std::vector<std::string>{"press" + Point(0, 0).ToString(), "swap" + Point(1, 0).ToString()}));
}

TEST_F(ModulesTest, UnassignableBoosterTypesAreOutOfRange) {
    LevelBuilder b(1, 1);
    Make(b);
    auto* booster = At(0, 0).AddModule<BoosterModule>();
    // Each type throws instead of falling back to a default, and the module is left without a
    // behaviour.
    for (auto type : {BoosterType::None, BoosterType::Hammer, static_cast<BoosterType>(9)}) {
        EXPECT_THROW(booster->AssignBoosterType(type, Point(0, 0), false), std::out_of_range);
    }
    EXPECT_EQ(booster->Behaviour(), nullptr);
}

TEST_F(ModulesTest, BoosterClearRunsItsLifecycleWithItsSounds) {
    LevelBuilder b(3, 1);
    auto* booster = b.Booster(1, 0, BoosterType::Horizontal);
    Make(b);
    booster->SetBoard(board.get());
    view.CreateCellView(At(1, 0));
    // Manual mode holds view completions back until CompleteAll, which lets the test see the
    // ResolvingEffects state between start and end.
    view.Queue().SetMode(CompletionMode::Manual);
    BoardStates::MatchState::AudioChromIndex = 3;
    auto keep = booster->shared_from_this();
    std::vector<BaseModule*> finished;
    std::int32_t damage = 0;
    // With no damage the completion runs at once and receives nullptr, so a caller is not left
    // waiting.
    booster->Clear(At(1, 0), damage, HitType::Direct, [&](BaseModule* m) { finished.push_back(m); });
    ASSERT_EQ(finished, std::vector<BaseModule*>{nullptr}) << "zero damage leaves the booster";
    EXPECT_EQ(booster->LifecycleState, BoosterLifecycleState::Idle);
    finished.clear();
    damage = 1;
    booster->Clear(At(1, 0), damage, HitType::Direct, [&](BaseModule* m) { finished.push_back(m); });
    EXPECT_EQ(booster->LifecycleState, BoosterLifecycleState::ResolvingEffects);
    EXPECT_TRUE(booster->IsActive);
    EXPECT_EQ(board->MatchInfos().size(), 1u);
    EXPECT_EQ(services.sounds, std::vector<std::string>{"LaiserBusterAction"});
    EXPECT_TRUE(finished.empty());
    view.Queue().CompleteAll();
    EXPECT_EQ(booster->LifecycleState, BoosterLifecycleState::Destroyed);
    EXPECT_EQ(finished, std::vector<BaseModule*>{booster});
    EXPECT_EQ(services.sounds.back(), "Match_chrom_3");
}

}  // namespace
}  // namespace Quillmoor::Match3
