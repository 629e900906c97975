// The replay end to end on loopback: the local server's scripted match sends a turn over the match
// socket, the controller's presenter replays it on the drawn board (headless), and the
// acknowledgement comes back to the server.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "match3/views/board_view_data_loader.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_presentation_board.h"
#include "online/replay/online_turn_presenter.h"
#include "platform/audio/audio_backend.h"
#include "platform/util/base64.h"
#include "support/online/online_test_support.h"
#include "support/online/socket_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Online::Testing {
namespace {

// Joins a scripted server, the network client, the controller with its presenter, and a drawn
// board into one running match. The test scripts what the server sends; the client hands it to the
// controller, the presenter replays it through its applier onto the board, and the acknowledgement
// is read back from what the server recorded. The board and the look are fixture members that the
// applier holds by pointer, so the replay has to be aborted before they go.
class ReplayLoopback : public SocketFixture {
protected:
    void SetUp() override {
        SocketFixture::SetUp();
        ASSERT_TRUE(Platform::AudioSystem::Instance().Use("recording"));
        look = Match3::View::LoadBoardViewData();
        OnlineBlockTypeRegistry::Configure(OnlineMatch3LevelConfig{}, look);
        Match3::View::Drawn::CreatePuzzleCamera();
        drawn = &MakeObject("BoardView").AddComponent<Match3::View::Drawn::BoardView>();
        drawn->SetViewData(look, nullptr);
        online = std::make_unique<DrawnOnlineBoardView>(*drawn);
        level = OnlineMatch3LevelCatalog{}.LoadBoardData("online_basic");
        ASSERT_TRUE(level);
        drawn->SetBoardData(*level);
        board.InitializeFromBoardData(online.get(), *level);
    }
    void TearDown() override {
        // The presenter is still null when setting up failed before the test body could create it.
        if (presenter) presenter->Applier().AbortPendingPresentation();
        board.Dispose();
        // This drops only the fixture's share of the client, as the controller was given one too.
        // The client side is let go before the server.
        network.reset();
        clients.clear();
        records.clear();
        server.reset();
        // Before the engine: the look's textures belong to its renderer.
        Quillmoor::Testing::ResetAllStatics();
        SocketFixture::TearDown();
        Platform::AudioSystem::ResetForTests();
    }

    // The commands of that type the server read from the match socket.
    std::vector<Json> CommandsRead(const std::string& type) const {
        std::vector<Json> out;
        // Each body is unwrapped in steps: JSON envelope, its match_data_send object, the Base64
        // text in "data", and the JSON command inside. Parsing runs with exceptions off, so a body
        // that fails at a step is passed over instead of ending the test.
        for (const auto& body : Envelopes("match_data_send")) {
            const Json envelope = Json::parse(body, nullptr, false);
            const Json* send = envelope.is_object() ? JsonRead::Object(envelope, "match_data_send") : nullptr;
            const auto data = send ? JsonRead::String(*send, "data") : std::nullopt;
            const auto text = data ? Platform::Base64Decode(*data) : std::nullopt;
            if (!text) continue;
            Json command = Json::parse(*text, nullptr, false);
            // The object check has to come first, because value() throws on JSON that is not an
            // object.
            if (command.is_object() && command.value("type", "") == type) out.push_back(std::move(command));
        }
        return out;
    }

