/*
 * Reads the server's messages for the player and shows them one at a time in a single popup.
 * MessageGate passes a payload to ApplyMessagePayload, ParseResponse turns it into a typed reply,
 * and ApplyMessages rebuilds the active list and the queue from it. ShowMessageHead opens the
 * popup for the front of the queue with Dismiss as its OK callback, and Dismiss removes that
 * message and opens the next. A blocked message is not removed: it holds the queue and blocks
 * play. All steps share one static MessageState.
 */
#include "server/gates/player_message_service.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "core/util/text.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "server/hub/game_server_config.h"
#include "server/gates/gate_popups.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_debug_log.h"
#include "server/gates/startup_gate.h"

namespace Quillmoor::Nakama {

using Platform::PlayerPrefs;
using Platform::Task;
using OrderedJson = nlohmann::ordered_json;  // an object of messages is read in member order

namespace {

struct MessageState {
    PlayerMessageService::CheckState state = PlayerMessageService::CheckState::Pending;
    bool blocking = false;
    // The messages of the latest applied reply that have a title or a body; they stay listed after
    // being dismissed.
    std::vector<PlayerMessageData> active;
    // What still waits for OK. The message on screen stays at the front until it is dismissed.
    std::deque<PlayerMessageData> queue;
    Platform::Ref<PlayerMessagePopup> popup;
    bool presented = false;
    // True while the head is on screen; PresentBlockingUiOnce and PresentNonBlockingIfNeeded then
    // do nothing.
    bool visible = false;
    // Part of every shown-once key, so one player's dismissals do not hide messages from another
    // player on the same device.
    std::string userId;
    std::string unavailableReason;
};

MessageState& MessageS() {
    static MessageState s;
    return s;
}

bool IsBlank(std::string_view text) { return Config::TrimText(text).empty(); }

// Accepts more than a JSON boolean: a non-zero integer and the text "true" in any case also count.
// So 1 gives true, while "1", 1.0 and null give false.
bool ReadBool(const OrderedJson& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>() != 0;
    if (it->is_string()) return Core::Util::EqualsIgnoreCase(it->get<std::string>(), "true");
    return false;
}

std::string ReadText(const OrderedJson& o, const char* name) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // A value that is not a string is kept as its JSON text: a createdAt of 1742502600 becomes the
    // string "1742502600".
    return it->dump();
}

std::optional<PlayerMessageData> ReadMessage(const OrderedJson& j) {
    if (!j.is_object()) return std::nullopt;
    PlayerMessageData m;
    m.type = ReadText(j, "type");
    m.title = ReadText(j, "title");
    m.message = ReadText(j, "message");
    m.showOnce = ReadBool(j, "showOnce");
    m.createdAt = ReadText(j, "createdAt");
    m.expireAt = ReadText(j, "expireAt");
    m.action = ReadText(j, "action");
    return m;
}

std::vector<std::optional<PlayerMessageData>> ReadList(const OrderedJson& o) {
    std::vector<std::optional<PlayerMessageData>> out;
    auto it = o.find("messages");
    if (it == o.end() || it->is_null()) return out;
    if (it->is_array()) {
        // An entry that is not an object becomes an empty optional here, and ApplyMessages skips
        // it.
        for (const auto& e : *it) out.push_back(ReadMessage(e));
    } else if (it->is_object()) {
        // The messages may also come as the members of an object: {"a":{...},"b":{...}} gives a
        // and then b, without their keys.
        for (const auto& [key, value] : it->items())
            if (value.is_object()) out.push_back(ReadMessage(value));
    }
    return out;
}

void ShowMessageHead();

// With A and B queued and neither of them blocked, OK on A removes it and opens B; OK on B empties
// the queue, and the flags at the end are cleared.
void Dismiss(const PlayerMessageData& message) {
    auto& s = MessageS();
    if (message.IsBlockedType()) {
        // A blocking message never goes away during the run.
        s.blocking = true;
        // The message is not popped, so the same head opens again at once. ShowMessageHead sets
        // visible back to true.
        s.visible = false;
        ShowMessageHead();
        return;
    }
    if (message.showOnce) {
        // Marked on OK and not on showing, so a message still open when the game quits is shown
        // again next time.
        PlayerPrefs::SetInt(PlayerMessageService::ShownPrefKey(s.userId, message), 1);
        PlayerPrefs::Save();
    }
    if (!s.queue.empty()) s.queue.pop_front();
    if (!s.queue.empty()) {
        s.visible = false;
        ShowMessageHead();
        return;
    }
    s.presented = false;
    s.visible = false;
    s.blocking = false;
}

void ShowMessageHead() {
    auto& s = MessageS();
    if (s.queue.empty()) return;
    if (!s.popup) s.popup = &PlayerMessagePopupRuntimeUi::Create(nullptr);
    // A copy, and the callback below holds its own: Dismiss pops the queue entry, so a reference
    // to it would dangle.
    const PlayerMessageData head = s.queue.front();
    if (head.IsBlockedType()) s.presented = true;
    s.visible = true;
    s.popup->Show(head.DisplayTitle(), head.DisplayBody(), std::string(PlayerMessageService::OkLabel),
                  [head] { Dismiss(head); }, true);
}

// Starts from nothing for each reply, so a new answer replaces messages not yet shown and can also
// lift an earlier block. The popup is hidden first because the message on it may no longer be in
// the queue.
void ApplyMessages(const PlayerMessageCheckResponse& reply) {
    auto& s = MessageS();
    s.active.clear();
    s.queue.clear();
    s.blocking = false;
    s.presented = false;
    s.visible = false;
    if (PlayerMessagePopup* popup = s.popup.Get()) popup->Hide();
    bool blocking = false;
    // Whether anything blocks must be known before the queue is filled, since a blocked message
    // may come last in the list.
    for (const auto& m : reply.messages) {
        if (!m || (IsBlank(m->title) && IsBlank(m->message))) continue;
        s.active.push_back(*m);
        blocking = blocking || m->IsBlockedType();
    }
    s.blocking = blocking;
    // For a plain A, a blocked B and a plain C, the active list holds all three but the queue only
    // B, and the log reads count=3 blocking=True queued=1. Without B, both A and C are queued,
    // unless one is a shown-once message already marked with 1.
    for (const auto& m : s.active) {
        if (blocking) {
            if (m.IsBlockedType()) s.queue.push_back(m);
        } else if (!m.showOnce || PlayerPrefs::GetInt(PlayerMessageService::ShownPrefKey(s.userId, m), 0) != 1) {
            s.queue.push_back(m);
        }
    }
    // An empty list is an answer too: the state becomes Ready even when nothing is queued.
    s.state = PlayerMessageService::CheckState::Ready;
    NakamaDebugLog::Info("PlayerMessages: count=" + std::to_string(s.active.size()) +
                         " blocking=" + (blocking ? "True" : "False") + " queued=" + std::to_string(s.queue.size()));
    if (blocking)
        PlayerMessageService::PresentBlockingUiOnce();
    else
        PlayerMessageService::PresentNonBlockingIfNeeded();
}

void ApplyMessagePayload(const std::string& payload) {
    if (IsBlank(payload)) {
        PlayerMessageService::MarkUnavailable("empty RPC payload");
        return;
    }
    NakamaDebugLog::Info("PlayerMessages: RPC payload=" + payload);
    auto reply = PlayerMessageService::ParseResponse(payload);
    if (!reply) {
        PlayerMessageService::MarkUnavailable("invalid RPC response: " + payload);
        return;
    }
    if (!reply->success) {
        // The server's own error text wins; the payload is quoted only when the reply carries
        // none.
        PlayerMessageService::MarkUnavailable(reply->error.value_or("invalid RPC response: " + payload));
        return;
    }
    ApplyMessages(*reply);
}

class MessageGate final : public StartupGate {
public:
    MessageGate() : StartupGate(PlayerMessageService::RpcCheck) {}

protected:
    bool IsPending() const override { return MessageS().state == PlayerMessageService::CheckState::Pending; }
    void ApplyPayload(const std::string& payload) override { ApplyMessagePayload(payload); }
    void MarkUnavailable(const std::string& reason) override { PlayerMessageService::MarkUnavailable(reason); }
    // An ask that waited for a running check makes its own unless that one got an answer.
    bool SettledAfterWaiting() const override { return MessageS().state == PlayerMessageService::CheckState::Ready; }
    // ApplyMessages looks up shown-once keys with this id and Dismiss writes them with it, so it
    // has to be in place before a reply is applied.
    void OnCheckStarting(const PN::Session& session) override { MessageS().userId = session.UserId(); }
};

MessageGate& MessageGateInstance() {
    static MessageGate gate;
    return gate;
}

}  // namespace

