/*
 * Queues player events in memory and sends them to the server one batch at a time. Record passes
 * an event to Append; Update, pausing and quitting start FlushFrame, which turns queued events
 * into a stored batch, awaits the RPC and lets ReadReply and Settle decide whether that batch is
 * dropped or sent again. At most one batch is pending, and new events wait in the queue behind it.
 * The coroutine reaches the component through the shared Life record, because the component can be
 * destroyed while a reply is awaited.
 */
#include "server/analytics/player_activity_telemetry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/logging/game_log.h"
#include "platform/device/device.h"
#include "platform/nakama/errors.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_object.h"
#include "platform/text/utf8.h"
#include "platform/time/time.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Analytics {

using Platform::PlayerPrefs;
using Platform::Task;

namespace {

// The replace handler turns invalid UTF-8 into U+FFFD; with the default strict handler dump would
// throw on such text.
void AppendJsonString(std::string& out, const std::string& text) {
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ---------------------------------------------------------------- statics

void PlayerActivityTelemetry::Install() {
    if (_instance) return;
    auto& object = Platform::SceneObject::Create(ObjectName);
    Platform::DontDestroyOnLoad(object);
    _instance = &object.AddComponent<PlayerActivityTelemetry>();
    MarkStartup("telemetry_ready");
}

// Events recorded before Install or after the component is destroyed are silently discarded.
void PlayerActivityTelemetry::Record(const std::string& type, const std::optional<std::string>& levelId) {
    if (_instance) _instance->Append(type, levelId);
}

void PlayerActivityTelemetry::Append(const std::string& type, const std::optional<std::string>& levelId) {
    // A full queue drops the newest event, session_start and session_end included.
    if (_events.size() >= MaxQueuedEvents) return;
    auto& event = _events.emplace_back();
    event.type = type;
    if (levelId && !levelId->empty()) event.levelId = CutLevelId(*levelId);
}

void PlayerActivityTelemetry::MarkStartup(const std::string& milestone) {
    if (Milestones.count(milestone)) return;
    const auto seconds = static_cast<float>(Platform::Time::realtimeSinceStartup());
    Milestones[milestone] = seconds;
#if defined(QUILLMOOR_DEV_BUILD)
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    Tolme::Logging::GameLog::Debug(Tolme::Logging::LogCategory::Loading, "PlayerActivityTelemetry",
                                   "[StartupTiming] " + milestone + ": " + text + "s since launch");
#endif
}

void PlayerActivityTelemetry::ResetForTests() {
    Milestones.clear();
    // Must come before _instance is cleared, since Life is reached through it. A send still in
    // flight then finds no component when it resumes.
    if (_instance) _instance->_life->self = nullptr;
    _instance = nullptr;
}

std::string PlayerActivityTelemetry::CutLevelId(const std::string& levelId) {
    // A pair that would straddle the limit goes whole.
    return levelId.substr(0, Platform::Utf8PrefixWithinUtf16Units(levelId, MaxLevelIdUnits));
}

// Dashes go and letters become lower case, so a piece like "3F2A-9B" turns into "3f2a9b".
std::string PlayerActivityTelemetry::NewStreamId() {
    std::string id;
    for (char c : Platform::NewRandomUuid())
        if (c != '-') id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

// Writing the text by hand fixes the key order; a default nlohmann::json object would sort the
// keys. Stream "ab", sequence 3 and no events give
// {"streamId":"ab","sequence":3,"events":[{"type":"heartbeat"}]}.
std::string PlayerActivityTelemetry::BatchJson(const std::string& streamId, std::int32_t sequence,
                                               const std::deque<Event>& events) {
    std::string out = "{\"streamId\":";
    AppendJsonString(out, streamId);
    out += ",\"sequence\":" + std::to_string(sequence) + ",\"events\":[";
    if (events.empty()) out += "{\"type\":\"heartbeat\"}";
    bool first = true;
    for (const auto& e : events) {
        if (!first) out += ',';
        first = false;
        out += "{\"type\":";
        AppendJsonString(out, e.type);
        if (!e.levelId.empty()) {
            out += ",\"levelId\":";
            AppendJsonString(out, e.levelId);
        }
        out += '}';
    }
    out += "]}";
    return out;
}

// ---------------------------------------------------------------- the component

double PlayerActivityTelemetry::Now() { return Platform::Time::unscaledTime(); }

// Depends on _user, so it must be set before a key is built: user "u7" and suffix "stream" give
// "telemetry.v1.u7.stream".
std::string PlayerActivityTelemetry::Pref(const std::string& suffix) const {
    return "telemetry.v1." + _user.value_or(std::string()) + "." + suffix;
}

// _nextFlush starts at 0, so the first unpaused frame already tries to flush.
void PlayerActivityTelemetry::Update() {
    if (!_paused && !_sending && Now() >= _nextFlush) Flush();
}

void PlayerActivityTelemetry::OnApplicationPause(bool paused) {
    if (paused) {
        _paused = true;
        // Queued before Flush so that a newly built batch can carry it. If a batch is already
        // pending, that one is resent and this event waits.
        Append("session_end", std::nullopt);
        Flush();
    } else {
        _paused = false;
        Append("session_start", std::nullopt);
        // Makes the next Update flush at once, cutting short any retry wait.
        _nextFlush = Now();
    }
}

void PlayerActivityTelemetry::OnApplicationQuit() {
    Append("session_end", std::nullopt);
    Flush();
}

void PlayerActivityTelemetry::OnDestroy() {
    _life->self = nullptr;
    if (_instance == this) _instance = nullptr;
}

void PlayerActivityTelemetry::Flush() { FlushFrame(_life); }

// Static, with its own shared_ptr copy, so the frame keeps Life alive even when the component is
// gone.
Task<void> PlayerActivityTelemetry::FlushFrame(std::shared_ptr<Life> life) {
    auto* self = life->self;
    if (!self || self->_sending) co_return;
    auto* hub = Nakama::NakamaController::Instance();
    if (!hub || !hub->Client() || !hub->Session() || !hub->IsConnected()) {
        self->_nextFlush = Now() + RetrySeconds;
        co_return;
    }
    const std::string user = hub->Session()->UserId();
    if (self->_user != user) {
        // On the first sign-in _user is empty and events recorded earlier are kept for that
        // account. On a switch they are cleared, while the old account's pending batch stays in
        // the preferences under its own key.
        if (self->_user) self->ClearQueue();
        self->_user = user;
        self->_stream = PlayerPrefs::GetString(self->Pref("stream"));
        if (self->_stream.empty()) {
            self->_stream = NewStreamId();
            PlayerPrefs::SetString(self->Pref("stream"), self->_stream);
        }
        self->_sequence = PlayerPrefs::GetInt(self->Pref("sequence"), 0);
        std::string pending = PlayerPrefs::GetString(self->Pref("pending"));
        self->_pending = pending.empty() ? std::nullopt : std::optional<std::string>(std::move(pending));
        self->Append("session_start", std::nullopt);
        MarkStartup("authenticated_telemetry_available");
    }
    // New events are packed only when nothing is pending. With 30 queued, this batch takes 24 and
    // the next one 6.
    if (!self->_pending) {
        std::deque<Event> batch;
        while (!self->_events.empty() && batch.size() < MaxBatchEvents) {
            batch.push_back(std::move(self->_events.front()));
            self->_events.pop_front();
        }
        // A new account starts from 0, so its first batch is number 1.
        ++self->_sequence;
        self->_pending = BatchJson(self->_stream, self->_sequence, batch);
        // Number and text are stored before the send. If the game stops midway, the next launch
        // resends the same text and does not reuse its number for other events.
        PlayerPrefs::SetInt(self->Pref("sequence"), self->_sequence);
        PlayerPrefs::SetString(self->Pref("pending"), *self->_pending);
        PlayerPrefs::Save();
    }
    // Set before the first suspension, so further Flush calls return early while this one waits.
    self->_sending = true;
    self->_nextFlush = Now() + FlushIntervalSeconds;
    const auto client = hub->Client();
    const auto session = *hub->Session();
    // Copied because _pending belongs to the component, which may not outlive the await.
    const std::string payload = *self->_pending;
    // Retry is the starting value, so an exception that decides nothing keeps the batch.
    Outcome outcome = Outcome::Retry;
    std::string refusal;
    try {
        auto call = client->RpcAsync(session, RpcId, payload);
        const auto reply = co_await call;
        outcome = ReadReply(reply.payload, refusal);
    } catch (const Platform::Nakama::ApiError& e) {
        // A 4xx other than an expired session or a rate limit refuses this batch for good.
        const long status = e.Status();
        // For example 400 drops the batch, while 401, 429 and 500 leave it pending.
        if (status >= 400 && status < 500 && status != 401 && status != 408 && status != 429) {
            outcome = Outcome::Refused;
            refusal = "HTTP " + std::to_string(status);
        }
    } catch (const std::exception&) {
        // Network errors and timeouts: the batch stays pending and goes again.
    }
    // The pointer taken before the await may dangle, so it is read again from Life. The user check
    // keeps the outcome away from another account's batch.
    self = life->self;
    if (self && self->_user == user) self->Settle(outcome, refusal);
    // Cleared even when Settle was skipped; otherwise no later flush would start.
    if (auto* s = life->self) s->_sending = false;
}

namespace {
std::string SequenceOf(const std::string& batch) {
    const auto j = nlohmann::json::parse(batch, nullptr, false);
    return j.is_object() && j.contains("sequence") ? j["sequence"].dump() : std::string("?");
}
}  // namespace

// Only a boolean success counts. False with a text error means Refused; false without one, or a
// reply that is not valid JSON, means Retry.
PlayerActivityTelemetry::Outcome PlayerActivityTelemetry::ReadReply(const std::string& reply, std::string& refusal) {
    try {
        const auto j = nlohmann::json::parse(reply);
        if (!j.is_object() || !j.contains("success") || !j["success"].is_boolean()) return Outcome::Retry;
        if (j["success"].get<bool>()) return Outcome::Acknowledged;
        // The server names what is wrong with a batch it will never take.
        if (j.contains("error") && j["error"].is_string()) {
            refusal = j["error"].get<std::string>();
            return Outcome::Refused;
        }
    } catch (const std::exception&) {
    }
    return Outcome::Retry;
}

void PlayerActivityTelemetry::Settle(Outcome outcome, const std::string& refusal) {
    if (outcome == Outcome::Retry) {
        // Each failure in a row doubles the wait after the attempt, up to MaxRetrySeconds.
        ++_failures;
        // Waits run 60, 120, 240, 480 and 960 s; the sixth failure would give 1920 and is capped
        // at 960. The inner min bounds the exponent.
        const double wait = std::min(MaxRetrySeconds, FlushIntervalSeconds * std::pow(2.0, std::min(_failures - 1, 8)));
        _nextFlush = Now() + wait;
        return;
    }
    if (outcome == Outcome::Refused) {
        // Reads the number out of _pending, so it must run before the reset below.
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Analytics, "PlayerActivityTelemetry",
                                         "The server refused telemetry batch " + SequenceOf(*_pending) + " (" +
                                             refusal + "); it is dropped.");
    }
    // Acknowledged and refused batches both end here. _nextFlush keeps the value set when the send
    // began, 60 s after that moment.
    _failures = 0;
    _pending.reset();
    PlayerPrefs::DeleteKey(Pref("pending"));
    PlayerPrefs::Save();
}

}  // namespace Quillmoor::Analytics
