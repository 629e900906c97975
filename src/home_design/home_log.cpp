/*
 * Writes each message twice at the same level, first to the logging facade and then to the game
 * log's Progression category, both under the tag "HomeDesign".
 */
#include "home_design/home_log.h"

#include <string>

#include "core/logging/game_log_calls.h"
#include "core/logging/log.h"

namespace Quillmoor::HomeDesign::HomeLog {

using Tolme::Logging::LogCategory;

void Error(std::string_view message) {
    Logger::Log::Error("HomeDesign", message);
    GAME_LOG_ERROR(LogCategory::Progression, "HomeDesign", std::string(message));
}

void Warn(std::string_view message) {
    Logger::Log::Warn("HomeDesign", message);
    GAME_LOG_WARNING(LogCategory::Progression, "HomeDesign", std::string(message));
}

}  // namespace Quillmoor::HomeDesign::HomeLog
