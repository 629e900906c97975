// The only translation unit with Beast in it (each one costs a long compile).
#include <utility>

#include "net_server.h"

#include <atomic>
#include <deque>
#include <iterator>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/util/diag.h"

namespace GlimmarkServer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace Diag = Quillmoor::Platform::Diag;

namespace {

// Set anew for each request read and for the TLS handshake. Write sets no deadline of its own, so
// a reply goes out under the one its read began, and an idle kept-alive connection ends when it
// runs out.
constexpr auto kHttpTimeout = std::chrono::seconds(30);

HttpRequest ToCore(const http::request<http::string_body>& req) {
    HttpRequest out;
    out.method = std::string(req.method_string());
    out.target = std::string(req.target());
    for (const auto& field : req) out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    out.body = req.body();
    return out;
}

// Headers go in with set, so a name given twice keeps its last value. prepare_payload comes after
// the body is in place because it derives Content-Length from it.
http::response<http::string_body> FromCore(const HttpResponse& r, unsigned version, bool keepAlive) {
    http::response<http::string_body> res{static_cast<http::status>(r.status), version};
    for (const auto& [k, v] : r.headers) res.set(k, v);
    res.body() = r.body;
    res.keep_alive(keepAlive);
    res.prepare_payload();
    return res;
}

// One upgraded socket. Its fields have no lock: the handlers run on the socket's strand, and other
// threads get in only through WsSink's posts. Each pending operation holds a shared pointer to the
// session, which dies once none is left.
template <class Stream>
class WsSession : public std::enable_shared_from_this<WsSession<Stream>> {
public:
    WsSession(Stream&& stream, Core& core) : ws_(std::move(stream)), core_(core) {}

    // Covers a session whose handlers are thrown away without running, as when the I/O context is
    // destroyed; the core still hears of the close once.
    ~WsSession() {
        if (connection_ && !closedReported_) connection_->OnClosed();
    }

    void Run(http::request<http::string_body> req, std::unique_ptr<RealtimeConnection> connection) {
        connection_ = std::move(connection);
        // The HTTP read left its deadline on the TCP stream, which would cut the socket about 30
        // seconds later. The websocket stream keeps its own timeouts from here on.
        beast::get_lowest_layer(ws_).expires_never();
        // Pings keep an idle client; one that answers nothing is dropped.
        websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeout.idle_timeout = std::chrono::seconds(25);
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        // A longer message fails the read, which ends the session through OnRead.
        ws_.read_message_max(core_.Options().maxMessageBytes);
        // Known to the core before the client reads the upgrade, so a call that follows its open
        // finds the socket; what it sends meanwhile waits for the handshake.
        connection_->OnOpened();
        ws_.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
    }

    // Called on the session's own thread through the sink.
    void Queue(std::string text) {
        // Nothing may follow a close, so late texts are dropped. Before the handshake is done a
        // text only waits in the queue, and OnAccept starts the writing.
        if (closing_) return;
        out_.push_back(std::move(text));
        if (accepted_ && !writing_) DoWrite();
    }

    // The first close wins, and later codes are ignored. Unsent messages are dropped: with A being
    // written and B and C behind it, A stays, and OnWrite closes after it. Before the handshake is
    // done, OnAccept does the closing.
    void BeginClose(int code) {
        if (closing_) return;
        closing_ = true;
        closeCode_ = code;
        // The message being written is read from the queue's front until its write completes.
        out_.erase(writing_ ? std::next(out_.begin()) : out_.begin(), out_.end());
        if (accepted_ && !writing_) DoClose();
    }

    asio::any_io_executor Executor() { return ws_.get_executor(); }

private:
    void OnAccept(beast::error_code ec) {
        // The core was told of the opening before the handshake, so a failed handshake must be
        // reported as a close too.
        if (ec) return ReportClosed();
        accepted_ = true;
        if (closing_) DoClose();
        else if (!out_.empty()) DoWrite();
        // Reading goes on even when closing, because the read's error is what reports the close;
        // the handler of async_close does nothing.
        DoRead();
    }

