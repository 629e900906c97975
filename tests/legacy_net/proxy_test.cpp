// Server proxies: the factory's choice, the offline stub's answers, the socket proxy, the
// connect retries and the keep-alive ping.
#include "core/networking/server_proxy_factory.h"
#include "legacy_net/net_ping.h"
#include "legacy_net/server_connector.h"
#include "legacy_net/server_proxy_stub.h"
#include "legacy_net/server_proxy_tcp.h"
#include "support/legacy_net/fake_legacy_server.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace Quillmoor::Networking;
using namespace Quillmoor::Testing;
using namespace Wexor::Common;
namespace LiveOps = Quillmoor::common::LiveOps;
namespace Wire = Quillmoor::Networking::Wire;

namespace {
// A missing error and an error without text give the same marker, so callers can compare strings
// without checking pointers first.
std::string Text(const std::shared_ptr<BaseErrorMessage>& e) { return e && e->Message ? *e->Message : "<none>"; }
}  // namespace

// The address is compared without regard to case but otherwise exactly: a trailing space already
// makes it an ordinary address. In online mode even the exact word leads to the socket proxy, so
// the mode has the last say.
TEST(ServerProxyFactory, OfflineAddressSelectsTheStubOnlyWhereAllowed) {
    struct Case {
        std::string address;
        LegacyLaunchMode mode;
        bool stub;
    };
    const Case cases[] = {
        {"offline", LegacyLaunchMode::Offline, true},      {"OFFLINE", LegacyLaunchMode::Developer, true},
        {"Offline", LegacyLaunchMode::Offline, true},      {"offline ", LegacyLaunchMode::Offline, false},
        {"", LegacyLaunchMode::Offline, false},            {"offline", LegacyLaunchMode::Online, false},
        {"example.org", LegacyLaunchMode::Developer, false},
    };
    for (const auto& c : cases) {
        auto proxy = ServerProxyFactory::Create(c.address, c.mode);
        ASSERT_TRUE(proxy);
        // Both types are tested, so a row fails for a proxy of some third kind as well as for the
        // wrong one of the two.
        EXPECT_EQ(dynamic_cast<ServerProxyStub*>(proxy.get()) != nullptr, c.stub) << "'" << c.address << "'";
        EXPECT_EQ(dynamic_cast<ServerProxyTcp*>(proxy.get()) != nullptr, !c.stub) << "'" << c.address << "'";
    }
}

