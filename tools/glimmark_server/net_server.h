#pragma once
// Puts a Core on real sockets: HTTP and the realtime websocket on one loopback port, plain or
// TLS, served by a small pool of I/O threads. A connection's handlers run one at a time and in
// order (each socket has a strand of its own); different connections run side by side, so the
// Core must be thread-safe. All socket code of the server lives behind this.

#include <cstdint>
#include <memory>
#include <string>

#include "server_core.h"

namespace GlimmarkServer {

struct NetServerOptions {
    uint16_t port = 7350;  // 0 picks a free port
    std::string certificateFile, privateKeyFile;  // both set: TLS
    int threads = 4;
};

class NetServer {
public:
    NetServer(Core& core, NetServerOptions options);
    ~NetServer();  // stops
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    // Binds 127.0.0.1 and starts serving; the port it bound. Throws std::runtime_error.
    uint16_t Start();
    void Stop();
    uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace GlimmarkServer
