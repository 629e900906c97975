/*
 * Answers questions about the connection from the hub's present state and brings the session and
 * then the socket up on demand. All access goes through LiveHub, and EnsureSocket runs
 * EnsureSession before it looks at the socket.
 */
#include "chat/infrastructure/nakama_chat_gateway.h"

#include "server/hub/nakama_controller.h"

namespace Quillmoor::Chat::Infrastructure {

namespace PN = Platform::Nakama;
using Nakama::NakamaController;

namespace {
// A hub marked as destroyed counts as no hub, so callers need just one null test.
NakamaController* LiveHub() {
    auto* hub = NakamaController::Instance();
    return hub && !hub->IsDestroyed() ? hub : nullptr;
}

bool SessionReady() {
    auto* hub = LiveHub();
    return hub && hub->IsConnected() && hub->Client() && hub->Session();
}

// Free coroutines: the gateway itself may be gone when they resume.
Platform::Task<bool> EnsureSession() {
    if (!NakamaController::ShouldAttemptNakamaCloud()) co_return false;
    auto* hub = LiveHub();
    if (!hub) co_return false;
    // A session that is already up returns here without another connect call.
    if (SessionReady()) co_return true;
    auto connect = hub->ConnectLocalAsync();
    const bool connected = co_await connect;
    co_return connected;
}

Platform::Task<bool> EnsureSocket() {
    auto session = EnsureSession();
    const bool ready = co_await session;
    if (!ready) co_return false;
    // Fetched anew because the hub may have been destroyed or replaced while the session was
    // awaited.
    auto* hub = LiveHub();
    if (!hub) co_return false;
    // The session is tested again as well, since it may have dropped during the wait; the socket
    // alone is not enough.
    if (SessionReady() && hub->IsSocketConnected()) co_return true;
    auto connect = hub->ConnectSocketAsync();
    const bool connected = co_await connect;
    co_return connected;
}
}  // namespace

std::shared_ptr<PN::Client> NakamaChatGateway::Client() const {
    auto* hub = LiveHub();
    return hub ? hub->Client() : nullptr;
}

std::optional<PN::Session> NakamaChatGateway::Session() const {
    auto* hub = LiveHub();
    return hub ? hub->Session() : std::nullopt;
}

std::shared_ptr<PN::Socket> NakamaChatGateway::Socket() const {
    auto* hub = LiveHub();
    return hub ? hub->Socket() : nullptr;
}

std::optional<std::string> NakamaChatGateway::LocalUserId() const {
    auto session = Session();
    if (!session) return std::nullopt;
    return session->UserId();
}

bool NakamaChatGateway::IsSessionReady() const {
    return SessionReady();
}

bool NakamaChatGateway::IsSocketReady() const {
    auto* hub = LiveHub();
    // The order matters: SessionReady is false without a live hub, so the pointer is not followed
    // when it is null.
    return SessionReady() && hub->IsSocketConnected();
}

Platform::Task<bool> NakamaChatGateway::EnsureSessionAsync(Platform::CancellationToken) const {
    return EnsureSession();
}

Platform::Task<bool> NakamaChatGateway::EnsureSocketAsync(Platform::CancellationToken) const {
    return EnsureSocket();
}

}  // namespace Quillmoor::Chat::Infrastructure
