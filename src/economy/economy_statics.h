#pragma once
// The reset point of the economy's process-wide state (tests start clean through it).

namespace Quillmoor::Economy {

void ResetStatics();
// The same reset point under the name the other subsystems use.
inline void ResetEconomyStatics() { ResetStatics(); }

}  // namespace Quillmoor::Economy
