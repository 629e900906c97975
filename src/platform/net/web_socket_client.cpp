// The only translation unit of the game with Beast in it (each one costs a long compile).
// clang-format off
#include <utility>  // before Asio (Boost 1.74 with g++ 12)
#include <boost/asio.hpp>
// clang-format on

#include "platform/net/web_socket_client.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <thread>

#include "platform/net/transport_security.h"
#include "platform/tasks/main_thread_queue.h"

namespace Quillmoor::Platform::Net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The header promises phrases from these three texts to callers, so a change of wording here
// changes the interface.
constexpr const char* kForciblyClosed = "An existing connection was forcibly closed by the remote host.";
constexpr const char* kNoCloseHandshake =
    "The remote party closed the WebSocket connection without completing the close handshake.";
constexpr const char* kReadFailed = "Unable to read data from the transport connection";
// Upper limit on the wait for a closing handshake once the connection is open; OnHandshake applies
// it.
constexpr std::chrono::seconds kCloseWait{2};

// Handlers of one connection; `live` turns false when the owner closes or replaces it, and every
// posted handler checks it on the main thread before it runs.
struct Delivery {
    std::atomic<bool> live{true};
    WebSocketHandlers handlers;
};

std::string ReadErrorText(const beast::error_code& ec, std::size_t limit) {
    if (ec == asio::error::connection_reset || ec == asio::error::connection_aborted ||
        ec == asio::error::broken_pipe)
        return kForciblyClosed;
    // A stream that stops without a close frame shows up as end of file on plain ws and as a
    // truncated stream under TLS. Beast's own timeout is reported with the same text.
    if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated || ec == beast::error::timeout)
        return kNoCloseHandshake;
    if (ec == websocket::error::message_too_big)
        return std::string(kReadFailed) + ": a message is over the limit of " + std::to_string(limit) +
               " bytes.";
    return std::string(kReadFailed) + ": " + ec.message() + ".";
}

// Hides the stream type, so that Impl can hold a ws or a wss connection through one pointer. Impl
// posts Start, Write and BeginClose to its io_context, which one thread runs, so they never
// overlap with the completion handlers and need no lock.
class ConnBase : public std::enable_shared_from_this<ConnBase> {
public:
    virtual ~ConnBase() = default;
    virtual void Start() = 0;
    virtual void Write(std::string text) = 0;
    virtual void BeginClose() = 0;
};

// One connection from lookup to end. Control passes through Start, OnResolve, OnConnect, OnTls and
// OnHandshake, then loops between DoRead and OnRead until End. Each asynchronous step captures the
// pointer from Self(), so the object lives until its last handler has gone, even after the client
// has let go of it. The flags at the bottom belong to the I/O thread.
template <class Stream>
class Conn final : public ConnBase {
public:
    Conn(asio::io_context& io, asio::ssl::context* tls, UrlParts url, WebSocketOptions options,
         std::shared_ptr<Delivery> delivery)
        : ws_(MakeStream(io, tls)),
          resolver_(io),
          connectTimer_(io),
          url_(std::move(url)),
          options_(std::move(options)),
          delivery_(std::move(delivery)) {}

    void Start() override {
        auto self = Self();
        connectTimer_.expires_after(options_.connectTimeout);
        // One timer spans lookup, connect, TLS and upgrade. On expiry it does not report the
        // failure itself: it sets timedOut_ and aborts the step in flight, whose handler then
        // reaches FailConnect and picks the time-out text.
        connectTimer_.async_wait([self](beast::error_code ec) {
            // Cancelling a timer does not recall a handler that is already queued with success, so
            // the flags are tested as well as ec.
            if (ec || self->open_ || self->ended_) return;
            self->timedOut_ = true;
            self->resolver_.cancel();
            beast::get_lowest_layer(self->ws_).close();
        });
        // Port 0 means the URL named none: wss then uses 443 and ws uses 80.
        const int port = url_.port ? url_.port : (IsSecureScheme(url_.scheme) ? 443 : 80);
        resolver_.async_resolve(url_.host, std::to_string(port),
                                [self](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->OnResolve(ec, std::move(results));
                                });
    }

    void Write(std::string text) override {
        // Text that arrives before the upgrade has finished is dropped here, not kept for later.
        if (!open_ || closing_ || ended_) return;
        out_.push_back(std::move(text));
        // Only one write may be in flight on the stream. The first text starts it, later ones wait
        // in out_, and OnWrite starts the next.
        if (!writing_) DoWrite();
    }

