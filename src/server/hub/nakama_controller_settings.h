#pragma once
// The hub's scene settings, read from the built-in record "NakamaControllerSettings": the
// administrator account that owns the update record, the shop catalogue's owner, whether the
// update record is read after each connect, and the build number compared with it.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace Quillmoor::Nakama {

class NakamaController;

class NakamaControllerSettings {
public:
    static constexpr const char* RecordPath = "NakamaControllerSettings";
    // Members missing from the record leave the hub's defaults.
    static void ApplyTo(NakamaController& hub);
    // Tests: a record in place of the built-in one (nothing: no record at all).
    static void UseRecord(std::optional<nlohmann::ordered_json> record);
    static void ResetForTests();
};

}  // namespace Quillmoor::Nakama
