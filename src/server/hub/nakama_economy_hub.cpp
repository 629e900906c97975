/*
 * Lets the economy code reach the live NakamaController through an adapter without state. The
 * queries that depend on a controller fetch it anew, so no pointer is kept between calls, and a
 * null one yields false, an empty id or a failed task. RPCs run in a free coroutine that owns its
 * arguments, so a pending call does not lean on the adapter.
 */
#include "server/hub/nakama_economy_hub.h"

#include <stdexcept>

#include "platform/nakama/errors.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Nakama {

namespace {

Platform::Task<std::string> RpcFrame(std::shared_ptr<PN::Client> client, PN::Session session, std::string id,
                                     std::string payload) {
    std::string failure;
    try {
        auto call = client->RpcAsync(session, std::move(id), std::move(payload));
        auto reply = co_await call;
        co_return reply.payload;
    } catch (const PN::ApiError& e) {
        // The server's own text (an economy refusal travels as JSON in it), not the HTTP framing.
        failure = e.Message().empty() ? std::string(e.what()) : e.Message();
    }
    // Reached only after an ApiError, which thus arrives as a runtime_error carrying the chosen
    // text; other exceptions pass through unchanged.
    throw std::runtime_error(failure);
}

}  // namespace

void NakamaEconomyHub::Install() {
    static const auto hub = std::make_shared<NakamaEconomyHub>();
    Networking::EconomyHubAccess::Install(hub);
}

bool NakamaEconomyHub::Exists() const {
    auto* hub = NakamaController::Instance();
    return hub && !hub->IsDestroyed();
}

bool NakamaEconomyHub::HasUsableSession() const {
    auto* hub = NakamaController::Instance();
    // The order matters: the pointer is tested before use, and the session before its expiry is
    // compared with the hub's own clock.
    return hub && !hub->IsDestroyed() && hub->IsConnected() && hub->Client() && hub->Session() &&
           !hub->Session()->IsExpired(hub->NowUtc());
}

bool NakamaEconomyHub::HasClientAndSession() const {
    auto* hub = NakamaController::Instance();
    return hub && !hub->IsDestroyed() && hub->Client() && hub->Session();
}

std::string NakamaEconomyHub::SessionUserId() const {
    auto* hub = NakamaController::Instance();
    return hub && hub->Session() ? hub->Session()->UserId() : std::string();
}

Platform::Task<bool> NakamaEconomyHub::ConnectLocalAsync() {
    auto* hub = NakamaController::Instance();
    if (!hub || hub->IsDestroyed()) return Platform::Task<bool>::FromResult(false);
    return hub->ConnectLocalAsync();
}

Platform::Task<std::string> NakamaEconomyHub::RpcAsync(std::string id, std::string payload) {
    auto* hub = NakamaController::Instance();
    if (!hub || !hub->Client() || !hub->Session())
        return Platform::Task<std::string>::FromException(std::make_exception_ptr(std::runtime_error("Not connected.")));
    // Client and session are passed by value, so the coroutine keeps its own copies while it waits
    // for the reply.
    return RpcFrame(hub->Client(), *hub->Session(), std::move(id), std::move(payload));
}

bool NakamaEconomyHub::ShouldAttemptNakamaCloud() const { return NakamaController::ShouldAttemptNakamaCloud(); }

}  // namespace Quillmoor::Nakama
