#pragma once
// The generic live-op event form shared with the legacy protocol: an event's data, the player's
// run of it, and its status rule. Nothing in the game creates one yet; the home game's challenge
// events are ruled by the challenge module.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "legacy_net/messages.h"
#include "platform/time/date_time.h"

namespace Quillmoor::Core::AssetStreaming {
class AssetLoader;
}
namespace Quillmoor::Profile {
class PlayerProfile;
}

namespace Quillmoor::HomeDesign {
struct ChallengeEventData;
}

namespace Quillmoor::HomeDesign::LiveOps {

using common::LiveOps::LiveOpEventData;

enum class LiveOpStatus { Success = 0, Expired = 1, InProgress = 2, NotEligible = 3, Playable = 4 };

struct LiveOpEventState {
    std::int64_t Id = 0;
    Platform::DateTime ExpirationDate = Platform::DateTime::MaxValue();
    Platform::DateTime CompletedDate = Platform::DateTime::MinValue();
    bool IsDone = false;
    bool IsStarted = false;
};

// Id, name, content key and dates of the record; its level window as "Min" and "Max".
LiveOpEventData MakeLiveOpEventData(const ChallengeEventData& event);
std::int32_t ReadInt(const LiveOpEventData& data, const std::string& key);
float ReadFloat(const LiveOpEventData& data, const std::string& key);
std::optional<std::string> ReadString(const LiveOpEventData& data, const std::string& key);

class LiveOpEvent {
public:
    LiveOpEvent(LiveOpEventData data, Core::AssetStreaming::AssetLoader* loader);
    virtual ~LiveOpEvent() = default;

    virtual bool IsPlayerEligible() const = 0;

    std::string Name() const { return Data.Name.value_or(""); }
    std::int64_t Id() const { return Data.Id; }
    std::string AssetsKey() const { return Data.AssetsKey.value_or(""); }
    std::int64_t DownloadSize() const { return Data.DownloadSize; }
    void SetDownloadSize(std::int64_t size) { Data.DownloadSize = size; }
    Platform::DateTime GetExpirationDate() const;
    const LiveOpEventData& GetData() const { return Data; }
    const LiveOpEventState& GetState() const { return State; }
    void SetState(LiveOpEventState state) { State = state; }

    bool IsActive() const;
    bool InEventDateRange(Platform::DateTime now) const;
    bool CanStart() const;
    void Start();
    void Finish();
    LiveOpStatus GetStatus() const;

    LiveOpEventData Data;
    LiveOpEventState State;

protected:
    Core::AssetStreaming::AssetLoader* _assetLoader = nullptr;
};

class HomeDesignChallengeEvent : public LiveOpEvent {
public:
    static constexpr const char* TutorialStepTag = "TutorialStepStarted";
    HomeDesignChallengeEvent(LiveOpEventData data, Core::AssetStreaming::AssetLoader* loader,
                             std::shared_ptr<Profile::PlayerProfile> profile);
    bool IsPlayerEligible() const override;

private:
    std::shared_ptr<Profile::PlayerProfile> _profile;
    std::int32_t _tutorialStep = 0;
};

}  // namespace Quillmoor::HomeDesign::LiveOps
