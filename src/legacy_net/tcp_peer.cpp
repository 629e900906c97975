#include <utility>  // before Asio: its awaitable header misses it on this toolchain

#include "legacy_net/tcp_peer.h"

#include "core/logging/log.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <deque>
#include <optional>
#include <thread>

namespace Quillmoor::Networking {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Wexor::Common::ErrorMessage;

namespace {

void PutInt32(uint8_t* out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t GetInt32(const uint8_t* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{in[i]} << (8 * i);
    return static_cast<int32_t>(u);
}

ErrorPtr MakeError(std::string text) { return std::make_shared<ErrorMessage>(std::move(text)); }

}  // namespace

// One connection attempt and, once open, its receive loop. Touched only on the network thread.
struct TcpPeer::Conn {
    Conn(asio::io_context& io, uint64_t serial) : serial(serial), resolver(io), socket(io), timer(io) {}

    template <class F>
    void WithStream(F&& f) {
        if (tls)
            f(*tls);
        else
            f(socket);
    }

    uint64_t serial;
    tcp::resolver resolver;
    tcp::socket socket;
    std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls;
    asio::steady_timer timer;
    bool open = false;    // connected and reading
    bool closed = false;  // ended; nothing more is reported for it
    bool timedOut = false;
    std::deque<std::shared_ptr<std::vector<uint8_t>>> writes;
    bool writing = false;
    uint8_t head[8] = {};
    std::vector<uint8_t> body;
};

struct TcpPeer::Impl {
    struct Pending {
        RawCallback callback;
        uint64_t serial = 0;  // the connection it was sent on
    };

    explicit Impl(Options o) : options(std::move(o)), guard(io.get_executor()) {
        thread = std::thread([this] { io.run(); });
    }

    // Made on the first TLS connection (creating one is slow); network thread only.
    asio::ssl::context& Ssl() {
        if (!ssl) {
            ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            ssl->set_default_verify_paths();
            if (!options.caFile.empty()) {
                boost::system::error_code ec;
                ssl->load_verify_file(options.caFile, ec);
            }
            ssl->set_verify_mode(asio::ssl::verify_peer);
        }
        return *ssl;
    }

    Options options;
    asio::io_context io;
    std::unique_ptr<asio::ssl::context> ssl;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::thread thread;

    // Network thread only.
    std::shared_ptr<Conn> current;
    uint64_t nextSerial = 0;

    // Guarded: written by requesting threads, read on the network thread.
    mutable std::mutex tablesMutex;
    std::map<int32_t, Pending> requests;
    std::map<std::type_index, std::vector<std::pair<uint64_t, std::function<void(const MessagePtr&)>>>> handlers;
    uint64_t nextHandlerId = 0;
};

TcpPeer::TcpPeer(IEventDispatcher& dispatcher) : TcpPeer(dispatcher, Options{}) {}

TcpPeer::TcpPeer(IEventDispatcher& dispatcher, Options options) : _impl(std::make_unique<Impl>(std::move(options))) {
    _dispatchConnection = dispatcher.AddDispatch([this] { OnDispatch(); });
}

TcpPeer::~TcpPeer() {
    _dispatchConnection.Disconnect();
    asio::post(_impl->io, [impl = _impl.get()] {
        if (impl->current) {
            boost::system::error_code ec;
            impl->current->socket.close(ec);
            impl->current.reset();
        }
    });
    _impl->guard.reset();
    _impl->io.stop();
    if (_impl->thread.joinable()) _impl->thread.join();
}

bool TcpPeer::UsesTls(ConnectionSecurity security, bool loopbackAddress) {
    switch (security) {
        case ConnectionSecurity::Tls: return true;
        case ConnectionSecurity::PlainTcp: return false;
        case ConnectionSecurity::Default: break;
    }
    return !loopbackAddress;
}

int32_t TcpPeer::NextRequestId() {
    int32_t id = _nextRequestId.load();
    while (!_nextRequestId.compare_exchange_weak(id, id == INT32_MAX ? 1 : id + 1)) {
    }
    return id;
}

std::size_t TcpPeer::PendingRequests() const {
    std::lock_guard lock(_impl->tablesMutex);
    return _impl->requests.size();
}

std::size_t TcpPeer::QueuedActions() const {
    std::lock_guard lock(_eventsMutex);
    return _events.size();
}

void TcpPeer::Enqueue(std::function<void()> action) {
    std::lock_guard lock(_eventsMutex);
    _events.push_back(std::move(action));
}

void TcpPeer::OnDispatch() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_eventsMutex);
        batch.swap(_events);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Logger::Log::Networking.Exception(e, "legacy peer callback failed");
        }
    }
}

