// The local player's move on the drawn online board over the real match socket: injected touches
// reach the local server's scripted match as a command, and only the match's events settle it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/input/online_match3_input_binding.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_match3_gameplay_presentation.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/replay/online_turn_presenter.h"
#include "platform/audio/audio_backend.h"
#include "platform/render/camera.h"
#include "platform/util/base64.h"
#include "support/online/framed_online_board.h"
#include "support/online/socket_fixture.h"
#include "support/reset_statics.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online::Testing {
namespace {

// Fixture that plays a match through the real client and a local server. Open logs the match in,
// scripts the server's answers and waits for the board; touches then travel as commands over the
// socket, and the events that return are collected in seen. Two clocks run here: Step advances the
// scene by a frame, while Pump and Settle also give the socket real time.
class InputLoopback : public SocketFixture {
protected:
    void SetUp() override {
        SocketFixture::SetUp();
        ASSERT_TRUE(Platform::AudioSystem::Instance().Use("recording"));
    }
    void TearDown() override {
        // The replay is stopped first, while board and controller still exist. The subscriptions
        // are dropped before the client they listen to, the clients before the server, and the
        // statics are reset once nothing uses them. The check covers a test whose Open failed
        // before the presenter was made.
        if (presenter) presenter->Applier().AbortPendingPresentation();
        OnlineMatch3GameplayPresentation::Exit();
        events.clear();
        network.reset();
        clients.clear();
        records.clear();
        server.reset();
        Quillmoor::Testing::ResetAllStatics();
        SocketFixture::TearDown();
        Platform::AudioSystem::ResetForTests();
    }

    // The masked level's snapshot with the logged-in player in the place of "me".
    Json SnapshotForMe(std::int32_t version) const {
        // The shared snapshot calls the local player "me", but the real server knows the player by
        // the session's user id. A snapshot with the wrong id would never give this client the
        // turn.
        const std::string me = session.UserId();
        Json s = FramedOnlineBoard::Snapshot(version);
        s["currentPlayerId"] = me;
        // A list of two strings becomes a Json array, while the pairs in the next two lines become
        // objects keyed by player id.
        s["playerOrder"] = {me, "rival"};
        s["scores"] = {{me, 0}, {"rival", 0}};
        s["turnsRemaining"] = {{me, 15}, {"rival", 15}};
        return s;
    }

    // The framed drawn board of a match on the local server, on my turn at version 3, with the
    // presenter and the input binding in place.
    void Open() {
        camera = &Match3::View::Drawn::CreatePuzzleCamera();
        drawn = &MakeObject("BoardView").AddComponent<Match3::View::Drawn::BoardView>();
        view = std::make_shared<DrawnOnlineBoardView>(*drawn);
        network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
        // Subscribed before the client connects, so that seen also holds the early events such as
        // player_joined, which the replay test reads.
        events.push_back(network->ServerEventReceived.Subscribe([this](const Json& e) { seen.push_back(e); }));
        auto& root = MakeObject("OnlineMatch3Root");
        controller = &root.AddComponent<OnlineMatch3Controller>(network, HubFor(session));
        // Type ids and their looks are registered before the board is attached, because blocks are
        // later created from ids alone.
        OnlineBlockTypeRegistry::Configure(controller->LevelConfig(), controller->BoardViewData());
        level = &root.AddComponent<OnlineMatch3LevelBoard>();
        level->SetBoardView(view);
        level->Attach(*controller);
        OnlineMatch3LevelBoard* board = level;
        OnlineMatch3Controller* c = controller;
        // Fills the board from the snapshot's cell list whenever the controller asks for a
        // rebuild. The lambda holds the two raw pointers, which live on the same root object as
        // the controller.
        controller->Handoffs().rebuildFromSnapshot = [board, c](const Json& snapshot) {
            auto* presentation = board->PresentationBoard();
            const Json* cells = JsonRead::Array(snapshot, "cells");
            // Without a board or a cell list there is nothing to fill, and the board is left as it
            // is.
            if (!presentation || !cells) return;
            for (const Json& cell : *cells) {
                // A cell entry without coordinates is looked up at -1, outside the board. A lookup
                // that finds no cell is skipped.
                auto* at = presentation->GetCell(JsonRead::Int(cell, "x").value_or(-1),
                                                 JsonRead::Int(cell, "y").value_or(-1));
                if (at)
                    OnlineBlockSpawner::CreateBlockFromTypeId(*at, JsonRead::Int(cell, "blockTypeId").value_or(0),
                                                              c->BoardViewData());
            }
        };
        presenter = &root.AddComponent<OnlineTurnPresenter>();
        presenter->Bind(*controller);
        OnlineTurnPresenter* p = presenter;
        // Must be in place before the match begins, so that the applier is configured on the board
        // the first snapshot produces.
        level->presentationBoardReady = [p](OnlinePresentationBoard& b, const Match3::View::BoardViewData& look) {
            p->Applier().Configure(&b, &look);
        };
        binding = &root.AddComponent<OnlineMatch3InputBinding>();
        binding->Bind(*controller, level, presenter);

        auto created = network->ConnectAndCreateMatchAsync(api, session);
        ASSERT_TRUE(Await(created) && created.Result()) << LogText();
        matchId = network->MatchId();
        // The script needs the match id, so it follows the creation; it must precede the next
        // call, which makes the client ask for the state. The answer sets version 3 with this
        // player on turn.
        Script(matchId, Json{{"answers", {{"request_state", SnapshotForMe(3)}}}});
        auto begun = controller->BeginMatchAfterJoin(matchId);
        // The version alone is not enough: the board and its blocks may follow later, so a
        // non-empty cell at (4, 3) is awaited too.
        ASSERT_TRUE(Pump([&] { return controller->State().StateVersion == 3 && level->PresentationBoard() && TypeAt(4, 3) != 0; }))
            << LogText();
        bool shown = false;
        drawn->Show([&] { shown = true; });
        ASSERT_TRUE(Pump([&] { return shown; })) << LogText();
        // Thirty frames, half a second of scene time, for the board to come to rest before it
        // takes touches.
        for (int i = 0; i < 30; ++i) Step(1.0 / 60);
        ASSERT_TRUE(controller->InputGate().Enabled()) << LogText();
    }

