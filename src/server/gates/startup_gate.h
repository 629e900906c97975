#pragma once
// The state machine the two start-up gates (the access check, the operators' messages) share:
// after every login one server function is asked; the gate's answer or failure is the gate's own
// business. Overlapping asks wait for the running one; an ask without a session, and start-up
// waiting on a gate no connected hub can settle, mark the gate unavailable (both fail open).
// StartupGateWait: how long start-up waits: not at all when the cloud is off or the network
// unreachable, and no longer than 25 s from the first ask (the hub's connect limit and some slack).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Nakama {

class NakamaController;

class StartupGateWait {
public:
    static constexpr double LimitSeconds = 25;
    static constexpr std::string_view TimedOut = "Start skipped — gate wait timed out";

    // Why the gate's answer cannot come (the gate is then settled as unavailable), or nothing
    // while start-up should go on waiting. The first call starts the clock.
    std::optional<std::string> ReasonToStopWaiting();

private:
    std::optional<double> first_;
};

// One gate's run state; a gate lives for the process (a function-local static), so a running
// check may point at it.
class StartupGate {
public:
    explicit StartupGate(std::string_view rpc) : rpc_(rpc) {}
    virtual ~StartupGate() = default;
    StartupGate(const StartupGate&) = delete;
    StartupGate& operator=(const StartupGate&) = delete;

    // Settles a gate still pending when its answer cannot come.
    void EnsureResolvedForStartup();
    Platform::Task<void> RefreshAfterConnectAsync(NakamaController& hub);
    // Forgets the running check and the start-up clock (the gate's own state is its owner's).
    void Reset();

protected:
    virtual bool IsPending() const = 0;
    // The server's reply; may throw, which counts as a failure.
    virtual void ApplyPayload(const std::string& payload) = 0;
    virtual void MarkUnavailable(const std::string& reason) = 0;
    // Whether an ask that waited for a running check is done (else it makes its own).
    virtual bool SettledAfterWaiting() const { return true; }
    virtual void OnCheckStarting(const Platform::Nakama::Session&) {}

private:
    using ClientPtr = std::shared_ptr<Platform::Nakama::Client>;
    static Platform::Task<void> RunCheck(StartupGate* gate, ClientPtr client, Platform::Nakama::Session session);
    static Platform::Task<void> AfterRunning(StartupGate* gate, Platform::Task<void> running, ClientPtr client,
                                             Platform::Nakama::Session session);
    Platform::Task<void> Start(ClientPtr client, Platform::Nakama::Session session);

    std::string_view rpc_;
    std::optional<Platform::Task<void>> inFlight_;
    StartupGateWait wait_;
};

}  // namespace Quillmoor::Nakama
