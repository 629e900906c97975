// The frame transport against a real socket server on 127.0.0.1.
#include "legacy_net/tcp_peer.h"
#include "support/legacy_net/fake_legacy_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quillmoor::Networking;
using namespace Quillmoor::Testing;
using namespace Wexor::Common;

namespace {

// The dispatcher is declared before the peer because members are built in that order: the peer
// receives a finished dispatcher and is destroyed before it.
struct PeerHarness {
    explicit PeerHarness(TcpPeer::Options options = {}) : peer(dispatcher, options) {}
    FrameEventDispatcher dispatcher;
    TcpPeer peer;

    void Tick() { dispatcher.Tick(); }
    // Queued callbacks run inside `Tick`, thus on the test's own thread. That is why the tests can
    // use plain counters and strings without locks.
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil([this] { Tick(); }, done);
    }
    // On loopback the default security means plain TCP, which is what the fake server speaks.
    // False covers both a reported failure and a wait that ended with no callback.
    bool ConnectTo(uint16_t port, ConnectionSecurity security = ConnectionSecurity::Default) {
        bool ok = false, failed = false;
        peer.Connect("127.0.0.1", port, security, [&] { ok = true; }, [&](ErrorPtr) { failed = true; });
        Pump([&] { return ok || failed; });
        return ok;
    }
    // Connects and waits until the server has accepted, so the test can talk to that client.
    bool ConnectTo(FakeLegacyServer& server) {
        // Taken before connecting, so a reconnect waits for the new client and is not satisfied by
        // the old one: with one accepted already, it waits for two.
        int before = server.Accepted();
        return ConnectTo(server.Port()) && server.WaitForAccepted(before + 1);
    }
    // Waits until the network thread has queued `n` actions, without running them.
    bool WaitQueued(std::size_t n) {
        // The step function is deliberately empty. Calling `Tick` here would drain the very queue
        // being counted.
        return PumpUntil([] {}, [&] { return peer.QueuedActions() >= n; });
    }
};

struct EchoResult {
    bool called = false;
    ErrorPtr error;
    std::shared_ptr<EchoRes> reply;
};

// `out` is captured by reference, so it must outlive any tick that could still run this callback.
void RequestEcho(TcpPeer& peer, int32_t data, EchoResult& out) {
    peer.Request<EchoArgs, EchoRes>(std::make_shared<EchoArgs>(data), [&out](ErrorPtr e, std::shared_ptr<EchoRes> r) {
        out.called = true;
        out.error = std::move(e);
        out.reply = std::move(r);
    });
}

// The placeholder covers both a null error and one without text, so comparisons never dereference
// null.
std::string ErrorText(const ErrorPtr& e) { return e && e->Message ? *e->Message : std::string("<none>"); }

}  // namespace

TEST(Transport, FirstEchoIsExactBytesAndItsReplyArrivesAtTheNextDispatch) {
    FakeLegacyServer server;
    PeerHarness h;
    int connectedEvents = 0;
    auto c = h.peer.Connected().Subscribe([&] { ++connectedEvents; });
    ASSERT_TRUE(h.ConnectTo(server));
    EXPECT_EQ(connectedEvents, 1);
    EXPECT_TRUE(h.peer.IsConnected());

    EchoResult result;
    RequestEcho(h.peer, 0, result);
    // Twelve bytes are the 8-byte header plus a 4-byte body. The header is little-endian: length 8
    // (id and body, not the length field itself), then id 1.
    ASSERT_TRUE(server.WaitForReceived(12));
    EXPECT_EQ(server.Received(), (Bytes{0x08, 0, 0, 0, 0x01, 0, 0, 0, 0x92, 0x06, 0x91, 0x00}));

    // The id bytes are -1 in two's complement, the negated id of request 1.
    server.Send(Bytes{0x08, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x92, 0x07, 0x91, 0x00});
    // Waits without dispatching. This separates the two steps: the network thread has already
    // matched the reply, but its callback has not run.
    ASSERT_TRUE(h.WaitQueued(1));
    EXPECT_FALSE(result.called);  // held until the dispatcher runs
    EXPECT_EQ(h.peer.PendingRequests(), 0u);  // answered requests leave the table
    h.Tick();
    ASSERT_TRUE(result.called);
    EXPECT_EQ(result.error, nullptr);
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->Data, 0);
}