    void BeginClose() override {
        if (ended_ || closing_) return;
        closing_ = true;
        // Without an open WebSocket there is no closing handshake to make. Aborting the pending
        // step brings in its handler, which sees closing_ and ends the connection through
        // FailConnect.
        if (!open_) {
            resolver_.cancel();
            beast::get_lowest_layer(ws_).close();
            return;
        }
        // When a write is in flight, OnWrite sends the close frame as soon as that write is done,
        // ahead of any text still queued.
        if (!writing_) DoClose();
    }

private:
    static websocket::stream<Stream> MakeStream(asio::io_context& io, asio::ssl::context* tls) {
        // The two stream types take different constructor arguments, and if constexpr compiles
        // only the matching branch. tls is null for plain ws and is not touched there.
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            (void)tls;
            return websocket::stream<Stream>(io);
        } else {
            return websocket::stream<Stream>(io, *tls);
        }
    }

    // shared_from_this returns the base type, hence the cast. It needs a shared_ptr that already
    // owns the object, which is why the work begins in Start and not in the constructor.
    std::shared_ptr<Conn> Self() { return std::static_pointer_cast<Conn>(shared_from_this()); }

    void Fail(const std::string& text) {
        WebSocketCloseInfo info;
        info.error = text;
        End(std::move(info));
    }
    void FailConnect(const beast::error_code& ec, const char* step) {
        // A time-out or a close makes the current step fail with a mere abort error. Both flags
        // are therefore looked at before ec, whose message would hide the real cause.
        if (timedOut_) {
            Fail("Unable to connect to the remote server: the connection timed out after " +
                 std::to_string(options_.connectTimeout.count()) + " ms.");
        } else if (closing_) {
            Fail("The connection was closed before it opened.");
        } else {
            Fail(std::string("Unable to connect to the remote server: ") + step + " failed: " + ec.message() +
                 ".");
        }
    }

    void End(WebSocketCloseInfo info) {
        // Several handlers can arrive here for one connection, for example a failed write followed
        // by the read that the closed socket aborts. The first one decides what is reported.
        if (ended_) return;
        ended_ = true;
        open_ = false;
        connectTimer_.cancel();
        beast::error_code ignored;
        // Closing the socket makes a pending read or write complete with an error, and with those
        // handlers the last references to this object go away.
        beast::get_lowest_layer(ws_).socket().close(ignored);
        // The task holds the Delivery, not the connection, so the handlers stay valid even if the
        // connection is destroyed before the main thread gets to it.
        MainThread::Post([d = delivery_, info = std::move(info)] {
            // exchange both tests and clears the flag: onClosed runs at most once, nothing is
            // delivered after it, and it is skipped when the owner has already dropped the
            // connection.
            if (d->live.exchange(false) && d->handlers.onClosed) d->handlers.onClosed(info);
        });
    }

    void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
        // closing_ counts even when ec is clear, because the lookup may have succeeded with its
        // handler queued just before BeginClose ran. The later steps test it for the same reason.
        if (ec || closing_) return FailConnect(ec, "the name lookup");
        auto self = Self();
        beast::get_lowest_layer(ws_).async_connect(
            results, [self](beast::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
    }

    void OnConnect(beast::error_code ec) {
        if (ec || closing_) return FailConnect(ec, "the connection");
        // Frames sent back to back must not wait for the server's delayed acknowledgement.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        auto self = Self();
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            OnTls({});
        } else {
            auto& tls = ws_.next_layer();
            // The server name travels in the first handshake message, so it has to be set before
            // async_handshake.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str()))
                return Fail(
                    "Unable to connect to the remote server: the host name could not be set for TLS.");
            tls.set_verify_mode(asio::ssl::verify_peer);
            // verify_peer alone checks the certificate chain; this callback also requires the
            // certificate to match the host that was asked for.
            tls.set_verify_callback(asio::ssl::host_name_verification(url_.host));
            tls.async_handshake(asio::ssl::stream_base::client,
                                [self](beast::error_code ec) { self->OnTls(ec); });
        }
    }

    void OnTls(beast::error_code ec) {
        if (ec || closing_) return FailConnect(ec, "the TLS handshake");
        auto self = Self();
        // From here the WebSocket stream keeps its own timeouts, and the one in tcp_stream must be
        // off so that the two do not interfere.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeout =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        // connectTimer_ is still running, so this fresh limit on the upgrade does not extend the
        // time allowed for the whole connect.
        timeout.handshake_timeout = options_.connectTimeout;
        ws_.set_option(timeout);
        // A longer message makes the read fail with message_too_big, which ReadErrorText turns
        // into a text that names this limit.
        ws_.read_message_max(options_.maxMessageBytes);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "glimmark"); }));
        // SplitUrl removed the brackets of an IPv6 host, and the Host header needs them back:
        // "::1" with port 9000 becomes "[::1]:9000". A port the URL did not write is left out.
        std::string host = url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
        if (url_.port) host += ":" + std::to_string(url_.port);
        ws_.async_handshake(upgradeReply_, host, url_.target, [self](beast::error_code ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(beast::error_code ec) {
        // A declined upgrade names its HTTP status: a 401 means the session is no longer taken.
        if (ec == websocket::error::upgrade_declined && !closing_ && !timedOut_ && upgradeReply_.result_int() != 0) {
            return Fail("Unable to connect to the remote server: the WebSocket upgrade failed: " + ec.message() + " (HTTP " +
                        std::to_string(upgradeReply_.result_int()) + ").");
        }
        if (ec || closing_) return FailConnect(ec, "the WebSocket upgrade");
        connectTimer_.cancel();
        open_ = true;
        ws_.text(true);
        // A peer that never answers our close frame must not keep the connection for long.
        websocket::stream_base::timeout timeout =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        // Beast applies handshake_timeout to the closing handshake too. The default connect
        // timeout of 10 s gives 2 s here, while one of 500 ms stays at 500 ms.
        timeout.handshake_timeout =
            std::min<std::chrono::steady_clock::duration>(options_.connectTimeout, kCloseWait);
        ws_.set_option(timeout);
        // onOpen is posted before the first read starts, so no onText can be posted ahead of it.
        MainThread::Post([d = delivery_] {
            if (d->live && d->handlers.onOpen) d->handlers.onOpen();
        });
        DoRead();
    }

    void DoRead() {
        auto self = Self();
        // Beast answers pings and notices close frames only while a read is in progress, so an
        // open connection keeps one pending even when no text is expected.
        ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec == websocket::error::closed) {
            WebSocketCloseInfo info;
            info.clean = true;
            info.code = ws_.reason().code;
            info.reason = std::string(ws_.reason().reason.c_str());
            return End(std::move(info));
        }
        if (ec) {
            // After our own close any read error counts as a clean end, with code 0 because no
            // close frame from the peer was seen.
            if (closing_) {
                WebSocketCloseInfo info;
                info.clean = true;
                return End(std::move(info));
            }
            return Fail(ReadErrorText(ec, options_.maxMessageBytes));
        }
        std::string text = beast::buffers_to_string(buffer_.data());
        // async_read appends to the buffer and completes at the end of a message. Without this the
        // next text would begin with the current one.
        buffer_.consume(buffer_.size());
        MainThread::Post([d = delivery_, text = std::move(text)]() mutable {
            if (d->live && d->handlers.onText) d->handlers.onText(std::move(text));
        });
        DoRead();
    }

    void DoWrite() {
        writing_ = true;
        auto self = Self();
        // The write reads straight from the front string, so that string stays in out_ until
        // OnWrite removes it. push_back on a deque does not move the elements already there.
        ws_.async_write(asio::buffer(out_.front()),
                        [self](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        writing_ = false;
        if (ec) return Fail("Unable to write data to the transport connection: " + ec.message() + ".");
        out_.pop_front();
        if (closing_) return DoClose();
        if (!out_.empty()) DoWrite();
    }

    void DoClose() {
        auto self = Self();
        ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {
            // The read in flight ends with `closed` once the peer answers.
        });
    }

    websocket::stream<Stream> ws_;
    tcp::resolver resolver_;
    asio::steady_timer connectTimer_;
    UrlParts url_;
    WebSocketOptions options_;
    std::shared_ptr<Delivery> delivery_;
    beast::flat_buffer buffer_;
    websocket::response_type upgradeReply_;
    std::deque<std::string> out_;
    bool open_ = false, writing_ = false, closing_ = false, ended_ = false, timedOut_ = false;
};

}  // namespace

