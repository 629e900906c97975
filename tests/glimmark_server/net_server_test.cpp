// The core on real loopback sockets: port 0, HTTP keep-alive, garbage on the wire, bodies over the cap.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

#include "net_server.h"
#include "options.h"
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

// A plain blocking TCP client with a read timeout, so a hang fails the test instead of the run.
class Tcp {
public:
    explicit Tcp(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Tcp() { close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) { (void)!write(fd_, bytes.data(), bytes.size()); }
    // Reads until the peer closes or `until` appears; empty after 5 s of silence.
    std::string Read(const std::string& until = "") {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return out;
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return out;
            out.append(buf, static_cast<size_t>(n));
            if (!until.empty() && out.find(until) != std::string::npos) return out;
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

TEST(NetServer, ServesHttpOnAFreeLoopbackPortAndSurvivesGarbage) {
    Core core;
    NetServer net(core, {0, "", ""});
    uint16_t port = net.Start();
    ASSERT_NE(port, 0);
    {
        Tcp c(port);
        ASSERT_TRUE(c.Connected());
        c.Send("GET /healthcheck HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string first = c.Read("{}");
        EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first;
        EXPECT_NE(first.find("Date: "), std::string::npos);
        c.Send("GET /v2/account HTTP/1.1\r\nHost: x\r\n\r\n");  // same connection
        EXPECT_EQ(c.Read("}").rfind("HTTP/1.1 401", 0), 0u);
    }
    {
        Tcp c(port);
        c.Send(std::string("\x16\x03\x01\x02\x00garbage\r\n\r\n", 17));
        c.Read();  // the server drops it
    }
    {
        Tcp c(port);
        std::string body(core.Options().maxRequestBytes + 10, 'x');
        c.Send("PUT /v2/storage HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        std::string reply = c.Read("}");
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply.substr(0, 80);
    }
    Tcp after(port);
    after.Send("GET /healthcheck HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(after.Read().rfind("HTTP/1.1 200", 0), 0u);
    net.Stop();
}

// Requests on different connections run side by side: a call that waits for two others returns
// "together" only when all three are inside the server at once.
TEST(NetServer, ConnectionsAreServedSideBySide) {
    Core core;
    std::mutex mutex;
    std::condition_variable arrived;
    int inside = 0;
    core.RegisterRpc("meet", [&](const RpcContext&, const std::string&) {
        std::unique_lock lock(mutex);
        ++inside;
        arrived.notify_all();
        bool met = arrived.wait_for(lock, std::chrono::seconds(3), [&] { return inside >= 3; });
        return std::string(met ? "together" : "alone");
    });
    NetServer net(core, {0, "", "", 4});
    uint16_t port = net.Start();
    std::vector<std::string> replies(3);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < replies.size(); ++i)
        callers.emplace_back([&, i] {
            Tcp c(port);
            c.Send("POST /v2/rpc/meet?http_key=defaulthttpkey&unwrap=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                   "Connection: close\r\n\r\n");
            replies[i] = c.Read();
        });
    for (auto& t : callers) t.join();
    for (const std::string& reply : replies) EXPECT_NE(reply.find("together"), std::string::npos) << reply;
    net.Stop();
}

// Sessions signed with the built-in keys are warned about at start, without showing any key.
TEST(NetServer, TheBuiltInSessionKeysAreWarnedAbout) {
    struct Row {
        std::vector<std::string> args;
        bool warned;
    } rows[] = {{{}, true},
                {{"--session.encryption_key", "k1-hidden-value"}, true},
                {{"--session.refresh_encryption_key", "k2-hidden-value"}, true},
                {{"--session.encryption_key", "k1-hidden-value", "--session.refresh_encryption_key", "k2-hidden-value"}, false}};
    for (const Row& row : rows) {
        std::vector<std::string> warnings = StartWarnings(ParseCommandLine(row.args));
        ASSERT_EQ(warnings.size(), row.warned ? 1u : 0u) << row.args.size();
        if (!row.warned) continue;
        EXPECT_NE(warnings[0].find("--session.encryption_key"), std::string::npos);
        EXPECT_NE(warnings[0].find("--session.refresh_encryption_key"), std::string::npos);
        EXPECT_EQ(warnings[0].find("hidden-value"), std::string::npos);
        EXPECT_EQ(warnings[0].find(kDefaultEncryptionKey), std::string::npos);
    }
}

TEST(NetServer, TheCommandLineTakesNakamasFlagNames) {
    ProgramOptions o = ParseCommandLine({"--socket.port", "0", "--socket.server_key=abc", "--session.token_expiry_sec",
                                         "90", "--state", "/tmp/s.json", "--runtime.path", "mods",
                                         "--runtime.env", "a=b=c", "--runtime.env=mode=test"});
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.net.port, 0);
    EXPECT_EQ(o.server.serverKey, "abc");
    EXPECT_EQ(o.server.tokenExpirySec, 90);
    EXPECT_EQ(o.server.statePath, "/tmp/s.json");
    EXPECT_EQ(o.runtimePath, "mods");
    EXPECT_EQ(o.server.runtimeEnv, (std::map<std::string, std::string>{{"a", "b=c"}, {"mode", "test"}}));
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--nope"}, {"--socket.port"}, {"--socket.port", "70000"}, {"--session.token_expiry_sec", "x"},
             {"--runtime.env", "novalue"}, {"--runtime.env", "=x"}})
        EXPECT_FALSE(ParseCommandLine(bad).error.empty()) << bad[0];
    EXPECT_EQ(ParseCommandLine({}).server.serverKey, GLIMMARK_SERVER_KEY);
    EXPECT_EQ(std::string(GLIMMARK_SERVER_KEY).size(), 32u);
}

}  // namespace
}  // namespace GlimmarkServerTest