TEST(Transport, IdsContinueAcrossReconnectsAndOldRequestsFail) {
    FakeLegacyServer server;
    PeerHarness h;
    ASSERT_TRUE(h.ConnectTo(server));
    EchoResult first, second, third;
    RequestEcho(h.peer, 10, first);
    RequestEcho(h.peer, 11, second);
    // Both 12-byte requests must have arrived on connection 0 before it is replaced, or the ids
    // collected below would be incomplete.
    ASSERT_TRUE(server.WaitForReceived(24, 0));

    ASSERT_TRUE(h.ConnectTo(server));
    ASSERT_TRUE(server.WaitForAccepted(2));
    RequestEcho(h.peer, 12, third);
    ASSERT_TRUE(server.WaitForReceived(12, 1));

    std::vector<int32_t> ids;
    // Frames are gathered in connection order: 1 and 2 from the first, 3 from the second. The
    // counter does not restart, so an id from the old connection cannot be taken for a new
    // request.
    for (int conn : {0, 1})
        for (auto& [id, body] : server.Frames(conn)) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));

    // The requests sent on the replaced connection can never be answered: they fail.
    ASSERT_TRUE(h.Pump([&] { return first.called && second.called; }));
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix. The text after it is left open.
    EXPECT_EQ(ErrorText(first.error).rfind("Net Error: ", 0), 0u) << ErrorText(first.error);
    EXPECT_FALSE(third.called);
    // The one left is the third request. Clearing out the old connection must not touch requests
    // made on the new one.
    EXPECT_EQ(h.peer.PendingRequests(), 1u);
}

TEST(Transport, RepliesAndEventsKeepArrivalOrderAndReachHandlersBySubscription) {
    FakeLegacyServer server;
    PeerHarness h;
    ASSERT_TRUE(h.ConnectTo(server));
    std::vector<std::string> log;
    h.peer.Subscribe<MaintenanceEvent>([&](const std::shared_ptr<MaintenanceEvent>&) { log.push_back("h1"); });
    h.peer.Subscribe<MaintenanceEvent>([&](const std::shared_ptr<MaintenanceEvent>&) { log.push_back("h2"); });
    // Stays subscribed while the frames arrive and is removed only after they are queued.
    auto dropped = h.peer.Subscribe<MaintenanceEvent>([&](const std::shared_ptr<MaintenanceEvent>&) { log.push_back("gone"); });
    // A handler of the base type never sees a derived record.
    h.peer.Subscribe<Message>([&](const std::shared_ptr<Message>&) { log.push_back("base"); });

    h.peer.Request<EchoArgs, EchoRes>(std::make_shared<EchoArgs>(9), [&](ErrorPtr, std::shared_ptr<EchoRes> r) {
        log.push_back("reply " + std::to_string(r ? r->Data : -1));
    });
    // The reply below must not be sent before the request is out, or there would be nothing for it
    // to match.
    ASSERT_TRUE(server.WaitForReceived(12));

    Bytes stream;
    // Gathers all frames into one buffer for a single send, so the peer has to split them by their
    // length fields.
    auto add = [&](int32_t id, const Bytes& body) {
        auto f = FakeLegacyServer::Frame(id, body);
        stream.insert(stream.end(), f.begin(), f.end());
    };
    // The sign of the id decides the path: zero and above are events, whatever the number, while
    // negative ids look up a request. So -1 answers request 1, and -99 finds no one.
    add(0, {0x92, 16, 0x90});        // MaintenanceEvent
    add(-99, {0x92, 7, 0x91, 1});    // reply to nobody
    add(7, {0x92, 30, 0x90});        // SessionDisposeEvent: no handlers
    add(-1, {0x92, 7, 0x91, 9});     // the echo's reply
    add(3, {0x92, 99, 0x90});        // unknown record
    add(12, {0x92, 16, 0x90});       // MaintenanceEvent again
    server.Send(stream);
    // Three frames lead to callbacks: two maintenance events and the echo's reply.
    ASSERT_TRUE(h.WaitQueued(3));
    // The subscriptions change between queueing and dispatch. Handlers are looked up at dispatch,
    // so the removed one is silent and "h3" sees even the first event.
    h.peer.Unsubscribe<MaintenanceEvent>(dropped);
    h.peer.Subscribe<MaintenanceEvent>([&](const std::shared_ptr<MaintenanceEvent>&) { log.push_back("h3"); });
    h.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"h1", "h2", "h3", "reply 9", "h1", "h2", "h3"}));
}

