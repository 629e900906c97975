/*
 * Turns the server's access reply into one of four states and, for a restricted account, into a
 * popup. AccessGate passes payloads and failures from the start-up gate to ApplyAccessPayload and
 * MarkUnavailable, which write the one static AccessState that the public getters read. Applying a
 * restriction does not open the popup: a caller does that afterwards with PresentBlockingUiOnce or
 * ShowBlockingUiIfNeeded.
 */
#include "server/gates/game_access_service.h"

#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "server/hub/game_server_config.h"
#include "server/gates/gate_popups.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_debug_log.h"
#include "server/gates/startup_gate.h"

namespace Quillmoor::Nakama {

using Platform::DateTime;
using Platform::Task;
using Json = nlohmann::json;

namespace {

struct AccessState {
    GameAccessService::CheckState state = GameAccessService::CheckState::Pending;
    std::optional<DateTime> blockedUntil;
    std::string reason;
    std::string unavailableReason;
    // True from the first showing of the popup until an allowance or a test reset, even after the
    // player has closed it.
    bool presented = false;
    Platform::Ref<GameAccessPopup> popup;
};

AccessState& AccessS() {
    static AccessState s;
    return s;
}

// Strict about the type: a missing member, null, 1 or the string "true" reads as false.
bool BoolMember(const Json& o, const char* name) {
    auto it = o.find(name);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::string> TextMember(const Json& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void ApplyRestriction(const std::optional<std::string>& blockedUntil, const std::string& reason) {
    auto& s = AccessS();
    s.state = GameAccessService::CheckState::Restricted;
    s.reason = reason;
    // Missing text and unreadable text both end as no date, which BuildBlockingMessage words as a
    // permanent block. The log line below still prints unreadable text as it came.
    s.blockedUntil = GameAccessService::ParseBlockedUntil(blockedUntil.value_or(""));
    const std::string until = blockedUntil && !Config::TrimText(*blockedUntil).empty() ? *blockedUntil : "(permanent)";
    const std::string line = "GameAccess: user blocked. until=" + until + " reason=" + reason;
    NakamaDebugLog::Warn(line);
    Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Nakama, "GameAccessService", line);
}

// Also undoes an earlier restriction. Clearing presented lets PresentBlockingUiOnce open the popup
// again if a later reply restricts the account.
void ApplyAllowance() {
    auto& s = AccessS();
    s.state = GameAccessService::CheckState::Allowed;
    s.reason.clear();
    s.blockedUntil.reset();
    s.presented = false;
    if (GameAccessPopup* popup = s.popup.Get()) popup->Hide();
}

// Reads one reply; throws on a payload that is not JSON (its message becomes the reason).
void ApplyAccessPayload(const std::string& payload) {
    // Tested before parsing, because Json::parse throws on empty input and the reason would then
    // be a parser message.
    if (Config::TrimText(payload).empty()) {
        GameAccessService::MarkUnavailable("empty RPC payload");
        return;
    }
    const Json reply = Json::parse(payload);
    if (!reply.is_object()) {
        GameAccessService::MarkUnavailable("invalid RPC response");
        return;
    }
    if (!BoolMember(reply, "success")) {
        GameAccessService::MarkUnavailable(TextMember(reply, "error").value_or("invalid RPC response"));
        return;
    }
    // Both flags decide: blocked=true with allowed=true is an allowance, and so is a successful
    // reply that has neither member.
    if (BoolMember(reply, "blocked") && !BoolMember(reply, "allowed"))
        ApplyRestriction(TextMember(reply, "blockedUntil"), TextMember(reply, "reason").value_or(""));
    else
        ApplyAllowance();
}

class AccessGate final : public StartupGate {
public:
    AccessGate() : StartupGate(GameAccessService::RpcCheck) {}

protected:
    bool IsPending() const override { return AccessS().state == GameAccessService::CheckState::Pending; }
    void ApplyPayload(const std::string& payload) override { ApplyAccessPayload(payload); }
    void MarkUnavailable(const std::string& reason) override { GameAccessService::MarkUnavailable(reason); }
};

AccessGate& AccessGateInstance() {
    static AccessGate gate;
    return gate;
}

}  // namespace

GameAccessService::CheckState GameAccessService::State() { return AccessS().state; }
// The reference leads to the live static member, so a later reply changes what the caller sees
// through it; copy the value to keep it.
const std::optional<DateTime>& GameAccessService::BlockedUntilUtc() { return AccessS().blockedUntil; }
const std::string& GameAccessService::Reason() { return AccessS().reason; }
const std::string& GameAccessService::UnavailableReason() { return AccessS().unavailableReason; }
bool GameAccessService::IsBlockingUiPresented() { return AccessS().presented; }
GameAccessPopup* GameAccessService::Popup() { return AccessS().popup.Get(); }

void GameAccessService::EnsureResolvedForStartup() { AccessGateInstance().EnsureResolvedForStartup(); }

// An overlapping call waits for the running check; its result stands.
Task<void> GameAccessService::RefreshAfterConnectAsync(NakamaController& hub) {
    return AccessGateInstance().RefreshAfterConnectAsync(hub);
}

// Allowed can turn into Unavailable here. That changes nothing for play, since IsBlockingGameplay
// is true for Restricted alone.
void GameAccessService::MarkUnavailable(const std::string& reason) {
    auto& s = AccessS();
    if (s.state == CheckState::Restricted) return;  // a failure never lifts a restriction
    s.state = CheckState::Unavailable;
    s.unavailableReason = reason;
    const std::string line = "GameAccess: status unavailable — fail-open (" + reason +
                             "). Player is not blocked unless game_access_check returns blocked=true.";
    NakamaDebugLog::Info(line);
    Tolme::Logging::GameLog::Info(Tolme::Logging::LogCategory::Nakama, "GameAccessService", line);
}

void GameAccessService::PresentBlockingUiOnce() {
    if (AccessS().state == CheckState::Restricted && !AccessS().presented) ShowBlockingUiIfNeeded();
}

// Ignores presented, unlike PresentBlockingUiOnce, so it brings the popup back after Close. The
// popup is created on first need and then reused.
void GameAccessService::ShowBlockingUiIfNeeded() {
    auto& s = AccessS();
    if (s.state != CheckState::Restricted) return;
    if (!s.popup) s.popup = &GameAccessPopupRuntimeUi::Create(nullptr);
    s.presented = true;
    s.popup->Show(std::string(Title), BuildBlockingMessage(), std::string(CloseLabel));
}

std::string GameAccessService::BuildBlockingMessage() {
    const auto& until = AccessS().blockedUntil;
    if (!until) return std::string(PermanentText);
    std::string text(TemporaryText);
    // TemporaryText has to keep its {0}, whose length is the 3 here: without it find returns npos
    // and replace throws std::out_of_range. For 20:30 UTC on 20 March 2025, a player at UTC+2
    // reads 22:30.
    text.replace(text.find("{0}"), 3, until->ToLocalTime().ToString("dd MMMM yyyy - HH:mm"));
    return text;
}

std::optional<DateTime> GameAccessService::ParseBlockedUntil(std::string_view text) {
    const std::string t = Config::TrimText(text);
    if (t.empty()) return std::nullopt;
    // Text such as 03/20/2025 20:30:00 is not ISO and falls through to the second form, month
    // first, where it means 20:30 UTC.
    if (auto iso = DateTime::TryParseIsoToUtc(t, Platform::DateTimeKind::Utc)) return iso;
    // The invariant general form, taken as UTC.
    if (auto general = DateTime::TryParseExact(t, "MM/dd/yyyy HH:mm:ss"))
        return DateTime::SpecifyKind(*general, Platform::DateTimeKind::Utc);
    return std::nullopt;
}

// Sets the state alone; reason, date and popup keep their values. A test that sets Restricted on
// fresh state therefore gets the permanent text.
void GameAccessService::SetStateForTests(CheckState state) { AccessS().state = state; }

void GameAccessService::ResetForTests() {
    auto& s = AccessS();
    // The popup object has to go first, since the assignment below drops the reference through
    // which it is reached.
    if (GameAccessPopup* popup = s.popup.Get()) Platform::DestroyImmediate(popup->sceneObject());
    s = {};
    AccessGateInstance().Reset();
}

}  // namespace Quillmoor::Nakama
