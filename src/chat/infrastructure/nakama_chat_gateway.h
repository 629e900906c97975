#pragma once
// NakamaChatGateway: the chat's one door to the game server. It holds nothing: every member reads
// the connection hub (NakamaController::Instance) when it is called, so the chat never keeps a
// client, session or socket that the hub has since replaced. The two ensure operations make the
// session and the realtime socket ready on demand through the hub; the hub decides how attempts
// that meet are joined. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/nakama/socket.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Infrastructure {

class NakamaChatGateway {
public:
    NakamaChatGateway() = default;

    // Absent (null / nullopt) without a hub, or without the hub's session or socket.
    std::shared_ptr<Platform::Nakama::Client> Client() const;
    std::optional<Platform::Nakama::Session> Session() const;
    std::shared_ptr<Platform::Nakama::Socket> Socket() const;
    std::optional<std::string> LocalUserId() const;
    // The hub lives, is connected and has its client and session. The session's expiry is not
    // looked at: renewing it is the hub's business in ConnectLocalAsync.
    bool IsSessionReady() const;
    bool IsSocketReady() const;

    // True when the chat may make server calls; the token is accepted and not used.
    Platform::Task<bool> EnsureSessionAsync(Platform::CancellationToken cancel = {}) const;
    // True when the realtime socket is connected; the token is not used either.
    Platform::Task<bool> EnsureSocketAsync(Platform::CancellationToken cancel = {}) const;
};

}  // namespace Quillmoor::Chat::Infrastructure
