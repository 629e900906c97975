/*
 * Checks the analytics path from the client's side and reports it as text. BuildChecklistAsync
 * first copies what the last send left in AnalyticsDebugState, then connects if needed and may
 * read the player's stored counter; FormatChecklist turns the result into lines and
 * PrintChecklistAsync logs them. No test event is sent, so the RPC lines describe an earlier send,
 * while the connection and storage lines describe the present.
 */
#include "server/analytics/analytics_debug_utils.h"

#include <nlohmann/json.hpp>

#include "platform/device/device_log.h"
#include "server/analytics/analytics_service.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Analytics {

using Platform::Task;
using Log = AnalyticsDebugLogger;

// Uses the same lookup as the sender, so the checks look at the hub a send would use.
Nakama::NakamaController* AnalyticsDebugUtils::ResolveNakama() { return AnalyticsTrackEventService::ResolveHub(); }

Task<bool> AnalyticsDebugUtils::CheckNakamaConnectionAsync() {
    Log::Debug("Checking Nakama connection...");
    // Asked before the hub is looked up, so in offline mode no connection attempt is made.
    if (!Nakama::NakamaController::ShouldAttemptNakamaCloud()) {
        Log::Debug("Nakama cloud not available (offline mode or unreachable).");
        co_return false;
    }
    auto* hub = ResolveNakama();
    if (!hub) {
        Log::Debug("NakamaController not found in scene.");
        co_return false;
    }
    if (AnalyticsTrackEventService::IsHubReady(hub)) {
        // IsHubReady has already checked the session, so it can be used here without a null test.
        Log::Debug("Already connected userId=" + hub->Session()->UserId());
        co_return true;
    }
    auto connect = hub->ConnectLocalAsync();
    const bool connected = co_await connect;
    if (connected) {
        // Looked up again because the hub may have changed while the coroutine was suspended. If
        // it or its session is gone, the log shows an empty id and the result is still true.
        hub = ResolveNakama();
        Log::Debug("Connected userId=" + (hub && hub->Session() ? hub->Session()->UserId() : std::string()));
    } else {
        Log::Debug("ConnectLocalAsync failed.");
    }
    co_return connected;
}

Task<AnalyticsChecklistResult> AnalyticsDebugUtils::BuildChecklistAsync(bool verifyStorage) {
    AnalyticsChecklistResult r;
    // The local results are filled in first, so the early returns below still hand back a usable
    // checklist with NakamaConnected false.
    r.HasLastEvent = !AnalyticsDebugState::LastPayload.empty();
    r.LastError = AnalyticsDebugState::LastError;
    r.LastRpcEventCount = AnalyticsDebugState::LastEventCount;
    r.LastRpcStorySharedCount = AnalyticsDebugState::LastStorySharedCount;
    r.RpcReachable = AnalyticsDebugState::LastRpcSuccess;
    // Inferred from the last reply, not from storage: a successful reply with eventCount 3 gives
    // true, one with eventCount 0 gives false.
    r.StorageWriteSuccess = AnalyticsDebugState::LastRpcSuccess && AnalyticsDebugState::LastEventCount > 0;
    auto* hub = ResolveNakama();
    if (!hub || !Nakama::NakamaController::ShouldAttemptNakamaCloud()) co_return r;
    if (!AnalyticsTrackEventService::IsHubReady(hub)) {
        auto connect = hub->ConnectLocalAsync();
        // The outcome is not kept, because IsHubReady below decides, and it also covers a hub that
        // is now null.
        co_await connect;
        hub = ResolveNakama();
    }
    r.NakamaConnected = AnalyticsTrackEventService::IsHubReady(hub);
    if (!r.NakamaConnected) co_return r;
    // A copy of the session lives in the coroutine frame, so the storage read does not depend on
    // the hub keeping its own.
    const auto session = *hub->Session();
    const auto client = hub->Client();
    r.UserId = session.UserId();
    r.Username = session.Username();
    if (!verifyStorage) co_return r;
    try {
        auto read = client->ReadStorageObjectsAsync(
            session, {Platform::Nakama::StorageObjectId{AnalyticsCollection, AnalyticsKey, r.UserId, ""}});
        const auto objects = co_await read;
        // No object, or one with an empty value, leaves the count at its initial 0.
        if (!objects.empty() && !objects.front().value.empty()) {
            try {
                // A stored {"eventCount":7} gives 7, and an object without the key gives 0. Text
                // that does not parse or a count of the wrong type also ends as 0, caught here so
                // that it is not logged as a failed read.
                const auto value = nlohmann::json::parse(objects.front().value);
                StoryEventsStore store;
                if (value.is_object() && value.contains("eventCount"))
                    store.eventCount = value["eventCount"].get<std::int32_t>();
                r.StorageEventCount = store.eventCount;
            } catch (const std::exception&) {
                r.StorageEventCount = 0;
            }
        }
    } catch (const std::exception& e) {
        Log::Debug(std::string("Storage read failed: ") + e.what());
        r.StorageEventCount = 0;
    }
    co_return r;
}

// Most lines come from the result, but the last payload and response are read from
// AnalyticsDebugState at this moment, so they may belong to a send newer than the result.
std::string AnalyticsDebugUtils::FormatChecklist(const AnalyticsChecklistResult& r, bool verifyStorage) {
    std::string out = std::string(AnalyticsDebugLogger::DebugTag) + " === Verification Checklist ===\n";
    out += std::string("- Nakama connected? ") + (r.NakamaConnected ? "YES" : "NO") + "\n";
    out += std::string("- RPC reachable? ") + (r.RpcReachable ? "YES (last attempt succeeded)" : "NO / not tested") + "\n";
    out += std::string("- Storage write success? ") +
           (r.StorageWriteSuccess ? "YES (server eventCount > 0)" : "UNKNOWN / last RPC failed") + "\n";
    out += std::string("- Last event saved? ") + (r.HasLastEvent ? "YES (payload recorded locally)" : "NO") + "\n";
    out += "- Current userId? " + (r.UserId.empty() ? std::string("(none)") : r.UserId) + "\n";
    if (!r.Username.empty()) out += "- Current username? " + r.Username + "\n";
    if (r.LastRpcEventCount > 0)
        out += "- Last RPC eventCount=" + std::to_string(r.LastRpcEventCount) +
               " storySharedCount=" + std::to_string(r.LastRpcStorySharedCount) + "\n";
    // Printed only if a read was tried. A 0 here can mean no stored object, an unreadable one or a
    // failed read; the log tells the failed read apart.
    if (r.NakamaConnected && verifyStorage)
        out += "- Storage eventCount (PlayerAnalytics/story_events)=" + std::to_string(r.StorageEventCount) + "\n";
    if (!r.LastError.empty()) out += "- Last error: " + r.LastError + "\n";
    if (!AnalyticsDebugState::LastPayload.empty()) out += "- Last payload: " + AnalyticsDebugState::LastPayload + "\n";
    if (!AnalyticsDebugState::LastResponse.empty())
        out += "- Last response: " + AnalyticsDebugState::LastResponse + "\n";
    return out;
}

Task<void> AnalyticsDebugUtils::PrintChecklistAsync(bool verifyStorage) {
    auto build = BuildChecklistAsync(verifyStorage);
    // Both calls must get the same verifyStorage; otherwise the text would show a storage count
    // that was never read.
    const auto result = co_await build;
    Platform::DeviceLog::Info(FormatChecklist(result, verifyStorage));
}

// Skips the storage read and does not wait, so the checklist may be logged after this returns.
void AnalyticsDebugUtils::PrintChecklist() { PrintChecklistAsync(false); }

}  // namespace Quillmoor::Analytics
