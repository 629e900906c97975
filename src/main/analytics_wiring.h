#pragma once
// The analytics side of the boot: where gameplay's telemetry hooks lead, the luxury migration's
// notification cancel, and the telemetry and debug panel installed once the first scene is up.
// `openHud` (--analytics-hud): the panel starts open and sends one story event once connected.

namespace Quillmoor::Main {

void WireAnalytics(bool openHud = false);

}  // namespace Quillmoor::Main
