#pragma once
// One log entry (a value) and its two text forms.

#include "core/logging/log_level.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Tolme::Logging {

struct LogEntry {
    // Local wall-clock time of the device when logged (not the game clock).
    std::chrono::system_clock::time_point Timestamp{};
    LogLevel Level = LogLevel::Verbose;
    LogCategory Category = LogCategory::General;
    std::string SourceClass;
    std::string Message;
    std::string StackTrace;
    std::int32_t ThreadId = 0;
    std::int32_t FrameCount = -1;

    // "[HH:mm:ss]\n[LEVEL]\n[Category]\n[Source]\nMessage" for the debug console.
    std::string FormatRich() const;
    // "[HH:mm:ss][Level][Category][Source] Message" for the viewer and the export file.
    std::string FormatSingleLine() const;
};

// "HH:mm:ss" of a time point in local time.
std::string FormatLocalTime(std::chrono::system_clock::time_point time);

}  // namespace Tolme::Logging
