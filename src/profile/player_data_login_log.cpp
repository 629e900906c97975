/*
 * Passes each diagnostic step, as a kind, a phase and a message, to one process-wide observer, and
 * drops it when none is set. The public methods build their text and meet in Notify, so a new kind
 * of entry needs no other path to the observer.
 */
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

void PlayerDataLoginLog::SessionSnapshot(std::string_view phase, const Platform::Nakama::Session* session) {
    // A null session is a valid input and is reported as "no session".
    Notify("SessionSnapshot", phase, session ? "user=" + session->UserId() : std::string("no session"));
}

void PlayerDataLoginLog::StorageFetchSummary(std::string_view phase, bool bundleFound, bool canonicalFound, bool legacyFound) {
    auto flag = [](bool b) { return b ? "True" : "False"; };
    Notify("StorageFetchSummary", phase,
           std::string("json_bundle_all=") + flag(bundleFound) + " json_profile_v3=" + flag(canonicalFound) + " profile=" + flag(legacyFound));
}

void PlayerDataLoginLog::SetObserver(Observer observer) { TheObserver() = std::move(observer); }

void PlayerDataLoginLog::Notify(std::string_view kind, std::string_view phase, std::string_view message) {
    // The message may view a temporary string, so an observer that keeps it must copy it.
    if (auto& o = TheObserver()) o(kind, phase, message);
}

}  // namespace Quillmoor::Profile
