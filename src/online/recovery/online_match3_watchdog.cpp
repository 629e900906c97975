/*
 * Forwards its frame update to the bound controller's RunPerFrameChecks, and does nothing while
 * the reference is empty.
 */
#include "online/recovery/online_match3_watchdog.h"

#include "online/online_match3_controller.h"

namespace Quillmoor::Online {

void OnlineMatch3Watchdog::Bind(OnlineMatch3Controller& controller) { _controller = &controller; }

void OnlineMatch3Watchdog::Update() {
    if (auto* controller = _controller.Get()) controller->RunPerFrameChecks();
}

}  // namespace Quillmoor::Online
