#pragma once
// Developer checks of the analytics path: the connection check, and the verification checklist
// (what the last send left in AnalyticsDebugState, the session, and the server's per-player
// counter in "PlayerAnalytics"/"story_events"), written to the device log. Only the debug panel
// calls these; errors other than the storage read end the task.

#include <cstdint>
#include <string>

#include "platform/tasks/task.h"

namespace Quillmoor::Nakama {
class NakamaController;
}

namespace Quillmoor::Analytics {

struct AnalyticsChecklistResult {
    bool NakamaConnected = false, RpcReachable = false, StorageWriteSuccess = false, HasLastEvent = false;
    std::string UserId, Username, LastError;
    std::int32_t StorageEventCount = 0, LastRpcEventCount = 0, LastRpcStorySharedCount = 0;
};

class AnalyticsDebugUtils {
public:
    static constexpr const char* AnalyticsCollection = "PlayerAnalytics";
    static constexpr const char* AnalyticsKey = "story_events";
    struct StoryEventsStore {
        std::int32_t eventCount = 0;
    };

    static Nakama::NakamaController* ResolveNakama();
    static Platform::Task<bool> CheckNakamaConnectionAsync();
    static Platform::Task<AnalyticsChecklistResult> BuildChecklistAsync(bool verifyStorage);
    static Platform::Task<void> PrintChecklistAsync(bool verifyStorage);
    static void PrintChecklist();
    // The multi-line text PrintChecklistAsync writes.
    static std::string FormatChecklist(const AnalyticsChecklistResult& result, bool verifyStorage);
};

}  // namespace Quillmoor::Analytics
