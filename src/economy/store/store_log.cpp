/*
 * Forwards the store layer's messages to the game log at three severities, all under the IAP
 * category. With GAME_LOGS_COMPILED off the bodies are empty, which is why the parameters are
 * marked maybe_unused: callers need no guards of their own.
 */
#include "economy/store/store_log.h"

#include "core/logging/game_log_calls.h"

namespace Quillmoor::Store::StoreLog {

// The texts carry their own "[Source] " prefix, so no caller is appended.
void Info([[maybe_unused]] std::string_view source, [[maybe_unused]] std::string_view text) {
#if GAME_LOGS_COMPILED
    Tolme::Logging::GameLog::Info(Tolme::Logging::LogCategory::IAP, source, text);
#endif
}

void Warning([[maybe_unused]] std::string_view source, [[maybe_unused]] std::string_view text) {
#if GAME_LOGS_COMPILED
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::IAP, source, text);
#endif
}

void Error([[maybe_unused]] std::string_view source, [[maybe_unused]] std::string_view text) {
#if GAME_LOGS_COMPILED
    Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::IAP, source, text);
#endif
}

}  // namespace Quillmoor::Store::StoreLog
