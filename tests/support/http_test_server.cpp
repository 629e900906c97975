// The only Beast translation unit of the test fixtures: requests are parsed with Beast, replies are
// written by hand so that bodies can be sent slowly in chunks.
#include "support/http_test_server.h"

#include "support/loopback_acceptor.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace Quillmoor::Tests {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpTestServer::Impl {
    struct File {
        std::string body;
        std::size_t chunk = 0;
        int delayMs = 0;
    };
    struct Failure {
        int times = 0;
        int status = 500;
    };

    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread ioThread;
    std::vector<std::thread> connections;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::map<std::string, File> files;
    std::map<std::string, Failure> failures;
    std::map<std::string, int> counts;
    std::vector<HttpTestServer::Request> requests;
    int total = 0;
    int port = 0;

    static std::string Decode(std::string_view target) {
        if (!target.empty() && target.front() == '/') target.remove_prefix(1);
        if (auto q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
        std::string out;
        for (std::size_t i = 0; i < target.size(); ++i) {
            if (target[i] == '%' && i + 2 < target.size()) {
                out += static_cast<char>(std::stoi(std::string(target.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                out += target[i];
            }
        }
        return out;
    }

    void Accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec || stopping) return;
            std::lock_guard lock(mutex);
            connections.emplace_back(
                [this, s = std::make_shared<tcp::socket>(std::move(socket))] { Serve(*s); });
            Accept();
        });
    }

    void Serve(tcp::socket& socket) {
        beast::error_code ec;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request, ec);
        if (ec) return;
        std::string path = Decode(std::string_view(request.target().data(), request.target().size()));
        File file;
        bool found = false;
        int failStatus = -1;
        {
            std::lock_guard lock(mutex);
            ++counts[path];
            ++total;
            requests.push_back({std::string(request.method_string()), path,
                                std::string(request[http::field::content_type]), request.body()});
            if (auto f = failures.find(path); f != failures.end() && f->second.times > 0) {
                --f->second.times;
                failStatus = f->second.status;
            } else if (auto it = files.find(path); it != files.end()) {
                file = it->second;
                found = true;
            }
        }
        if (failStatus == 0) {
            socket.shutdown(tcp::socket::shutdown_both, ec);
            socket.close(ec);
            return;
        }
        int status = failStatus > 0 ? failStatus : (found ? 200 : 404);
        std::string body = status == 200 ? file.body : "error " + std::to_string(status);
        std::string head = "HTTP/1.1 " + std::to_string(status) +
                           " X\r\nContent-Type: application/octet-stream\r\n" +
                           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        asio::write(socket, asio::buffer(head), ec);
        if (ec) return;
        if (status == 200 && file.chunk > 0) {
            for (std::size_t at = 0; at < body.size() && !stopping; at += file.chunk) {
                asio::write(socket, asio::buffer(body.data() + at, std::min(file.chunk, body.size() - at)),
                            ec);
                if (ec) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(file.delayMs));
            }
        } else {
            asio::write(socket, asio::buffer(body), ec);
        }
        socket.shutdown(tcp::socket::shutdown_send, ec);
        // Let the client read to the end before the socket goes.
        char sink[256];
        while (!ec) socket.read_some(asio::buffer(sink), ec);
    }
};

HttpTestServer::HttpTestServer() : impl_(std::make_unique<Impl>()) {
    impl_->port = Testing::ListenOnLoopback(impl_->acceptor);
    impl_->Accept();
    impl_->ioThread = std::thread([this] { impl_->io.run(); });
}

HttpTestServer::~HttpTestServer() {
    impl_->stopping = true;
    asio::post(impl_->io, [this] {
        beast::error_code ec;
        impl_->acceptor.close(ec);
    });
    impl_->ioThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(impl_->mutex);
        threads.swap(impl_->connections);
    }
    for (auto& t : threads) t.join();
}

std::string HttpTestServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}
int HttpTestServer::Port() const {
    return impl_->port;
}

void HttpTestServer::SetFile(const std::string& path, std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->files[path].body = std::move(body);
}
void HttpTestServer::SetFile(const std::string& path, const std::vector<std::uint8_t>& body) {
    SetFile(path, std::string(body.begin(), body.end()));
}
void HttpTestServer::RemoveFile(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->files.erase(path);
}
void HttpTestServer::FailNext(const std::string& path, int times, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->failures[path] = {times, status};
}
void HttpTestServer::SetSlow(const std::string& path, std::size_t chunkSize, int delayMs) {
    std::lock_guard lock(impl_->mutex);
    impl_->files[path].chunk = chunkSize;
    impl_->files[path].delayMs = delayMs;
}
int HttpTestServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->counts.find(path);
    return it == impl_->counts.end() ? 0 : it->second;
}
std::vector<HttpTestServer::Request> HttpTestServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}
int HttpTestServer::TotalRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->total;
}

}  // namespace Quillmoor::Tests
