// The activation queue: order, taps and double taps, chains, swaps, snapshots, execution.

#include "behaviour_fixture.h"
#include "match3/boosters/booster.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// Follows booster requests from a tap, a chain hit or a swap through the activation queue to their
// execution. The fixture replaces the service's clocks with two fields, so a test moves time and
// frames by hand. A test places boosters in the builder, makes the board, and only then fetches
// the service, which belongs to that board. Tests that loop over cases reset static state before
// each one and drop the board at its end.
class ActivationTest : public BehaviourTest {
protected:
    // Needs a board, so call it after Make. The clocks read the fixture's fields at the time they
    // are asked, so later changes to now and frame take effect without setting them again.
    BoosterActivationService& Service() {
        auto& s = board->BoosterActivation();
        s.SetClocks([this] { return now; }, [this] { return frame; });
        return s;
    }
    BoosterModule* Put(LevelBuilder& b, int x, int y, BoosterType type) { return b.Booster(x, y, type); }
    // Gives each booster module on the finished board a pointer to that board. Tests that fire
    // boosters or let them be hit call it after Make; those that only queue requests do without
    // it.
    void Bind() {
        for (int x = 0; x < board->Width(); ++x)
            for (int y = 0; y < board->Height(); ++y)
                if (auto* m = At(x, y).GetModule<BoosterModule>()) m->SetBoard(board.get());
    }
    // The starting value has no meaning of its own; the tap tests depend on the difference between
    // two taps.
    double now = 10.0;
    std::int64_t frame = 1;
};

TEST_F(ActivationTest, QueueFiresByBoardPosition) {
    LevelBuilder b(9, 9);
    Put(b, 5, 2, BoosterType::Horizontal);
    Put(b, 1, 7, BoosterType::Vertical);
    Make(b);
    auto& queue = Service().Queue();
    // (5,2) is queued first, yet (1,7) comes out first below, so the order of arrival does not
    // decide.
    EXPECT_TRUE(queue.TryEnqueue(&At(5, 2), BoosterType::Horizontal, BoosterActivationSource::Chain));
    EXPECT_TRUE(queue.TryEnqueue(&At(1, 7), BoosterType::Vertical, BoosterActivationSource::Chain));
    // A cell can wait in the queue once, whatever the source: this request comes from a tap and
    // the waiting one from a chain.
    EXPECT_FALSE(queue.TryEnqueue(&At(1, 7), BoosterType::Vertical, BoosterActivationSource::Tap)) << "already queued";
    EXPECT_FALSE(queue.TryEnqueue(&At(0, 0), BoosterType::Vertical, BoosterActivationSource::Tap)) << "no booster";
    // Input stays locked while requests are waiting, even though none has begun to run.
    EXPECT_TRUE(Service().IsInputLocked());
    EXPECT_EQ(queue.Dequeue()->Cell, &At(1, 7));
    EXPECT_EQ(queue.Dequeue()->Cell, &At(5, 2));
    EXPECT_EQ(queue.Dequeue(), nullptr);
}

TEST_F(ActivationTest, FirstTapSelectsSecondTapQueues) {
    LevelBuilder b(3, 1);
    auto* first = Put(b, 0, 0, BoosterType::Horizontal);
    auto* other = Put(b, 2, 0, BoosterType::Rainbow);
    Make(b);
    auto& s = Service();
    // The result tells whether the tap queued an activation. A first tap only selects, so it is
    // false.
    EXPECT_FALSE(s.HandleBoosterGridTap(&At(0, 0)));
    EXPECT_EQ(first->LifecycleState, BoosterLifecycleState::Selected);
    ++frame;
    // Tapping another booster moves the selection instead of firing, and the earlier booster goes
    // back to idle.
    EXPECT_FALSE(s.HandleBoosterGridTap(&At(2, 0)));
    EXPECT_EQ(first->LifecycleState, BoosterLifecycleState::Idle);
    EXPECT_EQ(s.SelectedCell(), &At(2, 0));
    ++frame;
    now += 5.0;  // however late
    // For a rainbow there is no time limit between the selecting tap and the firing one. Square
    // and jumbo differ, as their own test shows.
    EXPECT_TRUE(s.HandleBoosterGridTap(&At(2, 0)));
    EXPECT_EQ(other->LifecycleState, BoosterLifecycleState::PendingActivation);
    EXPECT_EQ(s.Queue().Pending().front()->Source, BoosterActivationSource::Tap);
}

