#pragma once
// Diagnostic trace of the player-data load and cloud steps. It writes nothing; the texts are kept
// so a developer can follow the flow (tests may watch them through the observer).

#include <functional>
#include <string_view>

#include "platform/nakama/session.h"

namespace Quillmoor::Profile {

enum class PlayerDataLoadOutcome : int { FromNakamaStorage = 0, KeptLocalOnly = 1, PendingCreateNewProfile = 2 };

class PlayerDataLoginLog {
public:
    using Observer = std::function<void(std::string_view kind, std::string_view phase, std::string_view message)>;

    static void Step(std::string_view phase, std::string_view message) { Notify("Step", phase, message); }
    static void Warn(std::string_view phase, std::string_view message) { Notify("Warn", phase, message); }
    static void NetworkSnapshot(std::string_view phase) { Notify("NetworkSnapshot", phase, {}); }
    static void AppliedProfileOutcome(std::string_view phase, PlayerDataLoadOutcome outcome);
    // The session's user (never its token).
    static void SessionSnapshot(std::string_view phase, const Platform::Nakama::Session* session);
    // Which of the three cloud documents were found.
    static void StorageFetchSummary(std::string_view phase, bool bundleFound, bool canonicalFound, bool legacyFound);

    static void SetObserver(Observer observer);
    static void ResetForTests() { SetObserver(nullptr); }

private:
    static void Notify(std::string_view kind, std::string_view phase, std::string_view message);
};

}  // namespace Quillmoor::Profile
