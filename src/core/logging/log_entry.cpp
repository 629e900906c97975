/*
 * Renders a log entry as text, either over several lines or on one, with the time of day in the
 * local zone.
 */
#include "core/logging/log_entry.h"

#include "core/util/text.h"

#include <cstdio>
#include <ctime>

namespace Tolme::Logging {

std::string FormatLocalTime(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // Fills the caller's struct, so threads formatting at once share no static buffer.
    localtime_r(&t, &local);
    // "23:59:59" needs nine bytes with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string LogEntry::FormatRich() const {
    std::string out;
    out.reserve(32 + SourceClass.size() + Message.size());
    out += '[';
    out += FormatLocalTime(Timestamp);
    out += "]\n[";
    // Only this form upper-cases the level.
    out += Quillmoor::Core::Util::ToUpperAscii(ToString(Level));
    out += "]\n[";
    out += ToString(Category);
    out += "]\n[";
    out += SourceClass;
    out += "]\n";
    out += Message;
    return out;
}

std::string LogEntry::FormatSingleLine() const {
    std::string out;
    // 32 is a rough allowance for the bracketed parts; longer text just reallocates.
    out.reserve(32 + SourceClass.size() + Message.size());
    out += '[';
    out += FormatLocalTime(Timestamp);
    out += "][";
    out += ToString(Level);
    out += "][";
    out += ToString(Category);
    out += "][";
    out += SourceClass;
    out += "] ";
    out += Message;
    return out;
}

}  // namespace Tolme::Logging