void TcpPeer::Connect(const std::string& address, int32_t port, ConnectionSecurity security,
                      std::function<void()> onSuccess, std::function<void(ErrorPtr)> onError) {
    _isConnected = false;
    auto fail = [this, onError](std::string text) {
        Enqueue([onError, text] {
            Logger::Log::Networking.Warn("legacy connect failed: " + text);
            if (onError) onError(MakeError(text));
        });
    };
    if (port < 0 || port > 65535) {
        fail("Invalid port");
        return;
    }
    asio::post(_impl->io, [this, address, port, security, onSuccess, fail] {
        Impl& impl = *_impl;
        // A second connect closes the previous socket; its loop ends without touching this one.
        if (impl.current) {
            auto old = impl.current;
            impl.current.reset();
            boost::system::error_code ec;
            old->socket.close(ec);
        }
        auto conn = std::make_shared<Conn>(impl.io, ++impl.nextSerial);
        impl.current = conn;

        auto finish = [this, conn, fail](const std::string& error) {
            conn->timer.cancel();
            if (_impl->current == conn) _impl->current.reset();
            conn->closed = true;
            boost::system::error_code ec;
            conn->socket.close(ec);
            fail(conn->timedOut ? std::string("Connection timed out") : error);
        };

        conn->timer.expires_after(impl.options.connectTimeout);
        conn->timer.async_wait([conn](const boost::system::error_code& ec) {
            if (ec || conn->open || conn->closed) return;
            conn->timedOut = true;
            conn->resolver.cancel();
            boost::system::error_code ignored;
            conn->socket.close(ignored);
        });

        auto host = address;
        conn->resolver.async_resolve(
            address, std::to_string(port),
            [this, conn, host, security, onSuccess, finish](const boost::system::error_code& ec,
                                                            tcp::resolver::results_type results) {
                if (_impl->current != conn) return finish("Connection replaced");
                if (ec) return finish(ec.message());
                std::optional<tcp::endpoint> endpoint;
                for (const auto& entry : results) {
                    if (entry.endpoint().address().is_v4()) {
                        endpoint = entry.endpoint();
                        break;
                    }
                }
                if (!endpoint) return finish("No IPv4 address for the host");
                if (UsesTls(security, endpoint->address().is_loopback()))
                    conn->tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(conn->socket, _impl->Ssl());
                conn->socket.async_connect(
                    *endpoint, [this, conn, host, onSuccess, finish](const boost::system::error_code& ec2) {
                        if (_impl->current != conn) return finish("Connection replaced");
                        if (ec2) return finish(ec2.message());
                        boost::system::error_code ignored;
                        conn->socket.set_option(tcp::no_delay(true), ignored);  // small frames
                        auto opened = [this, conn, onSuccess, finish] {
                            if (_impl->current != conn) return finish("Connection replaced");
                            conn->timer.cancel();
                            conn->open = true;
                            _isConnected = true;
                            Enqueue([this, onSuccess] {
                                Connected_.Raise();
                                if (onSuccess) onSuccess();
                            });
                            ReadHead(conn);
                        };
                        if (!conn->tls) return opened();
                        SSL_set_tlsext_host_name(conn->tls->native_handle(), host.c_str());
                        conn->tls->set_verify_callback(asio::ssl::host_name_verification(host));
                        conn->tls->async_handshake(asio::ssl::stream_base::client,
                                                     [opened, finish](const boost::system::error_code& ec3) {
                                                         if (ec3) return finish(ec3.message());
                                                         opened();
                                                     });
                    });
            });
    });
}