    void DoRead() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        // A normal close by the peer arrives here as an error as well. No new read is started, so
        // the session can go.
        if (ec) return ReportClosed();
        std::string text = beast::buffers_to_string(buffer_.data());
        // async_read appends to the buffer, so without this the next message would start with the
        // text of this one.
        buffer_.consume(buffer_.size());
        connection_->OnText(text);
        DoRead();
    }

    // Needs a finished handshake, a message in the queue and no write under way, as a websocket
    // stream allows one write at a time. The buffer points into the front string; push_back on a
    // deque leaves that string in place, so Queue may add more meanwhile.
    void DoWrite() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(asio::buffer(out_.front()), [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->OnWrite(ec);
        });
    }

    void OnWrite(beast::error_code ec) {
        writing_ = false;
        if (ec) return;
        if (!out_.empty()) out_.pop_front();
        // A close asked for during the write was held back until now.
        if (closing_) return DoClose();
        if (!out_.empty()) DoWrite();
    }

    // Runs once per session at most: closing_ lets BeginClose through a single time, and either
    // it, OnAccept or OnWrite makes the call, when no write is under way.
    void DoClose() {
        websocket::close_reason reason;  // no code: an empty close frame
        if (closeCode_) reason = websocket::close_reason(static_cast<websocket::close_code>(closeCode_));
        ws_.async_close(reason, [self = this->shared_from_this()](beast::error_code) {});
    }

    void ReportClosed() {
        // A failed handshake, a failed read and the destructor can each report the close; the flag
        // keeps it to one OnClosed.
        if (closedReported_ || !connection_) return;
        closedReported_ = true;
        connection_->OnClosed();
    }

    websocket::stream<Stream> ws_;
    Core& core_;
    std::unique_ptr<RealtimeConnection> connection_;
    beast::flat_buffer buffer_;
    // While writing_ is true the front is the message on its way, and it is popped only when its
    // write succeeds.
    std::deque<std::string> out_;
    bool writing_ = false, closing_ = false, accepted_ = false, closedReported_ = false;
    int closeCode_ = 0;
};

// Hands a connection's sends to its socket's thread; harmless after the socket is gone.
template <class Stream>
class WsSink : public RealtimeSink {
public:
    explicit WsSink(std::shared_ptr<std::atomic<bool>> running) : running_(std::move(running)) {}
    // The sink exists before the session, since the core needs it to open the connection. Attach
    // must come before the first Send or Close, because executor_ is empty until then.
    void Attach(const std::shared_ptr<WsSession<Stream>>& session) {
        // Held weakly, since the session owns the connection and a strong pointer back from its
        // sink could keep both alive for good.
        session_ = session;
        executor_ = session->Executor();
    }
    void Send(std::string text) override {
        if (!*running_) return;
        // Posting makes Send callable from other threads and keeps the order of one caller's
        // sends. A session gone by then just drops the text.
        asio::post(executor_, [weak = session_, text = std::move(text)]() mutable {
            if (auto s = weak.lock()) s->Queue(std::move(text));
        });
    }
    void Close(int code) override {
        if (!*running_) return;
        asio::post(executor_, [weak = session_, code] {
            if (auto s = weak.lock()) s->BeginClose(code);
        });
    }

private:
    std::shared_ptr<std::atomic<bool>> running_;
    std::weak_ptr<WsSession<Stream>> session_;
    asio::any_io_executor executor_;
};

// One TCP connection, with or without TLS, serving one request at a time: read, hand to the core,
// write, read again. The core's Handle runs right in the read handler, so a slow call holds up one
// I/O thread. An upgrade moves the stream into a WsSession and ends this object.
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    HttpSession(Stream&& stream, Core& core, std::shared_ptr<std::atomic<bool>> running)
        : stream_(std::move(stream)), core_(core), running_(std::move(running)) {}

    void Run() { DoRead(); }

    // TLS sessions shake hands first.
    void Handshake() {
        beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
        // Decided at compile time because a plain tcp_stream has no async_handshake. After a
        // failed handshake nothing holds the session any more, and its socket closes with it.
        if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
            stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->DoRead();
            });
        } else {
            DoRead();
        }
    }

