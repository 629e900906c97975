// The realtime socket on a scripted transport and on the in-memory fake, on a virtual clock:
// cid matching, pushes, drops, the heartbeat, and that nothing runs where it must not.
#include <gtest/gtest.h>

#include "nakama_test_util.h"
#include "platform/nakama/client.h"
#include "platform/nakama/envelope.h"
#include "platform/nakama/socket.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using namespace NakamaTest;
using nlohmann::json;
using Quillmoor::Testing::FakeNakamaServer;

// Keeps warnings and errors and discards the rest, so the size of `lines` tells a test how often
// the socket complained.
class LineLogger final : public ILogger {
public:
    void DebugFormat(std::string_view, const std::vector<std::string>&) override {}
    void ErrorFormat(std::string_view f, const std::vector<std::string>&) override { lines.emplace_back(f); }
    void InfoFormat(std::string_view, const std::vector<std::string>&) override {}
    // The template stays unformatted and only the last argument is added after " | ". A test can
    // then compare a whole line without knowing how the placeholders would have been filled in.
    void WarnFormat(std::string_view f, const std::vector<std::string>& a) override {
        lines.push_back(std::string(f) + (a.empty() ? "" : " | " + a.back()));
    }
    std::vector<std::string> lines;
};

// The result of Restore is dereferenced unchecked, so the token made here must stay one that
// Restore accepts.
Session TestSession() {
    return *Session::Restore(MakeToken({{"uid", "u1"}, {"usn", "n"}, {"exp", 4102444800}}), "");
}

// Everything the scripted transport "says" is posted to the main-thread queue, so a test sees no
// effect until it drains. Time stands still until the test calls clock->Advance.
class ScriptedSocketTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<ManualTimerClock> clock = std::make_shared<ManualTimerClock>();
    std::shared_ptr<LineLogger> logger = std::make_shared<LineLogger>();
    // Members are built in this order and destroyed in reverse: the transport, clock and logger
    // exist before the socket takes them, and the subscriptions below go before both the socket
    // and the `events` vector their lambdas write to.
    Socket socket{ClientOptions{}, transport, clock, logger};
    std::vector<std::string> events;
    ScopedConnection c1 = socket.Connected().Subscribe([this] { events.push_back("connected"); });
    ScopedConnection c2 =
        socket.Closed().Subscribe([this](std::string r) { events.push_back("closed:" + r); });
    ScopedConnection c3 = socket.Error().Subscribe(
        [this](const SocketError& e) { events.push_back(std::string("error:") + ToString(e.Kind())); });

    // Open() only posts onOpen, and Finish then drains the queue until the connect task ends. With
    // `false` it never sleeps: once the queue is empty and the task is still open, it fails at
    // once instead of waiting ten seconds.
    void ConnectNow() {
        auto task = socket.ConnectAsync(TestSession(), true);
        EXPECT_TRUE(events.empty());  // nothing inside ConnectAsync
        transport->Open();
        Finish(task, false);
        EXPECT_TRUE(task.IsCompletedSuccessfully());
    }
};

// An http scheme gives ws and https gives wss, and the port is written out even when it is 443. In
// the token "ab.c+d/e=" the dot stays as it is while +, / and = become %2B, %2F and %3D; a bare +
// in a query is commonly read as a space.
TEST(SocketUrlTest, HoldsLanguageStatusAndTheEncodedToken) {
    ClientOptions options;
    options.host = "127.0.0.1";
    options.port = 7350;
    EXPECT_EQ(Socket::BuildUrl(options, "ab.c+d/e=", true, "fa"),
              "ws://127.0.0.1:7350/ws?lang=fa&status=true&token=ab.c%2Bd%2Fe%3D");
    options.scheme = "https";
    options.host = "game.example.test";
    options.port = 443;
    EXPECT_EQ(Socket::BuildUrl(options, "t", false, "en"),
              "wss://game.example.test:443/ws?lang=en&status=false&token=t");
}

