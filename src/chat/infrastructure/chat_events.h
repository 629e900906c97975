#pragma once
// Raising a chat event where a listener may throw: the failure is logged with what was being
// raised, and the raiser goes on (its subscriptions and later events are untouched).

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/logging/game_log.h"

namespace Quillmoor::Chat::Infrastructure {

template <typename Event, typename... Args>
void RaiseLogged(const Event& event, std::string_view source, std::string_view name, Args&&... args) {
    std::string why;
    try {
        event.Raise(std::forward<Args>(args)...);
        return;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown failure";
    }
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, source,
                                     std::string("a listener of ") + std::string(name) + " failed: " + why);
}

}  // namespace Quillmoor::Chat::Infrastructure
