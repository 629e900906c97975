/*
 * Turns one static report call into one virtual call per registered reporter. Each method wraps
 * its arguments in a lambda and hands it to the Each helper, which walks the shared Reporters list
 * from front to back before the method returns. With an empty list the lambda never runs, so
 * callers need no check of their own.
 */
#include "server/analytics/analytics.h"

namespace Quillmoor::Analytics {

namespace {
// On a copy, so a reporter may register another while a report runs.
template <typename F>
void Each(F&& call) {
    // The copy holds its own shared_ptrs, so a reporter taken out of Reporters during the walk
    // stays alive until the walk ends, and one added meanwhile first hears the next report.
    const auto reporters = Analytics::Reporters;
    // Null entries are skipped, so a slot may be emptied without being erased.
    for (const auto& r : reporters)
        if (r) call(*r);
}
}  // namespace

void Analytics::Init() { Each([](IAnalyticsReporter& r) { r.Init(); }); }
void Analytics::SetAbGroup(const std::string& group) { Each([&](IAnalyticsReporter& r) { r.SetAbGroup(group); }); }
void Analytics::ReportEvent(const std::string& eventName) {
    Each([&](IAnalyticsReporter& r) { r.ReportEvent(eventName); });
}
void Analytics::ReportBusiness(const std::string& currency, std::int32_t amount, const std::string& itemType,
                               const std::string& itemId, const std::string& cartType) {
    Each([&](IAnalyticsReporter& r) { r.ReportBusiness(currency, amount, itemType, itemId, cartType); });
}
void Analytics::ReportAd(AdAction action, AdType type, const std::string& adKitName, const std::string& place) {
    Each([&](IAnalyticsReporter& r) { r.ReportAd(action, type, adKitName, place); });
}
void Analytics::ReportProgression(ProgressionStatus status, const std::string& progression1, std::int32_t score) {
    Each([&](IAnalyticsReporter& r) { r.ReportProgression(status, progression1, score); });
}
void Analytics::ReportProgression(ProgressionStatus status, const std::string& progression1,
                                  const std::string& progression2, std::int32_t score) {
    Each([&](IAnalyticsReporter& r) { r.ReportProgression(status, progression1, progression2, score); });
}
void Analytics::ReportResource(ResourceFlowType flow, const std::string& currency, std::int32_t amount,
                               const std::string& itemType, const std::string& itemId) {
    Each([&](IAnalyticsReporter& r) { r.ReportResource(flow, currency, amount, itemType, itemId); });
}

}  // namespace Quillmoor::Analytics
