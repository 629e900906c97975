#pragma once
// NakamaServerTime: a clock the player cannot turn. It takes UTC from the game server's health
// check ("Date" header of "/healthcheck") and then advances with the engine's monotonic real-time
// counter. Before the first sync it answers the device's UTC clock. A gap of 120 s or more
// between two reads (the app slept) and every focus gain ask for a background resync, at most one
// per 60 s. Main thread only; all state is static, with one reset point for tests.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tasks/task.h"
#include "platform/time/date_time.h"

namespace Quillmoor::Nakama {

class NakamaServerTime {
public:
    static constexpr double SuspendGapThresholdSeconds = 120.0;
    static constexpr double ResyncCooldownSeconds = 60.0;
    static constexpr std::array<std::string_view, 3> HttpDateFormats = {
        "r", "ddd, dd-MMM-yyyy HH:mm:ss 'GMT'", "ddd, dd MMM yyyy HH:mm:ss 'GMT'"};

    static Platform::DateTime UtcNow();
    static Platform::DateTime UtcToday() { return UtcNow().Date(); }
    static Platform::DateTime LocalNow() { return UtcNow().ToLocalTime(); }
    static Platform::DateTime LocalToday() { return LocalNow().Date(); }
    static bool HasSynced();
    static Platform::DateTime EnsureUtc(Platform::DateTime value);

    static void SyncFromServerUtc(Platform::DateTime value);
    static void SyncFromUnixSeconds(std::int64_t seconds);
    // Never fails: a refused, failed or unreadable answer leaves the clock as it was.
    static Platform::Task<void> TrySyncFromHealthcheckAsync(std::string scheme, std::string host, int port);
    static bool TryParseHttpDateHeader(std::string_view text, Platform::DateTime& value);

    // A background resync: only once synced, with a cached endpoint, none running, 60 s apart.
    static void RequestBackgroundResync();
    static void OnFocusGained() { RequestBackgroundResync(); }
    static bool IsResyncInProgress();
    static bool LoggedFallbackWarning();
    static bool LoggedDateParseWarning();

    // The GET of "{scheme}://{host}:{port}/healthcheck": its "Date" header, or nothing when the
    // request failed. The hub installs one on its own transports; without one the real client runs.
    using HealthCheck = std::function<Platform::Task<std::optional<std::string>>(std::string scheme,
                                                                                 std::string host, int port)>;
    static void SetHealthCheck(HealthCheck check);
    // The real-time counter in seconds (default: the engine's time since start-up).
    static void SetRealtimeSource(std::function<double()> source);
    static void ResetForTests();
};

}  // namespace Quillmoor::Nakama