// Three requests take cids 1, 2 and 3 in the order they were made, and the answers come back as 2,
// 3, 1. Each task must get its own reply, which matching by arrival order would get wrong.
TEST_F(ScriptedSocketTest, RepliesMatchByCidAndErrorsFailOnlyTheirRequest) {
    ConnectNow();
    EXPECT_EQ(transport->url.rfind("ws://127.0.0.1:7350/ws?lang=en&status=true&token=", 0), 0u);
    auto a = socket.RpcAsync("first", "1");
    auto b = socket.RpcAsync("second", "2");
    auto c = socket.UpdateStatusAsync("playing");
    ASSERT_EQ(transport->sent.size(), 3u);
    EXPECT_EQ(transport->CidOf(0), "1");
    EXPECT_EQ(transport->CidOf(1), "2");
    EXPECT_EQ(transport->sent[1]["rpc"], (json{{"id", "second"}, {"payload", "2"}}));
    EXPECT_EQ(transport->sent[2]["status_update"], (json{{"status", "playing"}}));

    transport->Say({{"cid", "2"}, {"rpc", {{"id", "second"}, {"payload", "two"}}}});
    // An error envelope ends the request whose cid it carries and no other: `a` is still waiting
    // at this point and succeeds with the next frame.
    transport->Say({{"cid", "3"}, {"error", {{"code", 3}, {"message", "bad status"}}}});
    transport->Say({{"cid", "1"}, {"rpc", {{"id", "first"}, {"payload", "one"}}}});
    transport->Say({{"cid", "99"}, {"rpc", {}}});  // nobody asked
    DrainAll();
    EXPECT_EQ(a.Result().payload, "one");
    EXPECT_EQ(b.Result().payload, "two");
    auto e = ErrorOf<SocketError>(c);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Kind(), SocketErrorKind::Server);
    EXPECT_EQ(e->Code(), 3);
    EXPECT_TRUE(socket.IsConnected());
    // The single line is for cid 99. The failed status update adds none, unlike a failed RPC,
    // which the next test expects to be logged.
    ASSERT_EQ(logger->lines.size(), 1u);
    EXPECT_NE(logger->lines[0].find("unknown cid"), std::string::npos);
}

TEST_F(ScriptedSocketTest, AFailedRpcLogsOneWarningWithTheServersCodeAndMessage) {
    ConnectNow();
    auto a = socket.RpcAsync("chat_send_message", "{}");
    transport->Say({{"cid", "1"}, {"error", {{"code", 7}, {"message", "attempt to index a non-table object(string)"}}}});
    DrainAll();
    ASSERT_TRUE(ErrorOf<SocketError>(a));
    // This is the raw template plus its last argument, as LineLogger builds it, so changing the
    // wording or the argument order of that warning breaks the comparison. Comparing the whole
    // vector also proves there was no second line.
    EXPECT_EQ(logger->lines, (std::vector<std::string>{
                                 "RPC {0} failed: socket {1} code {2}: {3} | attempt to index a non-table object(string)"}));
}

// The three bad frames go in between pushes 2 and 3. Pushes 3 and 4 arriving afterwards shows that
// a bad frame costs neither the connection nor the order of what follows.
TEST_F(ScriptedSocketTest, PushesArriveInOrderAndBadFramesAreDropped) {
    ConnectNow();
    std::vector<int> seen;
    // The returned subscription is kept in a local so that it lasts for the whole test. A body
    // without "n" would show up as -1 in `seen`.
    auto listen =
        socket.OnPush("channel_message", [&](const json& body) { seen.push_back(body.value("n", -1)); });
    for (int n = 0; n < 5; ++n) {
        transport->Say({{"channel_message", {{"n", n}}}});
        if (n == 2) {
            transport->SayRaw("{not json");
            // This one is valid JSON with a single message member, but nothing listens for that
            // name. It is logged like the two frames that cannot be parsed, which makes three
            // lines.
            transport->SayRaw(R"({"mystery_push":{}})");
            transport->SayRaw(std::string(300, '['));
        }
    }
    DrainAll();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(logger->lines.size(), 3u);
    // The last bad frame is 300 characters by itself, so a line that quoted it in full next to any
    // template text would go over the limit. Long frames have to be cut before they are logged.
    for (const auto& line : logger->lines) EXPECT_LE(line.size(), 300u) << line;
    EXPECT_TRUE(socket.IsConnected());
}

