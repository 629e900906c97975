/*
 * Passes each trace line, tagged with its kind, to one observer held in a function-local static;
 * with none set, the empty std::function tests false and the text is dropped.
 */
#include "server/hub/nakama_debug_log.h"

#include <string>

namespace Quillmoor::Nakama {

namespace {
NakamaDebugLog::Observer& TheObserver() {
    static NakamaDebugLog::Observer observer;
    return observer;
}
}  // namespace

void NakamaDebugLog::Exception(const std::exception& error, std::string_view message) {
    Notify("Exception", std::string(message) + ": " + error.what());
}

void NakamaDebugLog::SetObserver(Observer observer) { TheObserver() = std::move(observer); }

void NakamaDebugLog::Notify(std::string_view kind, std::string_view message) {
    if (auto& o = TheObserver()) o(kind, message);
}

}  // namespace Quillmoor::Nakama