void TcpPeer::Disconnect() {
    _isConnected = false;
    asio::post(_impl->io, [this] {
        if (auto conn = _impl->current) {
            _impl->current.reset();
            ConnectionLost(conn, "Disconnected", false);
        }
    });
    Disconnected_.Raise();
}

void TcpPeer::ConnectionLost(const std::shared_ptr<Conn>& conn, const std::string& reason, bool report) {
    if (conn->closed) return;
    conn->closed = true;
    conn->open = false;
    boost::system::error_code ec;
    conn->timer.cancel();
    conn->socket.close(ec);
    bool wasCurrent = _impl->current == conn;
    if (wasCurrent) {
        _impl->current.reset();
        _isConnected = false;
    }
    std::vector<RawCallback> failed;
    {
        std::lock_guard lock(_impl->tablesMutex);
        for (auto it = _impl->requests.begin(); it != _impl->requests.end();) {
            if (it->second.serial == conn->serial) {
                failed.push_back(std::move(it->second.callback));
                it = _impl->requests.erase(it);
            } else {
                ++it;
            }
        }
    }
    bool raise = report && wasCurrent;
    Enqueue([this, failed = std::move(failed), reason, raise] {
        if (raise) Logger::Log::Networking.Warn("legacy connection lost: " + reason);
        for (auto& cb : failed)
            if (cb) cb(MakeError("Net Error: " + reason), nullptr);
        if (raise) Disconnected_.Raise();
    });
}

void TcpPeer::ReadHead(const std::shared_ptr<Conn>& conn) {
    conn->WithStream([&](auto& s) {
        asio::async_read(s, asio::buffer(conn->head, 8), [this, conn](const boost::system::error_code& ec, std::size_t) {
            if (conn->closed) return;
            if (ec) return ConnectionLost(conn, ec == asio::error::eof ? "Connection closed by the server" : ec.message(), true);
            int32_t length = GetInt32(conn->head);
            if (length < 4 || length > _impl->options.maxFrameLength)
                return ConnectionLost(conn, "Bad frame length " + std::to_string(length), true);
            conn->body.assign(static_cast<std::size_t>(length - 4), 0);
            ReadBody(conn, GetInt32(conn->head + 4));
        });
    });
}

void TcpPeer::ReadBody(const std::shared_ptr<Conn>& conn, int32_t id) {
    conn->WithStream([&](auto& s) {
        asio::async_read(s, asio::buffer(conn->body), [this, conn, id](const boost::system::error_code& ec, std::size_t) {
            if (conn->closed) return;
            if (ec) return ConnectionLost(conn, ec.message(), true);
            MessagePtr message;
            try {
                message = Wexor::Common::Message::Deserialize(conn->body, _impl->options.limits);
            } catch (const std::exception& e) {
                return ConnectionLost(conn, std::string("Bad message: ") + e.what(), true);
            }
            std::vector<uint8_t>().swap(conn->body);
            if (id < 0)
                HandleMessage(id, std::move(message));
            else
                HandleEvent(std::move(message));
            ReadHead(conn);
        });
    });
}

void TcpPeer::HandleMessage(int32_t frameId, MessagePtr message) {
    if (frameId == INT32_MIN) return;  // no request has that id; negating it would overflow
    int32_t requestId = -frameId;
    RawCallback callback;
    {
        std::lock_guard lock(_impl->tablesMutex);
        auto it = _impl->requests.find(requestId);
        if (it == _impl->requests.end()) return;
        callback = std::move(it->second.callback);
        _impl->requests.erase(it);
    }
    Enqueue([callback = std::move(callback), message = std::move(message)] {
        if (!callback) return;
        if (auto error = std::dynamic_pointer_cast<Wexor::Common::BaseErrorMessage>(message))
            callback(std::move(error), nullptr);
        else
            callback(nullptr, message);
    });
}