bool PlayerMessageData::IsBlockedType() const { return Core::Util::EqualsIgnoreCase(type, "blocked"); }
std::string PlayerMessageData::DisplayTitle() const { return IsBlank(title) ? "Message" : title; }

PlayerMessageService::CheckState PlayerMessageService::State() { return MessageS().state; }
bool PlayerMessageService::IsBlockingGameplay() { return MessageS().blocking; }
// Still true while the last message is on screen, because a message leaves the queue on OK and not
// when it opens.
bool PlayerMessageService::IsAwaitingDismiss() { return !MessageS().queue.empty(); }
const std::string& PlayerMessageService::UnavailableReason() { return MessageS().unavailableReason; }
const std::vector<PlayerMessageData>& PlayerMessageService::ActiveMessages() { return MessageS().active; }
std::size_t PlayerMessageService::QueuedCount() { return MessageS().queue.size(); }
PlayerMessagePopup* PlayerMessageService::Popup() { return MessageS().popup.Get(); }

void PlayerMessageService::EnsureResolvedForStartup() { MessageGateInstance().EnsureResolvedForStartup(); }

Task<void> PlayerMessageService::RefreshAfterConnectAsync(NakamaController& hub) {
    return MessageGateInstance().RefreshAfterConnectAsync(hub);
}

