#pragma once
// The energy's reset point (a layer of its own above the profile). Energy keeps its state in the
// profile, so there is nothing of its own to put back yet; a static added here gets its line.

namespace Quillmoor::Economy {

void ResetEconomyEnergyStatics();

}  // namespace Quillmoor::Economy
