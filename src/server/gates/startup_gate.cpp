/*
 * Settles a gate from two sides: a login starts or joins a server check, and start-up's repeated
 * EnsureResolvedForStartup gives up on a gate that stays pending. The two share no lock or signal,
 * just the gate's own pending state. inFlight_ links overlapping logins: a later ask waits for the
 * task held there instead of sending a second call at once.
 */
#include "server/gates/startup_gate.h"

#include "platform/time/time.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Nakama {

using Platform::Task;

std::optional<std::string> StartupGateWait::ReasonToStopWaiting() {
    if (!NakamaController::ShouldAttemptNakamaCloud()) return "ShouldAttemptNakamaCloud=false";
    if (!Networking::ConnectivityService::IsNetworkReachable()) return "Start skipped — no network reachability";
    // Reachable but nothing ever settles (a hub that never connects): start-up stops waiting.
    const double now = Platform::Time::unscaledTime();
    // The clock starts at the first call that finds both cloud and network available: first asked
    // at 10.0 s, the wait goes on at 34.9 and ends at 35.0.
    if (!first_) first_ = now;
    if (now - *first_ >= LimitSeconds) return std::string(TimedOut);
    return std::nullopt;
}

void StartupGate::EnsureResolvedForStartup() {
    if (!IsPending()) return;
    if (auto reason = wait_.ReasonToStopWaiting()) MarkUnavailable(*reason);
}

Task<void> StartupGate::RefreshAfterConnectAsync(NakamaController& hub) {
    if (hub.IsDestroyed() || !hub.Client() || !hub.Session()) {
        MarkUnavailable("no session");
        return Platform::CompletedTask();
    }
    if (inFlight_ && !inFlight_->IsCompleted()) return AfterRunning(this, *inFlight_, hub.Client(), *hub.Session());
    return Start(hub.Client(), *hub.Session());
}

void StartupGate::Reset() {
    inFlight_.reset();
    wait_ = {};
}

Task<void> StartupGate::Start(ClientPtr client, Platform::Nakama::Session session) {
    Task<void> check = RunCheck(this, std::move(client), std::move(session));
    inFlight_ = check;
    return check;
}

// Client and session come by value, so they live in the coroutine frame across the co_await.
Task<void> StartupGate::RunCheck(StartupGate* gate, ClientPtr client, Platform::Nakama::Session session) {
    std::string failure;
    try {
        gate->OnCheckStarting(session);
        auto call = client->RpcAsync(session, std::string(gate->rpc_), "{}");
        const Platform::Nakama::RpcResult reply = co_await call;
        gate->ApplyPayload(reply.payload);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!failure.empty()) gate->MarkUnavailable(failure);
}

Task<void> StartupGate::AfterRunning(StartupGate* gate, Task<void> running, ClientPtr client,
                                     Platform::Nakama::Session session) {
    // A failure of the earlier check is no reason to drop this ask, so it is swallowed here.
    try {
        co_await running;
    } catch (...) {
    }
    if (gate->SettledAfterWaiting()) co_return;
    // With several waiters, the first to resume may start a new check; a waiter that finds it
    // still running waits again instead of calling the server in parallel.
    if (gate->inFlight_ && !gate->inFlight_->IsCompleted()) {
        auto again = AfterRunning(gate, *gate->inFlight_, client, session);
        co_await again;
        co_return;
    }
    auto own = gate->Start(client, session);
    co_await own;
}

}  // namespace Quillmoor::Nakama
