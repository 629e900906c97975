/*
 * Answers the current UTC time from a server reading plus the real-time counter's advance since
 * that reading. TrySyncFromHealthcheckAsync fetches a date, TryParseHttpDateHeader reads it and
 * SyncFromServerUtc stores it beside the counter value, from which UtcNow extrapolates. A long gap
 * between reads or a focus event starts a background run of the same path with the endpoint cached
 * by the last attempt. The state sits in one static object without locks, so calls must stay on
 * one thread.
 */
#include "server/hub/nakama_server_time.h"

#include <memory>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "core/logging/game_log_calls.h"
#include "platform/nakama/client.h"
#include "platform/time/clock.h"
#include "platform/time/time.h"
#include "platform/util/event.h"
#include "server/hub/game_server_config.h"

namespace Quillmoor::Nakama {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::Task;
using Tolme::Logging::LogCategory;

namespace {

struct State {
    DateTime syncedUtc{0, DateTimeKind::Utc};
    double syncedRealtime = 0;
    // Minus one means no read yet; SyncFromServerUtc sets it, so the first gap is measured from
    // the sync.
    double lastObservedRealtime = -1;
    // Far enough below zero that the first request passes the cooldown even at counter 0: 0 -
    // (-999) = 999, well over 60.
    double lastResyncAttemptRealtime = -999;
    bool hasSynced = false;
    bool resyncInProgress = false;
    std::string cachedScheme, cachedHost;
    int cachedPort = 0;
    bool loggedFallbackWarning = false, loggedDateParseWarning = false;
    NakamaServerTime::HealthCheck healthCheck;
    std::function<double()> realtime;
    Platform::ScopedConnection focusHook;
};

State& S() {
    static State s;
    return s;
}

void TimeTrace(const std::string& line) {
    GAME_LOG_DEBUG(LogCategory::Nakama, "NakamaServerTime", line);
}

double Realtime() {
    auto& s = S();
    return s.realtime ? s.realtime() : Platform::Time::realtimeSinceStartup();
}

// Called from UtcNow and SyncFromServerUtc, so the subscription exists once the clock is in use;
// the Connected test prevents a second one.
void EnsureFocusHook() {
    auto& s = S();
    if (!s.focusHook.Connected())
        s.focusHook = AppLifeCycle::App::Focus().Subscribe([] { NakamaServerTime::OnFocusGained(); });
}

Task<std::optional<std::string>> RealHealthCheck(std::string scheme, std::string host, int port) {
    Platform::Nakama::ClientOptions options;
    options.scheme = scheme;
    options.host = host;
    options.port = port;
    auto client = std::make_shared<Platform::Nakama::Client>(options);
    auto check = client->HealthCheckAsync();
    auto reply = co_await check;
    co_return reply.date;
}

Task<void> BackgroundResync(std::string scheme, std::string host, int port) {
    try {
        auto sync = NakamaServerTime::TrySyncFromHealthcheckAsync(scheme, host, port);
        co_await sync;
    } catch (...) {
    }
    // Reached after success and failure alike because the catch above swallows everything; a flag
    // left set would block every later resync.
    S().resyncInProgress = false;
}

}  // namespace

DateTime NakamaServerTime::UtcNow() {
    auto& s = S();
    EnsureFocusHook();
    if (!s.hasSynced) {
        if (!s.loggedFallbackWarning) {
            s.loggedFallbackWarning = true;
            TimeTrace("[ServerTime] Not synced yet; using the device's UTC clock.");
        }
        return Platform::Clock::Current().UtcNow();
    }
    const double now = Realtime();
    if (s.lastObservedRealtime >= 0 && now - s.lastObservedRealtime >= SuspendGapThresholdSeconds)
        RequestBackgroundResync();
    s.lastObservedRealtime = now;
    // With a sync at 12:00:00 and counter 500, a read at 530 gives 12:00:30.
    return DateTime(s.syncedUtc.Ticks(), DateTimeKind::Utc).AddSeconds(now - s.syncedRealtime);
}

bool NakamaServerTime::HasSynced() {
    return S().hasSynced;
}

DateTime NakamaServerTime::EnsureUtc(DateTime value) {
    switch (value.Kind()) {
        case DateTimeKind::Utc:
            return value;
        case DateTimeKind::Local:
            return value.ToUniversalTime();
        // An Unspecified value is only relabelled as UTC; its clock digits stay the same.
        default:
            return DateTime::SpecifyKind(value, DateTimeKind::Utc);
    }
}

void NakamaServerTime::SyncFromServerUtc(DateTime value) {
    auto& s = S();
    EnsureFocusHook();
    // Unlike in EnsureUtc, an Unspecified value is taken as device-local time here and shifted:
    // 12:00 on a +03:30 device becomes 08:30 UTC.
    s.syncedUtc = value.Kind() == DateTimeKind::Utc
                      ? value
                      : DateTime::SpecifyKind(value, DateTimeKind::Local).ToUniversalTime();
    // Pairs the server time with the counter at this moment; both must change together or UtcNow
    // would add the wrong span.
    s.syncedRealtime = Realtime();
    s.lastObservedRealtime = s.syncedRealtime;
    s.hasSynced = true;
}

void NakamaServerTime::SyncFromUnixSeconds(std::int64_t seconds) {
    SyncFromServerUtc(DateTime::FromUnixTimeSeconds(seconds));
}

Task<void> NakamaServerTime::TrySyncFromHealthcheckAsync(std::string scheme, std::string host, int port) {
    if (Config::TrimText(scheme).empty() || Config::TrimText(host).empty() || port < 1) co_return;
    auto& s = S();
    // Cached before the request, so even a failed check leaves an endpoint that later resyncs can
    // use.
    s.cachedScheme = scheme;
    s.cachedHost = host;
    s.cachedPort = port;
    std::optional<std::string> date;
    try {
        auto check = s.healthCheck ? s.healthCheck(scheme, host, port) : RealHealthCheck(scheme, host, port);
        date = co_await check;
    } catch (const std::exception& e) {
        TimeTrace(std::string("[ServerTime] Health check failed: ") + e.what());
        co_return;
    } catch (...) {
        co_return;
    }
    if (!date || Config::TrimText(*date).empty()) co_return;
    DateTime value;
    if (TryParseHttpDateHeader(*date, value)) SyncFromServerUtc(value);
}

bool NakamaServerTime::TryParseHttpDateHeader(std::string_view text, DateTime& value) {
    const std::string trimmed = Config::TrimText(text);
    if (trimmed.empty()) return false;
    // A header is a few dozen characters; anything longer is not a date.
    if (trimmed.size() <= 64) {
        for (std::string_view format : HttpDateFormats) {
            if (auto parsed = DateTime::TryParseExact(trimmed, format)) {
                // The matched text is already in GMT, so the kind is set without shifting the
                // hours; on failure value stays untouched.
                value = DateTime::SpecifyKind(*parsed, DateTimeKind::Utc);
                return true;
            }
        }
    }
    auto& s = S();
    if (!s.loggedDateParseWarning) {
        s.loggedDateParseWarning = true;
        TimeTrace("[ServerTime] The server's Date header could not be read.");
    }
    return false;
}

void NakamaServerTime::RequestBackgroundResync() {
    auto& s = S();
    if (!s.hasSynced || s.resyncInProgress || Config::TrimText(s.cachedHost).empty()) return;
    const double now = Realtime();
    if (now - s.lastResyncAttemptRealtime < ResyncCooldownSeconds) return;
    // Stamped before the request starts, so a failed attempt also uses up the cooldown.
    s.lastResyncAttemptRealtime = now;
    s.resyncInProgress = true;
    BackgroundResync(s.cachedScheme, s.cachedHost, s.cachedPort);
}

bool NakamaServerTime::IsResyncInProgress() {
    return S().resyncInProgress;
}
bool NakamaServerTime::LoggedFallbackWarning() {
    return S().loggedFallbackWarning;
}
bool NakamaServerTime::LoggedDateParseWarning() {
    return S().loggedDateParseWarning;
}
void NakamaServerTime::SetHealthCheck(HealthCheck check) {
    S().healthCheck = std::move(check);
}
void NakamaServerTime::SetRealtimeSource(std::function<double()> source) {
    S().realtime = std::move(source);
}

void NakamaServerTime::ResetForTests() {
    // Also drops the injected health check, counter source and focus hook; the next UtcNow or sync
    // subscribes again.
    S() = State{};
}

}  // namespace Quillmoor::Nakama
