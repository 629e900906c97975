// The chat's door to the game server, on a hub over the in-memory fake: no hub, the offline
// launch mode, an expired session, and what the socket step yields.
#include <gtest/gtest.h>

#include "chat/infrastructure/nakama_chat_gateway.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Infrastructure::NakamaChatGateway;

// Compares the gateway's answers with the state of the hub behind it, through the stages a hub can
// be in: absent, connected, offline by launch mode, expired, without a socket and failing to log
// in. ConnectedHub gives most tests their starting point, and Run turns a gateway task into a
// plain bool. Tests clear the recorded requests after the setup when they need to show that a call
// stayed local.
class ChatGatewayTest : public HubFixture {
protected:
    NakamaChatGateway gateway;

    NakamaController& ConnectedHub() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(connect));
        EXPECT_TRUE(connect.Result());
        // The finished connect task is not taken as proof of an open socket: the test's time moves
        // on first, then the socket is checked.
        Advance(500ms);
        EXPECT_TRUE(h.IsSocketConnected());
        return h;
    }
    bool Run(const Platform::Task<bool>& task) {
        EXPECT_TRUE(Finish(task));
        // A task that failed counts as false, and its result is not read.
        return task.IsCompletedSuccessfully() && task.Result();
    }
};

TEST_F(ChatGatewayTest, WithoutAHubEverythingIsAbsentAndNothingIsAsked) {
    EXPECT_EQ(gateway.Client(), nullptr);
    EXPECT_FALSE(gateway.Session());
    EXPECT_EQ(gateway.Socket(), nullptr);
    EXPECT_FALSE(gateway.LocalUserId());
    EXPECT_FALSE(gateway.IsSessionReady());
    EXPECT_FALSE(gateway.IsSocketReady());
    EXPECT_FALSE(Run(gateway.EnsureSessionAsync()));
    EXPECT_FALSE(Run(gateway.EnsureSocketAsync()));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ChatGatewayTest, AConnectedHubIsReadAtEachCall) {
    auto& h = ConnectedHub();
    EXPECT_EQ(gateway.Client(), h.Client());
    EXPECT_EQ(gateway.Socket(), h.Socket());
    ASSERT_TRUE(gateway.LocalUserId());
    EXPECT_EQ(*gateway.LocalUserId(), h.Session()->UserId());
    EXPECT_TRUE(gateway.IsSessionReady());
    EXPECT_TRUE(gateway.IsSocketReady());
    // The gateway has to notice that the hub is gone, so it cannot keep the client it returned
    // above.
    hub.reset();
    EXPECT_EQ(gateway.Client(), nullptr);
    EXPECT_FALSE(gateway.IsSessionReady());
}

TEST_F(ChatGatewayTest, TheOfflineLaunchModeRefusesWhileTheHubIsConnected) {
    auto& h = ConnectedHub();
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    // The hub is still connected after the mode change, so the refusals below come from the launch
    // mode and not from a lost connection.
    ASSERT_TRUE(h.IsConnected());
    server.ClearRequests();
    EXPECT_FALSE(Run(gateway.EnsureSessionAsync()));
    EXPECT_FALSE(Run(gateway.EnsureSocketAsync()));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ChatGatewayTest, AnExpiredSessionOfAConnectedHubCountsAsReadyWithoutARequest) {
    auto& h = ConnectedHub();
    Advance(std::chrono::hours(24 * 8), std::chrono::hours(24 * 8));
    // Both preconditions matter: the session must really have expired after the eight days while
    // the hub still counts as connected.
    ASSERT_TRUE(h.Session()->IsExpired(h.NowUtc()));
    ASSERT_TRUE(h.IsConnected());
    server.ClearRequests();
    EXPECT_TRUE(gateway.IsSessionReady());
    auto ensure = gateway.EnsureSessionAsync();
    ASSERT_TRUE(ensure.IsCompleted());  // no server round trip to wait for
    EXPECT_TRUE(ensure.Result());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ChatGatewayTest, TheSocketStepYieldsWhatTheHubsSocketConnectYields) {
    auto& h = ConnectedHub();
    server.DropSockets();
    Advance(200ms);
    ASSERT_FALSE(h.IsSocketConnected());
    // Session and socket are judged apart: losing the socket leaves the session ready.
    EXPECT_TRUE(gateway.IsSessionReady());
    EXPECT_FALSE(gateway.IsSocketReady());
    server.Core().RefuseUpgradesFor(std::chrono::hours(1));
    EXPECT_FALSE(Run(gateway.EnsureSocketAsync()));
    // A duration of zero lifts the refusal, so the same call now succeeds.
    server.Core().RefuseUpgradesFor(std::chrono::milliseconds(0));
    EXPECT_TRUE(Run(gateway.EnsureSocketAsync()));
    EXPECT_TRUE(gateway.IsSocketReady());
    EXPECT_EQ(gateway.Socket(), h.Socket());
}

TEST_F(ChatGatewayTest, AFailedSessionStepNeverTriesTheSocket) {
    auto& h = MakeHub();
    // Enough failures to outlast repeated login attempts; the check below asks for at least one
    // attempt, not an exact number.
    server.FailNextDeviceLogins(100);
    EXPECT_FALSE(Run(gateway.EnsureSocketAsync()));
    EXPECT_GE(DeviceLogins(), 1u);
    EXPECT_EQ(h.Socket(), nullptr);
    EXPECT_EQ(server.OpenSocketCount(), 0u);
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
