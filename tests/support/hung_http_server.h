#pragma once
// A loopback server that never serves: it accepts every connection and then stays silent, answers
// each request with a 500, or drips one byte of a never-ending reply every half second. For the
// parts of the game that must not wait on a server that does this.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace Quillmoor::Testing {

class HungHttpServer {
public:
    enum class Mode { Silent, Error500, Drip };

    explicit HungHttpServer(Mode mode) : mode_(mode) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 64);
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HungHttpServer() {
        stop_ = true;
        thread_.join();
        for (int fd : clients_) ::close(fd);
        ::close(listen_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Accepted() const { return accepted_; }

private:
    void Serve() {
        const std::string body = "{\"code\":13,\"message\":\"internal\"}";
        const std::string error = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
        const std::string drip = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{\"a\":\"";
        std::vector<std::size_t> dripped;
        auto nextDrip = std::chrono::steady_clock::now();
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (int fd : clients_) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 50);
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    clients_.push_back(fd);
                    dripped.push_back(0);
                    ++accepted_;
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                char buffer[4096];
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                // Each read that ends a request's head gets the error; a closed peer is left be.
                if (n > 0 && mode_ == Mode::Error500 && std::string(buffer, static_cast<std::size_t>(n)).find("\r\n\r\n") != std::string::npos)
                    (void)::send(fds[i].fd, error.data(), error.size(), MSG_NOSIGNAL);
            }
            if (mode_ == Mode::Drip && std::chrono::steady_clock::now() >= nextDrip) {
                nextDrip += std::chrono::milliseconds(500);
                for (std::size_t i = 0; i < clients_.size(); ++i) {
                    const char byte = dripped[i] < drip.size() ? drip[dripped[i]] : 'x';
                    ++dripped[i];
                    (void)::send(clients_[i], &byte, 1, MSG_NOSIGNAL);
                }
            }
        }
    }

    Mode mode_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> clients_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace Quillmoor::Testing
