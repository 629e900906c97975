// The shop's records inside the profile's records: an offer's product and a stage prize's
// earnings keep their JSON form (members by name) through a read and a write.

#include "profile/game_data.h"
#include "profile/json_codec.h"

#include <gtest/gtest.h>

namespace Quillmoor::Profile {
namespace {

using JsonCodec::Json;

// Reads JSON text into a record, looks at a few decoded fields, then writes the record back and
// compares the result with the parsed input. Because whole values are compared, a member that is
// dropped, added, renamed or changed from null fails the test.
TEST(ShopRecordsInProfile, OfferProductAndPrizeEarningsRoundTripUnchanged) {
    // Nulls, zeros and empty strings are spelled out because the written form includes them too.
    const Json offer = Json::parse(R"({"UniqueName":"W","OfferType":2,"MultiplePurchase":false,"HomeLevelName":null,
        "ShopOfferProduct":{"Name":"پیشنهاد","Sku":"offer_weekly","Price":90000,"UnDiscountedPrice":150000,
        "DiscountPercent":40,"ShopBtnImage":10,"Earnings":[{"CurrencyToGet":1,"AmountToGet":1000},
        {"CurrencyToGet":3,"AmountToGet":45}],"AdjustEvent":"","AdjustCurrency":"USD"},
        "ProductSpriteName":null,"CharacterSpriteName":null,"ActiveHours":0,"StartYear":0,"StartMonth":0,
        "StartDay":0,"StartHour":0,"StartMin":0,"ActiveDaysOfTheWeek":[4,5]})");
    ShopOfferData data;
    JsonCodec::RecordFromJson(offer, data);
    // ASSERT, since the following lines dereference the product.
    ASSERT_TRUE(data.ShopOfferProduct);
    EXPECT_EQ(data.ShopOfferProduct->Sku, "offer_weekly");
    // Enums are stored as numbers: 10 reads as bundle5 here, and currency 3 below as Energy.
    EXPECT_EQ(data.ShopOfferProduct->ShopBtnImage, Payment::ShopBtnImageName::bundle5);
    ASSERT_EQ(data.ShopOfferProduct->Earnings.size(), 2u);
    EXPECT_EQ(data.ShopOfferProduct->Earnings[1].CurrencyToGet, Economy::CurrencyName::Energy);
    EXPECT_EQ(JsonCodec::RecordToJson(data), offer);

    const Json prize = Json::parse(R"({"AfterDecorCount":3,"Earnings":[{"CurrencyToGet":0,"AmountToGet":150},
        {"CurrencyToGet":6,"AmountToGet":2}],"PrizeSprite":"art/home/icons/Stuff.svg"})");
    StageProgressPrizeData p;
    JsonCodec::RecordFromJson(prize, p);
    // Order matters in this comparison: currency 0 becomes Coin with 150, then 6 becomes
    // HammerPowerUp with 2.
    EXPECT_EQ(p.Earnings, (std::vector<Payment::ProductEarning>{{Economy::CurrencyName::Coin, 150},
                                                                 {Economy::CurrencyName::HammerPowerUp, 2}}));
    EXPECT_EQ(JsonCodec::RecordToJson(p), prize);

    // An offer without a product keeps none.
    ShopOfferData empty;
    // The other members are absent from this text, which must not make the read fail.
    JsonCodec::RecordFromJson(Json::parse(R"({"UniqueName":"X","ShopOfferProduct":null})"), empty);
    EXPECT_FALSE(empty.ShopOfferProduct);
}

}  // namespace
}  // namespace Quillmoor::Profile