struct WebSocketClient::Impl {
    // The work guard keeps run() from returning while nothing is pending, such as before the first
    // Connect. The thread starts in the body, when all members it might use exist.
    explicit Impl(WebSocketOptions o) : options(std::move(o)), work(asio::make_work_guard(io)) {
        thread = std::thread([this] { io.run(); });
    }
    ~Impl() {
        Drop();
        // Without the guard, run() returns once the remaining handlers are done. That sets
        // stopped(), so an idle client leaves the loop below early instead of waiting the full 200
        // ms.
        work.reset();
        // Let a started close handshake go out, briefly; then stop whatever is left.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!io.stopped() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        io.stop();
        // The thread uses io and the connection, so it must have ended before the members are
        // destroyed.
        if (thread.joinable()) thread.join();
    }
    void Drop() {
        // Clearing the flag first silences handlers that are already posted, at once and without
        // waiting for the I/O thread. The closing itself goes on there, and the captured pointer
        // keeps the connection alive after the reset.
        if (delivery) delivery->live = false;
        if (conn) asio::post(io, [c = conn] { c->BeginClose(); });
        conn.reset();
        delivery.reset();
    }

    WebSocketOptions options;
    asio::io_context io;
    // Built from io, so it has to be declared after it.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
    // Made by the first wss Connect and reused by later ones, so the certificate authorities are
    // loaded once per client.
    std::unique_ptr<asio::ssl::context> tls;
    std::shared_ptr<ConnBase> conn;  // touched on the main thread only
    std::shared_ptr<Delivery> delivery;
};

