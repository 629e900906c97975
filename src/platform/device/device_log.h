#pragma once
// The device log: what a phone's system log shows (logcat on Android), stderr on the desktop.
// Developer traces that must reach a device's log go here, not into the game's own log files.
// Tests install a sink to read the lines back.

#include <functional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform {

enum class DeviceLogLevel { Info, Warning, Error };

namespace DeviceLog {
void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(DeviceLogLevel level, std::string_view line);
// Replaces stderr (nullptr: back to stderr).
void SetSink(std::function<void(DeviceLogLevel, const std::string&)> sink);
void ResetForTests();
}  // namespace DeviceLog

}  // namespace Quillmoor::Platform
