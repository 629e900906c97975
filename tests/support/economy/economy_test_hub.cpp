/*
 * Signs a device in through the real client, keeps the session, and sends the economy's RPCs to
 * the fake server with it. Install has to come first, then SignIn, because an RPC without a
 * session fails at once.
 */
#include "support/economy/economy_test_hub.h"

#include <stdexcept>

#include "platform/nakama/errors.h"

namespace Quillmoor::Economy::Testing {

namespace PN = Platform::Nakama;

namespace {

// The parameters are taken by value so the coroutine frame owns them: dropping the hub's session
// or the hub itself does not affect a call in flight.
Platform::Task<std::string> RpcFrame(std::shared_ptr<PN::Client> client, PN::Session session, std::string id,
                                     std::string payload) {
    std::string failure;
    try {
        auto call = client->RpcAsync(session, std::move(id), std::move(payload));
        auto reply = co_await call;
        co_return reply.payload;
    } catch (const PN::ApiError& e) {
        // Turns the client's ApiError into a plain runtime_error, preferring its message and
        // falling back to what() when that is empty.
        failure = e.Message().empty() ? std::string(e.what()) : e.Message();
    }
    throw std::runtime_error(failure);
}

}  // namespace

std::shared_ptr<EconomyTestHub> EconomyTestHub::Install(Quillmoor::Testing::FakeNakamaServer& server, bool onLoopback) {
    auto hub = std::make_shared<EconomyTestHub>();
    hub->client_ = onLoopback ? std::make_shared<PN::Client>(server.NetOptions())
                              : std::make_shared<PN::Client>(server.MemoryOptions(), server.HttpTransport());
    Networking::EconomyHubAccess::Install(hub);
    return hub;
}

EconomyTestHub::~EconomyTestHub() = default;

std::string EconomyTestHub::SignIn(const std::string& deviceId) {
    auto login = client_->AuthenticateDeviceAsync(deviceId);
    if (!Pump(login)) throw std::runtime_error("device login did not finish");
    session_ = login.Result();
    return session_->UserId();
}

Platform::Task<bool> EconomyTestHub::ConnectLocalAsync() {
    ++connectCalls;
    // A scripted answer wins over the session check. A false answer leaves the connected flag as
    // it was instead of clearing it.
    const bool ok = connectAnswer ? *connectAnswer : session_.has_value();
    if (ok) connected = true;
    return Platform::Task<bool>::FromResult(ok);
}

Platform::Task<std::string> EconomyTestHub::RpcAsync(std::string id, std::string payload) {
    ++rpcCalls;
    // The call is still counted, and the error arrives through the task, not as a throw from
    // RpcAsync.
    if (!session_) return Platform::Task<std::string>::FromException(std::make_exception_ptr(std::runtime_error("no session")));
    return RpcFrame(client_, *session_, std::move(id), std::move(payload));
}

}  // namespace Quillmoor::Economy::Testing