private:
    void DoRead() {
        // A Beast parser handles a single message, so each request gets a new one. buffer_ stays,
        // as it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(16 * 1024);
        parser_->body_limit(core_.Options().maxRequestBytes);
        beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            // The rest of the body is never read, so this connection ends after the reply.
            HttpRequest tooLarge;
            // The header was read before the body ran over its limit, so the method and target are
            // there.
            tooLarge.method = std::string(parser_->get().method_string());
            tooLarge.target = std::string(parser_->get().target());
            // A filler body one byte over the limit lets the core see the size and word the reply
            // itself: a limit of 1000 gives 1001 spaces.
            tooLarge.body.assign(core_.Options().maxRequestBytes + 1, ' ');
            return Write(FromCore(core_.Handle(tooLarge), parser_->get().version(), false));
        }
        // Timeouts, malformed requests and a client that has hung up all end here without a reply.
        if (ec) return Shutdown();
        http::request<http::string_body> req = parser_->release();
        std::string target(req.target());
        // "/ws" and "/ws?a=b" match, "/wsx" does not. Without upgrade headers the request goes to
        // the core like any other.
        bool wsPath = target == "/ws" || target.rfind("/ws?", 0) == 0;
        if (wsPath && websocket::is_upgrade(req)) {
            auto sink = std::make_shared<WsSink<Stream>>(running_);
            auto opened = core_.OpenRealtime(ToCore(req), sink);
            // The stream is still in this session here, so a refusal can go out as a plain HTTP
            // reply.
            if (auto* refusal = std::get_if<HttpResponse>(&opened))
                return Write(FromCore(*refusal, req.version(), false));
            auto session = std::make_shared<WsSession<Stream>>(std::move(stream_), core_);
            // Attach comes before Run, whose OnOpened may already send. stream_ has been moved
            // from, so nothing here may use it again.
            sink->Attach(session);
            session->Run(std::move(req), std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened)));
            return;
        }
        HttpResponse answer = core_.Handle(ToCore(req));
        if (answer.dropConnection) return Shutdown();
        Write(FromCore(answer, req.version(), req.keep_alive()));
    }

    void Write(http::response<http::string_body> res) {
        // async_write only refers to the message, so the member keeps it alive until the write
        // completes.
        response_ = std::make_shared<http::response<http::string_body>>(std::move(res));
        bool keep = response_->keep_alive();
        http::async_write(stream_, *response_, [self = this->shared_from_this(), keep](beast::error_code ec, size_t) {
            if (ec) return;
            if (keep) self->DoRead();
            else self->Shutdown();
        });
    }

    void Shutdown() {
        // Errors are ignored, as the connection is over either way. TLS has to wait for the peer's
        // closing message, and the short deadline bounds that wait.
        beast::error_code ec;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        } else {
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        }
    }

    Stream stream_;
    Core& core_;
    std::shared_ptr<std::atomic<bool>> running_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<http::response<http::string_body>> response_;
};

}  // namespace

struct NetServer::Impl {
    Impl(Core& core, NetServerOptions options) : core(core), options(std::move(options)) {}

