/*
 * Builds analytics events, sends them to the server as JSON over a Nakama RPC and records the
 * outcome for the debug tools. The AnalyticsService methods fill in an event and pass it through
 * AnalyticsTrackEventService to TrackFrame, which completes it, checks that the cloud may be used
 * and turns exceptions into a false result. SendFrame inside it connects the hub if needed, makes
 * the call and has TryParseSuccessResponse judge the reply. AnalyticsContext supplies the current
 * stage and room, and AnalyticsDebugState keeps the last attempt, success or failure.
 */
#include "server/analytics/analytics_service.h"

#include <exception>
#include <typeinfo>

#include "core/startup/loading_controller.h"
#include "platform/device/device_log.h"
#include "platform/scene/scene_object.h"
#include "core/util/text.h"
#include "profile/game_data.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_host.h"

namespace Quillmoor::Analytics {

using Platform::Task;
using OrderedJson = nlohmann::ordered_json;

// ---------------------------------------------------------------- context

void AnalyticsContext::SetFromStage(const Profile::StageData* stage) {
    // Without a stage both ids become 0, the value that TrackStorySharedAsync marks as an invalid
    // context.
    StageId = stage ? stage->StageIndex : 0;
    RoomId = stage ? stage->ChapterIndex : 0;
}

std::pair<std::int32_t, std::int32_t> AnalyticsContext::Current() { return {StageId, RoomId}; }

void AnalyticsContext::ResetForTests() { StageId = RoomId = 0; }

// ---------------------------------------------------------------- event

std::string AnalyticsEvent::ToJson() const {
    // The ordered type keeps the keys in the order they are added, so the text starts
    // {"event":"story_shared","shareTarget":"instagram","stageId":5,"roomId":2 and goes on with
    // the version and the metadata.
    OrderedJson j;
    j["event"] = eventName;
    // The key is present even without a target, with null as its value.
    j["shareTarget"] = shareTarget ? OrderedJson(*shareTarget) : OrderedJson(nullptr);
    j["stageId"] = stageId;
    j["roomId"] = roomId;
    j["gameVersion"] = gameVersion;
    OrderedJson meta = OrderedJson::object();
    // Each value goes through text because it has to become the ordered JSON type. Without
    // metadata the field is still written, as {}.
    if (metadata)
        for (const auto& [key, value] : *metadata) meta[key] = OrderedJson::parse(value.dump());
    j["metadata"] = std::move(meta);
    return j.dump();
}

// ---------------------------------------------------------------- debug state and log

void AnalyticsDebugState::RecordAttempt(const AnalyticsEvent& event, const std::string& payload) {
    LastEventName = event.eventName;
    LastPayload = payload;
    // The traces of the send before are cleared, so until the reply arrives the state reads as not
    // successful with zero counts.
    LastResponse.clear();
    LastError.clear();
    LastRpcSuccess = false;
    LastEventCount = LastStorySharedCount = 0;
    LastAttemptUtc = Platform::DateTime::UtcNow();
}

void AnalyticsDebugState::RecordSuccess(const std::string& response, std::int32_t eventCount,
                                        std::int32_t storySharedCount) {
    LastResponse = response;
    LastError.clear();
    LastRpcSuccess = true;
    LastEventCount = eventCount;
    LastStorySharedCount = storySharedCount;
}

void AnalyticsDebugState::RecordFailure(const std::string& error, const std::optional<std::string>& response) {
    // The event name, payload and counts are left alone. A failure before RecordAttempt, such as a
    // missing hub, therefore shows its error beside the payload of an earlier send.
    LastError = error;
    LastResponse = response.value_or(std::string());
    LastRpcSuccess = false;
}

void AnalyticsDebugState::ResetForTests() {
    LastEventName.clear();
    LastPayload.clear();
    LastResponse.clear();
    LastError.clear();
    LastRpcSuccess = false;
    LastEventCount = LastStorySharedCount = 0;
    LastAttemptUtc = Platform::DateTime();
}

void AnalyticsDebugLogger::Info(const std::string& message) { Platform::DeviceLog::Info(std::string(Tag) + message); }
void AnalyticsDebugLogger::Warning(const std::string& message) {
    Platform::DeviceLog::Warning(std::string(Tag) + message);
}
void AnalyticsDebugLogger::Error(const std::string& message) { Platform::DeviceLog::Error(std::string(Tag) + message); }
void AnalyticsDebugLogger::Debug(const std::string& message) {
    Platform::DeviceLog::Info(std::string(DebugTag) + " " + message);
}

// ---------------------------------------------------------------- sending

namespace {

using Log = AnalyticsDebugLogger;

// Logs, records and returns false in one step, so a caller can write co_return Fail(...). Without
// a response the recorded one becomes empty.
bool Fail(const std::string& error, const std::optional<std::string>& response = std::nullopt) {
    Log::Warning(" RPC FAIL " + error);
    AnalyticsDebugState::RecordFailure(error, response);
    return false;
}

// Awaited on its own so every error of the hub and the call lands in one place.
Task<bool> SendFrame(AnalyticsEvent event) {
    auto* hub = AnalyticsTrackEventService::ResolveHub();
    if (!hub) co_return Fail("NakamaController not found");
    // Connects on demand, so callers need not have opened a session before they track an event.
    if (!AnalyticsTrackEventService::IsHubReady(hub)) {
        auto connect = hub->ConnectLocalAsync();
        const bool connected = co_await connect;
        if (!connected) co_return Fail("could not connect to Nakama");
        // The hub is looked up again after the wait, since it may have changed meanwhile, and a
        // successful connect alone is not enough: the client and session used below must exist
        // too.
        hub = AnalyticsTrackEventService::ResolveHub();
        if (!AnalyticsTrackEventService::IsHubReady(hub)) co_return Fail("Nakama client or session is not valid");
    }
    // The text is made once, so the recorded payload is exactly the one sent. The attempt is
    // recorded only now, after the connection stands, and must come before the call so that it
    // does not wipe the outcome.
    const std::string payload = event.ToJson();
    AnalyticsDebugState::RecordAttempt(event, payload);
    const auto client = hub->Client();
    // Copied into the frame, so the session outlives the wait for the reply whatever the hub does
    // with its own.
    const auto session = *hub->Session();
    Log::Info(" PAYLOAD " + payload);
    Log::Info(" sessionUserId=" + session.UserId());
    Log::Info(" sessionUsername=" + session.Username());
    Log::Info(std::string(" isConnected=") + (hub->IsConnected() ? "True" : "False"));
    Log::Info(" RPC SENT analytics_track_event");
    auto call = client->RpcAsync(session, AnalyticsTrackEventService::RpcId, payload);
    const auto reply = co_await call;
    Log::Info(" RESPONSE DATA " + reply.payload);
    std::string error;
    std::int32_t events = 0, stories = 0;
    // The raw reply goes along with the error, so the debug panel can show what the server
    // answered.
    if (!AnalyticsTrackEventService::TryParseSuccessResponse(reply.payload, error, events, stories))
        co_return Fail(error, reply.payload);
    Log::Info(" RPC SUCCESS");
    AnalyticsDebugState::RecordSuccess(reply.payload, events, stories);
    co_return true;
}

// The outer frame of every send: it fills the gaps in the event, then reports each failure of
// SendFrame as false instead of letting it reach the caller.
Task<bool> TrackFrame(std::optional<AnalyticsEvent> maybe) {
    if (!maybe) co_return Fail("analyticsEvent is null");
    AnalyticsEvent event = std::move(*maybe);
    if (!event.metadata) event.metadata = AnalyticsMetadata{};
    // Matters for events handed directly to TrackEventAsync; the generic path has already set the
    // version.
    if (event.gameVersion.empty()) event.gameVersion = AnalyticsService::AppVersion();
    Log::Info(" Sending event: " + event.eventName + ", stageId=" + std::to_string(event.stageId) +
              ", roomId=" + std::to_string(event.roomId));
    Log::Info(" ENTER event=" + event.eventName + " stageId=" + std::to_string(event.stageId) +
              " roomId=" + std::to_string(event.roomId) +
              (event.shareTarget && !event.shareTarget->empty() ? " shareTarget=" + *event.shareTarget : std::string()));
    // Asked before the hub is touched, so while the cloud is unavailable nothing tries to connect.
    if (!Nakama::NakamaController::ShouldAttemptNakamaCloud()) co_return Fail("Nakama cloud is not available");
    std::exception_ptr failure;
    try {
        auto send = SendFrame(std::move(event));
        // Awaited inside the try because an error in SendFrame surfaces at the co_await; returning
        // the task itself would carry it past the catch.
        co_return co_await send;
    } catch (...) {
        failure = std::current_exception();
    }
    // These texts remain if what was thrown is not a std::exception.
    std::string type = "exception", message = "unknown error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // Gives the dynamic type of the exception, since e is a reference to a polymorphic class;
        // how the name is spelled depends on the compiler.
        type = typeid(e).name();
        message = e.what();
    } catch (...) {
    }
    Log::Error(" Exception type=" + type + " message=" + message + "\n" + type + ": " + message);
    co_return Fail(message);
}

}  // namespace