TEST(ServerProxyStub, AnswersAtOnce) {
    // 2026-01-05 12:00 UTC.
    const int64_t noon = Wire::LegacyDateTime::FromUnixSeconds(1767614400).Ticks;
    // The stub gets its clock from outside. With a fixed time the event's dates below can be
    // compared exactly.
    ServerProxyStub stub([noon] { return noon; });

    int connected = 0;
    stub.Connect({}, [&] { ++connected; }, nullptr);
    // Checked directly after the call, with no dispatcher tick in between: the stub answers before
    // Connect returns. The error callback may be null.
    EXPECT_EQ(connected, 1);

    std::vector<std::shared_ptr<RegisterRes>> registered;
    for (int i = 0; i < 2; ++i)
        stub.Register(RegisterArgs{}, [&](std::shared_ptr<RegisterRes> r) { registered.push_back(r); }, nullptr);
    ASSERT_EQ(registered.size(), 2u);
    // The form of a random UUID, version 4: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (auto& r : registered) {
        EXPECT_EQ(r->UserId, 0);
        ASSERT_TRUE(r->AuthKey);
        EXPECT_TRUE(std::regex_match(*r->AuthKey, guid)) << *r->AuthKey;
    }
    // Both registrations get user id 0, so the key is what tells them apart, and it has to be new
    // for each call.
    EXPECT_NE(registered[0]->AuthKey, registered[1]->AuthKey);

    struct LoginCase {
        Wire::Str key;
        bool ok;
    };
    // An empty key and a missing key are different values on the wire, but both are refused.
    for (const auto& c : {LoginCase{"k", true}, LoginCase{"", false}, LoginCase{std::nullopt, false}}) {
        LoginArgs args;
        args.AuthKey = c.key;
        std::shared_ptr<LoginRes> res;
        std::shared_ptr<BaseErrorMessage> error;
        stub.Login(args, [&](std::shared_ptr<LoginRes> r) { res = r; }, [&](std::shared_ptr<BaseErrorMessage> e) { error = e; });
        EXPECT_EQ(res != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(res->AbGroup, "Group_A");
            EXPECT_FALSE(res->Host);
        } else {
            EXPECT_EQ(Text(error), "Failed to Login!");
            EXPECT_EQ(error->Code, ErrorCodes::UnSet);
        }
    }

    std::shared_ptr<LiveOps::LiveOpRes> live;
    stub.GetLiveOps(LiveOps::LiveOpArgs{}, [&](std::shared_ptr<LiveOps::LiveOpRes> r) { live = r; }, nullptr);
    // Checked with ASSERT because the next line dereferences both pointers.
    ASSERT_TRUE(live && live->data);
    const auto& event = *live->data;
    EXPECT_EQ(event.Id, 9);
    EXPECT_EQ(event.Name, "Kashan");
    EXPECT_EQ(event.AssetsKey, "Event_11");
    // The event is laid around the clock's current time, one hour back and one hour ahead, here
    // 11:00 to 13:00, so it is always running when asked for. Its duration field stays 0 and does
    // not hold those two hours.
    EXPECT_EQ(event.InitiateDate, Wire::LegacyDateTime::FromUnixSeconds(1767614400 - 3600));
    EXPECT_EQ(event.ExpirationDate, Wire::LegacyDateTime::FromUnixSeconds(1767614400 + 3600));
    EXPECT_EQ(event.Duration.Ticks(), 0);
    EXPECT_EQ(event.DownloadSize, -1);
    ASSERT_TRUE(event.ExtraInfo);
    ASSERT_EQ(event.ExtraInfo->size(), 1u);
    EXPECT_EQ(event.ExtraInfo->front().first, "TutorialStepStarted");
    EXPECT_EQ(event.ExtraInfo->front().second, Wire::LegacyValue(int32_t{128}));
    // The event's wire form: 7 fields, the extra value as the shortest integer (cc 80).
    auto bytes = live->Serialize();
    EXPECT_EQ(bytes[0], 0x92);
    EXPECT_EQ(bytes[1], 48);
    EXPECT_EQ(bytes[3], 0x97);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xcc);
    EXPECT_EQ(bytes.back(), 0x80);

    struct SyncCase {
        Wire::Bin data;
        bool ok;
    };
    // Absent and empty data are refused before or during decoding with the same error text, and so
    // are the two single bytes. The last row is the one that is accepted.
    const SyncCase syncCases[] = {
        {Wire::Bytes{}, false}, {std::nullopt, false}, {Wire::Bytes{0xc1}, false}, {Wire::Bytes{0x05}, false},
        {Wire::Bytes{0x93, 1, 2, 3}, true},
    };
    for (const auto& c : syncCases) {
        SyncProfileArgs args;
        args.Data = c.data;
        int ok = 0;
        std::string error;
        // Success leaves the error text empty and failure leaves the counter at 0, so the two
        // checks below also prove that just one of the callbacks ran.
        stub.SyncProfile(args, [&](std::shared_ptr<SyncProfileRes> r) { ok += r != nullptr; },
                         [&](std::shared_ptr<BaseErrorMessage> e) { error = Text(e); });
        EXPECT_EQ(ok, c.ok ? 1 : 0);
        EXPECT_EQ(error, c.ok ? "" : "Could not deserialize Profile");
    }
}