TEST_F(ActivationTest, TwoTapsInOneFrameCountOnce) {
    LevelBuilder b(1, 1);
    Put(b, 0, 0, BoosterType::Cross);
    Make(b);
    auto& s = Service();
    EXPECT_FALSE(s.HandleBoosterGridTap(&At(0, 0)));
    // A repeated tap within one frame is dropped, so a touch that is reported twice cannot both
    // select and fire. The booster stays selected, and the tap in the next frame fires it.
    EXPECT_FALSE(s.HandleBoosterGridTap(&At(0, 0)));
    EXPECT_FALSE(s.Queue().HasPending());
    ++frame;
    EXPECT_TRUE(s.HandleBoosterGridTap(&At(0, 0)));
}

TEST_F(ActivationTest, SquareAndJumboFireOnlyOnADoubleTap) {
    struct Case {
        const char* name;
        bool jumbo;
        double gap;
        bool queued;
    };
    // A gap of 0.45 still counts as a double tap and 0.5 no longer does, for both kinds.
    const Case cases[] = {{"square 0.45", false, 0.45, true},
                          {"square 0.5", false, 0.5, false},
                          {"jumbo 0.45", true, 0.45, true},
                          {"jumbo 0.5", true, 0.5, false}};
    for (const auto& c : cases) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(2, 1);
        // A jumbo is not a booster module but a block with a raised count, here 4, and it has its
        // own tap handler.
        if (c.jumbo) b.Block(0, 0, LevelBuilder::Simple(BlockColor::Red))->ApplyJumboCount(4);
        else Put(b, 0, 0, BoosterType::Square);
        Make(b);
        auto& s = Service();
        auto tap = [&] { return c.jumbo ? s.HandleJumboGridTap(&At(0, 0)) : s.HandleBoosterGridTap(&At(0, 0)); };
        EXPECT_FALSE(tap()) << c.name;
        // Time carries on from case to case, which does no harm because every case starts with a
        // new board and a new first tap. The frame must advance too, or the second tap would be
        // dropped as a repeat.
        now += c.gap;
        ++frame;
        EXPECT_EQ(tap(), c.queued) << c.name;
        if (c.queued && c.jumbo) {
            // The queue knows a jumbo as a bomb, since the block itself has no booster type.
            EXPECT_EQ(s.Queue().Pending().front()->BoosterType, BoosterType::Bomb);
        }
        board.reset();
    }
}

TEST_F(ActivationTest, ChainHitsQueueButBoostersMadeThisPassDoNot) {
    LevelBuilder b(4, 1);
    Put(b, 1, 0, BoosterType::Vertical);
    Put(b, 3, 0, BoosterType::Vertical);
    Make(b);
    Bind();
    auto& s = Service();
    // The pass must be open before a booster is registered as made in it.
    s.BeginResolutionPass();
    s.RegisterCreatedBooster(At(3, 0));
    // The blast runs along the whole row and hits both boosters. Only the one at (1,0) is queued;
    // the one at (3,0) was made in this pass and must wait.
    HorizontalBooster blast(board.get(), Point(0, 0), 1);
    blast.Activate();
    s.ScanAndEnqueueChainBoosters();
    ASSERT_EQ(s.Queue().Pending().size(), 1u);
    EXPECT_EQ(s.Queue().Pending()[0]->Cell, &At(1, 0));
    EXPECT_EQ(s.Queue().Pending()[0]->Source, BoosterActivationSource::Chain);
    // A plain match hit does not chain.
    At(3, 0).ClearFlags();
    // With the pass over, (3,0) no longer counts as newly made. What keeps it out of the queue now
    // is that the hit was made directly on the cell and not by a booster.
    s.EndResolutionPass();
    At(3, 0).Hit(HitType::Direct, 1);
    s.ScanAndEnqueueChainBoosters();
    EXPECT_FALSE(s.Queue().IsCellQueued(&At(3, 0)));
}

