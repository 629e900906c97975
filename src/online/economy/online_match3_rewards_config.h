#pragma once
// The server's table of entry prices and win and loss amounts of the online mode, and its loader.
// The table never fails to load: every failure falls back to the defaults.

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <optional>

#include "online/online_json.h"
#include "online/online_match3_controller.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Online {

struct OnlineMatch3RewardsConfig {
    static constexpr std::int32_t DefaultEntryCoinCost = 0;
    static constexpr std::int32_t DefaultEntryGemCost = 0;
    std::int32_t SchemaVersion = 1;
    std::int32_t ConfigVersion = 2;
    std::int32_t EntryCoinCost = DefaultEntryCoinCost;
    std::int32_t EntryGemCost = DefaultEntryGemCost;
    std::int32_t WinCoinReward = 0;
    std::int32_t WinGemReward = 0;
    std::int32_t LossCoinPenalty = 0;
    std::int32_t LossGemPenalty = 0;

    static OnlineMatch3RewardsConfig CreateDefaults() { return {}; }
    // Members present as 32-bit integers replace the defaults; the entry costs are at least 0.
    static OnlineMatch3RewardsConfig FromJson(const Json& value);
    bool operator==(const OnlineMatch3RewardsConfig&) const = default;
};

class OnlineMatch3RewardsConfigLoader {
public:
    // The stored value of the system user's object; none when it could not be read. Default: the hub.
    using Reader = std::function<Platform::Task<std::optional<std::string>>()>;

    // Concurrent calls share one load.
    static Platform::Task<OnlineMatch3RewardsConfig> LoadAsync(bool forceRefresh = false,
                                                               OnlineMatch3Hub hub = OnlineMatch3Hub::FromNakamaController(),
                                                               Reader reader = {});
    static void InvalidateCache() { _cached.reset(); }
    static const std::optional<OnlineMatch3RewardsConfig>& Cached() { return _cached; }
    static void ResetStatics();

private:
    static Platform::Task<OnlineMatch3RewardsConfig> LoadInternalAsync(OnlineMatch3Hub hub, Reader reader);
    static Platform::Task<OnlineMatch3RewardsConfig> RunLoadAsync(Platform::Task<OnlineMatch3RewardsConfig> load);
    static std::optional<OnlineMatch3RewardsConfig> _cached;
    static std::optional<Platform::Task<OnlineMatch3RewardsConfig>> _inFlight;
};

}  // namespace Quillmoor::Online
