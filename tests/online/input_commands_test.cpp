// The local player's commands: the optimistic swap, sending with one retry, the roll-back and
// how the server's answers end a pending command.

#include <gtest/gtest.h>

#include <vector>

#include "input_test_support.h"

namespace Quillmoor::Online {
namespace {

using Match3::Direction;
using Match3::Cells::Modules::BlockModule;

// Fixture for the life of one command. A drag enters at the block's own swap event, passes the
// gate to the controller, which plays the swap, stores the command as pending and sends it. The
// command then ends through a failed retry, a matching rejection, a turn result or a newer
// snapshot. The board starts at version 5 on my turn.
class InputCommands : public Testing::InputFixture {
protected:
    // Drags the block at (x, y) one cell in the direction, as its view would.
    void DragBlock(std::int32_t x, std::int32_t y, Direction d) {
        // Raising the event runs the whole chain before it returns, which is why the tests read
        // the board and the network without stepping a frame.
        board->GetCell(x, y)->GetModule<BlockModule>()->SwapRequest.Raise(d);
    }
    // The default version 6 is one above the fixture's 5. The id is a Json value so that a test
    // can pass a number or null, and "me" stays on turn so that input may reopen.
    Json Rejection(const Json& commandId, std::int32_t version = 6) const {
        Json r = Testing::Event("swap_rejected", version);
        r["commandId"] = commandId;
        r["currentPlayerId"] = "me";
        return r;
    }
};

TEST_F(InputCommands, AnAcceptedSwapPlaysAtOnceAndSendsOnePendingCommand) {
    // Type ids are indexed by column and then row: after a drag up from (2, 2), [2][2] must hold
    // what [2][3] held, and the reverse.
    const Testing::Columns before = TypesOf();
    DragBlock(2, 2, Direction::Top);
    EXPECT_EQ(optimisticSwaps, 1);
    EXPECT_EQ(TypesOf()[2][2], before[2][3]) << "the blocks are exchanged before any answer";
    EXPECT_EQ(TypesOf()[2][3], before[2][2]);
    ASSERT_EQ(network->sent.size(), 1u);
    const auto& c = network->sent[0];
    EXPECT_EQ(c.type, "swap");
    EXPECT_EQ((std::vector<std::int32_t>{c.fromX, c.fromY, c.toX, c.toY}), (std::vector<std::int32_t>{2, 2, 2, 3}));
    EXPECT_EQ(c.expectedStateVersion, 5);
    EXPECT_EQ(c.expectedTurnNumber, 5);
    EXPECT_EQ(controller->State().PendingCommandId, c.commandId);
    EXPECT_EQ(controller->State().PendingCommandVersion, 5);
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::WaitingForServer);
    // A sent command has a time of zero or more; -1 stands for no pending command, as the
    // roll-back test checks.
    EXPECT_GE(controller->PendingCommandSentAt(), 0);
    EXPECT_FALSE(Gate().Enabled());

