// A dropped opponent as the session sees it, over loopback on the server's own match handler: the
// local server's test API closes the other player's sockets; the mirror waits for the reconnect
// with the window's deadline and keeps the input shut, a rejoin within the window clears it, and
// a window that runs out ends the match for the one who stayed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "online/network/online_match3_network_client.h"
#include "online/online_match3_controller.h"
#include "online/recovery/online_match3_watchdog.h"
#include "platform/nakama/socket.h"
#include "platform/time/time.h"
#include "support/online/socket_fixture.h"

namespace Quillmoor::Online::Testing {
namespace {

constexpr float kWindowSeconds = 5;

class DropsLoopback : public SocketFixture {
protected:
    void SetUp() override {
        SocketFixture::SetUp();
        // The deployed modules with a short reconnect window, in place of the scripted ones.
        server.reset();
        GlimmarkServer::ServerOptions options;
        options.runtimeEnv = {{"online_match3_pregame_seconds", "1"}, {"online_match3_reconnect_seconds", "5"}};
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(std::vector<std::pair<std::string, std::string>>{}, options);
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server->Start();
        api = std::make_shared<Platform::Nakama::Client>(server->NetOptions());
        session = Login("drops-device-0001");
        rival = Login("drops-device-0002");
    }
    void TearDown() override {
        rivalSocket.reset();
        SocketFixture::TearDown();
    }

    // The other player's own socket, joined to the match.
    bool RivalJoins() {
        rivalSocket = std::make_unique<Platform::Nakama::Socket>(server->NetOptions());
        auto connect = rivalSocket->ConnectAsync(rival);
        if (!Await(connect) || !connect.IsCompletedSuccessfully()) return false;
        auto join = rivalSocket->JoinMatchAsync(controller->State().MatchId);
        return Await(join) && join.IsCompletedSuccessfully();
    }

    Platform::Nakama::Session rival = session;
    std::unique_ptr<Platform::Nakama::Socket> rivalSocket;
    std::shared_ptr<OnlineMatch3NetworkClient> network;
    OnlineMatch3Controller* controller = nullptr;
};

TEST_F(DropsLoopback, TheMirrorWaitsForADroppedOpponentUntilItsWindowEnds) {
    network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
    controller = &MakeObject("OnlineMatch3Root").AddComponent<OnlineMatch3Controller>(network, HubFor(session));
    auto started = controller->StartOnlineMatch();
    ASSERT_TRUE(Await(started)) << LogText();
    ASSERT_FALSE(controller->State().MatchId.empty()) << LogText();
    ASSERT_TRUE(RivalJoins()) << LogText();
    // The creator sits first: its turn opens once the pre-game ends.
    ASSERT_TRUE(Pump([&] { return controller->State().Lifecycle == "turn_active" && controller->InputGate().Enabled(); }))
        << LogText();

    server->Core().CloseSocketsOf(rival.UserId());
    ASSERT_TRUE(Pump([&] { return controller->State().WaitingForReconnect; })) << LogText();
    const float left = controller->State().ReconnectDeadline - static_cast<float>(Platform::Time::realtimeSinceStartup());
    EXPECT_GT(left, 0);
    EXPECT_LE(left, kWindowSeconds + 0.01f);
    EXPECT_FALSE(controller->InputGate().Enabled());
    EXPECT_FALSE(controller->CanAcceptLocalInput());

    // Back within the window: the wait ends and the turn opens again.
    ASSERT_TRUE(RivalJoins()) << LogText();
    ASSERT_TRUE(Pump([&] { return !controller->State().WaitingForReconnect; })) << LogText();
    EXPECT_TRUE(Pump([&] { return controller->InputGate().Enabled(); })) << LogText();

    // Gone for good: the one who stayed wins.
    server->Core().CloseSocketsOf(rival.UserId());
    ASSERT_TRUE(Pump([&] { return controller->State().GamePhase == "finished"; })) << LogText();
    EXPECT_EQ(controller->State().WinnerId, session.UserId());
    EXPECT_FALSE(controller->State().WaitingForReconnect);
    EXPECT_EQ(controller->State().UiPhase, OnlineMatch3UiPhase::MatchEnd);
}

}  // namespace
}  // namespace Quillmoor::Online::Testing