TEST(Transport, RepliesThatAreNotTheExpectedRecordGoToTheErrorCallback) {
    FakeLegacyServer server;
    PeerHarness h;
    ASSERT_TRUE(h.ConnectTo(server));
    struct Case {
        Bytes body;
        std::string error;
    };
    // A body that decodes to no record is an empty reply, whether the key is unknown or the body
    // is nil. A valid record of another type gets its own text. Error records pass on their
    // message, as with [35, ["no", 0]], which gives "no".
    const std::vector<Case> cases = {
        {{0x92, 99, 0x90}, "Empty reply"},
        {{0xc0}, "Empty reply"},
        {{0x92, 26, 0x92, 1, 0xc0}, "Unexpected reply type"},            // RegisterRes
        {{0x92, 8, 0x92, 1, 0x94, 0xa1, 'm', 0, 5, 0xa1, 'r'}, "m"},     // BanError through the error union
        {{0x92, 35, 0x92, 0xa2, 'n', 'o', 0}, "no"},
    };
    // Mirrors the peer's own counter, which starts at 1 and rises with each request. It must go up
    // once per `RequestEcho`, or the reply would carry an id nobody waits for.
    int32_t id = 0;
    for (const auto& c : cases) {
        EchoResult r;
        RequestEcho(h.peer, 1, r);
        ++id;
        server.Send(FakeLegacyServer::Frame(-id, c.body));
        ASSERT_TRUE(h.Pump([&] { return r.called; }));
        EXPECT_EQ(r.reply, nullptr);
        EXPECT_EQ(ErrorText(r.error), c.error);
    }
    // Unlike a malformed frame, a reply of the wrong kind fails only its own request.
    EXPECT_TRUE(h.peer.IsConnected());
}

TEST(Transport, ConnectionLossFailsPendingRequestsAndRaisesDisconnectedOnce) {
    FakeLegacyServer server;
    PeerHarness h;
    int disconnected = 0;
    auto c = h.peer.Disconnected().Subscribe([&] { ++disconnected; });
    ASSERT_TRUE(h.ConnectTo(server));
    EchoResult a, b;
    RequestEcho(h.peer, 1, a);
    RequestEcho(h.peer, 2, b);
    // Both requests are on the server before it closes, so they fail because of the loss and not
    // because they could not be sent.
    ASSERT_TRUE(server.WaitForReceived(24));
    server.CloseClient();
    ASSERT_TRUE(h.Pump([&] { return disconnected > 0; }));
    // Further ticks give a second event the chance to show up. Checking right after the first
    // would miss it.
    for (int i = 0; i < 20; ++i) h.Tick();
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(a.called && b.called);
    EXPECT_EQ(ErrorText(a.error).rfind("Net Error: ", 0), 0u);
    EXPECT_FALSE(h.peer.IsConnected());
    EXPECT_EQ(h.peer.PendingRequests(), 0u);

    // Requests with no connection fail at once, through the dispatcher.
    EchoResult late;
    RequestEcho(h.peer, 3, late);
    ASSERT_TRUE(h.Pump([&] { return late.called; }));
    EXPECT_EQ(ErrorText(late.error), "Net Error: Not connected");
}

TEST(Transport, DisconnectRaisesDisconnectedAndFailsPending) {
    FakeLegacyServer server;
    PeerHarness h;
    int disconnected = 0;
    auto c = h.peer.Disconnected().Subscribe([&] { ++disconnected; });
    ASSERT_TRUE(h.ConnectTo(server));
    EchoResult a;
    RequestEcho(h.peer, 1, a);
    ASSERT_TRUE(server.WaitForReceived(12));
    h.peer.Disconnect();
    // No tick has run since `Disconnect`, so the event is raised inside that call. The pending
    // request's failure may take until a later dispatch, hence the pump.
    EXPECT_EQ(disconnected, 1);
    ASSERT_TRUE(h.Pump([&] { return a.called; }));
    EXPECT_NE(a.error, nullptr);
    EXPECT_TRUE(server.WaitForClientClosed());
    // The network side may notice the closed socket later; that must not raise the event a second
    // time.
    for (int i = 0; i < 10; ++i) h.Tick();
    EXPECT_EQ(disconnected, 1);
}

