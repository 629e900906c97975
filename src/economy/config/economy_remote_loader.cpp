/*
 * Fetches the price list from the server and turns a failure on the way into the built-in list.
 * LoadAsync starts LoadFrame or joins the load already running; LoadFrame connects, calls the
 * server, checks the reply and stores a good one in the process-wide LoaderState. The server's
 * reply and the built-in asset go through the same FromJson checks, and one bad member rejects the
 * whole list, so a half-read list is not used.
 */
#include "economy/config/economy_remote_loader.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "core/networking/economy_hub.h"
#include "economy/economy_rpc_result.h"
#include "platform/resources/resources.h"
#include "platform/util/json_depth.h"

namespace Quillmoor::Economy {

namespace {

using Json = nlohmann::json;

struct LoaderState {
    std::optional<EconomyRemoteDto> cached;
    std::optional<Platform::Task<EconomyRemoteDto>> inFlight;
    // Raised for each stored load and each reset, so a finished load can tell whether inFlight is
    // still its own.
    int generation = 0;
};

LoaderState& L() {
    static LoaderState state;
    return state;
}

// True means that out is usable: a missing or null member leaves it as it was. A fraction or a
// text is refused, and so is 2147483648, which is one above the int32 range.
bool ReadInt(const Json& j, const char* key, std::int32_t& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_number_integer()) return false;
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

void Warn(const std::string& message) {
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Nakama, "EconomyRemoteLoader", message);
}

Platform::Task<EconomyRemoteDto> LoadFrame() {
    const EconomyRemoteDto fallback = EconomyRemoteLoader::LoadFallback();
    auto* hub = Networking::EconomyHubAccess::Find();
    if (!hub || !hub->ShouldAttemptNakamaCloud() || !hub->HasUsableSession()) co_return fallback;
    std::string reply;
    try {
        auto connect = hub->ConnectLocalAsync();
        const bool connected = co_await connect;
        // Looked up again because the hub may have gone away while the connection was awaited.
        hub = Networking::EconomyHubAccess::Find();
        if (!connected || !hub) co_return fallback;
        auto call = hub->RpcAsync(std::string(EconomyConstants::RpcGetConfig), "{}");
        reply = co_await call;
    } catch (const std::exception& e) {
        Warn(std::string("price list not loaded: ") + e.what());
        co_return fallback;
    }
    // The depth is checked before parsing, so a reply nested too deeply never reaches the parser.
    if (!Platform::JsonNestsWithin(reply, 64)) co_return fallback;
    const Json j = Json::parse(reply, nullptr, false);
    if (!j.is_object()) co_return fallback;
    auto config = j.find("config");
    if (config == j.end()) co_return fallback;
    auto dto = EconomyRemoteDto::FromJson(*config);
    if (!dto) co_return fallback;
    L().cached = *dto;
    co_return *dto;
}

}  // namespace

std::optional<EconomyRemoteDto> EconomyRemoteDto::FromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    EconomyRemoteDto dto;
    if (!ReadInt(j, "schemaVersion", dto.schemaVersion) || !ReadInt(j, "configVersion", dto.configVersion) ||
        !ReadInt(j, "privateMessageCost", dto.privateMessageCost) || !ReadInt(j, "groupCreationCost", dto.groupCreationCost) ||
        !ReadInt(j, "groupJoinCost", dto.groupJoinCost) || !ReadInt(j, "groupMessageCost", dto.groupMessageCost))
        return std::nullopt;
    if (auto it = j.find("avatarChangePrices"); it != j.end() && !it->is_null()) {
        if (!it->is_object()) return std::nullopt;
        // Built aside and swapped in whole, so the default tiers are not merged in: {"2": 250}
        // leaves tier 2 as the only one.
        std::map<std::string, std::int32_t> prices;
        for (auto& [tier, price] : it->items()) {
            std::int32_t value = 0;
            Json holder = Json::object();
            holder["p"] = price;
            // Null needs its own test, since ReadInt would accept it as missing and the tier would
            // cost 0.
            if (price.is_null() || !ReadInt(holder, "p", value)) return std::nullopt;
            prices[tier] = value;
        }
        dto.avatarChangePrices = std::move(prices);
    }
    return dto;
}

std::optional<EconomyRemoteDto> EconomyRemoteDto::FromText(std::string_view text) {
    if (!Platform::JsonNestsWithin(text, 64)) return std::nullopt;
    const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return FromJson(j);
}

EconomyRemoteDto EconomyRemoteLoader::LoadFallback() {
    if (auto text = Platform::Resources::TryLoadText(FallbackAssetPath)) {
        if (auto dto = EconomyRemoteDto::FromText(*text)) return *dto;
        Warn("the built-in price list is unreadable; using the defaults");
    }
    return EconomyRemoteDto{};
}

Platform::Task<EconomyRemoteDto> EconomyRemoteLoader::LoadAsync() {
    auto& l = L();
    if (l.inFlight && !l.inFlight->IsCompleted()) return *l.inFlight;
    auto task = LoadFrame();
    // A load that ended without suspending is not stored, as there is nothing left to share.
    if (task.IsCompleted()) return task;
    const int generation = ++l.generation;
    l.inFlight = task;
    task.OnCompleted([generation] {
        auto& state = L();
        // After a reset during load 1 the generation is 2, so load 1's callback leaves a newer
        // load's entry in place.
        if (state.generation == generation) state.inFlight.reset();
    });
    return task;
}

const std::optional<EconomyRemoteDto>& EconomyRemoteLoader::CachedConfig() { return L().cached; }

void EconomyRemoteLoader::ResetForTests() {
    auto& l = L();
    l.cached.reset();
    l.inFlight.reset();
    ++l.generation;
}

}  // namespace Quillmoor::Economy