void PlayerMessageService::MarkUnavailable(const std::string& reason) {
    auto& s = MessageS();
    // While a message blocks, a failed check changes nothing, neither state nor reason. Without a
    // block, messages queued from an earlier reply stay queued.
    if (s.blocking) return;
    s.state = CheckState::Unavailable;
    s.blocking = false;
    s.unavailableReason = reason;
    NakamaDebugLog::Info((IsBenignReason(reason) ? "PlayerMessages: unavailable — " : "PlayerMessages: check failed — ") +
                         reason);
}

// MarkUnavailable uses this for the log wording alone: a blank reason, or one containing "skipped"
// or "no network" in any case, is logged as unavailable, and other reasons as a failed check.
bool PlayerMessageService::IsBenignReason(std::string_view reason) {
    if (IsBlank(reason)) return true;
    for (std::string_view part : {"ShouldAttemptNakamaCloud", "skipped", "reachability", "no network"})
        if (Core::Util::ContainsIgnoreCase(reason, part)) return true;
    return false;
}

void PlayerMessageService::PresentBlockingUiOnce() {
    if (MessageS().blocking && !MessageS().visible) ShowMessageHead();
}

// Does not look at visible, so it shows the head again even if it is already open.
void PlayerMessageService::ShowBlockingUiIfNeeded() {
    if (MessageS().blocking) ShowMessageHead();
}

void PlayerMessageService::PresentNonBlockingIfNeeded() {
    auto& s = MessageS();
    // A block goes first: ordinary messages are not opened while one stands.
    if (!s.blocking && !s.queue.empty() && !s.visible) ShowMessageHead();
}

std::optional<PlayerMessageCheckResponse> PlayerMessageService::ParseResponse(std::string_view payload) {
    const std::string text = Config::TrimText(payload);
    if (text.empty()) return std::nullopt;
    try {
        OrderedJson top = OrderedJson::parse(text);
        // One extra layer is unwrapped, no more: text that decodes to text again fails the object
        // test below. Bad JSON in either parse throws and ends in the catch, so callers get an
        // empty result and no exception.
        if (top.is_string()) top = OrderedJson::parse(top.get<std::string>());  // a reply encoded twice
        if (!top.is_object()) return std::nullopt;
        PlayerMessageCheckResponse r;
        // {"messages":[]} counts as a success although it has no success member.
        r.success = ReadBool(top, "success") || top.contains("messages");
        if (auto it = top.find("error"); it != top.end() && !it->is_null()) r.error = ReadText(top, "error");
        r.messages = ReadList(top);
        return r;
    } catch (const std::exception& e) {
        NakamaDebugLog::Warn("PlayerMessages: parse error " + std::string(e.what()) + " payload=" + std::string(payload));
        return std::nullopt;
    }
}

// The 32-bit FNV-1a hash, written out because the result goes into saved keys and std::hash need
// not give the same value in another run or build. The bytes are read as unsigned char: a signed
// char would sign-extend bytes above 127 and change the result.
std::int32_t PlayerMessageService::StableHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    // Values from 2147483648 up become negative: empty text gives 2166136261, which is returned as
    // -2128831035.
    return static_cast<std::int32_t>(h);
}

// The key is saved on the device. If the prefix, the hash or DedupeKey changes, old marks are no
// longer found and shown-once messages appear again.
std::string PlayerMessageService::ShownPrefKey(const std::string& userId, const PlayerMessageData& message) {
    return std::string(ShownPrefPrefix) + userId + "_" + std::to_string(StableHash(message.DedupeKey()));
}

// Leaves the shown-once marks in PlayerPrefs, so a test that dismisses such a message has to
// delete its mark itself.
void PlayerMessageService::ResetForTests() {
    auto& s = MessageS();
    if (PlayerMessagePopup* popup = s.popup.Get()) Platform::DestroyImmediate(popup->sceneObject());
    s = {};
    MessageGateInstance().Reset();
}

}  // namespace Quillmoor::Nakama
