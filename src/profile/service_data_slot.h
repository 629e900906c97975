#pragma once
// One value of the legacy protocol's service-data list as the profile carries it: the union
// value's own MessagePack bytes ([key, body] or nil), kept exactly as read so that saves pass
// records of every key through untouched, also keys this build does not know.

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexor::Common::ServiceData {
class ServiceData;
}

namespace Quillmoor::Profile {

struct ServiceDataSlot {
    std::vector<std::uint8_t> packed;  // one complete MessagePack value; empty means nil

    // The record, or nullptr for nil or a key this build does not know. Throws for damage.
    std::shared_ptr<Wexor::Common::ServiceData::ServiceData> Decode() const;
    static ServiceDataSlot FromRecord(const Wexor::Common::ServiceData::ServiceData* record);

    bool operator==(const ServiceDataSlot&) const = default;
};

}  // namespace Quillmoor::Profile