    Platform::Vector2 ScreenOf(std::int32_t x, std::int32_t y) const {
        const auto s = camera->WorldToScreenPoint(drawn->CellToWorld({x, y}));
        return {s.x, s.y};
    }
    void SwipeUp(std::int32_t x, std::int32_t y) {
        // One frame each for press, move and release, as from a real finger.
        host().Press(ScreenOf(x, y));
        Step(1.0 / 60);
        host().Move(ScreenOf(x, y + 1));
        Step(1.0 / 60);
        host().Release();
        Step(1.0 / 60);
    }
    std::int32_t TypeAt(std::int32_t x, std::int32_t y) const {
        // The board does not exist before the first snapshot, and Open already polls this while it
        // waits; 0 then means not yet.
        auto* b = level->PresentationBoard();
        return b ? b->GetBlockTypeId(x, y).value_or(0) : 0;
    }

    // The commands of that type the server read from the match socket, with their op codes.
    std::vector<std::pair<std::int64_t, Json>> CommandsRead(const std::string& type) const {
        // Unwraps what the server received: the envelope holds match_data_send, whose data is
        // Base64 text, which in turn is the command's Json. Entries that fail at any layer or have
        // another type are left out.
        std::vector<std::pair<std::int64_t, Json>> out;
        for (const auto& body : Envelopes("match_data_send")) {
            // With exceptions turned off, malformed text gives a discarded value, which fails the
            // is_object test below instead of throwing.
            const Json envelope = Json::parse(body, nullptr, false);
            const Json* send = envelope.is_object() ? JsonRead::Object(envelope, "match_data_send") : nullptr;
            const auto data = send ? JsonRead::String(*send, "data") : std::nullopt;
            const auto text = data ? Platform::Base64Decode(*data) : std::nullopt;
            if (!text) continue;
            Json command = Json::parse(*text, nullptr, false);
            if (!command.is_object() || command.value("type", "") != type) continue;
            // Stays -1 when the code is absent or of another type. Both a number and a string are
            // read, since protobuf's Json form writes 64-bit integers as strings.
            std::int64_t op = -1;
            if (const Json* o = JsonRead::Member(*send, "op_code")) {
                if (o->is_number_integer()) op = o->get<std::int64_t>();
                else if (o->is_string()) op = std::stoll(o->get<std::string>());
            }
            out.emplace_back(op, std::move(command));
        }
        return out;
    }
    // Events of one type in order of arrival, so the tests can check how often an event came as
    // well as what it held.
    std::vector<Json> Seen(const std::string& type) const {
        std::vector<Json> out;
        for (const auto& e : seen)
            if (e.is_object() && e.value("type", "") == type) out.push_back(e);
        return out;
    }

    Platform::Camera* camera = nullptr;
    Match3::View::Drawn::BoardView* drawn = nullptr;
    std::shared_ptr<DrawnOnlineBoardView> view;
    std::shared_ptr<OnlineMatch3NetworkClient> network;
    OnlineMatch3Controller* controller = nullptr;
    OnlineMatch3LevelBoard* level = nullptr;
    OnlineTurnPresenter* presenter = nullptr;
    OnlineMatch3InputBinding* binding = nullptr;
    std::string matchId;
    std::vector<Json> seen;
    // Holds the recording subscription and those a test adds; clearing it in TearDown ends them
    // together.
    std::vector<Platform::ScopedConnection> events;
};

TEST_F(InputLoopback, ASwipeReachesTheMatchAsOpOneFromTheSocketsPresenceAndItsTurnIsReplayed) {
    Open();
    const std::string me = session.UserId();
    const std::int32_t below = TypeAt(4, 3), above = TypeAt(4, 4);
    ASSERT_NE(below, above);
    // The server's turn: the swap alone, nothing matched.
    Json last = SnapshotForMe(4)["board"];
    // Exchanges the two type ids in the scripted final board, so it equals what the client shows
    // after its optimistic swap. Any other board would count as a desync.
    for (auto& c : last["cells"]) {
        if (c["x"] == 4 && c["y"] == 3) c["blockTypeId"] = above;
        else if (c["x"] == 4 && c["y"] == 4) c["blockTypeId"] = below;
    }
    Json turn = {{"type", "turn_resolved"}, {"stateVersion", 4}, {"turnNumber", 4}, {"playerId", me},
                 {"nextPlayerId", "rival"}, {"currentPlayerId", "rival"}, {"gamePhase", "playing"}, {"board", last}};
    turn["operations"] = Json::parse(R"([{"op":"swap","from":[4,3],"to":[4,4]}])");
    // Sent when the server reads a swap. The scripted turn has no command id, op code or sender,
    // so those fields, checked below, are added on the way.
    Script(matchId, Json{{"answers", {{"swap", turn}}}});

    const int rebuilds = controller->SnapshotRebuildCount();
    int replayed = 0;
    // Counts finished replays. Together with the rebuild count it shows which path settled the
    // turn: one replay and no rebuild.
    events.push_back(presenter->Applier().ApplyCompleted.Subscribe([&] { ++replayed; }));
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // The gesture is written out instead of calling SwipeUp, because the time just before the
    // release is needed for the second figure.
    host().Press(ScreenOf(4, 3));
    Step(1.0 / 60);
    host().Move(ScreenOf(4, 4));
    Step(1.0 / 60);
    const auto released = Clock::now();
    host().Release();
    Step(1.0 / 60);
    ASSERT_TRUE(Pump([&] { return !CommandsRead("swap").empty(); }, std::chrono::seconds(5))) << LogText();
    const auto onSocket = Clock::now();
    // A figure, not a check: how long the swipe takes to reach the server on loopback (the three
    // frames of the finger included, and from the release alone).
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("[ figure ] injected swipe to command on the socket (loopback): %.2f ms, from the release %.2f ms\n",
                ms(onSocket - started), ms(onSocket - released));

    const auto swaps = CommandsRead("swap");
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].first, 1);
    EXPECT_EQ((std::vector<std::int32_t>{swaps[0].second.value("fromX", -1), swaps[0].second.value("fromY", -1),
                                         swaps[0].second.value("toX", -1), swaps[0].second.value("toY", -1)}),
              (std::vector<std::int32_t>{4, 3, 4, 4}));

    // The version is awaited first and the end of the pending command second, since the two need
    // not happen in the same frame.
    ASSERT_TRUE(Pump([&] { return controller->State().StateVersion == 4; })) << LogText();
    ASSERT_TRUE(Pump([&] { return controller->State().PendingCommandId.empty(); })) << LogText();
    // Further time for late frames, so that the exact counts below would also catch a second copy
    // of the event.
    Settle(std::chrono::milliseconds(300));
    const auto resolved = Seen("turn_resolved");
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0].value("opCode", -1), 1);
    EXPECT_EQ(resolved[0].value("senderUserId", ""), me);
    const auto joined = Seen("player_joined");
    ASSERT_FALSE(joined.empty());
    // The session id from this client's own join must be the one that sent the command. The
    // defaults differ, "" and "?", so two missing fields cannot pass as equal.
    EXPECT_EQ(resolved[0].value("senderSessionId", ""), joined[0].value("sessionId", "?"))
        << "the socket's own presence sent it";
    EXPECT_EQ(resolved[0].value("commandId", ""), swaps[0].second.value("commandId", "?"));
    EXPECT_EQ(TypeAt(4, 3), above);
    EXPECT_EQ(TypeAt(4, 4), below);
    EXPECT_EQ(Logged(kDesync), 0u) << LogText();
    EXPECT_EQ(replayed, 1) << "replayed, not rebuilt";
    EXPECT_EQ(controller->SnapshotRebuildCount(), rebuilds);
    EXPECT_FALSE(controller->InputGate().Enabled()) << "the rival's turn";
}

