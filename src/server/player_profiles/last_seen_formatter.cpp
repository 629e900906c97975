/*
 * Turns a time into a short text by its distance from the game clock. Unix seconds are converted
 * and take the same path as dates. The limits are tested from newest to oldest, so their order
 * matters.
 */
#include "server/player_profiles/last_seen_formatter.h"

#include <algorithm>

#include "core/app/game_time.h"

namespace Quillmoor::Server {

std::string LastSeenFormatter::FormatUnixSeconds(std::int64_t unixSeconds) {
    if (unixSeconds < 1) return "Unknown";
    return FormatDateTime(Platform::DateTime::FromUnixTimeSeconds(unixSeconds));
}

std::string LastSeenFormatter::FormatDateTime(Platform::DateTime utc) {
    if (utc.Ticks() == 0 || utc.Year() < 2000) return "Unknown";
    const Platform::TimeSpan elapsed = Timers::GameTime::Now() - utc;
    const double seconds = elapsed.TotalSeconds();
    // Fractions are cut off, so 90 minutes reads "1 hours ago".
    auto whole = [](double v) { return std::to_string(std::max<std::int64_t>(1, static_cast<std::int64_t>(v))); };
    if (seconds < 0 || elapsed.TotalMinutes() < 2) return "Active now";
    if (elapsed.TotalMinutes() < 60) return whole(elapsed.TotalMinutes()) + " minutes ago";
    if (elapsed.TotalHours() < 24) return whole(elapsed.TotalHours()) + " hours ago";
    // This goes by elapsed time, not calendar days: 47 hours still counts as yesterday.
    if (elapsed.TotalDays() < 2) return "Yesterday";
    if (elapsed.TotalDays() < 7) return whole(elapsed.TotalDays()) + " days ago";
    return utc.ToString("yyyy-MM-dd");
}

}  // namespace Quillmoor::Server