// Prefers the registered instance and falls back to a host found in the scene. The pointer is
// borrowed and may be null, so callers test it and fetch it again after a wait.
Nakama::NakamaController* AnalyticsTrackEventService::ResolveHub() {
    if (auto* hub = Nakama::NakamaController::Instance()) return hub;
    if (auto* host = Platform::SceneObject::FindObjectOfType<Nakama::NakamaControllerHost>()) return &host->Hub();
    return nullptr;
}

bool AnalyticsTrackEventService::IsHubReady(const Nakama::NakamaController* hub) {
    // The null test comes first, so callers may pass the result of ResolveHub unchecked. A true
    // result means the session can be dereferenced.
    return hub && hub->IsConnected() && hub->Client() && hub->Session();
}

Task<bool> AnalyticsTrackEventService::TrackEventAsync(std::optional<AnalyticsEvent> analyticsEvent) {
    return TrackFrame(std::move(analyticsEvent));
}

bool AnalyticsTrackEventService::TryParseSuccessResponse(const std::string& payload, std::string& error,
                                                         std::int32_t& eventCount, std::int32_t& storySharedCount) {
    error.clear();
    // The outputs are reset first, so each failure below leaves both counts at 0, and an empty
    // error goes with success.
    eventCount = storySharedCount = 0;
    if (Core::Util::IsBlank(payload)) {
        error = "empty RPC response payload";
        return false;
    }
    AnalyticsTrackEventResponse response;
    try {
        const auto j = nlohmann::json::parse(payload);
        if (!j.is_object()) {
            error = "invalid JSON response";
            return false;
        }
        // A missing or null field keeps the default of the response type.
        // {"success":true,"eventCount":7,"storySharedCount":2} yields true with 7 and 2, while a
        // success of "yes" throws on its type and is reported as an invalid JSON response.
        if (j.contains("success") && !j["success"].is_null()) response.success = j["success"].get<bool>();
        if (j.contains("eventCount") && !j["eventCount"].is_null())
            response.eventCount = j["eventCount"].get<std::int32_t>();
        if (j.contains("storySharedCount") && !j["storySharedCount"].is_null())
            response.storySharedCount = j["storySharedCount"].get<std::int32_t>();
    } catch (const std::exception& e) {
        error = std::string("invalid JSON response: ") + e.what();
        return false;
    }
    // A well-formed refusal is a failure as well, and its counts are not handed out.
    if (!response.success) {
        error = "server returned success=false";
        return false;
    }
    eventCount = response.eventCount;
    storySharedCount = response.storySharedCount;
    return true;
}

