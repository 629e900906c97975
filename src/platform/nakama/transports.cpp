/*
 * Forwards requests and socket calls unchanged to the engine's HTTP and WebSocket clients, which
 * do the actual work.
 */
#include "platform/nakama/transports.h"

namespace Quillmoor::Platform::Nakama {

// Null selects the process-wide client. A given client is borrowed, not owned, and must outlive
// this transport.
CurlHttpTransport::CurlHttpTransport(Net::HttpClient* client)
    : client_(client ? client : &Net::HttpClient::Shared()) {}

Task<Net::HttpResponse> CurlHttpTransport::Send(Net::HttpRequest request) {
    return client_->Send(std::move(request));
}

BeastWebSocketTransport::BeastWebSocketTransport(Net::WebSocketOptions options)
    : client_(std::move(options)) {}

void BeastWebSocketTransport::Connect(const std::string& url, Net::WebSocketHandlers handlers) {
    client_.Connect(url, std::move(handlers));
}

void BeastWebSocketTransport::Send(std::string text) {
    client_.Send(std::move(text));
}

void BeastWebSocketTransport::Close() {
    client_.Close();
}

}  // namespace Quillmoor::Platform::Nakama
