#include "server/startup_gate_wait.h"

#include "platform/time/time.h"
#include "server/connectivity_service.h"
#include "server/nakama_controller.h"

namespace Quillmoor::Nakama {

std::optional<std::string> StartupGateWait::ReasonToStopWaiting() {
    if (!NakamaController::ShouldAttemptNakamaCloud()) return "ShouldAttemptNakamaCloud=false";
    if (!Networking::ConnectivityService::IsNetworkReachable()) return "Start skipped — no network reachability";
    // Reachable but nothing ever settles (a hub that never connects): start-up stops waiting.
    const double now = Platform::Time::unscaledTime();
    if (!first_) first_ = now;
    if (now - *first_ >= LimitSeconds) return std::string(TimedOut);
    return std::nullopt;
}

}  // namespace Quillmoor::Nakama