// ---------------------------------------------------------------- the static front

std::string AnalyticsService::AppVersion() { return HomeDesign::Controllers::Loading::LoadingController::AppVersion(); }

Task<bool> AnalyticsService::TrackEventAsync(AnalyticsEvent analyticsEvent) {
    return TrackEventService.TrackEventAsync(std::move(analyticsEvent));
}

Task<bool> AnalyticsService::TrackGenericEventAsync(const std::string& eventName, const std::string& shareTarget,
                                                    std::int32_t stageId, std::int32_t roomId,
                                                    std::optional<AnalyticsMetadata> metadata) {
    AnalyticsEvent event;
    event.eventName = eventName;
    // An empty target stays unset, which ToJson writes as null, not as an empty string.
    if (!shareTarget.empty()) event.shareTarget = shareTarget;
    event.stageId = stageId;
    event.roomId = roomId;
    event.gameVersion = AppVersion();
    event.metadata = metadata ? std::move(metadata) : AnalyticsMetadata{};
    return TrackEventService.TrackEventAsync(std::move(event));
}

Task<bool> AnalyticsService::TrackStorySharedAsync(const std::string& shareTarget, std::int32_t stageId,
                                                   std::int32_t roomId, std::optional<AnalyticsMetadata> metadata) {
    AnalyticsMetadata meta = metadata ? std::move(*metadata) : AnalyticsMetadata{};
    // The event is still sent; the mark lets its reader tell it from one with a real stage and
    // room. It replaces an entry of the same name from the caller.
    if (stageId == 0 || roomId == 0) meta["invalidContext"] = "true";
    return TrackGenericEventAsync("story_shared", shareTarget, stageId, roomId, std::move(meta));
}

Task<bool> AnalyticsService::TrackStorySharedAsync(const std::string& shareTarget) {
    // The context is read at the moment of the call, so a later stage change does not alter this
    // event. With stage 5 and room 2 it equals passing 5 and 2 by hand.
    const auto [stage, room] = AnalyticsContext::Current();
    return TrackStorySharedAsync(shareTarget, stage, room);
}

// Clears both static stores together, so neither the context nor the last outcome leaks from one
// test into the next; the hub and its connection are not touched.
void ResetAnalyticsForTests() {
    AnalyticsContext::ResetForTests();
    AnalyticsDebugState::ResetForTests();
}

}  // namespace Quillmoor::Analytics
