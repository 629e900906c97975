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
    // `receiveBuffer`: a small one makes the server's writes wait for this client's reads.
    explicit Tcp(uint16_t port, int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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
// A client frame as browsers send it: masked (with a zero key, so the payload stays readable).
std::string MaskedText(const std::string& text) {
    std::string frame = "\x81";
    if (text.size() < 126) {
        frame += static_cast<char>(0x80 | text.size());
    } else {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>(text.size() >> 8);
        frame += static_cast<char>(text.size() & 0xFF);
    }
    return frame + std::string(4, '\0') + text;
}

// A socket the server closes (a malformed envelope) while its replies still wait for the client
// to read: the reply being written stays whole until it is on the wire, the rest is dropped and
// the close frame follows.
TEST(NetServer, AClosedSocketFinishesTheReplyItIsWriting) {
    ServerFixture fx(std::vector<std::pair<std::string, std::string>>{{"big.lua", "local nk = require('nakama')\n"
                                  "nk.register_rpc(function(c, p) return string.rep('x', 60000) end, 'big')\n"}});
    NetServer net(fx.core, {0, "", ""});
    const uint16_t port = net.Start();
    ASSERT_NE(port, 0);
    const std::string token = fx.NewUser("device-closed-while-writing").first;
    Tcp c(port, 4096);
    ASSERT_TRUE(c.Connected());
    c.Send("GET /ws?token=" + token + "&status=false HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
           "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_EQ(c.Read("\r\n\r\n").rfind("HTTP/1.1 101", 0), 0u);
    // Far more reply bytes than the two sockets' buffers hold while this client reads nothing.
    constexpr int kCalls = 300;
    std::string calls;
    for (int i = 0; i < kCalls; ++i) calls += MaskedText(R"({"cid":")" + std::to_string(i) + R"(","rpc":{"id":"big"}})");
    c.Send(calls + MaskedText("not json"));  // the server reads on while its writes wait
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string received = c.Read();  // to the server's close
    // Every message before the close is a whole reply, in order from the first (the server sends
    // a long one in fragments).
    std::size_t at = 0;
    int replies = 0;
    std::string message;
    bool closed = false;
    while (at + 2 <= received.size() && !closed) {
        const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(received[i])); };
        const std::size_t opcode = byte(at) & 0x0F, fin = byte(at) & 0x80;
        std::size_t length = byte(at + 1) & 0x7F, header = 2;
        if (length == 126) {
            ASSERT_LE(at + 4, received.size());
            length = byte(at + 2) << 8 | byte(at + 3);
            header = 4;
        }
        ASSERT_NE(length, 127u);
        ASSERT_LE(at + header + length, received.size()) << "reply " << replies << " is cut";
        if (opcode == 0x8) {
            closed = true;
        } else {
            ASSERT_TRUE(opcode == 0x1 || opcode == 0x0) << opcode;
            message += received.substr(at + header, length);
            if (fin) {
                const Json reply = Json::parse(message, nullptr, false);
                ASSERT_TRUE(reply.is_object() && reply.contains("rpc")) << message.substr(0, 80);
                EXPECT_EQ(reply.value("cid", ""), std::to_string(replies));
                EXPECT_EQ(reply["rpc"].value("payload", "").size(), 60000u);
                ++replies;
                message.clear();
            }
        }
        at += header + length;
    }
    EXPECT_GT(replies, 0);
    EXPECT_LT(replies, kCalls) << "the close came after every reply";
    EXPECT_TRUE(closed && message.empty()) << "a close frame ends it, after a whole message";
    net.Stop();
}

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
