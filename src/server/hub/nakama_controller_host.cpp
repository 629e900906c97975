/*
 * Runs the hub's per-frame work: while a hub exists, ticks connectivity on unscaled time, then
 * drains queued main-thread actions.
 */
#include "server/hub/nakama_controller_host.h"

#include "platform/time/time.h"

namespace Quillmoor::Nakama {

void NakamaControllerHost::Update() {
    if (!hub_) return;
    if (auto* service = Networking::ConnectivityService::Instance())
        service->Tick(Platform::Time::unscaledDeltaTime(), Platform::Time::unscaledTime());
    hub_->DrainMainThreadActions();
}

}  // namespace Quillmoor::Nakama
