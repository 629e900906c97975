#pragma once
// One hook told after every durable write of the engine layer (an atomic replace, a preferences
// save that reached the disk). Only crash tests install it; the game never does.

#include <functional>
#include <string_view>

namespace Quillmoor::Platform::DurableWrites {

// `what` is "replace" or "prefs". Null removes the observer.
void SetObserver(std::function<void(std::string_view what)> observer);
void Notify(std::string_view what);

}  // namespace Quillmoor::Platform::DurableWrites
