#pragma once
// One call puts every folder's process-wide state back to its first state: the reset point of
// each folder the test program links (src/<folder>/<folder>_statics.cpp), lowest layer first.
// Test fixtures call it instead of resetting single statics, so a static added to a folder is
// reset in every test once its reset point resets it.

namespace Quillmoor::Testing {

void ResetAllStatics();

}  // namespace Quillmoor::Testing