// Requests of both kinds fail, then one error and one closed event follow in that order, and the
// closed event carries the transport's own text. The second Drop must add nothing to the list.
TEST_F(ScriptedSocketTest, ADropFailsEveryPendingRequestAndRaisesClosedOnce) {
    ConnectNow();
    auto a = socket.RpcAsync("x", "");
    auto b = socket.PingAsync();
    transport->Drop("An existing connection was forcibly closed by the remote host.");
    transport->Drop("twice");
    DrainAll();
    for (auto* t : {&a}) EXPECT_EQ(ErrorOf<SocketError>(*t)->Kind(), SocketErrorKind::Transport);
    EXPECT_TRUE(ErrorOf<SocketError>(b));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "connected", "error:transport",
                          "closed:An existing connection was forcibly closed by the remote host."}));
    EXPECT_FALSE(socket.IsConnected());
    auto late = socket.RpcAsync("x", "");
    // A request on a closed socket does not fail inside the call. Its error waits for the next
    // drain, so a caller's continuation never runs before RpcAsync has returned. The kind is
    // Disconnected here, against Transport for a request that was in flight when the link broke.
    EXPECT_FALSE(late.IsCompleted());
    DrainAll();
    EXPECT_EQ(ErrorOf<SocketError>(late)->Kind(), SocketErrorKind::Disconnected);
}

// A deliberate Close is quiet: no closed event and no push, and the pending request fails only
// when the queue is drained, never inside Close itself.
TEST_F(ScriptedSocketTest, NothingRunsInsideCloseOrAfterIt) {
    ConnectNow();
    int pushes = 0;
    auto listen = socket.OnPush("notifications", [&](const json&) { ++pushes; });
    auto pending = socket.RpcAsync("x", "");
    transport->Say({{"notifications", json::object()}});  // already queued when Close comes
    socket.Close();
    EXPECT_FALSE(pending.IsCompleted());
    EXPECT_EQ(events, std::vector<std::string>{"connected"});
    DrainAll();
    // Sixty seconds is well past the ten-second idle period and the request's time limit, so a
    // timer that outlived Close would show itself here as an event or a second transport close.
    clock->Advance(std::chrono::seconds(60));
    DrainAll();
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(events, std::vector<std::string>{"connected"});
    EXPECT_EQ(ErrorOf<SocketError>(pending)->Kind(), SocketErrorKind::Disconnected);
    EXPECT_EQ(transport->closes, 1);

    // Closing while it opens fails the connect, still without events.
    auto again = socket.ConnectAsync(TestSession());
    socket.Close();
    EXPECT_FALSE(again.IsCompleted());
    DrainAll();
    // The kind tells the two cases apart: a connect cut short by Close fails as Connect, while the
    // request that was pending on the open socket failed as Disconnected.
    EXPECT_EQ(ErrorOf<SocketError>(again)->Kind(), SocketErrorKind::Connect);
    EXPECT_EQ(events, std::vector<std::string>{"connected"});
}

// The limit is exact: at 2999 ms the task is still open and at 3000 ms it has failed. An onOpen
// that turns up later must not revive the attempt, and a connect that never succeeded raises
// neither connected nor closed.
TEST_F(ScriptedSocketTest, ConnectTimesOutOnTheClock) {
    auto task = socket.ConnectAsync(TestSession(), false, std::chrono::seconds(3));
    clock->Advance(std::chrono::milliseconds(2999));
    DrainAll();
    EXPECT_FALSE(task.IsCompleted());
    clock->Advance(std::chrono::milliseconds(1));
    DrainAll();
    auto e = ErrorOf<SocketError>(task);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Kind(), SocketErrorKind::Connect);
    transport->Open();  // too late
    DrainAll();
    EXPECT_TRUE(events.empty());
}