TEST(ServerProxyTcp, LoginGoesOverTheSocketAndAnswersAtDispatch) {
    FakeLegacyServer server;
    ServerProxyTcp proxy;
    ConnectionInfo info;
    info.Address = "127.0.0.1";
    info.Port = server.Port();
    bool connected = false;
    proxy.Connect(info, [&] { connected = true; }, nullptr);
    // The socket proxy answers from the dispatcher's tick, unlike the stub. Without pumping, the
    // flag would stay false although the connection stands.
    ASSERT_TRUE(PumpUntil([] { FrameEventDispatcher::TickAll(); }, [&] { return connected; }));
    ASSERT_TRUE(server.WaitForAccepted(1));

    LoginArgs login;
    login.UserId = 3;
    login.AuthKey = "secret";
    std::shared_ptr<LoginRes> ok;
    std::string error;
    proxy.Login(login, [&](std::shared_ptr<LoginRes> r) { ok = r; }, [&](std::shared_ptr<BaseErrorMessage> e) { error = Text(e); });
    ASSERT_TRUE(server.WaitForReceived(8));
    ASSERT_EQ(server.Frames().size(), 1u);
    // The bytes in the frame are exactly the serialized arguments, with nothing added around them.
    EXPECT_EQ(server.Frames()[0].second, login.Serialize());
    // The reply frames are written by hand and carry the request's number: -1 for the first login
    // and -2 for the second.
    server.Send(FakeLegacyServer::Frame(-1, {0x92, 14, 0x91, 0x93, 0xc0, 0xc0, 0xc0}));
    // Waiting for either outcome lets an unexpected error end the wait at once instead of running
    // into the time limit.
    ASSERT_TRUE(PumpUntil([] { FrameEventDispatcher::TickAll(); }, [&] { return ok || !error.empty(); }));
    EXPECT_TRUE(ok);

    // An error reply reaches onError, and never onSuccess.
    ok.reset();
    proxy.Login(login, [&](std::shared_ptr<LoginRes> r) { ok = r; }, [&](std::shared_ptr<BaseErrorMessage> e) { error = Text(e); });
    server.Send(FakeLegacyServer::Frame(-2, {0x92, 33, 0x92, 0xa4, 'w', 'h', 'o', '?', 0}));
    // The error text is still empty from the successful first login, so it can serve as the signal
    // for the second answer.
    ASSERT_TRUE(PumpUntil([] { FrameEventDispatcher::TickAll(); }, [&] { return !error.empty(); }));
    EXPECT_EQ(error, "who?");
    EXPECT_FALSE(ok);
}

namespace {
// Counts the connects that reach a real socket proxy.
class CountingProxy final : public ServerProxy {
public:
    // The wrapped proxy is a real one from the factory, so the connects that are counted also take
    // place.
    explicit CountingProxy(std::shared_ptr<ServerProxy> inner) : inner_(std::move(inner)) {}
    int connects = 0;
    void Connect(const ConnectionInfo& info, std::function<void()> s, ErrorCallback e) override {
        // Counted before the call is passed on, so attempts that fail are included.
        ++connects;
        inner_->Connect(info, std::move(s), std::move(e));
    }
    void Register(const RegisterArgs& a, SuccessCallback<RegisterRes> s, ErrorCallback e) override { inner_->Register(a, s, e); }
    void Login(const LoginArgs& a, SuccessCallback<LoginRes> s, ErrorCallback e) override { inner_->Login(a, s, e); }
    void GetLiveOps(const LiveOps::LiveOpArgs& a, SuccessCallback<LiveOps::LiveOpRes> s, ErrorCallback e) override {
        inner_->GetLiveOps(a, s, e);
    }
    void SyncProfile(const SyncProfileArgs& a, SuccessCallback<SyncProfileRes> s, ErrorCallback e) override {
        inner_->SyncProfile(a, s, e);
    }

private:
    std::shared_ptr<ServerProxy> inner_;
};
}  // namespace

TEST(ServerConnector, RetriesThenFinishesWithoutAProxy) {
    struct Case {
        int retryCount;
        int connects;
    };
    // The retry count does not include the first attempt: 2 retries make 3 connects, and 0 retries
    // still make 1.
    for (const auto& c : {Case{2, 3}, Case{0, 1}}) {
        std::shared_ptr<CountingProxy> counting;
        int published = 0;
        ServerConnector connector(
            [&](const std::string& address) {
                // The test keeps a pointer to the proxy made last. Finding all 3 connects on it
                // shows that one proxy serves all attempts; a new one for each attempt would have
                // a count of 1.
                counting = std::make_shared<CountingProxy>(ServerProxyFactory::Create(address, LegacyLaunchMode::Online));
                return counting;
            },
            [&](std::shared_ptr<ServerProxy>) { ++published; });
        ConnectionInfo info;
        info.Address = "127.0.0.1";
        info.Port = RefusingPort();
        info.RetryCount = c.retryCount;
        // Updates come in steps of 0.02 s, so a wait of 0.05 s is over at the third one, at 0.06
        // s.
        info.RetryInterval = 0.05f;
        connector.Run(info);
        ASSERT_TRUE(PumpUntil(
            [&] {
                FrameEventDispatcher::TickAll();
                connector.Update(0.02f);
            },
            [&] { return connector.IsFinished(); }));
        // Another 20 s pass after the end, many times the retry interval, to show that a finished
        // connector starts no further attempts.
        for (int i = 0; i < 20; ++i) connector.Update(1.0f);
        EXPECT_EQ(counting->connects, c.connects);
        // Giving up is not announced through the publish callback. It shows in the finished state
        // together with a null proxy.
        EXPECT_EQ(published, 0);
        EXPECT_EQ(connector.Proxy(), nullptr);
    }
}

