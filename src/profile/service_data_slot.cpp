#include "profile/service_data_slot.h"

#include "legacy_net/service_data.h"

namespace Quillmoor::Profile {

std::shared_ptr<Wexor::Common::ServiceData::ServiceData> ServiceDataSlot::Decode() const {
    if (packed.empty()) return nullptr;
    return Wexor::Common::ServiceData::ServiceData::Deserialize(packed);
}

ServiceDataSlot ServiceDataSlot::FromRecord(const Wexor::Common::ServiceData::ServiceData* record) {
    if (!record) return {};
    return ServiceDataSlot{Wexor::Common::ServiceData::ServiceData::Serialize(record)};
}

}  // namespace Quillmoor::Profile
