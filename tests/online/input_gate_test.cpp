// The input gate: which drags and taps on the online board become swap and tap commands.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "input_test_support.h"
#include "match3/views/i_grid_click_detector.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {
namespace {

using Match3::Direction;
using Match3::Cells::Point;
using Match3::Cells::Modules::BoosterModule;
using Match3::Cells::Modules::BoosterPointerRoutingBridge;
using Detector = Match3::View::IGridClickDetector;

// Fixture for the gate's rules. Moves enter by direct calls to the gate, by the grid detector's
// static press and release events, or by the booster bridge; Listen records what the gate raises
// from them. A raised move also becomes a pending command that closes the gate, so a test must
// call Settle before it tries the next one.
class InputGate : public Testing::InputFixture {
protected:
    // The moves the gate raised.
    struct Raised {
        // One entry per swap, in the order from x, from y, to x, to y.
        std::vector<std::vector<std::int32_t>> swaps;
        std::vector<Point> taps;
    };
    // The connections are kept in members because a dropped ScopedConnection unsubscribes; as
    // locals they would end with this call.
    void Listen() {
        swaps = Gate().SwapRequested.Subscribe([this](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
            raised.swaps.push_back({a, b, c, d});
        });
        taps = Gate().TapRequested.Subscribe([this](std::int32_t x, std::int32_t y) { raised.taps.emplace_back(x, y); });
    }
    // The session made a command of the last raised move: a newer snapshot (my turn) settles it
    // and reopens input.
    void Settle() { Send(Testing::Snapshot(++version)); }
    // The press picks the cell and the release carries the whole offset of the finger, so the gate
    // decides between tap, swap and nothing only at the release.
    void Drag(Point at, float dx, float dy) {
        Detector::RaiseClick(at);
        Detector::RaisePointerReleased(dx, dy);
    }
    Raised raised;
    // Starts at the fixture's version. Settle increments it before use, so the first snapshot is
    // 6: one with an equal version would not end the pending command.
    std::int32_t version = 5;
    Platform::ScopedConnection swaps, taps;
};

TEST_F(InputGate, EachDirectionTargetsItsNeighbourAndOthersDoNothing) {
    Listen();
    const struct {
        Direction direction;
        std::vector<std::int32_t> swap;
    } rows[] = {{Direction::Top, {3, 3, 3, 4}},
                {Direction::Left, {3, 3, 2, 3}},
                {Direction::Bottom, {3, 3, 3, 2}},
                {Direction::Right, {3, 3, 4, 3}}};
    // Rows grow upwards, so Top from (3, 3) gives (3, 4) and Bottom gives (3, 2).
    for (const auto& row : rows) {
        raised = {};
        Gate().NotifySwap(board->GetCell(3, 3), row.direction);
        ASSERT_EQ(raised.swaps.size(), 1u) << static_cast<int>(row.direction);
        EXPECT_EQ(raised.swaps[0], row.swap);
        // Without this the first row's command would still be pending and the second row would
        // meet a closed gate.
        Settle();
    }
    raised = {};
    // These values name no single neighbour. They are dropped silently, in contrast to a real
    // direction with a bad target, which plays the wrong-switch sound.
    for (Direction d : {Direction::None, Direction::Center, Direction::All})
        Gate().NotifySwap(board->GetCell(3, 3), d);
    EXPECT_TRUE(raised.swaps.empty());
    EXPECT_EQ(Wrong(), 0u) << "no direction is no refused swap";
}

TEST_F(InputGate, RefusedSwapsPlayWrongSwitchAndRaiseNothing) {
    Listen();
    // The mask is a list of columns, read as mask[x][y]. Only column 6 is false, which serves both
    // the row that enters it from (5, 2) and the one that leaves it from (6, 2).
    Json mask = Json::array();
    for (int x = 0; x < 8; ++x) {
        Json column = Json::array();
        for (int y = 0; y < 8; ++y) column.push_back(x != 6);
        mask.push_back(column);
    }
    Gate().SetPlayableMask(&mask, 8, 8);
    // Empties the cell above (1, 4), the target of the empty-cell row below.
    board->GetCell(1, 5)->RemoveBlock();
    Booster(4, 4, "square");
    const struct {
        const char* what;
        Point from;
        Direction direction;
    } rows[] = {{"off the left edge", {0, 2}, Direction::Left},
                {"off the top", {2, 7}, Direction::Top},
                {"onto an unplayable column", {5, 2}, Direction::Right},
                {"from an unplayable column", {6, 2}, Direction::Left},
                {"onto an empty cell", {1, 4}, Direction::Top},
                {"onto a square booster", {4, 3}, Direction::Top},
                {"a square booster itself", {4, 4}, Direction::Right}};
    for (const auto& row : rows) {
        // Cleared for each row so that exactly one sound belongs to it. No Settle is needed here,
        // since a refused swap makes no command and leaves the gate open.
        Sounds().clear();
        Gate().NotifySwap(board->GetCell(row.from), row.direction);
        EXPECT_EQ(Wrong(), 1u) << row.what;
    }
    EXPECT_TRUE(raised.swaps.empty());
    EXPECT_TRUE(network->sent.empty());
    // The check alone, called directly: it answers whether the pair may swap and raises no move,
    // so several pairs can be tried in a row.
    EXPECT_TRUE(Gate().TryValidateSwapTarget(2, 2, 2, 3)) << "block to block";
    Booster(2, 2, "vertical");
    Booster(2, 3, "horizontal");
    EXPECT_TRUE(Gate().TryValidateSwapTarget(2, 2, 2, 3)) << "booster to booster";
    EXPECT_TRUE(Gate().TryValidateSwapTarget(2, 1, 2, 2)) << "block to booster";
}

TEST_F(InputGate, ABoosterDragOfFifteenUnitsIsATapAndOfSixteenASwap) {
    Listen();
    Booster(3, 3, "vertical");
    auto* booster = board->GetCell(3, 3)->GetModule<BoosterModule>();
    // An offset of 15 is still a tap. The first tap on a directional booster selects it and raises
    // nothing.
    Drag({3, 3}, 15, 0);
    EXPECT_TRUE(raised.swaps.empty());
    EXPECT_EQ(booster->LifecycleState,
              Match3::Cells::Modules::BoosterLifecycleState::Selected)
        << "a first tap selects a directional booster";
    // One unit more makes it a swap to the right, from (3, 3) to (4, 3). The booster pointer stays
    // valid because the swap moves the module rather than replacing it.
    Drag({3, 3}, 16, 0);
    ASSERT_EQ(raised.swaps.size(), 1u);
    EXPECT_EQ(raised.swaps[0], (std::vector<std::int32_t>{3, 3, 4, 3}));
    EXPECT_EQ(booster->LifecycleState,
              Match3::Cells::Modules::BoosterLifecycleState::Idle)
        << "a swap forgets the selection";
    Settle();

    // A square booster never swaps: a long drag on it is nothing.
    Booster(5, 5, "square");
    // The gate was just reopened, so the unchanged count comes from the square booster itself. No
    // sound either, while the same move passed straight to NotifySwap is refused aloud.
    Drag({5, 5}, 0, 40);
    EXPECT_EQ(raised.swaps.size(), 1u);
    EXPECT_EQ(Wrong(), 0u);
}

TEST_F(InputGate, WhileAGridPressIsHeldTheBridgeIsIgnoredAndTheReleaseDecides) {
    Listen();
    Booster(3, 3, "horizontal");
    auto* booster = board->GetCell(3, 3)->GetModule<BoosterModule>();
    EXPECT_TRUE(booster->SuppressOfflinePointerRouting) << "its view's input goes to the bridge";
    ASSERT_TRUE(BoosterPointerRoutingBridge::OnlineSwap);
    // The press makes the gate remember the cell, and from here to the release the bridge is shut
    // out. Otherwise one gesture seen by both the grid and the booster's view could raise two
    // moves.
    Detector::RaiseClick({3, 3});
    ASSERT_EQ(Gate().PointerBoosterCell(), board->GetCell(3, 3));
    BoosterPointerRoutingBridge::OnlineSwap(booster, Direction::Top);
    BoosterPointerRoutingBridge::OnlinePress(booster);
    EXPECT_TRUE(raised.swaps.empty());
    // The larger offset decides the direction: 30 to the left outweighs 2 upwards, so the target
    // is (2, 3).
    Detector::RaisePointerReleased(-30, 2);
    ASSERT_EQ(raised.swaps.size(), 1u);
    EXPECT_EQ(raised.swaps[0], (std::vector<std::int32_t>{3, 3, 2, 3}));
    Settle();

    // With no press held the bridge's swap goes through, from the cell the booster now holds.
    ASSERT_EQ(board->GetCell(2, 3)->GetModule<BoosterModule>(), booster) << "played at once";
    // The booster now sits at (2, 3), so Bottom leads to (2, 2). A cell remembered from the press
    // would have given (3, 2).
    BoosterPointerRoutingBridge::OnlineSwap(booster, Direction::Bottom);
    ASSERT_EQ(raised.swaps.size(), 2u);
    EXPECT_EQ(raised.swaps[1], (std::vector<std::int32_t>{2, 3, 2, 2}));
}

TEST_F(InputGate, BadPressesAndDragsAreIgnored) {
    Listen();
    Booster(3, 3, "vertical");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers not-a-number on either axis, infinity, and 1e30, which is finite but whose square
    // exceeds the float range. After each release the remembered cell must be null again, so a bad
    // drag cannot leave a press held.
    for (auto [dx, dy] : std::vector<std::pair<float, float>>{{nan, 0}, {0, nan}, {inf, 0}, {1e30f, 1e30f}}) {
        Drag({3, 3}, dx, dy);
        EXPECT_EQ(Gate().PointerBoosterCell(), nullptr);
    }
    // The board covers 0 to 7 on both axes, so the first four points lie just outside one edge
    // each, and the last is no point at all.
    for (Point off : {Point{-1, 3}, Point{8, 0}, Point{3, 8}, Point{0, -1}, Point::None()}) {
        Detector::RaiseClick(off);
        EXPECT_EQ(Gate().PointerBoosterCell(), nullptr);
    }
    EXPECT_TRUE(raised.swaps.empty());
    EXPECT_TRUE(raised.taps.empty());
    EXPECT_EQ(Wrong(), 0u);
    // Still Idle: a bad drag must not fall back to a tap, which would have selected this booster.
    EXPECT_EQ(board->GetCell(3, 3)->GetModule<BoosterModule>()->LifecycleState,
              Match3::Cells::Modules::BoosterLifecycleState::Idle);
}

TEST_F(InputGate, TapsActivateOnlyJumboBlocksAndBoostersWhenThePolicySaysSo) {
    Listen();
    // Two taps, as many as a jumbo block needs, so the silence is due to the plain block and not
    // to a missing second tap.
    Gate().NotifyBoosterTap(board->GetCell(1, 1));
    Step();
    Gate().NotifyBoosterTap(board->GetCell(1, 1));
    EXPECT_TRUE(raised.taps.empty()) << "a plain block";

    Jumbo(2, 2);
    Gate().NotifyBoosterTap(board->GetCell(2, 2));
    EXPECT_TRUE(raised.taps.empty()) << "one tap of a double tap";
    Step();
    Gate().NotifyBoosterTap(board->GetCell(2, 2));
    ASSERT_EQ(raised.taps.size(), 1u);
    EXPECT_EQ(raised.taps[0], Point(2, 2));
    Settle();

    // The jumbo block's own press reaches the gate through its handler.
    Step(1.0);
    // The idle second before this keeps the new presses apart from the earlier pair. Again two are
    // needed, which takes the total from one tap to two.
    board->GetCell(2, 2)->GetModule<Match3::Cells::Modules::BlockModule>()->PressRequest.Raise();
    Step();
    board->GetCell(2, 2)->GetModule<Match3::Cells::Modules::BlockModule>()->PressRequest.Raise();
    EXPECT_EQ(raised.taps.size(), 2u);
    Settle();

    Booster(5, 5, "vertical");
    // The first tap on a directional booster only selects it, so the total stays at 2; the second
    // activates it.
    Gate().NotifyBoosterTap(board->GetCell(5, 5));
    EXPECT_EQ(raised.taps.size(), 2u) << "selected";
    Step();
    Gate().NotifyBoosterTap(board->GetCell(5, 5));
    ASSERT_EQ(raised.taps.size(), 3u);
    EXPECT_EQ(raised.taps[2], Point(5, 5));
}

TEST_F(InputGate, NothingPassesAClosedGateOrTheRivalsTurn) {
    Listen();
    Booster(3, 3, "vertical");
    Jumbo(2, 2);
    // A swap, a booster drag and the two taps that activate a jumbo block. All would raise a move
    // on an open gate.
    auto tryAll = [&] {
        Gate().NotifySwap(board->GetCell(1, 1), Direction::Top);
        Drag({3, 3}, 0, 50);
        for (int i = 0; i < 2; ++i) {
            Gate().NotifyBoosterTap(board->GetCell(2, 2));
            Step();
        }
    };
    Gate().SetEnabled(false);
    tryAll();
    // The gate is enabled again before the turn is given to the rival, and the turn is returned
    // before the reconnect flag is set, so only one condition blocks input in the last two rounds.
    Gate().SetEnabled(true);
    controller->State().CurrentPlayerId = "rival";
    tryAll();
    controller->State().CurrentPlayerId = "me";
    controller->State().WaitingForReconnect = true;  // the connection paused
    tryAll();
    EXPECT_TRUE(raised.swaps.empty());
    EXPECT_TRUE(raised.taps.empty());
    // A closed gate ignores input silently; the wrong-switch sound is kept for a refused swap.
    EXPECT_EQ(Wrong(), 0u);
}

TEST_F(InputGate, AttachingAgainNeverDoublesAHandler) {
    Jumbo(2, 2);
    Attach();
    // Read after an explicit second attach, so the baseline itself already covers a repeat.
    const auto live = Platform::LiveSubscriptionCount();
    // One swap handler for each cell of the 8 by 8 board, and one tap handler for the single jumbo
    // block.
    EXPECT_EQ(Gate().BlockSwapHandlerCount(), 64u);
    EXPECT_EQ(Gate().BlockTapHandlerCount(), 1u);
    for (int i = 0; i < 50; ++i) Send(Testing::Snapshot(6 + i));
    EXPECT_EQ(Platform::LiveSubscriptionCount(), live) << "each of the 50 snapshots attached the gate again";
    EXPECT_EQ(Gate().BlockSwapHandlerCount(), 64u);

    // One swap handler per block: a drag raises one command.
    board->GetCell(1, 1)->GetModule<Match3::Cells::Modules::BlockModule>()->SwapRequest.Raise(Direction::Right);
    EXPECT_EQ(network->CountSent("swap"), 1u);
}

TEST_F(InputGate, DetachingClearsTheBridgeAndEveryHandler) {
    Attach();
    ASSERT_TRUE(BoosterPointerRoutingBridge::OnlinePress);
    const auto withGate = Platform::LiveSubscriptionCount();
    Gate().DetachAll();
    EXPECT_FALSE(BoosterPointerRoutingBridge::OnlinePress);
    EXPECT_FALSE(BoosterPointerRoutingBridge::OnlineSwap);
    EXPECT_EQ(Gate().BlockSwapHandlerCount(), 0u);
    // No jumbo block was placed, so there is no tap handler to count: 64 swap handlers and the
    // grid's press and release are all that go.
    EXPECT_EQ(Platform::LiveSubscriptionCount(), withGate - 64 - 2) << "64 blocks and the two grid events";
    // Raised after detaching, to show that neither the grid event nor a block's own event still
    // reaches the session.
    Detector::RaiseClick({3, 3});
    board->GetCell(1, 1)->GetModule<Match3::Cells::Modules::BlockModule>()->SwapRequest.Raise(Direction::Right);
    EXPECT_TRUE(network->sent.empty());
}

}  // namespace
}  // namespace Quillmoor::Online
