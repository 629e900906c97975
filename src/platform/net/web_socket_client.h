#pragma once
// WebSocketClient: one text-frame WebSocket connection (ws or wss) run on an I/O thread of its own.
//   Connect(url, handlers): async; the handlers run on the main thread (posted to the main-thread
//   queue), never inside Connect, Send or Close. onOpen after the handshake; onText per message;
//   onClosed exactly once at the end: a clean close with the peer's code and reason, or a failure
//   with its error text (connect failures end here too, without onOpen).
//   Send(text): queued in order; ignored when not open. Close(): starts the close handshake; no
//   handler runs after Close returns.
// wss verifies the certificate chain (the system's authorities, or `caFile`) and the host name,
// and sends the name for SNI. Plain ws goes only to loopback hosts unless allowed. Messages over
// `maxMessageBytes` are refused and end the connection.
// Error texts: a reset holds "forcibly closed", a close without close frame "close handshake", any
// other failed read "Unable to read data from the transport connection".

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace Quillmoor::Platform::Net {

struct WebSocketOptions {
    std::chrono::milliseconds connectTimeout{10000};  // lookup, connect, TLS and upgrade together
    std::size_t maxMessageBytes = 4 * 1024 * 1024;
    std::string caFile;  // PEM of the authorities to trust instead of the system's (tests)
    bool allowInsecure = false;
};

struct WebSocketCloseInfo {
    bool clean = false;  // a close frame ended it
    int code = 0;        // the peer's close code (0: none)
    std::string reason;  // the peer's close reason
    std::string error;   // set when it failed
};

struct WebSocketHandlers {
    std::function<void()> onOpen;
    std::function<void(std::string text)> onText;
    std::function<void(const WebSocketCloseInfo& info)> onClosed;
};

class WebSocketClient {
public:
    explicit WebSocketClient(WebSocketOptions options = {});
    ~WebSocketClient();  // closes without running handlers
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // One connection at a time; connecting again replaces the earlier one (its handlers stop).
    void Connect(const std::string& url, WebSocketHandlers handlers);
    void Send(std::string text);
    void Close();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmoor::Platform::Net