TEST_F(InputLoopback, TheSendGetsNoReplyAndARejectionOverTheSocketRevertsTheSwap) {
    Open();
    const std::int32_t below = TypeAt(4, 3), above = TypeAt(4, 4);
    // From here the server reads commands and answers nothing, which leaves the swap pending until
    // the test decides.
    Script(matchId, Json{{"silence", true}});
    const auto framesBefore = seen.size();
    const int rebuilds = controller->SnapshotRebuildCount();

    SwipeUp(4, 3);
    ASSERT_TRUE(Pump([&] { return !CommandsRead("swap").empty(); })) << LogText();
    // Half a second without an answer is enough to see that the client neither gives up the
    // command nor sends it again.
    Settle(std::chrono::milliseconds(500));
    // Copied, because the id must go into the rejection and the state's own string is cleared once
    // that arrives.
    const std::string pending = controller->State().PendingCommandId;
    ASSERT_FALSE(pending.empty()) << "nothing but an event ends the command";
    EXPECT_EQ(pending, CommandsRead("swap")[0].second.value("commandId", "?"));
    EXPECT_EQ(seen.size(), framesBefore) << "the server sent nothing back";
    EXPECT_EQ(CommandsRead("swap").size(), 1u) << "not resent";
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_EQ(TypeAt(4, 3), above) << "played at once";

    Json rejected = {{"type", "swap_rejected"}, {"stateVersion", 4}, {"commandId", pending},
                     {"currentPlayerId", session.UserId()}};
    // The event is pushed by the server unasked and not as the answer to a command. It can be
    // scripted only now, because the client chose the id when it sent the swap.
    Script(matchId, Json{{"push", Json::array({{{"op", 2}, {"data", rejected}}})}});
    ASSERT_TRUE(Pump([&] { return controller->State().PendingCommandId.empty(); })) << LogText();
    // Clearing the pending id does not mean the blocks are back in place; the extra second lets
    // the reverse swap finish before the board is read.
    Settle(std::chrono::milliseconds(1000));
    EXPECT_EQ(TypeAt(4, 3), below) << "taken back";
    EXPECT_EQ(TypeAt(4, 4), above);
    EXPECT_EQ(controller->SnapshotRebuildCount(), rebuilds);
    EXPECT_TRUE(controller->InputGate().Enabled()) << "my turn again";
}

TEST_F(InputLoopback, AForfeitOverTheSocketGetsItsMatchEnd) {
    Open();
    auto forfeit = controller->ForfeitAsync();
    // The 15 seconds exceed the roughly 12 after which the forfeit itself gives up, so a missing
    // match end shows as a failed task and not as an unfinished one.
    ASSERT_TRUE(Pump([&] { return forfeit.IsCompleted(); }, std::chrono::seconds(15))) << LogText();
    EXPECT_TRUE(forfeit.IsCompletedSuccessfully()) << LogText();
    const auto sent = CommandsRead("forfeit");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 1);
    const auto ends = Seen("match_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value("reason", ""), "forfeit");
    // The match is over, so the gate must stay closed even though this player was on turn.
    EXPECT_FALSE(controller->InputGate().Enabled());
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
