#include "server/analytics/analytics_service.h"

namespace Quillmoor::Analytics {

namespace {
std::pair<std::int32_t, std::int32_t>& Context() {
    static std::pair<std::int32_t, std::int32_t> context{0, 0};
    return context;
}
}  // namespace

void AnalyticsContext::SetFromStage(const Profile::StageData* stage) {
    Context() = stage ? std::pair<std::int32_t, std::int32_t>{stage->StageIndex, stage->ChapterIndex}
                      : std::pair<std::int32_t, std::int32_t>{0, 0};
}

std::pair<std::int32_t, std::int32_t> AnalyticsContext::Current() {
    return Context();
}

Platform::Task<bool> AnalyticsService::TrackGenericEventAsync(const std::string&, const std::string&, std::int32_t,
                                                              std::int32_t, std::optional<AnalyticsMetadata>) {
    return Platform::Task<bool>::FromResult(true);
}

Platform::Task<bool> AnalyticsService::TrackStorySharedAsync(const std::string&, std::int32_t, std::int32_t,
                                                             std::optional<AnalyticsMetadata>) {
    return Platform::Task<bool>::FromResult(true);
}

Platform::Task<bool> AnalyticsService::TrackStorySharedAsync(const std::string& shareTarget) {
    const auto [stage, room] = AnalyticsContext::Current();
    return TrackStorySharedAsync(shareTarget, stage, room);
}

}  // namespace Quillmoor::Analytics
