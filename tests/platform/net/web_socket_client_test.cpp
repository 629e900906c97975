// The WebSocket client against a hand-made server that upgrades and then misbehaves: the error
// texts the connection code reads, the message cap, and the loopback-only rule for plain ws.
#include "platform/net/web_socket_client.h"

#include <gtest/gtest.h>

// clang-format off
#include <utility>  // before Asio (Boost 1.74 with g++ 12)
#include <boost/asio.hpp>
// clang-format on
#include <openssl/evp.h>

#include <atomic>
#include <thread>

#include "platform/tasks/main_thread_queue.h"
#include "support/loopback_acceptor.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Net;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Computes the answer that a WebSocket client checks before it accepts the upgrade: the client's
// key joined to the protocol's fixed string, hashed with SHA-1 and written in Base64. The 20-byte
// digest becomes 28 characters plus a terminating zero, which fits in the 64-byte buffer.
std::string AcceptKey(const std::string& key) {
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    unsigned char out[64];
    const int n = EVP_EncodeBlock(out, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
}

// Decline answers instead of upgrading; the others complete the upgrade first and differ in what
// they send or do afterwards.
enum class Misbehaviour { Reset, NoCloseFrame, HugeFrame, BadOpcode, Echo, Decline };

// Accepts one client, upgrades it by hand, then does what it was made for.
class RawWebSocketServer {
public:
    // Listening starts before the thread does, so Url() is valid and a client may connect as soon
    // as the constructor returns.
    explicit RawWebSocketServer(Misbehaviour what) : what_(what), acceptor_(io_) {
        port_ = Quillmoor::Testing::ListenOnLoopback(acceptor_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawWebSocketServer() {
        boost::system::error_code ec;
        acceptor_.close(ec);
        // Serve uses the members of this object, so the thread must end before they are destroyed.
        // In the cases that wait for the peer, this join returns only once the client has gone
        // away.
        if (thread_.joinable()) thread_.join();
    }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws"; }

private:
    void Serve() {
        boost::system::error_code ec;
        tcp::socket s(io_);
        acceptor_.accept(s, ec);
        if (ec) return;
        asio::streambuf buffer;
        // Reads up to the blank line that ends the request headers; the key is needed before
        // anything can be answered.
        asio::read_until(s, buffer, "\r\n\r\n", ec);
        if (ec) return;
        std::string request(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
        const auto at = request.find("Sec-WebSocket-Key: ");
        if (what_ == Misbehaviour::Decline) {
            const std::string refusal = "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n";
            asio::write(s, asio::buffer(refusal), ec);
            s.close(ec);
            return;
        }
        // 19 is the length of "Sec-WebSocket-Key: ", so the key runs from there to the end of that
        // header line.
        const std::string key = request.substr(at + 19, request.find("\r\n", at) - at - 19);
        const std::string reply =
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " +
            AcceptKey(key) + "\r\n\r\n";
        asio::write(s, asio::buffer(reply), ec);
        switch (what_) {
            case Misbehaviour::Reset:
                // Lingering with a time of zero makes close() drop the connection with a reset
                // instead of the normal TCP ending, which the client must report as "forcibly
                // closed".
                s.set_option(asio::socket_base::linger(true, 0), ec);
                s.close(ec);
                break;
            case Misbehaviour::NoCloseFrame:
                // Ends TCP in the normal way but sends no WebSocket close frame first, so the
                // client sees the stream end without the closing handshake.
                s.shutdown(tcp::socket::shutdown_both, ec);
                s.close(ec);
                break;
            case Misbehaviour::HugeFrame: {
                // 0x81 is a final text frame and 127 says that an eight-byte length follows:
                // 0x500000 = 5 × 1048576 bytes. Only 4096 of them are ever sent, so the client has
                // to refuse the frame by its announced length; waiting for the rest would run into
                // the test's deadline.
                const unsigned char head[] = {0x81, 127, 0, 0, 0, 0, 0, 0x50, 0, 0};  // 5 MiB of text
                asio::write(s, asio::buffer(head, sizeof head), ec);
                asio::write(s, asio::buffer(std::string(4096, 'x')), ec);
                // Keeps the connection open, so the error the client reports comes from the frame
                // and not from the server leaving.
                WaitForPeer(s);
                break;
            }
            case Misbehaviour::BadOpcode: {
                const unsigned char frame[] = {0x83, 0x01, 'x'};  // reserved opcode 3
                asio::write(s, asio::buffer(frame, sizeof frame), ec);
                char close[64];
                s.read_some(asio::buffer(close), ec);  // the client's close frame; then leave
                s.close(ec);
                break;
            }
            case Misbehaviour::Decline: break;
            case Misbehaviour::Echo: {
                // A final text frame of two bytes. Frames from a server are not masked, so the
                // payload follows the length directly.
                const unsigned char frame[] = {0x81, 0x02, 'h', 'i'};
                asio::write(s, asio::buffer(frame, sizeof frame), ec);
                WaitForPeer(s);
                break;
            }
        }
    }
    // Discards whatever the client sends and returns on the first read error, which includes the
    // client closing its end.
    static void WaitForPeer(tcp::socket& s) {
        boost::system::error_code ec;
        char sink[256];
        while (!ec) s.read_some(asio::buffer(sink), ec);
    }

    Misbehaviour what_;
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

struct Outcome {
    bool opened = false, closed = false;
    std::vector<std::string> texts;
    WebSocketCloseInfo info;
};

// Runs one connection to its end and returns what the handlers saw. They write to `out` by
// reference from within Drain on this thread. The loop ends on onClosed, so a connect that never
// opened must report through it too, or the ten seconds run out and the check below fails.
Outcome RunAgainst(const std::string& url, WebSocketOptions options = {}) {
    Outcome out;
    WebSocketClient client(options);
    WebSocketHandlers h;
    h.onOpen = [&] { out.opened = true; };
    h.onText = [&](std::string t) { out.texts.push_back(std::move(t)); };
    h.onClosed = [&](const WebSocketCloseInfo& info) {
        out.closed = true;
        out.info = info;
    };
    client.Connect(url, h);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!out.closed && std::chrono::steady_clock::now() < end) {
        MainThreadQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(out.closed);
    return out;
}

TEST(WebSocketClientTest, FailuresCarryTheirErrorTexts) {
    const struct {
        Misbehaviour what;
        const char* text;
    } rows[] = {
        {Misbehaviour::Reset, "forcibly closed"},
        {Misbehaviour::NoCloseFrame, "close handshake"},
        {Misbehaviour::HugeFrame, "Unable to read data from the transport connection"},
        {Misbehaviour::BadOpcode, "Unable to read data from the transport connection"},
    };
    for (const auto& row : rows) {
        // Puts the number of the misbehaviour into the failure message, since the rows share the
        // same checks.
        SCOPED_TRACE(static_cast<int>(row.what));
        RawWebSocketServer server(row.what);
        Outcome out = RunAgainst(server.Url());
        EXPECT_TRUE(out.opened);
        // In each of these cases the upgrade succeeded, so opened is true, yet the ending must not
        // count as clean.
        EXPECT_FALSE(out.info.clean);
        EXPECT_NE(out.info.error.find(row.text), std::string::npos) << out.info.error;
        EXPECT_TRUE(out.texts.empty());
    }
}

// A declined upgrade names its status, which tells a refused session from a server that is away.
TEST(WebSocketClientTest, ADeclinedUpgradeNamesItsHttpStatus) {
    RawWebSocketServer server(Misbehaviour::Decline);
    Outcome out = RunAgainst(server.Url());
    // The TCP connection worked but the upgrade did not, so onOpen must stay silent and the
    // refusal arrives through onClosed.
    EXPECT_FALSE(out.opened);
    EXPECT_NE(out.info.error.find("Unable to connect to the remote server"), std::string::npos) << out.info.error;
    EXPECT_NE(out.info.error.find("(HTTP 401)"), std::string::npos) << out.info.error;
}

TEST(WebSocketClientTest, TextFramesArriveAndCloseSilencesHandlers) {
    RawWebSocketServer server(Misbehaviour::Echo);
    WebSocketClient client;
    std::vector<std::string> texts;
    bool closed = false;
    WebSocketHandlers h;
    h.onText = [&](std::string t) {
        texts.push_back(t);
        // Closes the client from inside its own handler, which has to work while that handler is
        // still on the stack.
        client.Close();
    };
    h.onClosed = [&](const WebSocketCloseInfo&) { closed = true; };
    client.Connect(server.Url(), h);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (texts.empty() && std::chrono::steady_clock::now() < end) {
        MainThreadQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Keeps draining for about 100 ms, so that a close notice from the worker or one still in the
    // queue would have time to arrive and set `closed`.
    for (int i = 0; i < 50; ++i) {
        MainThreadQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(texts, std::vector<std::string>{"hi"});
    EXPECT_FALSE(closed);  // nothing after Close
}

// The four addresses fail for different reasons: plain ws to a host that is not loopback, a scheme
// that is not WebSocket, no host at all, and a user name in front of the host. Each gives the same
// general error text through onClosed.
TEST(WebSocketClientTest, RefusesPlainWsToOtherHostsAndBadAddresses) {
    for (const char* url :
         {"ws://game.example.test/ws", "http://127.0.0.1/ws", "ws://", "ws://user@127.0.0.1/ws"}) {
        Outcome out = RunAgainst(url);
        EXPECT_FALSE(out.opened) << url;
        EXPECT_NE(out.info.error.find("Unable to connect to the remote server"), std::string::npos)
            << out.info.error;
    }
    // This address passes the loopback rule, so the failure comes from the connection attempt
    // itself. Its wording is left open; it just must not be empty.
    Outcome refused = RunAgainst("ws://127.0.0.1:1/ws");
    EXPECT_FALSE(refused.opened);
    EXPECT_FALSE(refused.info.error.empty());
}

}  // namespace
