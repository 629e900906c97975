#pragma once
// What the economy needs of the game-server hub: whether a usable session exists, the session's
// user, the shared connect, the server-function call and the cloud gate. The hub lives in a folder
// above the economy, so it installs an implementation here when it is made; without one the
// economy sees no hub.

#include <memory>
#include <string>

#include "platform/tasks/task.h"

namespace Quillmoor::Networking {

class IEconomyHub {
public:
    virtual ~IEconomyHub() = default;

    // A hub object is present (not destroyed).
    virtual bool Exists() const = 0;
    // Connected, with a client and a session that has not expired at the current UTC time.
    virtual bool HasUsableSession() const = 0;
    // A client and a session exist (connected or not, expired or not).
    virtual bool HasClientAndSession() const = 0;
    // The current session's user id; empty without a session.
    virtual std::string SessionUserId() const = 0;
    // The hub's one shared connect attempt; true when connected.
    virtual Platform::Task<bool> ConnectLocalAsync() = 0;
    // Calls a server function on the hub's client and session. Gives the reply's payload text, or
    // fails with an exception whose message is the server's error text (a JSON error body arrives
    // as that text).
    virtual Platform::Task<std::string> RpcAsync(std::string id, std::string payload) = 0;
    // The cloud gate: a hub with a configured host, not in the offline launch mode.
    virtual bool ShouldAttemptNakamaCloud() const = 0;
};

class EconomyHubAccess {
public:
    static void Install(std::shared_ptr<IEconomyHub> hub);
    // The installed hub when one is present; null otherwise.
    static IEconomyHub* Find();
    static void ResetForTests();
};

}  // namespace Quillmoor::Networking
