/*
 * Holds the state of two start-up gates, account access and server messages, in one process-wide
 * record each, which the static methods of both classes read and change. A gate begins Pending and
 * settles as Unavailable through EnsureResolvedForStartup or MarkUnavailable; the refresh after a
 * connect only records its name in the neighbour log. Showing a blocking notice means a logged
 * warning and a raised counter.
 */
#include "server/startup_gates.h"

#include "core/logging/game_log.h"
#include "server/hub_neighbours.h"

namespace Quillmoor::Server {
namespace {
struct AccessState {
    GameAccessService::State state = GameAccessService::State::Pending;
    // Limits PresentBlockingUiOnce only; shows counts the notices of both presenting methods, so
    // it can pass 1.
    bool shownOnce = false;
    int shows = 0;
    std::string reason;
};
struct MessageState {
    PlayerMessageService::State state = PlayerMessageService::State::Pending;
    // Kept apart from state, since no message state means blocking, whereas Restricted alone
    // blocks at the access gate.
    bool blocking = false;
    bool shownOnce = false;
    int shows = 0;
    std::string reason;
};
AccessState& Access() {
    static AccessState s;
    return s;
}
MessageState& Messages() {
    static MessageState s;
    return s;
}
void Note(const char* what) {
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Backend, "StartupGates", what);
}
}  // namespace

GameAccessService::State GameAccessService::Current() { return Access().state; }
// Only Pending is replaced, so a Restricted state set earlier survives this call.
void GameAccessService::EnsureResolvedForStartup() {
    // No game server to ask: the check is unavailable, which lets the game in.
    if (Access().state == State::Pending) Access().state = State::Unavailable;
}
void GameAccessService::PresentBlockingUiOnce() {
    if (Access().state != State::Restricted || Access().shownOnce) return;
    Access().shownOnce = true;
    ShowBlockingUiIfNeeded();
}
// Has no once-guard: while Restricted, one PresentBlockingUiOnce and two direct calls bring
// DialogShowCount to 3.
void GameAccessService::ShowBlockingUiIfNeeded() {
    if (Access().state != State::Restricted) return;
    ++Access().shows;
    Note("Access Restricted");
}
// The task is already complete and the state untouched, so a Pending gate is still Pending
// afterwards.
Platform::Task<void> GameAccessService::RefreshAfterConnectAsync(Nakama::NakamaController&) {
    Nakama::HubNeighbourLog::Record("access check");
    return Platform::CompletedTask();
}
// Overwrites whatever state is there, Restricted included, and keeps the reason, which
// EnsureResolvedForStartup leaves as it was.
void GameAccessService::MarkUnavailable(const std::string& reason) {
    Access().state = State::Unavailable;
    Access().reason = reason;
}
const std::string& GameAccessService::UnavailableReason() { return Access().reason; }
int GameAccessService::DialogShowCount() { return Access().shows; }
void GameAccessService::SetStateForTests(State state) { Access().state = state; }
// Assigning a fresh record resets state, flag, counter and reason together.
void GameAccessService::ResetForTests() { Access() = {}; }

PlayerMessageService::State PlayerMessageService::Current() { return Messages().state; }
bool PlayerMessageService::IsBlockingGameplay() { return Messages().blocking; }
bool PlayerMessageService::IsAwaitingDismiss() { return false; }
void PlayerMessageService::EnsureResolvedForStartup() {
    if (Messages().state == State::Pending) Messages().state = State::Unavailable;
}
Platform::Task<void> PlayerMessageService::RefreshAfterConnectAsync(Nakama::NakamaController&) {
    Nakama::HubNeighbourLog::Record("server messages");
    return Platform::CompletedTask();
}
void PlayerMessageService::MarkUnavailable(const std::string& reason) {
    Messages().state = State::Unavailable;
    Messages().reason = reason;
}
const std::string& PlayerMessageService::UnavailableReason() { return Messages().reason; }
void PlayerMessageService::PresentBlockingUiOnce() {
    if (!Messages().blocking || Messages().shownOnce) return;
    Messages().shownOnce = true;
    ShowBlockingUiIfNeeded();
}
void PlayerMessageService::ShowBlockingUiIfNeeded() {
    if (!Messages().blocking) return;
    ++Messages().shows;
    Note("blocking server message");
}
void PlayerMessageService::PresentNonBlockingIfNeeded() {}
int PlayerMessageService::DialogShowCount() { return Messages().shows; }
// Setting true also moves the state to Ready, so the check counts as complete; setting false
// clears the flag alone and leaves the state as it is.
void PlayerMessageService::SetBlockingForTests(bool blocking) {
    Messages().blocking = blocking;
    if (blocking) Messages().state = State::Ready;
}
void PlayerMessageService::ResetForTests() { Messages() = {}; }

}  // namespace Quillmoor::Server