TEST(Transport, BadFramesCloseTheConnectionAndReport) {
    TcpPeer::Options options;
    // The cap is small so that the table can exceed it by one: bytes 0x01 0x04 are 1025 in
    // little-endian order.
    options.maxFrameLength = 1024;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // A length must cover the 4-byte id and at least one body byte, so 0, 3 and 4 all fail, as
    // does 0xfbffffff read as -5. "bad union" has a correct length, but its body is an array of
    // one element. INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned into a
    // request id.
    const std::vector<Case> cases = {
        {"length 0", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"length 3", {3, 0, 0, 0, 0, 0, 0, 0}},
        {"negative length", {0xfb, 0xff, 0xff, 0xff, 0, 0, 0, 0}},
        {"above the cap", {0x01, 0x04, 0, 0, 0, 0, 0, 0}},
        {"empty body", {4, 0, 0, 0, 1, 0, 0, 0}},
        {"bad union", {6, 0, 0, 0, 1, 0, 0, 0, 0x91, 1}},
        {"id INT32_MIN", {8, 0, 0, 0, 0, 0, 0, 0x80, 0x92, 7, 0x91, 0}},  // dropped, then closed below
    };
    for (const auto& c : cases) {
        // A bad frame ends the connection, so each case needs its own server and peer.
        FakeLegacyServer server;
        PeerHarness h(options);
        int disconnected = 0;
        auto sub = h.peer.Disconnected().Subscribe([&] { ++disconnected; });
        ASSERT_TRUE(h.ConnectTo(server)) << c.name;
        EchoResult pending;
        RequestEcho(h.peer, 1, pending);
        server.Send(c.bytes);
        // The case is picked out by its name, so the text here must match the table. The
        // conversion to `std::string` compares characters, not pointers.
        if (std::string(c.name) == "id INT32_MIN") {
            // Not a reply to anything: the connection stays and the request waits.
            ASSERT_TRUE(server.WaitForReceived(12));
            for (int i = 0; i < 20; ++i) h.Tick();
            EXPECT_FALSE(pending.called);
            EXPECT_TRUE(h.peer.IsConnected());
            continue;
        }
        EXPECT_TRUE(server.WaitForClientClosed()) << c.name;
        // Closing the socket is not enough: the event and the failed request must both reach the
        // application, and those come through the dispatcher.
        ASSERT_TRUE(h.Pump([&] { return disconnected == 1 && pending.called; })) << c.name;
        EXPECT_FALSE(h.peer.IsConnected()) << c.name;
    }
}

TEST(Transport, ConnectFailuresReportOnceThroughOnError) {
    PeerHarness h;
    int ok = 0, failed = 0;
    std::string text;
    h.peer.Connect("127.0.0.1", RefusingPort(), [&] { ++ok; }, [&](ErrorPtr e) {
        ++failed;
        text = ErrorText(e);
    });
    ASSERT_TRUE(h.Pump([&] { return failed > 0; }));
    // Extra ticks would reveal a second report for the same failure.
    for (int i = 0; i < 10; ++i) h.Tick();
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(failed, 1);
    // Only the presence of a text is checked, since the wording of a refused connection depends on
    // the system.
    EXPECT_FALSE(text.empty());

    // A server that accepts but never completes the TLS handshake runs into the time-out.
    FakeLegacyServer silent;
    TcpPeer::Options options;
    // Short, because the test has to sit through the whole time-out.
    options.connectTimeout = std::chrono::milliseconds(100);
    PeerHarness tls(options);
    // Reset for the second peer. `ok` is not, because it must stay 0 throughout.
    failed = 0;
    // The TCP connection itself succeeds, but the server never answers the handshake. The limit
    // therefore has to cover both steps, not just the TCP connect.
    tls.peer.Connect("127.0.0.1", silent.Port(), ConnectionSecurity::Tls, [&] { ++ok; }, [&](ErrorPtr e) {
        ++failed;
        text = ErrorText(e);
    });
    ASSERT_TRUE(tls.Pump([&] { return failed > 0; }));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(text, "Connection timed out");
}

TEST(Transport, TlsIsTheDefaultOutsideLoopback) {
    // The second argument tells whether the host is loopback. It matters only for `Default`, while
    // an explicit choice wins either way: `Tls` stays on for loopback and `PlainTcp` stays off
    // elsewhere.
    EXPECT_TRUE(TcpPeer::UsesTls(ConnectionSecurity::Default, false));
    EXPECT_FALSE(TcpPeer::UsesTls(ConnectionSecurity::Default, true));
    EXPECT_TRUE(TcpPeer::UsesTls(ConnectionSecurity::Tls, true));
    EXPECT_FALSE(TcpPeer::UsesTls(ConnectionSecurity::PlainTcp, false));
}
