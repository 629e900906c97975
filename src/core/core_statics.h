#pragma once
// The app core's one reset point: the app and its launch mode, the controllers' shared context,
// the start-up services and hooks, the asset and character caches, the UI prototypes, the
// logging sinks, the economy hub slot.

namespace Quillmoor::Core {

void ResetCoreStatics();

}  // namespace Quillmoor::Core
