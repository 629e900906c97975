#pragma once
// The client's two transports, injected so tests can put the client on an in-memory server.
//   IHttpTransport       - one request, one response; the task completes on the main thread at a
//                          later drain, never inside Send. A transport failure is in `transport`.
//   IWebSocketTransport  - one text-frame connection at a time, with the contract of
//                          Net::WebSocketClient: handlers run on the main thread, never inside
//                          Connect/Send/Close, and none after Close.
// The real ones are the engine's HttpClient (libcurl) and WebSocketClient (Beast).

#include <memory>
#include <string>

#include "platform/net/http_client.h"
#include "platform/net/web_socket_client.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Platform::Nakama {

class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    virtual Task<Net::HttpResponse> Send(Net::HttpRequest request) = 0;
};

class IWebSocketTransport {
public:
    virtual ~IWebSocketTransport() = default;
    virtual void Connect(const std::string& url, Net::WebSocketHandlers handlers) = 0;
    virtual void Send(std::string text) = 0;
    virtual void Close() = 0;
};

// HTTP through an HttpClient (the process-wide one unless given).
class CurlHttpTransport final : public IHttpTransport {
public:
    explicit CurlHttpTransport(Net::HttpClient* client = nullptr);
    Task<Net::HttpResponse> Send(Net::HttpRequest request) override;

private:
    Net::HttpClient* client_;
};

class BeastWebSocketTransport final : public IWebSocketTransport {
public:
    explicit BeastWebSocketTransport(Net::WebSocketOptions options);
    void Connect(const std::string& url, Net::WebSocketHandlers handlers) override;
    void Send(std::string text) override;
    void Close() override;

private:
    Net::WebSocketClient client_;
};

}  // namespace Quillmoor::Platform::Nakama
