#pragma once
// The log as a text file: every buffered entry oldest first in the single-line form, each
// followed by its stack trace when it has one. Secrets are redacted again on the way out.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace Tolme::Logging {

struct LogExportResult {
    bool ok = false;
    std::filesystem::path path;  // the file written
    std::string error;
};

class LogExport {
public:
    static std::string ExportLogs();
    // "tolme_logs_{yyyyMMdd_HHmmss}.txt" for the local time.
    static std::string FileName(std::chrono::system_clock::time_point now);
    // Writes into the app's data folder (replacing a file of the same name).
    static LogExportResult ExportToFile();
    // Writes into `folder`; a name that would leave the folder is refused.
    static LogExportResult ExportToFile(const std::filesystem::path& folder, std::string_view fileName);
};

}  // namespace Tolme::Logging
