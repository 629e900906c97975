#include "legacy_net/legacy_net_statics.h"

#include "platform/util/reset_point.h"

namespace Quillmoor::Networking {

void ResetLegacyNetStatics() {}

}  // namespace Quillmoor::Networking

QUILLMOOR_RESET_POINT(legacy_net, Quillmoor::Networking::ResetLegacyNetStatics)