TEST_F(ActivationTest, PendingSwapFiresOnlyWhenTheSwapMatched) {
    for (bool matched : {false, true}) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(2, 1);
        Put(b, 0, 0, BoosterType::Horizontal);
        Make(b);
        auto& s = Service();
        s.RegisterSwapActivation(&At(0, 0));
        // An empty record is enough to stand for a match, because the flush asks whether the swap
        // matched and not which cells took part.
        if (matched) board->MatchInfos().push_back(MatchInfo{});
        s.FlushPendingSwapActivation();
        EXPECT_EQ(s.Queue().HasPending(), matched);
        // The pending cell is forgotten in both cases, so a swap without a match cannot fire its
        // booster at a later flush.
        EXPECT_EQ(s.PendingSwapActivationCell(), nullptr);
        board.reset();
    }
}

TEST_F(ActivationTest, SwappedBoosterDestroyedBeforeFiringStillFiresFromItsSnapshot) {
    LevelBuilder b = LevelBuilder::FromRows({"W.GRG"});
    Make(b);
    Bind();
    auto* rainbow = At(0, 0).GetModule<BoosterModule>();
    // The target is set before queueing, because the request must carry it once the module is
    // gone.
    rainbow->TargetBlockType = LevelBuilder::Simple(BlockColor::Green);
    auto& s = Service();
    s.EnqueueSwapActivation(&At(0, 0));
    ASSERT_TRUE(s.Queue().HasPending());
    // The swap's own match takes the booster away before the queue reaches it.
    auto gone = At(0, 0).RemoveModule<BoosterModule>();
    gone->SetLifecycleState(BoosterLifecycleState::Destroyed);
    // The request is still valid although its cell holds no booster any more: a swap request fires
    // from what was saved when it was queued.
    auto request = s.DequeueNextValid();
    ASSERT_NE(request, nullptr);
    int calls = 0;
    s.ExecuteQueuedActivation(request, [&](Cells::Cell* c) {
        ++calls;
        EXPECT_EQ(c, &At(0, 0));
    });
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(board->MatchInfos().size(), 1u);
    // The greens at x 2 and x 4 are hit. The red at x 3 is not, and the rainbow's own cell is not
    // listed.
    EXPECT_EQ(board->MatchInfos()[0].MatchedCells.size(), 2u) << "both greens";
    EXPECT_FALSE(s.IsInputLocked());
}

TEST_F(ActivationTest, ExecuteAlwaysCallsBackOnce) {
    for (auto mode : {CompletionMode::Immediate, CompletionMode::NextFrame}) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(3, 1);
        Put(b, 1, 0, BoosterType::Horizontal);
        view.Queue().SetMode(mode);
        Make(b);
        Bind();
        view.CreateCellView(At(1, 0));
        auto& s = Service();
        int calls = 0;
        // A null request still completes, at once and with a null cell, so whoever waits for the
        // callback is not left hanging.
        s.ExecuteQueuedActivation(nullptr, [&](Cells::Cell* c) {
            ++calls;
            EXPECT_EQ(c, nullptr);
        });
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(s.Queue().TryEnqueue(&At(1, 0), BoosterType::Horizontal, BoosterActivationSource::Tap));
        auto request = s.DequeueNextValid();
        s.ExecuteQueuedActivation(request, [&](Cells::Cell*) { ++calls; });
        // In the delayed mode this runs the completion that is waiting. In the immediate mode the
        // callback has already run, and the count must still be 2 and not 3.
        view.Queue().AdvanceFrame();
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(At(1, 0).Contains<BoosterModule>());
        EXPECT_FALSE(s.IsProcessing());
        // Its booster is gone now: a stale tap request fires nothing but still completes.
        s.ExecuteQueuedActivation(request, [&](Cells::Cell*) { ++calls; });
        EXPECT_EQ(calls, 3);
        board.reset();
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
