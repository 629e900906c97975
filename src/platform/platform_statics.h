#pragma once
// The engine's one reset point: the backends chosen by name (audio, ads, market, analytics),
// the data folders, preferences and credentials, the device fakes, the clock, the resources and
// content roots, the render-texture pools. Built into its top group, so it may use them all.

namespace Quillmoor::Platform {

void ResetPlatformStatics();

}  // namespace Quillmoor::Platform
