#pragma once
// An in-process socket server on 127.0.0.1 that speaks the legacy frame format, for tests.
// It records what each client sent and sends whatever bytes the test asks for.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillmoor::Testing {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class FakeLegacyServer {
public:
    FakeLegacyServer();
    ~FakeLegacyServer();
    FakeLegacyServer(const FakeLegacyServer&) = delete;
    FakeLegacyServer& operator=(const FakeLegacyServer&) = delete;

    uint16_t Port() const { return port_; }

    int Accepted() const;
    bool WaitForAccepted(int count, std::chrono::milliseconds timeout = 2000ms) const;
    // Bytes received from client connection `index` (0-based, in accept order; -1: the latest).
    Bytes Received(int index = -1) const;
    bool WaitForReceived(std::size_t bytes, int index = -1, std::chrono::milliseconds timeout = 2000ms) const;
    // Whether the client closed its end (the server read end-of-stream or an error).
    bool WaitForClientClosed(int index = -1, std::chrono::milliseconds timeout = 2000ms) const;

    void Send(Bytes bytes, int index = -1);
    void CloseClient(int index = -1);

    // Answers every EchoArgs frame with an EchoRes carrying the same data.
    void SetEchoReplies(bool on);

    static Bytes Frame(int32_t id, const Bytes& body);
    // Frames of every complete request received so far: (id, body).
    std::vector<std::pair<int32_t, Bytes>> Frames(int index = -1) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (connections are refused).
uint16_t RefusingPort();

// Calls tick until done() or the timeout; true when done.
bool PumpUntil(const std::function<void()>& tick, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = 3000ms);

}  // namespace Quillmoor::Testing
