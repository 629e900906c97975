#include "profile/player_data_login_log.h"

#include <string>

namespace Quillmoor::Profile {

namespace {
PlayerDataLoginLog::Observer& TheObserver() {
    static PlayerDataLoginLog::Observer observer;
    return observer;
}
}  // namespace

void PlayerDataLoginLog::AppliedProfileOutcome(std::string_view phase, PlayerDataLoadOutcome outcome) {
    Notify("AppliedProfileOutcome", phase, std::to_string(static_cast<int>(outcome)));
}

void PlayerDataLoginLog::SetObserver(Observer observer) { TheObserver() = std::move(observer); }

void PlayerDataLoginLog::Notify(std::string_view kind, std::string_view phase, std::string_view message) {
    if (auto& o = TheObserver()) o(kind, phase, message);
}

}  // namespace Quillmoor::Profile
