/*
 * Reads the built-in switch record into settings; a failure to read it ends with videos off.
 * Callers of Load can still tell the cases apart: an absent record gives no value, a malformed one
 * gives a switched-off value.
 */
#include "economy/ads/ads_settings.h"

#include "core/logging/game_log.h"
#include "platform/resources/resources.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Ads {

using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;

std::optional<AdsSettings> AdsSettings::Load() {
    auto text = Platform::Resources::TryLoadText(RecordPath);
    if (!text) return std::nullopt;
    AdsSettings settings;
    try {
        auto j = nlohmann::json::parse(*text);
        if (!j.is_object()) throw std::runtime_error("not an object");
        // A missing key keeps its default, so {} loads as share 1 with videos off.
        if (j.contains("VideoAdsEnabled")) {
            if (!j["VideoAdsEnabled"].is_boolean()) throw std::runtime_error("VideoAdsEnabled is not true or false");
            settings.VideoAdsEnabled = j["VideoAdsEnabled"].get<bool>();
        }
        if (j.contains("TapsellShare")) {
            if (!j["TapsellShare"].is_number()) throw std::runtime_error("TapsellShare is not a number");
            settings.TapsellShare = j["TapsellShare"].get<float>();
        }
    } catch (const std::exception& e) {
        GameLog::Error(LogCategory::Ads, "AdsSettings", std::string("malformed record \"AdsSettings\", ads are off: ") + e.what());
        // Returns a fresh value because settings may be half filled: with VideoAdsEnabled true and
        // TapsellShare "x", the switch was already on when the throw came.
        return AdsSettings{1, false};
    }
    return settings;
}

bool AdsSettings::AreEnabled() {
    auto settings = Load();
    return settings && settings->VideoAdsEnabled;
}

}  // namespace Quillmoor::Ads
