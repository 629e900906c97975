#pragma once
// The old network layer's reset point. It holds only the list of live frame dispatchers, which
// each dispatcher keeps itself, so there is nothing to put back.

namespace Quillmoor::Networking {

void ResetLegacyNetStatics();

}  // namespace Quillmoor::Networking
