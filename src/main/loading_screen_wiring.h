#pragma once

namespace Quillmoor::Main {

// Points the loading window's profile integers at the loaded profile.
void WireLoadingScreenProfile();

}  // namespace Quillmoor::Main
