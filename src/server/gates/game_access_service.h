#pragma once
// GameAccessService: may this account play? After every login the hub asks the server
// ("game_access_check"); the answer lives for the run. A restriction stops start-up behind a
// full-screen popup; every other outcome (offline, no network, no session, a failed, empty or
// malformed reply) leaves play open, and a failure never lifts a restriction.
// Start-up waits while the state is Pending; EnsureResolvedForStartup settles it when no check can
// come, and gives up waiting 25 s after its first call (StartupGate).
// Main thread only; static state with one reset point for tests.

#include <optional>
#include <string>
#include <string_view>

#include "platform/tasks/task.h"
#include "platform/time/date_time.h"
#include "server/gates/startup_gate.h"

namespace Quillmoor::Nakama {

class NakamaController;
class GameAccessPopup;

class GameAccessService {
public:
    enum class CheckState { Pending = 0, Allowed = 1, Restricted = 2, Unavailable = 3 };

    static constexpr std::string_view RpcCheck = "game_access_check";
    static constexpr std::string_view Title = "Access Restricted";
    static constexpr std::string_view CloseLabel = "Close";
    static constexpr std::string_view TemporaryText =
        "You are temporarily not allowed to play.\n\nYou can play again after:\n{0}";
    static constexpr std::string_view PermanentText =
        "You are currently not allowed to play.\n\nPlease contact the game support team.";
    static constexpr double StartupWaitLimitSeconds = StartupGateWait::LimitSeconds;
    static constexpr std::string_view StartupWaitTimedOut = StartupGateWait::TimedOut;

    static CheckState State();
    static bool IsCheckComplete() { return State() != CheckState::Pending; }
    static bool IsBlockingGameplay() { return State() == CheckState::Restricted; }
    static const std::optional<Platform::DateTime>& BlockedUntilUtc();
    static const std::string& Reason();
    // The reason of the latest MarkUnavailable that changed the state (diagnostics, tests).
    static const std::string& UnavailableReason();

    static void EnsureResolvedForStartup();
    static Platform::Task<void> RefreshAfterConnectAsync(NakamaController& hub);
    static void MarkUnavailable(const std::string& reason);
    static void PresentBlockingUiOnce();
    static void ShowBlockingUiIfNeeded();
    static std::string BuildBlockingMessage();

    // "2025-03-20T20:30:00Z" and the like; blank or unreadable gives nothing (a permanent block).
    static std::optional<Platform::DateTime> ParseBlockedUntil(std::string_view text);
    // The popup, once one was needed (nullptr before).
    static GameAccessPopup* Popup();
    static bool IsBlockingUiPresented();

    static void SetStateForTests(CheckState state);
    static void ResetForTests();
};

}  // namespace Quillmoor::Nakama