    // A second drag while the command is pending sends nothing.
    DragBlock(4, 4, Direction::Right);
    EXPECT_EQ(network->sent.size(), 1u);
}

TEST_F(InputCommands, AnActivationTapSendsATapWithoutOptimisticPlay) {
    Jumbo(3, 3);
    // A jumbo block needs two taps. The first only begins the pair and the second, one step later,
    // raises the request, so two calls give one command.
    Gate().NotifyBoosterTap(board->GetCell(3, 3));
    Step();
    Gate().NotifyBoosterTap(board->GetCell(3, 3));
    ASSERT_EQ(network->CountSent("tap"), 1u);
    const auto& c = network->sent.back();
    // A tap fills only the from cell; the target stays 0, 0.
    EXPECT_EQ((std::vector<std::int32_t>{c.fromX, c.fromY, c.toX, c.toY}), (std::vector<std::int32_t>{3, 3, 0, 0}));
    EXPECT_EQ(controller->State().PendingCommandId, c.commandId);
    EXPECT_EQ(optimisticSwaps, 0);

    // The session refuses a tap request on a plain block even when raised directly.
    controller->State().PendingCommandId.clear();
    // The pending command is cleared and the phase reopened by hand, so that the plain block at
    // (1, 1) is the reason for the refusal and not a command still waiting. The direct call also
    // skips the gate's own check.
    controller->State().ClientPhase = OnlineClientPhase::InputEnabled;
    controller->OnTapRequested(1, 1);
    EXPECT_EQ(network->CountSent("tap"), 1u);
}

TEST_F(InputCommands, OneFailedSendIsRetriedWithTheSameCommand) {
    // Only the first attempt fails. The attempted list records the ids of both tries, the sent
    // list only the one that went through.
    network->failNextSends = 1;
    network->failNextError = "socket busy";
    DragBlock(2, 2, Direction::Right);
    ASSERT_EQ(network->attempted.size(), 2u);
    // The retry must reuse the id: with a new one, an answer to the first attempt would no longer
    // match the pending command.
    EXPECT_EQ(network->attempted[0], network->attempted[1]);
    ASSERT_EQ(network->sent.size(), 1u);
    EXPECT_EQ(network->sent[0].commandId, network->attempted[0]);
    EXPECT_TRUE(Logged("[OnlineMatch3] SendCommand failed: socket busy. Retrying the same command."));
    EXPECT_EQ(controller->State().PendingCommandId, network->attempted[0]) << "still waiting for the server";
    EXPECT_FALSE(Gate().Enabled());
}

TEST_F(InputCommands, ASecondFailureRollsBackAndReopensInputInTheSameTurn) {
    const Testing::Columns before = TypesOf();
    // Unlike failNextSends, this error holds for each attempt until it is reset, so the retry
    // fails too.
    network->sendError = "socket closed";
    DragBlock(2, 2, Direction::Right);
    EXPECT_EQ(network->attempted.size(), 2u);
    EXPECT_TRUE(Logged("[OnlineMatch3] SendCommand retry failed: socket closed"));
    EXPECT_EQ(TypesOf(), before) << "the swap was taken back";
    EXPECT_TRUE(controller->State().PendingCommandId.empty());
    EXPECT_EQ(controller->State().PendingCommandVersion, -1);
    EXPECT_EQ(controller->PendingCommandSentAt(), -1);
    // The turn number is still 5: a command that never left costs the player no turn.
    EXPECT_EQ(controller->State().TurnNumber, 5);
    EXPECT_TRUE(Gate().Enabled());
    EXPECT_EQ(controller->State().ClientPhase, OnlineClientPhase::InputEnabled);

    network->sendError.reset();
    DragBlock(2, 2, Direction::Right);
    // The count is 1 and not 3, because the two failed attempts never entered the sent list.
    EXPECT_EQ(network->CountSent("swap"), 1u) << "the player may move again";
}

TEST_F(InputCommands, ARejectionOfThePendingCommandRevertsWithoutARebuild) {
    const Testing::Columns before = TypesOf();
    DragBlock(2, 2, Direction::Top);
    // A copy, since the state's own string is cleared when the rejection is accepted.
    const std::string id = controller->State().PendingCommandId;
    const int rebuildsBefore = controller->SnapshotRebuildCount();
    // Forgets earlier sounds, so the counts below show which rejection played the wrong-switch
    // sound: none for the foreign id, one for the matching id.
    Sounds().clear();

    Send(Rejection("another-command"));
    EXPECT_EQ(controller->State().PendingCommandId, id) << "another command's rejection is ignored";
    EXPECT_EQ(Wrong(), 0u);

    Send(Rejection(id));
    EXPECT_EQ(Wrong(), 1u);
    EXPECT_EQ(TypesOf(), before);
    EXPECT_EQ(controller->SnapshotRebuildCount(), rebuildsBefore);
    EXPECT_TRUE(controller->State().PendingCommandId.empty());
    // The rejection's version is adopted although the board was not rebuilt, so the next command
    // quotes 6.
    EXPECT_EQ(controller->State().StateVersion, 6);
    EXPECT_TRUE(Gate().Enabled()) << "my turn still: the input rule reopened it";
}

TEST_F(InputCommands, ARejectionWithoutAStringCommandIdSettlesNothing) {
    DragBlock(2, 2, Direction::Top);
    const std::string id = controller->State().PendingCommandId;
    Json missing = Rejection(nullptr);
    missing.erase("commandId");
    // Three malformed ids: the field absent, a number, and an explicit null. None may settle the
    // command or throw.
    for (const Json& bad : {missing, Rejection(42), Rejection(nullptr)}) {
        Send(bad);
        EXPECT_EQ(controller->State().PendingCommandId, id) << bad.dump();
    }
    EXPECT_EQ(Wrong(), 0u);
}

TEST_F(InputCommands, ATurnResultOrANewerSnapshotEndsThePendingCommand) {
    DragBlock(2, 2, Direction::Top);
    ASSERT_FALSE(controller->State().PendingCommandId.empty());
    Send(Testing::Snapshot(5));
    EXPECT_FALSE(controller->State().PendingCommandId.empty()) << "a snapshot of the same version is older";
    // Version 6 is newer than the command's 5 and settles it, even though the rival is now on
    // turn. Version 7 then gives the turn back, which the next drag needs.
    Send(Testing::Snapshot(6, "rival"));
    EXPECT_TRUE(controller->State().PendingCommandId.empty());

    Send(Testing::Snapshot(7));
    EXPECT_TRUE(Gate().Enabled()) << "a settled command leaves the sending phases";
    DragBlock(4, 4, Direction::Right);
    ASSERT_FALSE(controller->State().PendingCommandId.empty());
    // A turn with no operations whose final board is the one already shown, optimistic swap
    // included. Nothing is left to replay, so the test sees only the pending command being
    // settled.
    Json turn = Turn(Json::array(), BoardJsonOf(TypesOf()), 8);
    Send(turn);
    EXPECT_TRUE(controller->State().PendingCommandId.empty());
    EXPECT_EQ(controller->State().PendingCommandVersion, -1);
}

}  // namespace
}  // namespace Quillmoor::Online
