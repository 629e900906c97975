#pragma once
// The economy price list (EconomyRemoteDto) and its loader. The server charges the prices itself;
// the list is for showing them. A load asks the server ("economy_get_config") when it can and
// falls back to the built-in asset "Economy/NakamaEconomyConfig", else to the defaults below.
// Concurrent callers share one load; only a server answer is cached.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/tasks/task.h"

namespace Quillmoor::Economy {

struct EconomyRemoteDto {
    std::int32_t schemaVersion = 1;
    std::int32_t configVersion = 1;
    std::int32_t privateMessageCost = 5;
    std::int32_t groupCreationCost = 500;
    std::int32_t groupJoinCost = 0;
    std::int32_t groupMessageCost = 2;
    std::map<std::string, std::int32_t> avatarChangePrices = {{"1", 0}, {"2", 300}, {"3", 600}, {"4", 1200}, {"5", 2000}};

    // Members missing from the object keep their defaults; nothing for a value of the wrong type
    // or anything but an object.
    static std::optional<EconomyRemoteDto> FromJson(const nlohmann::json& j);
    static std::optional<EconomyRemoteDto> FromText(std::string_view text);
    bool operator==(const EconomyRemoteDto&) const = default;
};

class EconomyRemoteLoader {
public:
    static constexpr std::string_view FallbackAssetPath = "Economy/NakamaEconomyConfig";

    // Never fails; every call that finds no load in flight starts a new one.
    static Platform::Task<EconomyRemoteDto> LoadAsync();
    static const std::optional<EconomyRemoteDto>& CachedConfig();
    // The built-in asset, else the defaults.
    static EconomyRemoteDto LoadFallback();

    static void ResetForTests();
};

}  // namespace Quillmoor::Economy
