/*
 * Appends each revenue event as one JSON line to a log file that doubles as the record of what was
 * already written. NewRevenue has HasOrder scan that file before it appends, so a repeated order
 * is caught after a restart too. The outcome of the last append is kept as an error text, empty
 * after a success.
 */
#include "platform/analytics/standin_analytics_backend.h"

#include <nlohmann/json.hpp>

#include "platform/device/device_log.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_append.h"
#include "platform/files/file_io.h"

namespace Quillmoor::Platform {

StandInAnalyticsBackend::StandInAnalyticsBackend(std::filesystem::path file) : _file(std::move(file)) {
    if (_file.empty()) _file = AppPaths::DataDir() / FileName;
}

bool StandInAnalyticsBackend::HasOrder(const std::string& orderId) const {
    // An empty id never counts as a duplicate, so events without one are appended every time.
    if (orderId.empty() || !Files::Exists(_file)) return false;
    auto text = Files::ReadText(_file);
    if (!text) return false;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        // With exceptions off, a broken line parses to a discarded value that is_object() rejects,
        // so the scan goes on past it.
        auto line = nlohmann::json::parse(text->begin() + static_cast<std::ptrdiff_t>(start),
                                          text->begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (line.is_object() && line.value("event", "") == "revenue" && line.value("orderId", "") == orderId) return true;
        start = end + 1;
    }
    return false;
}

void StandInAnalyticsBackend::NewRevenue(const RevenueEvent& event) {
    if (HasOrder(event.orderId)) return;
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