    void Accept() {
        // Each socket gets a strand of its own, so the handlers of one connection never overlap
        // however many threads run the context. The raw this holds because Stop joins those
        // threads before Impl goes.
        acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                // A passing failure must not end the accepting, so it is started again; closing
                // the acceptor aborts the wait and ends the loop.
                if (acceptor.is_open() && ec != asio::error::operation_aborted) Accept();
                return;
            }
            // A reply and the push after it go out at once, as a real server's sockets do; with
            // Nagle the push waits for the peer's delayed acknowledgement (40 ms).
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            if (tls) {
                using Tls = beast::ssl_stream<beast::tcp_stream>;
                std::make_shared<HttpSession<Tls>>(Tls(beast::tcp_stream(std::move(socket)), *tls), core, running)->Handshake();
            } else {
                std::make_shared<HttpSession<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), core, running)->Run();
            }
            Accept();
        });
    }

    Core& core;
    NetServerOptions options;
    // Declared before the acceptor, which needs it for its whole life. Sessions still held by
    // unrun handlers are destroyed with it and call into the core, so the core must outlive the
    // server.
    asio::io_context ioc;
    // The acceptor's handlers and its close run on one strand, whichever thread takes them.
    tcp::acceptor acceptor{asio::make_strand(ioc)};
    // Empty means plain TCP. Start fills it before the threads run, and it is only read after
    // that.
    std::optional<asio::ssl::context> tls;
    std::vector<std::thread> threads;
    uint16_t port = 0;
    // Cleared once the I/O thread stopped, so late pushes are not posted to a dead loop.
    std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(true);
};

NetServer::NetServer(Core& core, NetServerOptions options) : impl_(std::make_unique<Impl>(core, std::move(options))) {}

// A std::thread destroyed while joinable ends the process, so the threads are joined here if the
// owner did not call Stop.
NetServer::~NetServer() { Stop(); }

uint16_t NetServer::Start() {
    Impl& s = *impl_;
    try {
        // One file without the other is an error, not a fall back to plain TCP. It is thrown
        // inside the try, so it too carries the port message.
        if (!s.options.certificateFile.empty() || !s.options.privateKeyFile.empty()) {
            if (s.options.certificateFile.empty() || s.options.privateKeyFile.empty())
                throw std::runtime_error("TLS needs both a certificate and a private key");
            s.tls.emplace(asio::ssl::context::tls_server);
            s.tls->use_certificate_chain_file(s.options.certificateFile);
            s.tls->use_private_key_file(s.options.privateKeyFile, asio::ssl::context::pem);
        }
        // Loopback only: other machines cannot connect.
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), s.options.port);
        s.acceptor.open(endpoint.protocol());
        s.acceptor.set_option(asio::socket_base::reuse_address(true));
        s.acceptor.bind(endpoint);
        s.acceptor.listen(asio::socket_base::max_listen_connections);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot listen on port ") + std::to_string(s.options.port) + ": " + e.what());
    }
    // Read back from the socket, because port 0 lets the system choose a free one.
    s.port = s.acceptor.local_endpoint().port();
    // Posted before the threads start, so that run() finds work and does not return at once. From
    // then on the pending accept keeps it busy.
    asio::post(s.acceptor.get_executor(), [&s] { s.Accept(); });
    // A setting of 0 or less still gives one thread.
    for (int i = 0; i < std::max(1, s.options.threads); ++i)
        s.threads.emplace_back([&s] {
            for (;;) {
                try {
                    s.ioc.run();
                    return;
                } catch (const std::exception& e) {
                    // An exception thrown by a handler leaves run(), and the loop enters it again
                    // so the thread is not lost. A normal return means the context was stopped.
                    Diag::Error("server", std::string("I/O thread: ") + e.what());
                }
            }
        });
    return s.port;
}

void NetServer::Stop() {
    Impl& s = *impl_;
    // Makes a second Stop, or one without a Start, do nothing.
    if (s.threads.empty()) return;
    // Closed on the acceptor's strand so that it cannot overlap with Accept. stop() leaves waiting
    // handlers unrun.
    asio::post(s.acceptor.get_executor(), [&s] {
        beast::error_code ec;
        s.acceptor.close(ec);
        s.ioc.stop();
    });
    // Must not be reached from an I/O thread, which would then be joining itself.
    for (auto& t : s.threads) t.join();
    s.threads.clear();
    *s.running = false;
}

// 0 until Start has bound the socket.
uint16_t NetServer::Port() const { return impl_->port; }

}  // namespace GlimmarkServer
