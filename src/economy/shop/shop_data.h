#pragma once
// The shop catalogue's records: the gem list, the bundles and the time-limited offers. The offer
// record belongs to the profile's records (its availability test, defined with the profile, reads
// and writes the player's profile); it is declared here so the catalogue can hold it, and its
// time-left rules, which need no profile, are defined here for the offers window.

#include "economy/shop/product.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Profile {

class PlayerProfileV3;
struct StageState;

enum class ShopOfferType : std::int32_t { Fixed = 0, TimeBased = 1, Weekend = 2 };

struct ShopOfferData {
    std::optional<std::string> UniqueName;
    ShopOfferType OfferType = ShopOfferType::Fixed;
    bool MultiplePurchase = false;
    std::optional<std::string> HomeLevelName;
    std::optional<Payment::Product> ShopOfferProduct;
    std::optional<std::string> ProductSpriteName;
    std::optional<std::string> CharacterSpriteName;
    std::int32_t ActiveHours = 0;
    std::int32_t StartYear = 0;
    std::int32_t StartMonth = 0;
    std::int32_t StartDay = 0;
    std::int32_t StartHour = 0;
    std::int32_t StartMin = 0;
    std::optional<std::vector<Platform::DayOfWeek>> ActiveDaysOfTheWeek;

    // May write the offer's first-seen time into the profile. `stage` is the current stage.
    bool IsOfferAvailable(PlayerProfileV3& profile, const StageState* stage);
    // Time left, as set by the last availability test (weekend offers: until the active run of
    // days ends, counted at most a week ahead).
    Platform::TimeSpan GetExpiryTime() const;
    // The weekend rule from `from`: to the next midnight, plus each following active day in a row.
    Platform::TimeSpan WeekendTimeLeft(Platform::DateTime from) const;

    Platform::DateTime ExpireTime() const { return _expireTime; }

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "UniqueName", s.UniqueName);
        v(1, "OfferType", s.OfferType);
        v(2, "MultiplePurchase", s.MultiplePurchase);
        v(3, "HomeLevelName", s.HomeLevelName);
        v(4, "ShopOfferProduct", s.ShopOfferProduct);
        v(5, "ProductSpriteName", s.ProductSpriteName);
        v(6, "CharacterSpriteName", s.CharacterSpriteName);
        v(7, "ActiveHours", s.ActiveHours);
        v(8, "StartYear", s.StartYear);
        v(9, "StartMonth", s.StartMonth);
        v(10, "StartDay", s.StartDay);
        v(11, "StartHour", s.StartHour);
        v(12, "StartMin", s.StartMin);
        v(13, "ActiveDaysOfTheWeek", s.ActiveDaysOfTheWeek);
    }

private:
    bool PurchaseCheck(const PlayerProfileV3& profile) const;
    Platform::DateTime _expireTime;
};

}  // namespace Quillmoor::Profile

namespace Quillmoor::Payment {

struct ShopData {
    std::vector<Product> NormalProducts;   // the gem list
    std::vector<Product> PackageProducts;  // the bundles
    std::vector<Profile::ShopOfferData> ShopOfferDatas;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "NormalProducts", s.NormalProducts);
        v(1, "PackageProducts", s.PackageProducts);
        v(2, "ShopOfferDatas", s.ShopOfferDatas);
    }
};

// Throws std::invalid_argument for a record that is not a catalogue.
ShopData ShopDataFromJson(const nlohmann::ordered_json& json);
nlohmann::ordered_json ToJson(const ShopData& data);

}  // namespace Quillmoor::Payment
