/*
 * Writes each trace as "where: what", so a timeout on the main page reads "LoadTimeout: MainPage".
 */
#include "economy/ads/ad_flow_log.h"

#include "core/logging/game_log.h"

#include <string>

namespace Quillmoor::Ads {

void AdFlowLog::Step(std::string_view where, std::string_view what) {
    Tolme::Logging::GameLog::Verbose(Tolme::Logging::LogCategory::Ads, "AdFlowLog", std::string(where) + ": " + std::string(what));
}

}  // namespace Quillmoor::Ads
