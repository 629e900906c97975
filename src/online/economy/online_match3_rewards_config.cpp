/*
 * Loads the stored reward table over the built-in defaults and keeps the outcome in a static
 * cache. LoadAsync gives out one shared task while a load is pending, RunLoadAsync empties that
 * slot when the load ends, and LoadInternalAsync does the reading and parsing. Without a
 * connection the defaults are cached too, replacing a table cached earlier.
 */
#include "online/economy/online_match3_rewards_config.h"

#include <algorithm>

#include "online/economy/online_match3_economy_constants.h"
#include "online/online_log.h"
#include "platform/util/json_reader.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Online {

std::optional<OnlineMatch3RewardsConfig> OnlineMatch3RewardsConfigLoader::_cached;
std::optional<Platform::Task<OnlineMatch3RewardsConfig>> OnlineMatch3RewardsConfigLoader::_inFlight;

OnlineMatch3RewardsConfig OnlineMatch3RewardsConfig::FromJson(const Json& value) {
    OnlineMatch3RewardsConfig c;
    const std::pair<const char*, std::int32_t*> members[] = {
        {"schemaVersion", &c.SchemaVersion},     {"configVersion", &c.ConfigVersion},
        {"entryCoinCost", &c.EntryCoinCost},     {"entryGemCost", &c.EntryGemCost},
        {"winCoinReward", &c.WinCoinReward},     {"winGemReward", &c.WinGemReward},
        {"lossCoinPenalty", &c.LossCoinPenalty}, {"lossGemPenalty", &c.LossGemPenalty},
    };
    for (const auto& [name, field] : members)
        if (auto v = JsonRead::Int(value, name)) *field = *v;
    // A stored entryCoinCost of -5 becomes 0 here. The win and loss members keep their sign, so a
    // lossCoinPenalty of -5 stays -5.
    c.EntryCoinCost = std::max(0, c.EntryCoinCost);
    c.EntryGemCost = std::max(0, c.EntryGemCost);
    return c;
}

void OnlineMatch3RewardsConfigLoader::ResetStatics() {
    _cached.reset();
    _inFlight.reset();
}

Platform::Task<OnlineMatch3RewardsConfig> OnlineMatch3RewardsConfigLoader::LoadAsync(bool /*forceRefresh*/, OnlineMatch3Hub hub,
                                                                                    Reader reader) {
    // A caller that joins a pending load gets that load's result; its own hub and reader are not
    // used.
    if (_inFlight) return *_inFlight;
    auto run = RunLoadAsync(LoadInternalAsync(std::move(hub), std::move(reader)));
    // A load can end without suspending, for example when there is no connection. RunLoadAsync has
    // then already emptied the slot, and storing the finished task would hand it to later callers
    // for good.
    if (!run.IsCompleted()) _inFlight = run;
    return run;
}

Platform::Task<OnlineMatch3RewardsConfig> OnlineMatch3RewardsConfigLoader::RunLoadAsync(
    Platform::Task<OnlineMatch3RewardsConfig> load) {
    OnlineMatch3RewardsConfig config;
    try {
        config = co_await load;
    } catch (...) {
        // The slot is emptied on failure as well as on success; otherwise later calls would keep
        // receiving the failed task.
        _inFlight.reset();
        throw;
    }
    _inFlight.reset();
    co_return config;
}

Platform::Task<OnlineMatch3RewardsConfig> OnlineMatch3RewardsConfigLoader::LoadInternalAsync(OnlineMatch3Hub hub, Reader reader) {
    OnlineMatch3RewardsConfig config = OnlineMatch3RewardsConfig::CreateDefaults();
    const bool connected = hub.isConnected && hub.isConnected() && hub.client && hub.client() && hub.session && hub.session();
    if (!connected) {
        _cached = config;
        co_return config;
    }
    try {
        std::optional<std::string> value;
        if (reader) {
            value = co_await reader();
        } else if (auto* h = Quillmoor::Nakama::NakamaController::Instance()) {
            value = co_await h->Storage().TryReadStorageValueForUserAsync(OnlineMatch3EconomyConstants::RewardsStorageCollection,
                                                                         OnlineMatch3EconomyConstants::RewardsStorageKey,
                                                                         OnlineMatch3EconomyConstants::RewardsOwner);
        }
        std::string text = value.value_or("");
        // An absent or blank value keeps the defaults without a warning. Text that is not JSON
        // throws into the handler below, while valid JSON that is not an object, such as [], is
        // passed over quietly.
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
            Json parsed;
            if (!Platform::ParseJsonWithin(text, 32, parsed)) throw std::runtime_error("the stored table is not JSON");
            if (parsed.is_object()) config = OnlineMatch3RewardsConfig::FromJson(parsed);
        }
    } catch (const std::exception& e) {
        OnlineLog::Warn(std::string("Failed to load rewards config: ") + e.what());
        config = OnlineMatch3RewardsConfig::CreateDefaults();
    }
    _cached = config;
    co_return config;
}

}  // namespace Quillmoor::Online
