#pragma once
// The store sample's scene (the developer flag --store-sample): the store shop screen on its own
// canvas, with the debug log panel. Nothing in the game opens it.

#include "platform/app/engine.h"

namespace Quillmoor::Store {

inline constexpr const char* kStoreSampleScene = "StoreSample";

void RegisterStoreSampleScene(Platform::Engine& engine);

}  // namespace Quillmoor::Store
