#pragma once
// PlayerActivityTelemetry: what the player does (sessions, levels, tutorials, decoration, matches,
// chat) goes to the game server in small numbered batches through "player_analytics_batch_v1".
// Record queues an event in memory (at most 96; more are dropped); a flush packs up to 24 into a
// batch, stores it under the player's account until the server answers {"success":true}, and
// resends the stored text unchanged until then, so batches are acknowledged in sequence order and
// survive restarts. A batch the server refuses (a 4xx, or {"success":false,"error":...}) is
// dropped with one warning; after network errors and 5xx the wait before the next send doubles.
// Batches are numbered per account within a stream id kept in the preferences.
// Telemetry never connects by itself: without a connected hub it retries every 5 s.
// It also keeps the start-up milestones (seconds since launch), which are sent nowhere.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/component.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Analytics {

class PlayerActivityTelemetry : public Platform::Component {
public:
    static constexpr const char* ObjectName = "PlayerActivityTelemetry";
    static constexpr const char* RpcId = "player_analytics_batch_v1";
    static constexpr std::size_t MaxQueuedEvents = 96;
    static constexpr std::size_t MaxBatchEvents = 24;
    static constexpr std::size_t MaxLevelIdUnits = 96;  // UTF-16 units
    static constexpr double RetrySeconds = 5.0;
    static constexpr double FlushIntervalSeconds = 60.0;
    static constexpr double MaxRetrySeconds = 960.0;

    struct Event {
        std::string type;
        std::string levelId;  // empty: none
    };

    // Once after the first scene: the persistent object and its component (a second call does nothing).
    static void Install();
    static PlayerActivityTelemetry* Instance() { return _instance; }
    static void Record(const std::string& type, const std::optional<std::string>& levelId = std::nullopt);
    // The first mark of each name wins.
    static void MarkStartup(const std::string& milestone);
    static inline std::map<std::string, float> Milestones;
    static void ResetForTests();

    // Starts a flush and returns at once.
    void Flush();
    std::string Pref(const std::string& suffix) const;

    // A level id cut to 96 UTF-16 units (95 when the 96th would split a pair).
    static std::string CutLevelId(const std::string& levelId);
    static std::string NewStreamId();
    // The batch text: compact, keys "streamId", "sequence", "events"; a heartbeat when `events` is empty.
    static std::string BatchJson(const std::string& streamId, std::int32_t sequence, const std::deque<Event>& events);

    // Drops the queued events (another account signed in).
    void ClearQueue() { _events.clear(); }
    std::size_t QueuedCount() const { return _events.size(); }
    const std::deque<Event>& Queued() const { return _events; }
    const std::optional<std::string>& PendingBatch() const { return _pending; }
    const std::optional<std::string>& User() const { return _user; }
    const std::string& Stream() const { return _stream; }
    std::int32_t Sequence() const { return _sequence; }
    bool IsSending() const { return _sending; }
    double NextFlush() const { return _nextFlush; }

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    struct Life {
        PlayerActivityTelemetry* self;
    };
    enum class Outcome { Acknowledged, Refused, Retry };
    static Platform::Task<void> FlushFrame(std::shared_ptr<Life> life);
    static Outcome ReadReply(const std::string& reply, std::string& refusal);
    void Settle(Outcome outcome, const std::string& refusal);
    static double Now();
    void Append(const std::string& type, const std::optional<std::string>& levelId);

    static inline PlayerActivityTelemetry* _instance = nullptr;
    std::shared_ptr<Life> _life = std::make_shared<Life>(Life{this});
    std::deque<Event> _events;
    std::optional<std::string> _user;
    std::string _stream;
    std::optional<std::string> _pending;
    std::int32_t _sequence = 0;
    bool _sending = false;
    bool _paused = false;
    double _nextFlush = 0;
    int _failures = 0;  // failed sends of the pending batch in a row
};

}  // namespace Quillmoor::Analytics
