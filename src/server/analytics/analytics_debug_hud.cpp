/*
 * Draws a panel on each frame while it is visible and turns its buttons into analytics sends and
 * checks. Update flips the visibility and either hides the panel or calls Draw, which reads
 * AnalyticsDebugState and AnalyticsContext, stores the edited values in the fields and starts the
 * work. The sends are not awaited by Draw, so their results come back through AnalyticsDebugState
 * and show on a later frame.
 */
#include "server/analytics/analytics_debug_hud.h"

#include <charconv>

#include "platform/scene/scene_object.h"
#include "platform/text/utf8.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/immediate_panel.h"
#include "server/analytics/analytics_debug_utils.h"
#include "server/analytics/analytics_service.h"

namespace Quillmoor::Analytics {

using Platform::Task;
using Log = AnalyticsDebugLogger;

namespace {

// Counts UTF-16 units while cutting, so a pair is never split.
std::string CutUnits(const std::string& text, std::size_t maximum, bool& cut) {
    const std::size_t at = Platform::Utf8PrefixWithinUtf16Units(text, maximum);
    cut = at < text.size();
    return text.substr(0, at);
}

}  // namespace

// Defined here, not in the header, because the header only forward-declares ImmediatePanel and the
// unique_ptr needs the complete type to delete it.
AnalyticsDebugHUD::AnalyticsDebugHUD() = default;
AnalyticsDebugHUD::~AnalyticsDebugHUD() = default;

void AnalyticsDebugHUD::AutoCreate() {
#if defined(QUILLMOOR_DEV_BUILD)
    // A repeated call keeps the existing panel; once OnDestroy has cleared _instance, a call
    // builds a new one.
    if (_instance) return;
    auto& object = Platform::SceneObject::Create(ObjectName);
    Platform::DontDestroyOnLoad(object);
    Platform::UI::EnsureRectTransform(object);
    auto& canvas = object.AddComponent<Platform::UI::Canvas>();
    canvas.SetSortingOrder(32000);
    object.AddComponent<Platform::UI::GraphicRaycaster>();
    _instance = &object.AddComponent<AnalyticsDebugHUD>();
#endif
}

// The maximum counts UTF-16 units and leaves out the dots: "abcdef" with 4 gives "abcd...", with 6
// it comes back unchanged, and with 0 it gives "...". A negative maximum means no limit.
std::string AnalyticsDebugHUD::Truncate(const std::string& text, std::int32_t maximum) {
    if (text.empty() || maximum < 0) return text;
    bool cut = false;
    std::string head = CutUnits(text, static_cast<std::size_t>(maximum), cut);
    return cut ? head + "..." : text;
}

// Takes the typed text only if all of it parses as a 32-bit number: "12" gives 12, while "", "12a"
// and "99999999999" keep the old value. Without a panel the value passes through, so a call before
// the first Draw changes nothing.
std::int32_t AnalyticsDebugHUD::IntField(const std::string& label, std::int32_t value) {
    if (!_panel) return value;
    const std::string typed = _panel->TextField(label, std::to_string(value));
    std::int32_t parsed = 0;
    const char* end = typed.data() + typed.size();
    const auto [ptr, ec] = std::from_chars(typed.data(), end, parsed);
    return ec == std::errc() && ptr == end && !typed.empty() ? parsed : value;
}

std::string AnalyticsDebugHUD::TextField(const std::string& label, const std::string& text) {
    if (!_panel) return text;
    return _panel->TextField(label, text);
}

void AnalyticsDebugHUD::Update() {
    if (Platform::Input::GetKeyDown(ToggleKey)) _visible = !_visible;
    if (!_visible) {
        // The panel is made by the first Draw, so it may not exist yet while the HUD is hidden.
        if (_panel) _panel->Hide();
        return;
    }
    Draw();
}

void AnalyticsDebugHUD::Draw() {
    if (!_panel) _panel = std::make_unique<Platform::UI::ImmediatePanel>(sceneObject());
    auto& p = *_panel;
    p.Begin({12, 12, 420, 520}, {20, 20, 404, 504}, "Analytics Debug HUD (F7)");
    const auto [stage, room] = AnalyticsContext::Current();
    p.Label("Context: stageId=" + std::to_string(stage) + " roomId=" + std::to_string(room));
    // The flag is also false before the first send and while one is waiting for its reply, hence
    // the "none" beside FAIL.
    p.Label(std::string("Last RPC: ") + (AnalyticsDebugState::LastRpcSuccess ? "SUCCESS" : "FAIL / none"));
    p.Label("Last event: " +
            (AnalyticsDebugState::LastEventName.empty() ? std::string("(none)") : AnalyticsDebugState::LastEventName));
    if (!AnalyticsDebugState::LastError.empty()) p.Label("Error: " + AnalyticsDebugState::LastError);
    if (!AnalyticsDebugState::LastPayload.empty())
        p.Label("Payload: " + Truncate(AnalyticsDebugState::LastPayload, ShownUnits));
    if (!AnalyticsDebugState::LastResponse.empty())
        p.Label("Response: " + Truncate(AnalyticsDebugState::LastResponse, ShownUnits));
    p.Space(8);
    // The edited values are stored before the buttons are tested, so a click sends what this
    // frame's fields returned.
    _stageId = IntField("Stage Id", _stageId);
    _roomId = IntField("Room Id", _roomId);
    _shareTarget = TextField("Share Target", _shareTarget);
    _genericEventName = TextField("Generic Event", _genericEventName);
    if (p.Button("Send Story Shared Event")) SendStoryShared("runtime_hud");
    if (p.Button("Send Generic Event")) SendGeneric("runtime_hud");
    // The tasks of both checks are dropped here; what they find goes to the device log, not to the
    // panel.
    if (p.Button("Check Nakama Connection")) AnalyticsDebugUtils::CheckNakamaConnectionAsync();
    if (p.Button("Print Verification Checklist")) AnalyticsDebugUtils::PrintChecklistAsync(true);
    p.End();
}

void AnalyticsDebugHUD::OnDestroy() {
    _panel.reset();
    // Only the registered instance clears the pointer, so destroying another copy of the component
    // leaves it intact.
    if (_instance == this) _instance = nullptr;
}

void AnalyticsDebugHUD::SendStoryShared(const std::string& source) {
    SendStorySharedFrame(source, _shareTarget, _stageId, _roomId);
}

void AnalyticsDebugHUD::SendGeneric(const std::string& source) {
    SendGenericFrame(source, _genericEventName, _shareTarget, _stageId, _roomId);
}

// The strings are taken by value because the coroutine frame must own them: the caller's source is
// a temporary, and the fields may be edited or destroyed while the send is waiting.
Task<void> AnalyticsDebugHUD::SendStorySharedFrame(std::string source, std::string target, std::int32_t stage,
                                                   std::int32_t room) {
    Log::Debug("HUD sending story_shared source=" + source);
    // The debugSource entry marks the event as one sent from this panel. A stage or room of 0 is
    // still sent, with an invalidContext entry added by TrackStorySharedAsync.
    auto send = AnalyticsService::TrackStorySharedAsync(target, stage, room, AnalyticsMetadata{{"debugSource", source}});
    const bool ok = co_await send;
    Log::Debug(ok ? "HUD story_shared completed." : "HUD story_shared failed.");
}

Task<void> AnalyticsDebugHUD::SendGenericFrame(std::string source, std::string name, std::string target,
                                               std::int32_t stage, std::int32_t room) {
    Log::Debug("HUD sending generic event=" + name + " source=" + source);
    // The target is optional here: an empty share target goes out as a JSON null.
    auto send = AnalyticsService::TrackGenericEventAsync(name, target, stage, room,
                                                         AnalyticsMetadata{{"debugSource", source}});
    const bool ok = co_await send;
    Log::Debug(ok ? "HUD generic event completed." : "HUD generic event failed.");
}

}  // namespace Quillmoor::Analytics
