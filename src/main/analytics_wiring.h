#pragma once
// The analytics side of the boot: where gameplay's telemetry hooks lead, the luxury migration's
// notification cancel, and the telemetry and debug panel installed once the first scene is up.

namespace Quillmoor::Main {

void WireAnalytics();

}  // namespace Quillmoor::Main
