/*
 * Declares the calls that report analytics events and the stage and room ids attached to them.
 * Each tracking call takes the ids as arguments except one TrackStorySharedAsync overload, which
 * takes just the share target. AnalyticsContext offers a setter fed from a stage and a getter for
 * the id pair.
 */
#pragma once
// Game analytics events and the stage/room context they are reported with.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/tasks/task.h"
#include "profile/game_data.h"

namespace Quillmoor::Analytics {

using AnalyticsMetadata = std::map<std::string, nlohmann::json>;

struct AnalyticsContext {
    static void SetFromStage(const Profile::StageData* stage);
    static std::pair<std::int32_t, std::int32_t> Current();  // (StageId, RoomId)
};

class AnalyticsService {
public:
    // The bool result arrives through the returned Task. Metadata left out is nullopt, which stays
    // distinguishable from an empty map.
    static Platform::Task<bool> TrackGenericEventAsync(const std::string& eventName, const std::string& shareTarget,
                                                       std::int32_t stageId, std::int32_t roomId,
                                                       std::optional<AnalyticsMetadata> metadata = std::nullopt);
    static Platform::Task<bool> TrackStorySharedAsync(const std::string& shareTarget, std::int32_t stageId,
                                                      std::int32_t roomId,
                                                      std::optional<AnalyticsMetadata> metadata = std::nullopt);
    static Platform::Task<bool> TrackStorySharedAsync(const std::string& shareTarget);
};

}  // namespace Quillmoor::Analytics
