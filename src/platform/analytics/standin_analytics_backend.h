#pragma once
// The desktop stand-in of the analytics library ("standin"): each event becomes one JSON line
// appended to a file of the data folder, so a developer can read what a phone would send:
//   {"event":"revenue","slug":"bazaar","revenue":45000.0,"currency":"IRR","orderId":"..."}
// An order id already in the file is not written again. A file that cannot be written is reported to the device log; the event is then lost, and the
// caller goes on as with a library that had no network.

#include <filesystem>
#include <string>

#include "platform/analytics/analytics_backend.h"

namespace Quillmoor::Platform {

class StandInAnalyticsBackend : public AnalyticsBackend {
public:
    static constexpr const char* FileName = "metrix_events.jsonl";

    // Empty: the file in the app's data folder.
    explicit StandInAnalyticsBackend(std::filesystem::path file = {});

    std::string_view Name() const override { return "standin"; }
    void NewRevenue(const RevenueEvent& event) override;

    const std::filesystem::path& FilePath() const { return _file; }
    const std::string& LastError() const { return _lastError; }

private:
    // A revenue line with this order id is in the file already.
    bool HasOrder(const std::string& orderId) const;

    std::filesystem::path _file;
    std::string _lastError;
};

}  // namespace Quillmoor::Platform