namespace Quillmoor::Online::Testing {
namespace {

// This player's own sockets closed in the middle of its turn: the session notices, comes back
// through the server's resume call into the same match (a new presence of its seat), and the
// snapshot ends the loss with the scores and turn kept; the entry is not charged again.
TEST_F(DropsLoopback, ADroppedSessionRecoversIntoTheSameMatch) {
    // An entry of 20 coins, and 100 coins each.
    GlimmarkServer::StorageWrite rewards;
    rewards.collection = "online_match3";
    rewards.key = "rewards";
    rewards.userId = "00000000-0000-0000-0000-000000000000";
    rewards.value = {{"schemaVersion", 1}, {"configVersion", 3}, {"entryCoinCost", 20}, {"entryGemCost", 0}};
    rewards.permissionRead = 2;
    rewards.permissionWrite = 0;
    server->Core().Data().WriteObjects(std::nullopt, {rewards});
    for (const auto& who : {session, rival}) server->Core().Data().UpdateWallet(who.UserId(), {{"coins", 100}});
    auto coins = [&](const std::string& user) { return server->Core().Data().UpdateWallet(user, Json::object()).first.value("coins", -1); };

    network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
    controller = &MakeObject("OnlineMatch3Root").AddComponent<OnlineMatch3Controller>(network, HubFor(session));
    auto started = controller->StartOnlineMatch();
    ASSERT_TRUE(Await(started)) << LogText();
    const std::string matchId = controller->State().MatchId;
    ASSERT_FALSE(matchId.empty()) << LogText();
    Rpc("online_match3_pay_entry", {{"settlementId", matchId + ":" + rival.UserId() + ":entry"}, {"matchId", matchId}, {"maxGemCost", 0}},
        rival);
    ASSERT_TRUE(RivalJoins()) << LogText();
    ASSERT_TRUE(Pump([&] { return controller->State().Lifecycle == "turn_active" && controller->InputGate().Enabled(); }))
        << LogText();
    EXPECT_EQ(coins(session.UserId()), 80);
    const std::int32_t turn = controller->State().TurnNumber;

    server->Core().CloseSocketsOf(session.UserId());
    ASSERT_TRUE(Pump([&] { return controller->State().LocalConnectionLost; })) << LogText();
    EXPECT_FALSE(controller->InputGate().Enabled());
    ASSERT_TRUE(Pump([&] { return !controller->State().LocalConnectionLost && controller->HasInitialBoardSync(); }))
        << LogText();
    EXPECT_EQ(controller->State().MatchId, matchId);
    EXPECT_EQ(controller->State().TurnNumber, turn);
    EXPECT_EQ(controller->State().GamePhase, "playing");
    EXPECT_TRUE(Pump([&] { return !controller->Recovering(); })) << LogText();
    // The rejoin's entry named the same settlement: charged once.
    EXPECT_EQ(coins(session.UserId()), 80);
}

}  // namespace
}  // namespace Quillmoor::Online::Testing

namespace Quillmoor::Online::Testing {
namespace {

// The current player thinks for the whole 15 s turn: the server's keep-alive every 5 s keeps the
// other side's heartbeat from calling it a lost connection. Frames follow the wall clock here,
// as the server's timers do.
TEST_F(DropsLoopback, AFullSilentTurnStartsNoRecovery) {
    network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
    auto& root = MakeObject("OnlineMatch3Root");
    controller = &root.AddComponent<OnlineMatch3Controller>(network, HubFor(session));
    root.AddComponent<OnlineMatch3Watchdog>().Bind(*controller);
    auto started = controller->StartOnlineMatch();
    ASSERT_TRUE(Await(started)) << LogText();
    ASSERT_TRUE(RivalJoins()) << LogText();
    ASSERT_TRUE(Pump([&] { return controller->State().Lifecycle == "turn_active" && controller->HasInitialBoardSync(); }))
        << LogText();
    bool timedOut = false, lost = false;
    auto turns = network->ServerEventReceived.Subscribe([&](const Json& e) {
        timedOut = timedOut || (e.value("type", "") == "turn_resolved" && e.value("turnReason", "") == "timeout");
    });
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto end = last + std::chrono::seconds(40);
    while (!timedOut && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = Clock::now();
        Step(std::chrono::duration<double>(now - last).count());
        last = now;
        lost = lost || controller->State().LocalConnectionLost || controller->Recovering();
    }
    EXPECT_TRUE(timedOut) << LogText();
    EXPECT_FALSE(lost) << LogText();
}

}  // namespace
}  // namespace Quillmoor::Online::Testing

namespace Quillmoor::Online::Testing {
namespace {

// The resume before matchmaking, with the server's resume answer replaced: a running match other
// than the mirror's starts its versions afresh; a match that refuses the join becomes the recovery
// loop and the resume still answers true; a reply that is not JSON fails the resume.
TEST_F(DropsLoopback, TheResumeOfARunningMatch) {
    auto named = std::make_shared<std::string>();
    server->SetRpc("match3_resume", [named](const GlimmarkServer::RpcContext&, const std::string&) {
        return *named == "not json" ? std::string("not json") : Json{{"matchId", *named}}.dump();
    });
    network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
    controller = &MakeObject("OnlineMatch3Root").AddComponent<OnlineMatch3Controller>(network, HubFor(session));
    auto& matches = server->Core().Matches();
    *named = matches.CreateMatch("online_match3", Json{{"players", {session.UserId(), rival.UserId()}}, {"playerCount", 2}});
    controller->State().MatchId = "an-older-match";
    controller->State().StateVersion = 40;
    auto resumed = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(Await(resumed) && resumed.IsCompletedSuccessfully()) << LogText();
    EXPECT_TRUE(resumed.Result());
    ASSERT_TRUE(Pump([&] { return controller->HasInitialBoardSync(); })) << LogText();
    EXPECT_EQ(controller->State().MatchId, *named);
    EXPECT_LT(controller->State().StateVersion, 40);
    EXPECT_FALSE(controller->Recovering());

    // A match with both seats taken by others refuses the join ("not_a_player").
    const std::string third = Login("drops-device-0003").UserId();
    *named = matches.CreateMatch("online_match3", Json{{"players", {rival.UserId(), third}}, {"playerCount", 2}});
    controller->PrepareForNewMatchmaking();
    auto refused = controller->TryResumeFromServerAsync();
    ASSERT_TRUE(Await(refused) && refused.IsCompletedSuccessfully()) << LogText();
    EXPECT_TRUE(refused.Result());
    EXPECT_TRUE(controller->State().LocalConnectionLost);
    EXPECT_TRUE(controller->Recovering());
    controller->PrepareForNewMatchmaking();

    *named = "not json";
    auto broken = controller->TryResumeFromServerAsync();
    Await(broken);
    EXPECT_EQ(broken.Status(), Platform::TaskStatus::Faulted);
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
