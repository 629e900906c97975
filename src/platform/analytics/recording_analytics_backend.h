#pragma once
// The recording analytics backend ("recording", tests): keeps every event in order.

#include <vector>

#include "platform/analytics/analytics_backend.h"

namespace Quillmoor::Platform {

class RecordingAnalyticsBackend : public AnalyticsBackend {
public:
    std::string_view Name() const override { return "recording"; }
    void NewRevenue(const RevenueEvent& event) override { revenues.push_back(event); }

    std::vector<RevenueEvent> revenues;
};

}  // namespace Quillmoor::Platform
