#pragma once
// The reset point of the economy's process-wide state (tests start clean through it).

namespace Quillmoor::Economy {

void ResetStatics();

}  // namespace Quillmoor::Economy
