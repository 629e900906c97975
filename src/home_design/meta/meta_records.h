#pragma once
// The progress record a room (scene record) or an event keeps from its first opening: when it was
// unlocked and the player's facts at that moment.

#include <cstdint>

#include "platform/time/date_time.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::MetaRecords {

template <typename Record>
void StampUnlock(Record& r, const Platform::DateTime& time) {
    r.UnlockedAtMinute = time.Minute();
    r.UnlockedAtHour = time.Hour();
    r.UnlockedAtDay = time.Day();
    r.UnlockedAtMonth = time.Month();
    r.UnlockedAtYear = time.Year();
}

// A new record unlocked `now`, entered at campaign level `level`.
template <typename Record>
Record Unlocked(Profile::PlayerProfileV3& p, std::int32_t level, const Platform::DateTime& now) {
    Record made;
    StampUnlock(made, now);
    made.CurrentMatch3LevelAtUnlock = level;
    made.CurrentMatch3LvAtEnter = level;
    made.CurrentPlayerSessionCounAtUnlock = p.EnsureIntVariable("TotalSessionCount");
    made.CurrentPlayerSessionLengthAtUnlock = p.EnsureIntVariable("TotalSessionsLengthMinute");
    made.TotalTriesAtUnlock = p.EnsureIntVariable("NumberOfMatch3Retries");
    made.NumberOfFurnituresPlaced = p.EnsureIntVariable("FurniturePlacedCount");
    return made;
}

}  // namespace Quillmoor::HomeDesign::MetaRecords