void TcpPeer::HandleEvent(MessagePtr message) {
    if (!message) return;
    const auto& object = *message;
    std::type_index type(typeid(object));
    {
        std::lock_guard lock(_impl->tablesMutex);
        if (_impl->handlers.find(type) == _impl->handlers.end()) return;
    }
    Enqueue([this, type, message = std::move(message)] {
        std::vector<std::pair<uint64_t, std::function<void(const MessagePtr&)>>> snapshot;
        {
            std::lock_guard lock(_impl->tablesMutex);
            auto it = _impl->handlers.find(type);
            if (it == _impl->handlers.end()) return;
            snapshot = it->second;
        }
        for (auto& [id, handler] : snapshot) {
            bool stillThere = false;
            {
                std::lock_guard lock(_impl->tablesMutex);
                for (auto& h : _impl->handlers[type]) stillThere = stillThere || h.first == id;
            }
            if (stillThere) handler(message);
        }
    });
}

void TcpPeer::SendRequest(std::shared_ptr<const Wexor::Common::Message> request, RawCallback callback) {
    int32_t id = NextRequestId();
    auto failNow = [this](RawCallback cb, std::string text) {
        Enqueue([cb = std::move(cb), text] {
            if (cb) cb(MakeError(text), nullptr);
        });
    };
    std::shared_ptr<std::vector<uint8_t>> frame;
    try {
        auto body = Wexor::Common::Message::Serialize(request.get());
        if (body.size() > static_cast<std::size_t>(_impl->options.maxFrameLength - 4)) {
            failNow(std::move(callback), "Request too large");
            return;
        }
        frame = std::make_shared<std::vector<uint8_t>>(body.size() + 8);
        PutInt32(frame->data(), static_cast<int32_t>(body.size() + 4));
        PutInt32(frame->data() + 4, id);
        std::copy(body.begin(), body.end(), frame->begin() + 8);
    } catch (const std::exception& e) {
        failNow(std::move(callback), e.what());
        return;
    }
    {
        std::lock_guard lock(_impl->tablesMutex);
        _impl->requests[id] = Impl::Pending{std::move(callback), 0};
    }
    asio::post(_impl->io, [this, id, frame] {
        auto conn = _impl->current;
        RawCallback notSent;
        {
            std::lock_guard lock(_impl->tablesMutex);
            auto it = _impl->requests.find(id);
            if (it == _impl->requests.end()) return;
            if (conn && conn->open && !conn->closed) {
                it->second.serial = conn->serial;
            } else {
                notSent = std::move(it->second.callback);
                _impl->requests.erase(it);
            }
        }
        if (!conn || !conn->open || conn->closed) {
            Enqueue([notSent = std::move(notSent)] {
                if (notSent) notSent(MakeError("Net Error: Not connected"), nullptr);
            });
            return;
        }
        // One write at a time per connection, in request order, so frames never interleave.
        conn->writes.push_back(frame);
        if (!conn->writing) WriteNext(conn);
    });
}

void TcpPeer::WriteNext(const std::shared_ptr<Conn>& conn) {
    if (conn->writes.empty() || conn->closed) {
        conn->writing = false;
        return;
    }
    conn->writing = true;
    auto frame = conn->writes.front();
    conn->WithStream([&](auto& s) {
        asio::async_write(s, asio::buffer(*frame), [this, conn, frame](const boost::system::error_code& ec, std::size_t) {
            conn->writes.pop_front();
            if (ec) {
                conn->writing = false;
                return ConnectionLost(conn, ec.message(), true);
            }
            WriteNext(conn);
        });
    });
}

SubscriptionId TcpPeer::AddEventHandler(std::type_index type, std::function<void(const MessagePtr&)> handler) {
    std::lock_guard lock(_impl->tablesMutex);
    auto id = ++_impl->nextHandlerId;
    _impl->handlers[type].emplace_back(id, std::move(handler));
    return SubscriptionId{id};
}

void TcpPeer::RemoveEventHandler(std::type_index type, SubscriptionId id) {
    std::lock_guard lock(_impl->tablesMutex);
    auto it = _impl->handlers.find(type);
    if (it == _impl->handlers.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [id](auto& h) { return h.first == id.value; }), list.end());
}

}  // namespace Quillmoor::Networking
