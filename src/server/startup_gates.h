#pragma once
// Stand-ins of the account-access check and the server messages until the game server answers
// them: without a server both settle as unavailable, which never blocks the game.

#include <string>

#include "platform/tasks/task.h"

namespace Quillmoor::Nakama {
class NakamaController;
}

namespace Quillmoor::Server {

class GameAccessService {
public:
    enum class State { Pending = 0, Allowed = 1, Restricted = 2, Unavailable = 3 };

    static State Current();
    static bool IsCheckComplete() { return Current() != State::Pending; }
    static bool IsBlockingGameplay() { return Current() == State::Restricted; }
    static void EnsureResolvedForStartup();
    // After each connect (completes at once until the server answers it), and when the hub
    // cannot reach the server.
    static Platform::Task<void> RefreshAfterConnectAsync(Nakama::NakamaController& hub);
    static void MarkUnavailable(const std::string& reason);
    static const std::string& UnavailableReason();
    static void PresentBlockingUiOnce();
    static void ShowBlockingUiIfNeeded();
    static int DialogShowCount();

    static void SetStateForTests(State state);
    static void ResetForTests();
};

class PlayerMessageService {
public:
    enum class State { Pending = 0, Ready = 1, Unavailable = 2 };

    static State Current();
    static bool IsCheckComplete() { return Current() != State::Pending; }
    static bool IsBlockingGameplay();
    static bool IsAwaitingDismiss();
    static void EnsureResolvedForStartup();
    static Platform::Task<void> RefreshAfterConnectAsync(Nakama::NakamaController& hub);
    static void MarkUnavailable(const std::string& reason);
    static const std::string& UnavailableReason();
    static void PresentBlockingUiOnce();
    static void ShowBlockingUiIfNeeded();
    static void PresentNonBlockingIfNeeded();
    static int DialogShowCount();

    static void SetBlockingForTests(bool blocking);
    static void ResetForTests();
};

}  // namespace Quillmoor::Server
