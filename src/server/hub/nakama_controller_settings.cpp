/*
 * Fills the hub's settings fields from one JSON object, taken from the resources or from a record
 * put in its place. Without an object the fields stay untouched.
 */
#include "server/hub/nakama_controller_settings.h"

#include "core/logging/game_log.h"
#include "platform/resources/resources.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Nakama {

namespace {
// The flag tells "no override" from "override with no record": with set true and record empty,
// ApplyTo skips the resource and changes nothing.
struct Override {
    bool set = false;
    std::optional<nlohmann::ordered_json> record;
};
Override& Slot() {
    static Override o;
    return o;
}

// Missing and null members keep the field's value. A wrong type is logged and swallowed here, so
// one bad member does not stop the others being read.
template <typename T>
void Read(const nlohmann::ordered_json& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    try {
        field = it->get<T>();
    } catch (const std::exception&) {
        Tolme::Logging::GameLog::Warning(
            Tolme::Logging::LogCategory::Nakama, "NakamaController",
            std::string("NakamaControllerSettings: '") + name + "' has the wrong type");
    }
}
}  // namespace

void NakamaControllerSettings::ApplyTo(NakamaController& hub) {
    const auto record = Slot().set ? Slot().record : Platform::Resources::TryLoadJson(RecordPath);
    if (!record || !record->is_object()) return;
    Read(*record, "adminUserId", hub.adminUserId);
    Read(*record, "shopStorageOwnerUserId", hub.shopStorageOwnerUserId);
    Read(*record, "fetchAppUpdateAfterConnect", hub.fetchAppUpdateAfterConnect);
    Read(*record, "compareBuildNumber", hub.compareBuildNumber);
    Read(*record, "localBuildVersion", hub.localBuildVersion);
}

void NakamaControllerSettings::UseRecord(std::optional<nlohmann::ordered_json> record) {
    Slot() = {true, std::move(record)};
}
void NakamaControllerSettings::ResetForTests() {
    Slot() = {};
}

}  // namespace Quillmoor::Nakama
