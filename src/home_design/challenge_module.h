#pragma once
// The home game's timed challenge events: the authored records, and the context module that
// decides from the player's saved variables and the game clock what state each event is in.
// Every status query may write the profile (state texts, counters, statistics records); the
// module keeps no timer. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/di/module.h"
#include "home_design/dialogue/dialogue_data.h"
#include "platform/time/date_time.h"
#include "profile/home_saved_records.h"
#include "profile/profile_data_packs.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
struct ProfileEventData;
}  // namespace Quillmoor::Profile
namespace Quillmoor::Core::AssetStreaming {
class AssetLoader;
}

namespace Quillmoor::HomeDesign {

struct ChallengeEventData {
    static constexpr const char* RecordsFolder = "ChallengeEventData";

    std::int64_t Id = 0;
    std::optional<std::string> Name;
    std::optional<std::string> AssetsKey;
    std::shared_ptr<DialogueSystem::SceneDialogueData> AnnounceDialogue;
    std::int32_t InitiateMinuite = 0, InitiateHour = 0, InitiateDay = 0, InitiateMonth = 0, InitiateYear = 0;
    bool IsFixedEvent = false;
    std::int32_t ExpirationMinuite = 0, ExpirationHour = 0, ExpirationDay = 0, ExpirationMonth = 0,
                 ExpirationYear = 0;
    std::int64_t DownloadSize = -1;
    std::int32_t MaxMatch3Level = 0, MinMatch3Level = 0;

    // Built from the stored fields (seconds 0, taken as UTC), cached until a field changes.
    Platform::DateTime InitiateDate() const;
    Platform::DateTime ExpirationDate() const;
    // Both dates exist in the calendar (no month 13, no 30 February).
    bool HasValidDates() const;

    void Init(const ChallengeEventDataSaveable& saved);
    ChallengeEventDataSaveable ToSaveable() const;

    // One record; nullptr with the reason when its dates are impossible or it is malformed.
    static std::shared_ptr<ChallengeEventData> FromJson(const nlohmann::ordered_json& json,
                                                        std::string* error);
    // Every record of the built-in folder "ChallengeEventData"; refused ones are logged and skipped.
    static std::vector<std::shared_ptr<ChallengeEventData>> LoadBuiltIn();

private:
    mutable Platform::DateTime _initateDate;
    mutable Platform::DateTime _expirationDate;
};

// ChallengeState is the profile's (profile/profile_data_packs.h): the packs count events by it.
const char* ToString(ChallengeState state);

class ChallengeModule : public Core::DI::Module, public IChallengeStatusSource {
public:
    std::string ToString() const override { return "ChallengeModule"; }
    void OnRegister(Core::DI::IContext& context) override;

    std::vector<std::shared_ptr<ChallengeEventData>> challengeEvents;

    // The state of one event by itself; may write the profile and the fixed-event flag.
    ChallengeState GetChallengeState(const ChallengeEventData& event, Profile::PlayerProfileV3* profile);
    // The state with the one-event-at-a-time rule, keeping the event's statistics record in step.
    virtual ChallengeState GetStatus(const ChallengeEventData& event, Profile::PlayerProfileV3* profile);
    void TriggerEventExpired(Profile::PlayerProfileV3* profile, const ChallengeEventData& event);
    bool IsEventActiveForPlayer(const ChallengeEventData& event, Profile::PlayerProfileV3* profile);
    bool IsAnyChallengeAvailable(Profile::PlayerProfileV3* profile);
    std::shared_ptr<ChallengeEventData> GetAvailableChallenge(Profile::PlayerProfileV3* profile);

    bool IsEventActive() const { return _isEventActive; }
    void SetIsEventActive(bool value) { _isEventActive = value; }
    bool IsFixedEventActive() const { return _isFixedEventActive; }

    // The built-in events, then saved copies unknown to them, then a new saved copy for each event
    // without one. Saved copies with impossible dates are logged and left out.
    void FillEventList(std::vector<std::shared_ptr<ChallengeEventData>> builtIn,
                       Profile::PlayerProfileV3* profile);

    std::vector<ChallengeState> ChallengeStatuses(const Profile::PlayerProfileV3& profile) override;

    Core::AssetStreaming::AssetLoader* assetLoader() const { return _assetLoader.get(); }

private:
    ChallengeState Fixed(const ChallengeEventData& e, Profile::PlayerProfileV3& p);
    ChallengeState NonFixed(const ChallengeEventData& e, Profile::PlayerProfileV3& p);
    ChallengeState ReopenRule(const ChallengeEventData& e, Profile::PlayerProfileV3& p);

    std::shared_ptr<Core::AssetStreaming::AssetLoader> _assetLoader;
    bool _isFixedEventActive = false;
    bool _isEventActive = false;
};

namespace ChallengeKeys {
// "challenge:" + name: the state text and a fixed event's entry time.
std::string Key(const std::string& name);
// "challenge:" + name + "_Exp": the end of a paid reopen.
std::string ReopenKey(const std::string& name);
}  // namespace ChallengeKeys

}  // namespace Quillmoor::HomeDesign
