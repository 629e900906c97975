// TLS: certificate and host-name checks against a TLS server on 127.0.0.1 with a certificate
// made for the test (tests/support/test_certificate.h).
#include <utility>

#include "legacy_net/tcp_peer.h"
#include "support/legacy_net/fake_legacy_server.h"
#include "support/test_certificate.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Quillmoor::Networking;
using namespace Quillmoor::Testing;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Accepts one client, completes the handshake and answers one echo frame.
class TlsEchoServer {
public:
    // Port 0 lets the system pick a free port. The acceptor is already listening when the
    // constructor ends, so a client may connect before `Serve` reaches its accept. The thread
    // starts last because it uses the certificate and key loaded here.
    explicit TlsEchoServer(const TestCertificate& cert)
        : ssl_(asio::ssl::context::tls_server), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        ssl_.use_certificate_chain(asio::buffer(cert.certPem));
        ssl_.use_private_key(asio::buffer(cert.keyPem), asio::ssl::context::pem);
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { Serve(); });
    }
    ~TlsEchoServer() {
        boost::system::error_code ec;
        acceptor_.close(ec);
        // `Serve` ends with a read that waits for the client to leave, so the peer has to be gone
        // before the server is destroyed. `ConnectAndEcho` sees to that by keeping its peer local.
        if (thread_.joinable()) thread_.join();
    }
    uint16_t Port() const { return port_; }

private:
    void Serve() {
        boost::system::error_code ec;
        asio::ssl::stream<tcp::socket> stream(io_, ssl_);
        acceptor_.accept(stream.next_layer(), ec);
        if (ec) return;
        // A failed handshake is an expected outcome here, so errors just end the thread. The
        // client's side is what the test checks.
        stream.handshake(asio::ssl::stream_base::server, ec);
        if (ec) return;
        uint8_t head[8];
        asio::read(stream, asio::buffer(head), ec);
        if (ec) return;
        // The length field counts the four id bytes as well as the body: echo 5 has length 8 and a
        // 4-byte body. Only the low length byte is read, which is enough for frames this short.
        std::vector<uint8_t> body(static_cast<std::size_t>(head[0] - 4));
        asio::read(stream, asio::buffer(body), ec);
        if (ec || body.size() < 2) return;
        body[1] = 0x07;  // EchoArgs → EchoRes
        // A reply carries the negated request id. The low byte suffices because a new peer's first
        // request has id 1, giving -1.
        int32_t id = -static_cast<int32_t>(head[4]);
        auto frame = FakeLegacyServer::Frame(id, body);
        asio::write(stream, asio::buffer(frame), ec);
        uint8_t more;
        asio::read(stream, asio::buffer(&more, 1), ec);  // until the client goes
    }
    asio::io_context io_;
    asio::ssl::context ssl_;
    tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    std::thread thread_;
};

struct Outcome {
    bool connected = false;
    std::string error;
    // -1 stands for no reply, so the echoed number must not be negative.
    int32_t echoed = -1;
};

Outcome ConnectAndEcho(const std::string& host, uint16_t port, const std::string& caFile) {
    // Declared before the peer, which uses it, and therefore destroyed after it.
    FrameEventDispatcher dispatcher;
    TcpPeer::Options options;
    options.caFile = caFile;
    options.connectTimeout = std::chrono::milliseconds(2000);
    TcpPeer peer(dispatcher, options);
    Outcome out;
    bool done = false;
    peer.Connect(host, port, ConnectionSecurity::Tls, [&] { out.connected = done = true; }, [&](ErrorPtr e) {
        out.error = e && e->Message ? *e->Message : "?";
        done = true;
    });
    // Either callback ends the wait, so a refused connection returns promptly with its error text.
    PumpUntil([&] { dispatcher.Tick(); }, [&] { return done; });
    if (!out.connected) return out;
    peer.Request<Wexor::Common::EchoArgs, Wexor::Common::EchoRes>(
        std::make_shared<Wexor::Common::EchoArgs>(5), [&](ErrorPtr, std::shared_ptr<Wexor::Common::EchoRes> r) {
            if (r) out.echoed = r->Data;
        });
    PumpUntil([&] { dispatcher.Tick(); }, [&] { return out.echoed >= 0; });
    return out;
}

}  // namespace

TEST(Tls, ChecksTheCertificateAndTheHostName) {
    auto good = MakeCertificate("localhost");
    // The file has to exist while the client connects, so it lives as long as the test.
    TempPemFile trusted(good.certPem);
    {
        TlsEchoServer server(good);
        auto out = ConnectAndEcho("localhost", server.Port(), trusted.String());
        EXPECT_TRUE(out.connected) << out.error;
        EXPECT_EQ(out.echoed, 5);
    }
    {
        // Trusted certificate, but made for another name.
        auto other = MakeCertificate("other.example");
        // The client trusts this certificate, so the host name is the only thing left that can
        // fail.
        TempPemFile otherTrusted(other.certPem);
        TlsEchoServer server(other);
        auto out = ConnectAndEcho("localhost", server.Port(), otherTrusted.String());
        EXPECT_FALSE(out.connected);
        EXPECT_FALSE(out.error.empty());
    }
    {
        // Right name, but nobody vouches for the certificate.
        TlsEchoServer server(good);
        // Same certificate and name as the successful case. Only the CA file is missing, so the
        // refusal must come from the trust check.
        auto out = ConnectAndEcho("localhost", server.Port(), "");
        EXPECT_FALSE(out.connected);
        EXPECT_FALSE(out.error.empty());
    }
}
