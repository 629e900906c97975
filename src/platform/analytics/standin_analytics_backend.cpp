#include "platform/analytics/standin_analytics_backend.h"

#include <nlohmann/json.hpp>

#include "platform/device/device_log.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_append.h"

namespace Quillmoor::Platform {

StandInAnalyticsBackend::StandInAnalyticsBackend(std::filesystem::path file) : _file(std::move(file)) {
    if (_file.empty()) _file = AppPaths::DataDir() / FileName;
}

void StandInAnalyticsBackend::NewRevenue(const RevenueEvent& event) {
    nlohmann::ordered_json line;
    line["event"] = "revenue";
    line["slug"] = event.slug;
    line["revenue"] = event.amount;
    line["currency"] = CurrencyCodeText(event.currency);
    line["orderId"] = event.orderId;
    FileResult written = Files::AppendText(_file, line.dump() + "\n");
    if (written) {
        _lastError.clear();
        return;
    }
    _lastError = written.error;
    DeviceLog::Warning("Metrix stand-in: the revenue event was not written to " + _file.string() + ": " +
                       written.error);
}

}  // namespace Quillmoor::Platform
