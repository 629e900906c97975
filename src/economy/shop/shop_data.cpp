#include "economy/shop/shop_data.h"

#include "core/app/game_time.h"
#include "economy/shop/shop_json.h"

#include <algorithm>

namespace Quillmoor::Profile {

using Platform::DateTime;
using Platform::TimeSpan;

// The availability test itself reads the player's profile and lives with the profile's records.

TimeSpan ShopOfferData::GetExpiryTime() const {
    const DateTime now = Timers::GameTime::Now();
    switch (OfferType) {
        case ShopOfferType::Fixed:
        case ShopOfferType::TimeBased: return _expireTime - now;
        case ShopOfferType::Weekend: return WeekendTimeLeft(now);
    }
    return TimeSpan();
}

TimeSpan ShopOfferData::WeekendTimeLeft(DateTime from) const {
    int k = 0;
    if (ActiveDaysOfTheWeek) {
        // At most a week ahead: an offer active on every day would otherwise count forever.
        for (int d = 1; d <= 7; ++d) {
            auto day = from.AddDays(d).DayOfWeek();
            if (std::find(ActiveDaysOfTheWeek->begin(), ActiveDaysOfTheWeek->end(), day) == ActiveDaysOfTheWeek->end())
                break;
            ++k;
        }
    }
    const DateTime nextMidnight = from.Date().AddDays(1);
    return (nextMidnight - from) + TimeSpan::FromDays(k);
}

}  // namespace Quillmoor::Profile

namespace Quillmoor::Payment {

ShopData ShopDataFromJson(const nlohmann::ordered_json& json) {
    ShopData out;
    ShopJson::ReadRecord(json, out);
    return out;
}

nlohmann::ordered_json ToJson(const ShopData& data) { return ShopJson::WriteRecord(data); }

}  // namespace Quillmoor::Payment
