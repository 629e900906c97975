// The client on real sockets against the local server on loopback: every continuation, event and
// push on the main thread at the first drain after the network thread is done; TLS with a
// throwaway authority; plain transport only to this machine.
#include <gtest/gtest.h>

#include <thread>

#include "nakama_test_util.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "support/fake_nakama_server.h"
#include "support/test_certificate.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using namespace NakamaTest;
using Quillmoor::Testing::FakeNakamaServer;
using Quillmoor::Testing::IssueCertificate;
using Quillmoor::Testing::MakeCertificateAuthority;
using Quillmoor::Testing::TempPemFile;

// Runs Client and Socket over real loopback connections, where replies arrive on a network thread
// and are handed over through the main thread queue. The first test records the thread of each
// callback and demands completion in a single drain. The TLS fixture issues a certificate for a
// chosen name, starts the fake with it and gives clients the matching authority. The last test
// needs no server, because the connection is refused beforehand.
const char* kEcho = "local nk = require('nakama')\nnk.register_rpc(function(c, p) return p end, 'echo')\n";

// Waits until the network side posted, then drains once: the task must have ended in that drain.
template <typename T>
bool EndsAtFirstDrain(const Task<T>& task) {
    // Ten seconds on the steady clock, so a lost reply fails the test instead of hanging it and
    // changes to the system time have no effect.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
        if (MainThreadQueue::Instance().Pending() == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        // One drain only, and its outcome is returned as it stands: a completion that needed a
        // second trip through the queue gives false.
        MainThreadQueue::Instance().Drain();
        return task.IsCompleted();
    }
    return task.IsCompleted();
}

TEST(NakamaRealSocketTest, EverythingRunsOnTheMainThreadAtTheFirstDrain) {
    // The queue is shared by the whole process. Work left over from an earlier test would make
    // Pending nonzero and use up the single drain before the reply arrived.
    MainThreadQueue::Instance().Clear();
    FakeNakamaServer fake{{{"echo.lua", kEcho}}};
    fake.Start();
    const auto mainId = std::this_thread::get_id();
    std::vector<std::thread::id> seen;
    auto note = [&] { seen.push_back(std::this_thread::get_id()); };

    Client client(fake.NetOptions());
    auto login = client.AuthenticateDeviceAsync("thread-device-0001");
    login.OnCompleted(note);
    EXPECT_TRUE(EndsAtFirstDrain(login));
    ASSERT_TRUE(login.IsCompletedSuccessfully());

    auto rest = client.RpcAsync(login.Result(), "echo", "rest");
    rest.OnCompleted(note);
    EXPECT_TRUE(EndsAtFirstDrain(rest));
    EXPECT_EQ(rest.Result().payload, "rest");

    Socket socket(fake.NetOptions());
    // The subscriptions are kept in named variables so that they last for the whole test; a
    // temporary would be gone at the end of its statement.
    ScopedConnection connected = socket.Connected().Subscribe(note);
    ScopedConnection closed = socket.Closed().Subscribe([&](std::string) { note(); });
    auto push = socket.OnPush("status_presence_event", [&](const nlohmann::json&) { note(); });
    auto connect = socket.ConnectAsync(login.Result(), true);
    connect.OnCompleted(note);
    EXPECT_TRUE(EndsAtFirstDrain(connect));
    ASSERT_TRUE(connect.IsCompletedSuccessfully());
    auto rpc = socket.RpcAsync("echo", "socket");
    rpc.OnCompleted(note);
    Finish(rpc);
    EXPECT_EQ(rpc.Result().payload, "socket");
    // Six notes are due by now: login, REST call, connected event, connect, socket call and the
    // push. The push has no task to wait for, hence the pump.
    EXPECT_TRUE(PumpUntil([&] { return seen.size() >= 6; }));  // the greeting push too

    auto pending = socket.RpcAsync("echo", "late");
    fake.Core().SetRealtimeHandler(
        "rpc",
        [](GlimmarkServer::RealtimeCall&) -> std::optional<GlimmarkServer::Json> { return std::nullopt; });
    // Closes from the server's side, so the client has to notice the loss by itself.
    for (const auto& s : fake.Core().AllSessions()) s.sink->Close(1000);
    EXPECT_TRUE(PumpUntil([&] { return !socket.IsConnected(); }));
    // The open call must end once the connection is gone, whether or not its answer made it; only
    // its completion is required.
    Finish(pending);
    // The closed event adds the seventh note to the six above.
    EXPECT_GE(seen.size(), 7u);
    for (auto id : seen) EXPECT_EQ(id, mainId);
}