// Traced on the clock: the frame at 9999 ms moves the first ping from 10000 to 19999. Its pong
// arrives at once, so the second ping goes out at 29999. That one gets no pong, so the socket is
// still up at 39998 and closes at 39999.
TEST_F(ScriptedSocketTest, HeartbeatPingsWhenIdleAndClosesWithoutPong) {
    ConnectNow();
    clock->Advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(transport->sent.empty());
    transport->Say({{"status_presence_event", json::object()}});  // a frame restarts the idle time
    // The frame counts only once it has been drained. Without this call the socket would still
    // take itself as idle since the connect and would ping 1 ms into the next advance.
    DrainAll();
    clock->Advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(transport->sent.empty());
    clock->Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(transport->sent.size(), 1u);
    EXPECT_TRUE(transport->sent[0].contains("ping"));
    transport->Say({{"cid", transport->CidOf(0)}, {"pong", json::object()}});
    DrainAll();
    clock->Advance(std::chrono::seconds(10));
    ASSERT_EQ(transport->sent.size(), 2u);  // the next idle period
    clock->Advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(socket.IsConnected());
    clock->Advance(std::chrono::milliseconds(1));
    DrainAll();
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_EQ(events.back(), "closed:heartbeat timeout");
    // The timeout comes from the socket and not from the peer, so the socket itself has to close
    // the transport, and just once.
    EXPECT_EQ(transport->closes, 1);
}

// While a request is waiting, its own time limit watches the connection, so no ping is sent. Both
// periods end at 10000 ms here: the request times out and the sent count stays at 1. The ping
// follows after another ten idle seconds, which also shows that a request timeout leaves the
// socket open.
TEST_F(ScriptedSocketTest, NoPingWhileARequestWaits) {
    ConnectNow();
    auto waiting = socket.RpcAsync("slow", "");
    clock->Advance(std::chrono::milliseconds(9999));
    EXPECT_EQ(transport->sent.size(), 1u);
    clock->Advance(std::chrono::milliseconds(1));  // the request's own limit
    DrainAll();
    EXPECT_TRUE(ErrorOf<TimeoutError>(waiting));
    EXPECT_EQ(transport->sent.size(), 1u);
    clock->Advance(std::chrono::seconds(10));
    EXPECT_EQ(transport->sent.size(), 2u);
    EXPECT_TRUE(transport->sent[1].contains("ping"));
}

// ---- on the in-memory fake ----

class FakeSocketTest : public ::testing::Test {
protected:
    // The server runs this one Lua module, whose function returns its payload unchanged.
    FakeNakamaServer fake{{{"echo.lua",
                            "local nk = require('nakama')\n"
                            "nk.register_rpc(function(c, p) return p end, 'echo')\n"}}};
    std::shared_ptr<ManualTimerClock> clock = std::make_shared<ManualTimerClock>();
    // The client and the socket take their transports from the same fake and share one clock. They
    // are declared after the fake and so are destroyed before it.
    Client client{fake.MemoryOptions(), fake.HttpTransport(), clock};
    Socket socket{fake.MemoryOptions(), fake.WebSocketTransport(), clock};
    std::vector<std::string> closed;
    ScopedConnection onClosed = socket.Closed().Subscribe([this](std::string r) { closed.push_back(r); });

    // Logs in over HTTP first, because the socket needs the session that login returns. Both waits
    // run without sleeping, so the fake has to answer through the main-thread queue alone. It may
    // be called again after a drop.
    Session Connect() {
        auto login = client.AuthenticateDeviceAsync("socket-device-0001");
        Finish(login, false);
        auto connect = socket.ConnectAsync(login.Result(), true);
        Finish(connect, false);
        EXPECT_TRUE(connect.IsCompletedSuccessfully());
        return login.Result();
    }
};

