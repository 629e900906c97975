/*
 * Declares three flat records of the home game with their starting values. A caller hands a
 * visitor to VisitFields, which calls it for the members in ascending position, and the visitor
 * does the actual reading or writing. Nothing here checks the values, so ranges are up to the code
 * that uses them.
 */
#pragma once
// The home game's saved records that the profile carries: decoration spots, dialogue blocks and
// challenge events. The home game owns their meaning; their stored layout is fixed here.

#include <cstdint>
#include <optional>
#include <string>

namespace Quillmoor::HomeDesign {

struct ActionSetState {
    bool IsPurchased = false;
    // A stored 0 and a missing member look the same after reading.
    std::int32_t AppliedIndex = 0;
    std::optional<std::string> Name;
    bool IsLuxuryPurchased = false;
    bool HasLuxuryVariant = false;

    // The quoted names are the JSON keys, so a C++ member can be renamed as long as its string and
    // number stay.
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "IsPurchased", s.IsPurchased);
        v(1, "AppliedIndex", s.AppliedIndex);
        v(2, "Name", s.Name);
        v(3, "IsLuxuryPurchased", s.IsLuxuryPurchased);
        v(4, "HasLuxuryVariant", s.HasLuxuryVariant);
    }
};

struct DlgBlockState {
    bool IsBlockViewed = false;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "IsBlockViewed", s.IsBlockViewed);
    }
};

// Field names keep their stored spelling ("Minuite").
struct ChallengeEventDataSaveable {
    std::int64_t Id = 0;
    std::optional<std::string> Name;
    // Start and end are kept as separate calendar parts. The defaults give month 0 and day 0,
    // which is no valid date, so check before building a time from them.
    std::int32_t InitiateMinuite = 0;
    std::int32_t InitiateHour = 0;
    std::int32_t InitiateDay = 0;
    std::int32_t InitiateMonth = 0;
    std::int32_t InitiateYear = 0;
    bool IsFixedEvent = false;
    std::int32_t ExpirationMinuite = 0;
    std::int32_t ExpirationHour = 0;
    std::int32_t ExpirationDay = 0;
    std::int32_t ExpirationMonth = 0;
    std::int32_t ExpirationYear = 0;
    // The maximum comes before the minimum, here and in positions 13 and 14.
    std::int32_t MaxMatch3Level = 0;
    std::int32_t MinMatch3Level = 0;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Id", s.Id);
        v(1, "Name", s.Name);
        v(2, "InitiateMinuite", s.InitiateMinuite);
        v(3, "InitiateHour", s.InitiateHour);
        v(4, "InitiateDay", s.InitiateDay);
        v(5, "InitiateMonth", s.InitiateMonth);
        v(6, "InitiateYear", s.InitiateYear);
        v(7, "IsFixedEvent", s.IsFixedEvent);
        v(8, "ExpirationMinuite", s.ExpirationMinuite);
        v(9, "ExpirationHour", s.ExpirationHour);
        v(10, "ExpirationDay", s.ExpirationDay);
        v(11, "ExpirationMonth", s.ExpirationMonth);
        v(12, "ExpirationYear", s.ExpirationYear);
        v(13, "MaxMatch3Level", s.MaxMatch3Level);
        v(14, "MinMatch3Level", s.MinMatch3Level);
    }
};

}  // namespace Quillmoor::HomeDesign
