/*
 * Funnels the level-specific calls through Write, which sends a line either to the installed sink
 * or to stderr, not both. The mutex guards only the sink variable.
 */
#include "platform/device/device_log.h"

#include <cstdio>
#include <mutex>

namespace Quillmoor::Platform::DeviceLog {

namespace {
std::mutex mutex;
std::function<void(DeviceLogLevel, const std::string&)> sink;

const char* Prefix(DeviceLogLevel level) {
    switch (level) {
        case DeviceLogLevel::Warning: return "W ";
        case DeviceLogLevel::Error: return "E ";
        default: return "I ";
    }
}
}  // namespace

void Write(DeviceLogLevel level, std::string_view line) {
    // Calling a copy after the lock is released lets a sink log or replace itself without
    // deadlocking.
    std::function<void(DeviceLogLevel, const std::string&)> current;
    {
        std::lock_guard lock(mutex);
        current = sink;
    }
    if (current) {
        current(level, std::string(line));
        return;
    }
    // The precision bounds the print because a string_view need not be null-terminated. A warning
    // "low" prints as "W low"; a sink gets the level separately, without the prefix.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
}

void Info(std::string_view line) { Write(DeviceLogLevel::Info, line); }
void Warning(std::string_view line) { Write(DeviceLogLevel::Warning, line); }
void Error(std::string_view line) { Write(DeviceLogLevel::Error, line); }

void SetSink(std::function<void(DeviceLogLevel, const std::string&)> s) {
    std::lock_guard lock(mutex);
    sink = std::move(s);
}

void ResetForTests() { SetSink(nullptr); }

}  // namespace Quillmoor::Platform::DeviceLog