TEST_F(FakeSocketTest, RpcStatusAndPresenceEndToEnd) {
    Session s = Connect();
    std::vector<json> presence;
    auto listen = socket.OnPush("status_presence_event", [&](const json& body) { presence.push_back(body); });
    // Text outside ASCII checks that UTF-8 survives JSON encoding, the Lua function and the way
    // back.
    auto rpc = socket.RpcAsync("echo", "سلام دنیا");
    Finish(rpc, false);
    EXPECT_EQ(rpc.Result().payload, "سلام دنیا");
    auto status = socket.UpdateStatusAsync("online");
    Finish(status, false);
    EXPECT_TRUE(status.IsCompletedSuccessfully());
    // The presence push is a frame of its own and need not have been delivered when the status
    // reply ends the task, so the queue is emptied before `presence` is read.
    DrainAll();
    ASSERT_FALSE(presence.empty());
    EXPECT_EQ(presence.back()["joins"][0]["status"], "online");
    // No module registered this id, so the server's error code must reach the caller through the
    // SocketError.
    auto missing = socket.RpcAsync("nope", "");
    Finish(missing, false);
    EXPECT_EQ(ErrorOf<SocketError>(missing)->Code(), 6);
    EXPECT_EQ(s.UserId(), presence.back()["joins"][0]["user_id"].get<std::string>());
}

// The first ten idle seconds bring the ping, and the socket stays up while it waits for the pong.
// The next ten pass without one and end the connection.
TEST_F(FakeSocketTest, IgnoredPingClosesWithHeartbeatTimeout) {
    Connect();
    fake.SetIgnorePing(true);
    DrainAll();
    clock->Advance(std::chrono::seconds(10));
    DrainAll();
    EXPECT_EQ(fake.Requests("ws", "ping").size(), 1u);
    EXPECT_TRUE(socket.IsConnected());
    clock->Advance(std::chrono::seconds(10));
    DrainAll();
    EXPECT_EQ(closed, std::vector<std::string>{"heartbeat timeout"});
}

TEST_F(FakeSocketTest, DroppedSocketFailsPendingAndANewOneWorks) {
    Connect();
    auto pending = socket.PingAsync();
    fake.DropSockets();
    DrainAll();
    EXPECT_TRUE(pending.IsCompleted());
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_NE(closed[0].find("forcibly closed"), std::string::npos);
    // Connects the same Socket object again, so a drop must leave no state behind that blocks a
    // later connect or fails the new requests.
    Connect();
    auto ping = socket.PingAsync();
    Finish(ping, false);
    EXPECT_TRUE(ping.IsCompletedSuccessfully());
}

TEST(EnvelopeTest, EncodesAndDecodes) {
    EXPECT_EQ(EncodeEnvelope({"7", "rpc", {{"id", "a"}}}), R"({"cid":"7","rpc":{"id":"a"}})");
    // An empty cid is left out of the text altogether rather than written as "", since a message
    // without one expects no reply.
    EXPECT_EQ(EncodeEnvelope({"", "match_data_send", {{"op_code", "1"}}}),
              R"({"match_data_send":{"op_code":"1"}})");
    // A reply may carry a cid and nothing else. That is valid and decodes with an empty name,
    // which callers must allow for.
    auto bare = DecodeEnvelope(R"({"cid":"3"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->cid, "3");
    EXPECT_TRUE(bare->name.empty());
    // In order: empty text, a top-level array, neither cid nor message, a cid that is a number, a
    // cid that is not all digits, two message members at once, and a cut-off object. Each must
    // also fill in `why`.
    const char* bad[] = {"",
                         "[]",
                         "{}",
                         R"({"cid":3,"pong":{}})",
                         R"({"cid":"x1","pong":{}})",
                         R"({"a":{},"b":{}})",
                         "{\"cid\":\"1\""};
    for (const char* text : bad) {
        std::string why;
        EXPECT_FALSE(DecodeEnvelope(text, &why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
