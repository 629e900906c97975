#include "core/logging/log_export.h"

#include "core/logging/log_buffer.h"
#include "core/logging/log_redaction.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace Tolme::Logging {

std::string LogExport::ExportLogs() {
    std::vector<LogEntry> entries;
    LogBuffer::CopyTo(entries, false);
    std::string out;
    out.reserve(entries.size() * 96);
    for (const auto& e : entries) {
        out += RedactSecrets(e.FormatSingleLine());
        out += '\n';
        if (!e.StackTrace.empty()) {
            out += RedactSecrets(e.StackTrace);
            out += '\n';
        }
    }
    return out;
}

std::string LogExport::FileName(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "tolme_logs_%04d%02d%02d_%02d%02d%02d.txt", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

LogExportResult LogExport::ExportToFile() {
    return ExportToFile(Quillmoor::Platform::AppPaths::DataDir(), FileName(std::chrono::system_clock::now()));
}

LogExportResult LogExport::ExportToFile(const std::filesystem::path& folder, std::string_view fileName) {
    LogExportResult result;
    // One plain file name: no folders, nothing outside the data folder.
    if (fileName.find('/') != std::string_view::npos || fileName.find('\\') != std::string_view::npos) {
        result.error = "export file name must not contain a path separator";
        return result;
    }
    auto joined = Quillmoor::Platform::SafeJoin(folder, fileName);
    if (!joined) {
        result.error = joined.error;
        return result;
    }
    result.path = *joined.path;
    auto written = Quillmoor::Platform::Files::AtomicReplace(result.path, ExportLogs());
    result.ok = written.ok;
    result.error = written.error;
    return result;
}

}  // namespace Tolme::Logging