    Match3::View::BoardViewData look;
    Match3::View::Drawn::BoardView* drawn = nullptr;
    std::unique_ptr<DrawnOnlineBoardView> online;
    std::unique_ptr<Match3::BoardData> level;
    OnlinePresentationBoard board;
    std::shared_ptr<OnlineMatch3NetworkClient> network;
    // Both components are attached to a scene object made in the test; these are plain pointers
    // without ownership.
    OnlineMatch3Controller* controller = nullptr;
    OnlineTurnPresenter* presenter = nullptr;
};

// Builds a board snapshot from {x, y, type} triples: {3, 0, 1} becomes
// {"x":3,"y":0,"blockTypeId":1} in the "cells" array. Cells left out are simply not listed.
Json Cells(std::initializer_list<std::array<std::int32_t, 3>> cells) {
    Json out = Json::array();
    for (const auto& [x, y, type] : cells) out.push_back({{"x", x}, {"y", y}, {"blockTypeId", type}});
    return {{"cells", std::move(out)}};
}

TEST_F(ReplayLoopback, AScriptedTurnIsReplayedOnTheDrawnBoardAndAcknowledged) {
    const std::string me = session.UserId();
    network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
    auto& root = MakeObject("OnlineMatch3Root");
    controller = &root.AddComponent<OnlineMatch3Controller>(network, HubFor(session), OnlineMatch3CommandSender(SequenceIds()));
    presenter = &root.AddComponent<OnlineTurnPresenter>();
    // Bound and configured before connecting, so the presenter is ready for the first message of
    // the match.
    presenter->Bind(*controller);
    presenter->Applier().Configure(&board, &look);
    int completions = 0;
    Platform::ScopedConnection done = presenter->Applier().ApplyCompleted.Subscribe([&] { ++completions; });

    auto created = network->ConnectAndCreateMatchAsync(api, session);
    ASSERT_TRUE(Await(created) && created.Result()) << LogText();
    const std::string matchId = network->MatchId();
    // Row 0 from the left: 1 1 2 1, with 3 4 5 above the first three.
    Json sync = Snapshot(1, me);
    sync["playerOrder"] = {me, "rival"};
    sync["scores"] = {{me, 0}, {"rival", 0}};
    sync["turnsRemaining"] = {{me, 15}, {"rival", 15}};
    sync["board"] = Cells({{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {3, 0, 1}, {0, 1, 3}, {1, 1, 4}, {2, 1, 5}});
    // Scripted before the match begins, so that the answer is waiting when the state is requested.
    Script(matchId, Json{{"answers", {{"request_state", sync}}}});
    auto begun = controller->BeginMatchAfterJoin(matchId);
    // The state and the board are checked separately: the turn must not be sent until the blocks
    // it moves are on the board.
    ASSERT_TRUE(Pump([&] { return controller->State().StateVersion == 1 && board.GetBlockTypeId(3, 0) == 1; }))
        << LogText();

    // The swap makes row 0 read 1 1 1 2, the three 1s are cleared, 3 4 5 fall into their places,
    // and 2 3 4 spawn in row 1. The 2 stays at (3, 0).
    const Json last = Cells({{0, 0, 3}, {1, 0, 4}, {2, 0, 5}, {3, 0, 2}, {0, 1, 2}, {1, 1, 3}, {2, 1, 4}});
    Json turn = {{"type", "turn_resolved"}, {"stateVersion", 2}, {"turnNumber", 2}, {"playerId", me},
                 {"nextPlayerId", "rival"}, {"gamePhase", "playing"}, {"board", last}};
    turn["operations"] = Json::parse(R"([
        {"op":"swap","from":[2,0],"to":[3,0]},
        {"op":"clear","cells":[[0,0],[1,0],[2,0]],"matchSize":3,"cascade":0},
        {"op":"fall","moves":[{"from":[0,1],"to":[0,0]},{"from":[1,1],"to":[1,0]},{"from":[2,1],"to":[2,0]}],"cascade":0},
        {"op":"spawn","blocks":[{"typeId":2,"x":0,"y":1},{"typeId":3,"x":1,"y":1},{"typeId":4,"x":2,"y":1}],"cascade":0}
    ])");
    // The turn is pushed by the server, not given as an answer to a command.
    Script(matchId, Json{{"push", Json::array({{{"op", 2}, {"data", turn}}})}});
    // The first snapshot is acknowledged too ("ack-1-1"): the turn's own acknowledgement is awaited.
    auto turnAcks = [&] {
        std::size_t n = 0;
        for (const auto& ack : CommandsRead("presentation_ack")) n += ack.value("commandId", "") == "ack-2-2";
        return n;
    };
    ASSERT_TRUE(Pump([&] { return turnAcks() > 0; })) << LogText();
    // Time for a second acknowledgement or completion to turn up, which the exact counts below
    // would then catch.
    Settle(std::chrono::milliseconds(200));

    EXPECT_EQ(completions, 1);
    // Without this check the board could match merely because it was rebuilt from the snapshot; no
    // desync means the operations themselves led there.
    EXPECT_EQ(Logged(kDesync), 0u) << LogText();
    for (const auto& c : last["cells"])
        EXPECT_EQ(board.GetBlockTypeId(c["x"], c["y"]), c["blockTypeId"].get<std::int32_t>()) << c.dump();
    // The snapshot does not list this cell, so the loop above says nothing about it.
    EXPECT_FALSE(board.HasBlock(3, 1));
    EXPECT_EQ(turnAcks(), 1u);
    EXPECT_EQ(controller->State().StateVersion, 2);
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