class NakamaTlsTest : public ::testing::Test {
protected:
    // Makes a new authority for each test. The server is not started here because the tests choose
    // different certificate names.
    void SetUp() override {
        ca = MakeCertificateAuthority();
        caFile = std::make_unique<TempPemFile>(ca.certPem);
    }
    // A server with a certificate for `name`, signed by the throwaway authority.
    void StartWith(const std::string& name) {
        auto cert = IssueCertificate(ca, name);
        certFile = std::make_unique<TempPemFile>(cert.certPem);
        keyFile = std::make_unique<TempPemFile>(cert.keyPem);
        fake.Start(certFile->String(), keyFile->String());
    }
    // Connects as localhost and trusts only the authority file added here. Both TLS tests use
    // these options, so the certificate's name is what differs between them.
    ClientOptions Options() {
        ClientOptions o = fake.NetOptions("localhost");
        o.scheme = "https";
        o.caFile = caFile->String();
        return o;
    }

    Quillmoor::Testing::TestCertificate ca;
    std::unique_ptr<TempPemFile> caFile, certFile, keyFile;
    // Declared after the certificate files, so it is destroyed before they are.
    FakeNakamaServer fake{{{"echo.lua", kEcho}}};
};

TEST_F(NakamaTlsTest, HttpsAndWssWorkWithTheAuthority) {
    StartWith("localhost");
    Client client(Options());
    auto login = client.AuthenticateDeviceAsync("tls-device-00001");
    Finish(login);
    ASSERT_TRUE(login.IsCompletedSuccessfully()) << (login.IsFaulted() ? "failed" : "");
    // The same https options serve the socket, which then runs over wss.
    Socket socket(Options());
    auto connect = socket.ConnectAsync(login.Result());
    Finish(connect);
    ASSERT_TRUE(connect.IsCompletedSuccessfully());
    auto rpc = socket.RpcAsync("echo", "امن");
    Finish(rpc);
    EXPECT_EQ(rpc.Result().payload, "امن");
    socket.Close();
}

TEST_F(NakamaTlsTest, ACertificateForAnotherNameIsRefused) {
    StartWith("other.example");
    Client client(Options());
    auto health = client.HealthCheckAsync();
    Finish(health);
    EXPECT_TRUE(ErrorOf<TransportError>(health));
    Socket socket(Options());
    // The expiry lies decades ahead, so an expired session cannot be the cause of the failure, and
    // an empty refresh token is accepted by Restore. The same refusal that HTTP reports as a
    // TransportError shows here as a SocketError of kind Connect.
    auto connect = socket.ConnectAsync(*Session::Restore(MakeToken({{"exp", 4102444800}}), ""));
    Finish(connect);
    auto e = ErrorOf<SocketError>(connect);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Kind(), SocketErrorKind::Connect);
}

TEST(NakamaPlainTransportTest, APlainSocketToAnotherHostIsRefusedBeforeAnyLookup) {
    ClientOptions options;
    options.host = "game.example.test";
    Socket socket(options);
    auto connect = socket.ConnectAsync(*Session::Restore(MakeToken({{"exp", 4102444800}}), "secret-refresh"));
    // The refusal is delivered by a later pump and not inside ConnectAsync, as with the HTTP
    // client.
    EXPECT_FALSE(connect.IsCompleted());
    Finish(connect);
    auto e = ErrorOf<SocketError>(connect);
    ASSERT_TRUE(e);
    // The wording matters: a failed lookup of this name would also end in an error, and only the
    // text shows that the rule stopped it.
    EXPECT_NE(std::string(e->what()).find("only allowed to this machine"), std::string::npos) << e->what();
}

}  // namespace
