#pragma once
// Stand-in of the home game's challenge events, as far as start-up needs them: the records, the
// context module that holds them, and the reconciliation of built-in and saved events.

#include "core/di/module.h"
#include "profile/home_saved_records.h"
#include "profile/profile_data_packs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign {

struct ChallengeEventData {
    static constexpr const char* RecordsFolder = "ChallengeEventData";

    std::int64_t Id = 0;
    std::optional<std::string> Name;
    std::int32_t InitiateMinuite = 0, InitiateHour = 0, InitiateDay = 0, InitiateMonth = 0, InitiateYear = 0;
    std::int32_t ExpirationMinuite = 0, ExpirationHour = 0, ExpirationDay = 0, ExpirationMonth = 0, ExpirationYear = 0;
    std::int32_t MaxMatch3Level = 0, MinMatch3Level = 0;
    bool IsFixedEvent = false;

    void Init(const ChallengeEventDataSaveable& saved);
    ChallengeEventDataSaveable ToSaveable() const;
    // Every record of the built-in folder "ChallengeEventData"; unreadable ones are skipped.
    static std::vector<std::shared_ptr<ChallengeEventData>> LoadBuiltIn();
};

// ChallengeState is the profile's (profile/profile_data_packs.h): the packs count events by it.

class ChallengeModule : public Core::DI::Module {
public:
    std::string ToString() const override { return "ChallengeModule"; }
    std::vector<std::shared_ptr<ChallengeEventData>> challengeEvents;

    // The event's state for this player. Until the event rules exist no event is offered.
    virtual ChallengeState GetStatus(const ChallengeEventData& event, const Profile::PlayerProfileV3* profile) const {
        (void)event;
        (void)profile;
        return ChallengeState::NotEligible;
    }
};

// Saved records without a built-in event come back as events; events without a saved record get one.
void ReconcileChallengeEvents(ChallengeModule& module, Profile::PlayerProfileV3* profile);

}  // namespace Quillmoor::HomeDesign
