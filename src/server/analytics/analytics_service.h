#pragma once
// Single analytics events (a shared room photo, a skipped share ...): one "analytics_track_event"
// server call per event with the player's stage and room, the app version and free metadata. The
// call never fails its task: the result is the only outcome callers see, and every attempt leaves
// trace lines in the device log and the last attempt in AnalyticsDebugState for the debug panel.
// A failed event is not retried or stored.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/tasks/task.h"
#include "platform/time/date_time.h"

namespace Quillmoor::Profile {
struct StageData;
}
namespace Quillmoor::Nakama {
class NakamaController;
}

namespace Quillmoor::Analytics {

using AnalyticsMetadata = std::map<std::string, nlohmann::json>;

// The stage and room the player is in; both 0 until a stage is entered.
struct AnalyticsContext {
    static inline std::int32_t StageId = 0;
    static inline std::int32_t RoomId = 0;
    static void SetFromStage(const Profile::StageData* stage);
    static std::pair<std::int32_t, std::int32_t> Current();  // (StageId, RoomId)
    static void ResetForTests();
};

// The payload of "analytics_track_event".
struct AnalyticsEvent {
    std::string eventName;
    std::optional<std::string> shareTarget;  // none is written as null
    std::int32_t stageId = 0;
    std::int32_t roomId = 0;
    std::string gameVersion;
    std::optional<AnalyticsMetadata> metadata;
    // Compact, keys in the order "event", "shareTarget", "stageId", "roomId", "gameVersion", "metadata".
    std::string ToJson() const;
};

struct AnalyticsTrackEventResponse {
    bool success = false;
    std::int32_t eventCount = 0;
    std::int32_t storySharedCount = 0;
};

// The last attempt, in memory only (several sends in flight: whichever step ran last).
struct AnalyticsDebugState {
    static inline std::string LastEventName, LastPayload, LastResponse, LastError;
    static inline bool LastRpcSuccess = false;
    static inline std::int32_t LastEventCount = 0, LastStorySharedCount = 0;
    static inline Platform::DateTime LastAttemptUtc;
    static void RecordAttempt(const AnalyticsEvent& event, const std::string& payload);
    static void RecordSuccess(const std::string& response, std::int32_t eventCount, std::int32_t storySharedCount);
    static void RecordFailure(const std::string& error, const std::optional<std::string>& response);
    static void ResetForTests();
};

// The trace lines, each opening with the analytics tag (debug messages with the debug tag).
struct AnalyticsDebugLogger {
    static constexpr const char* Tag = "[Analytics]";
    static constexpr const char* DebugTag = "[AnalyticsDebug]";
    static void Info(const std::string& message);     // Tag + message (message starts with its space)
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    static void Debug(const std::string& message);    // DebugTag + " " + message
};

class AnalyticsTrackEventService {
public:
    static constexpr const char* RpcId = "analytics_track_event";
    Platform::Task<bool> TrackEventAsync(std::optional<AnalyticsEvent> analyticsEvent);
    static bool TryParseSuccessResponse(const std::string& payload, std::string& error, std::int32_t& eventCount,
                                        std::int32_t& storySharedCount);
    // The hub's static instance, else one found in the scene.
    static Nakama::NakamaController* ResolveHub();
    static bool IsHubReady(const Nakama::NakamaController* hub);
};

class AnalyticsService {
public:
    static inline AnalyticsTrackEventService TrackEventService;

    static Platform::Task<bool> TrackEventAsync(AnalyticsEvent analyticsEvent);
    static Platform::Task<bool> TrackGenericEventAsync(const std::string& eventName, const std::string& shareTarget,
        std::int32_t stageId, std::int32_t roomId, std::optional<AnalyticsMetadata> metadata = std::nullopt);
    static Platform::Task<bool> TrackStorySharedAsync(const std::string& shareTarget, std::int32_t stageId,
        std::int32_t roomId, std::optional<AnalyticsMetadata> metadata = std::nullopt);
    static Platform::Task<bool> TrackStorySharedAsync(const std::string& shareTarget);
    static std::string AppVersion();
};

// The reset point of this folder's statics.
void ResetAnalyticsForTests();

}  // namespace Quillmoor::Analytics