WebSocketClient::WebSocketClient(WebSocketOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::Connect(const std::string& url, WebSocketHandlers handlers) {
    impl_->Drop();
    // Each call gets its own Delivery, so silencing an earlier connection cannot affect this one.
    auto delivery = std::make_shared<Delivery>();
    delivery->handlers = std::move(handlers);
    impl_->delivery = delivery;
    // Refusals are posted like any other end, so onClosed does not run inside Connect. conn stays
    // null after a refusal, and Send then does nothing.
    auto refuse = [&](std::string why) {
        WebSocketCloseInfo info;
        info.error = "Unable to connect to the remote server: " + why;
        MainThread::Post([delivery, info] {
            if (delivery->live.exchange(false) && delivery->handlers.onClosed)
                delivery->handlers.onClosed(info);
        });
    };
    auto parts = SplitUrl(url);
    if (!parts || (parts->scheme != "ws" && parts->scheme != "wss"))
        return refuse("the address is not a ws or wss URL.");
    if (auto why = CheckTransportSecurity(parts->scheme, parts->host, impl_->options.allowInsecure))
        return refuse(*why);
    if (parts->scheme == "wss") {
        if (!impl_->tls) {
            impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            // tls_client negotiates the version; these options rule out everything below TLS 1.2.
            impl_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                    asio::ssl::context::no_tlsv1_1);
            beast::error_code ec;
            if (impl_->options.caFile.empty()) {
                impl_->tls->set_default_verify_paths(ec);
            } else {
                impl_->tls->load_verify_file(impl_->options.caFile, ec);
            }
            if (ec) {
                // Dropping the half-prepared context lets the next Connect try the load again
                // instead of reusing one without authorities.
                impl_->tls.reset();
                return refuse("the trusted certificates could not be loaded: " + ec.message() + ".");
            }
        }
        impl_->conn = std::make_shared<Conn<beast::ssl_stream<beast::tcp_stream>>>(
            impl_->io, impl_->tls.get(), *parts, impl_->options, delivery);
    } else {
        impl_->conn =
            std::make_shared<Conn<beast::tcp_stream>>(impl_->io, nullptr, *parts, impl_->options, delivery);
    }
    asio::post(impl_->io, [c = impl_->conn] { c->Start(); });
}

void WebSocketClient::Send(std::string text) {
    if (!impl_->conn) return;
    // Posted to the same io_context as Start, so texts are handled after it and in the order of
    // the calls. Write then decides whether the connection is open.
    asio::post(impl_->io, [c = impl_->conn, text = std::move(text)]() mutable { c->Write(std::move(text)); });
}

void WebSocketClient::Close() {
    impl_->Drop();
}

}  // namespace Quillmoor::Platform::Net