TEST(ServerConnector, PublishesTheProxyOnSuccess) {
    int published = 0;
    ServerConnector connector([](const std::string& a) { return ServerProxyFactory::Create(a, LegacyLaunchMode::Offline); },
                              [&](std::shared_ptr<ServerProxy> p) { published += p != nullptr; });
    ConnectionInfo info;
    info.Address = "offline";
    // The stub connects within the call, so the connector is finished when Run returns, without an
    // update or a tick.
    connector.Run(info);
    EXPECT_TRUE(connector.IsFinished());
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(dynamic_cast<ServerProxyStub*>(connector.Proxy().get()));
}

// The tick method is called by hand, so the test decides whether an answer arrives between two
// ticks; that is all the time-out depends on.
TEST(NetPing, FollowsEchoesAndNoticesASilentServer) {
    FakeLegacyServer server;
    FrameEventDispatcher dispatcher;
    auto peer = std::make_shared<TcpPeer>(dispatcher);
    bool connected = false;
    peer->Connect("127.0.0.1", server.Port(), [&] { connected = true; }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return connected; }));
    ASSERT_TRUE(server.WaitForAccepted(1));

    NetPing ping(peer);
    int timeouts = 0;
    auto sub = ping.TimeOutEvent.Subscribe([&] { ++timeouts; });
    server.SetEchoReplies(true);
    ping.OnTick();
    // The id moves on when the echo comes back, not when it is sent, hence the wait. The previous
    // id then holds the value before it.
    ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return ping.Id() == 1; }));
    EXPECT_EQ(ping.PreviousId(), 0);
    ping.OnTick();
    ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return ping.Id() == 2; }));
    EXPECT_EQ(timeouts, 0);

    // No answer before the next tick: a time-out.
    server.SetEchoReplies(false);
    // The first tick sends an echo that stays unanswered. It reports nothing itself, because the
    // echo before it was answered. The second tick finds the answer missing and reports the one
    // time-out.
    ping.OnTick();
    ping.OnTick();
    EXPECT_EQ(timeouts, 1);

    // A failed echo times out as well (the connection drops, pending echoes fail).
    server.CloseClient();
    // At least two, not exactly two: more than one echo may be pending when the connection drops,
    // and each can fail.
    ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return timeouts >= 2; }));
}

#include "core/fsm/fsm.h"
#include "legacy_net/connect_state.h"

TEST(ConnectState, FinishesInItsMachineAfterTheRetries) {
    ConnectionInfo info;
    info.Address = "127.0.0.1";
    info.Port = RefusingPort();
    info.RetryCount = 2;
    info.RetryInterval = 0.01f;
    // The connection info is fetched through a callback that refers to the local variable, so that
    // variable is declared before the state and outlives it. No publish callback is given, which
    // is allowed.
    ConnectState state([&] { return info; },
                       [](const std::string& address) { return ServerProxyFactory::Create(address, LegacyLaunchMode::Online); },
                       nullptr);
    state.Name = "Connect state";
    // The machine gets a plain pointer to the state and does not outlive it, since it is declared
    // later.
    Quillmoor::StateMachine::Fsm<> machine(&state, false);
    machine.Start();
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Connection results are delivered first, then the machine's time moves on, so a
            // failure can start its retry wait in the same round.
            FrameEventDispatcher::TickAll();
            machine.Update(0.02f);
        },
        [&] { return state.IsFinished(); }));
    // Two retries after the first attempt make 3, the same rule as when the connector is driven
    // directly.
    EXPECT_EQ(state.Connector().Attempts(), 3);
    EXPECT_EQ(state.Connector().Proxy(), nullptr);
}
