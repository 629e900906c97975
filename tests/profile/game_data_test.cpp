// The game's tuning record and the shop offers' availability and time left.

#include "profile_test_support.h"

#include "platform/resources/resources.h"
#include "profile/game_data.h"
#include "profile/json_codec.h"

#include <gtest/gtest.h>

namespace Quillmoor::Profile::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DayOfWeek;
using Platform::TimeSpan;

// Checks the level cap and loading of the tuning record, then when a shop offer is available and
// how much time it has left. The offer tests set or advance the fixture's clock and ask the same
// offer again, so the answers depend on that clock and on the counters and start times held in the
// profile. IsOfferAvailable is asked before GetExpiryTime throughout. For a fixed offer that call
// also stores the start time, so the order of its checks matters.
class GameDataTest : public ProfileTestBase {};

TEST_F(GameDataTest, CampaignCap) {
    GameData data;
    EXPECT_EQ(data.MaxAvailableMatch3Level, 207);
    EXPECT_TRUE(data.IsMatch3LevelIndexAvailable(207));
    EXPECT_FALSE(data.IsMatch3LevelIndexAvailable(208));
    // The cap is itself a playable index: 207 is available and already counts as capped, while 206
    // is still below the cap.
    EXPECT_FALSE(data.IsMatch3CampaignCapped(206));
    EXPECT_TRUE(data.IsMatch3CampaignCapped(207));
    // Zero means no cap, so even index 100000 is available and the campaign never counts as
    // capped.
    data.MaxAvailableMatch3Level = 0;
    EXPECT_TRUE(data.IsMatch3LevelIndexAvailable(100000));
    EXPECT_FALSE(data.IsMatch3CampaignCapped(100000));
}

TEST_F(GameDataTest, BuiltInRecordLoadsOverTheDefaults) {
    // Load falls back to the defaults when a record is missing, as the last check of this test
    // shows. Without this assertion the check for 207 would also pass with no record at all.
    ASSERT_TRUE(Platform::Resources::RecordExists(GameData::DefaultRecordPath));
    GameData data = GameData::Load();
    EXPECT_EQ(data.StartingStage, "Stage_1");
    EXPECT_EQ(data.MaxAvailableMatch3Level, 207);
    EXPECT_EQ(data.Match3CampaignCapMessage, GameData::DefaultCampaignCapMessage());
    EXPECT_FLOAT_EQ(data.LevelBonusRatio, 1.5f);
    // A partial record keeps the defaults of what it leaves out.
    GameData partial = GameData::FromJson(nlohmann::ordered_json{{"MaximumEnergy", 8}});
    EXPECT_EQ(partial.MaximumEnergy, 8u);
    EXPECT_EQ(partial.EventReOpenPrice, 499u);
    EXPECT_EQ(GameData::Load("GameSetting/NoSuchRecord").MaxAvailableMatch3Level, 207);
}

TEST_F(GameDataTest, TimeBasedOfferBoundaries) {
    PlayerProfileV3 p;
    p.CheckForNull();
    ShopOfferData offer;
    offer.UniqueName = "Spring";
    offer.OfferType = ShopOfferType::TimeBased;
    offer.StartYear = 2024, offer.StartMonth = 3, offer.StartDay = 14, offer.StartHour = 10, offer.StartMin = 0;
    offer.ActiveHours = 2;
    // The window excludes its first instant and includes its last. With a start at 10:00 and two
    // active hours, 10:00 is too early, 12:00 still counts and one tick later the offer is gone.
    struct Case {
        TimeSpan sinceStart;
        bool available;
    } cases[] = {
        {TimeSpan::FromMinutes(-1), false}, {TimeSpan(), false},           {TimeSpan::FromMinutes(1), true},
        {TimeSpan::FromHours(2), true},     {TimeSpan::FromHours(2) + TimeSpan(1), false},
    };
    for (const auto& c : cases) {
        clock->SetUtcNow(DateTime(2024, 3, 14, 10, 0, 0, DateTimeKind::Utc) + c.sinceStart);
        EXPECT_EQ(offer.IsOfferAvailable(p, nullptr), c.available) << c.sinceStart.TotalSeconds();
    }
    clock->SetUtcNow(DateTime(2024, 3, 14, 11, 30, 0, DateTimeKind::Utc));
    ASSERT_TRUE(offer.IsOfferAvailable(p, nullptr));
    // The window ends at 12:00, so 30 minutes are left at 11:30.
    EXPECT_EQ(offer.GetExpiryTime(), TimeSpan::FromMinutes(30));
    (*p.IntVariables)["ShopOfferBought:Spring"] = 1;
    // A single recorded purchase ends the offer inside its window, unless MultiplePurchase is set.
    EXPECT_FALSE(offer.IsOfferAvailable(p, nullptr));
    offer.MultiplePurchase = true;
    EXPECT_TRUE(offer.IsOfferAvailable(p, nullptr));
}

TEST_F(GameDataTest, FixedOfferStartsOnFirstSightOfItsStage) {
    PlayerProfileV3 p;
    p.CheckForNull();
    (*p.IntVariables)["ShopOfferBought:Sofa"] = 1;
    ShopOfferData offer;
    offer.UniqueName = "Sofa";
    offer.OfferType = ShopOfferType::Fixed;
    offer.HomeLevelName = "Stage_2";
    offer.ActiveHours = 24;
    StageState other, own;
    other.Name = "Stage_1";
    own.Name = "Stage_2";
    // Neither a null stage nor another stage starts the offer. The check below uses count, since
    // operator[] would insert the very key it looks for.
    EXPECT_FALSE(offer.IsOfferAvailable(p, nullptr));
    EXPECT_FALSE(offer.IsOfferAvailable(p, &other));
    EXPECT_FALSE(p.TimeVariable->count("ShopOfferStarted:Sofa"));
    EXPECT_TRUE(offer.IsOfferAvailable(p, &own));  // first sight: bought before, still shown
    EXPECT_EQ((*p.TimeVariable)["ShopOfferStarted:Sofa"], clock->UtcNow());
    EXPECT_EQ(offer.GetExpiryTime(), TimeSpan::FromHours(24));
    EXPECT_FALSE(offer.IsOfferAvailable(p, &own));  // from then on the purchase counts
    // Lets the offer pass despite the recorded purchase, so the checks that follow depend on time
    // alone.
    offer.MultiplePurchase = true;
    clock->Advance(TimeSpan::FromHours(24));
    EXPECT_TRUE(offer.IsOfferAvailable(p, &own));
    // After exactly 24 hours the offer is still available with nothing left. One more tick closes
    // it.
    EXPECT_EQ(offer.GetExpiryTime(), TimeSpan());
    clock->Advance(TimeSpan(1));
    EXPECT_FALSE(offer.IsOfferAvailable(p, &own));
}

TEST_F(GameDataTest, WeekendOfferDaysAndTimeLeft) {
    PlayerProfileV3 p;
    p.CheckForNull();
    ShopOfferData offer;
    offer.UniqueName = "Weekend";
    offer.OfferType = ShopOfferType::Weekend;
    // 2024-03-14 is a Thursday.
    const DateTime thursday1800(2024, 3, 14, 18, 0, 0, DateTimeKind::Utc);
    // The time left runs to midnight, plus one day for each active day that follows without a gap.
    // At 18:00 on Thursday that is 6 hours, and an active Friday makes it 30. Saturday adds
    // nothing when Friday is missing. The count does not ask whether today is active, so Friday
    // alone also gives 30 hours while the offer is unavailable.
    struct Case {
        std::vector<DayOfWeek> days;
        DateTime now;
        bool available;
        TimeSpan left;
    } cases[] = {
        {{DayOfWeek::Thursday, DayOfWeek::Friday}, thursday1800, true, TimeSpan::FromHours(6) + TimeSpan::FromDays(1)},
        {{DayOfWeek::Thursday}, thursday1800, true, TimeSpan::FromHours(6)},
        {{DayOfWeek::Friday}, thursday1800, false, TimeSpan::FromHours(6) + TimeSpan::FromDays(1)},
        {{DayOfWeek::Thursday, DayOfWeek::Saturday}, thursday1800, true, TimeSpan::FromHours(6)},
        // Every day active: the count stops after a week instead of running forever.
        {{DayOfWeek::Sunday, DayOfWeek::Monday, DayOfWeek::Tuesday, DayOfWeek::Wednesday, DayOfWeek::Thursday,
          DayOfWeek::Friday, DayOfWeek::Saturday},
         thursday1800, true, TimeSpan::FromHours(6) + TimeSpan::FromDays(7)},
        {{}, thursday1800, false, TimeSpan::FromHours(6)},
    };
    for (const auto& c : cases) {
        offer.ActiveDaysOfTheWeek = c.days;
        clock->SetUtcNow(c.now);
        EXPECT_EQ(offer.IsOfferAvailable(p, nullptr), c.available) << c.days.size();
        EXPECT_EQ(offer.GetExpiryTime(), c.left) << c.days.size();
    }
    // A missing list of days behaves like an empty one: the offer is unavailable.
    offer.ActiveDaysOfTheWeek.reset();
    EXPECT_FALSE(offer.IsOfferAvailable(p, nullptr));
}

TEST_F(GameDataTest, OfferRecordsReadFromJson) {
    auto offer = JsonCodec::Json::parse(R"({"UniqueName":"W","OfferType":2,"ActiveDaysOfTheWeek":[4,5],
        "ShopOfferProduct":{"Price":49000},"ActiveHours":3})");
    ShopOfferData data;
    // Enum values are read from their numbers, so 4 and 5 become Thursday and Friday. The nested
    // product exists once its key has been read.
    JsonCodec::RecordFromJson(offer, data);
    EXPECT_EQ(data.OfferType, ShopOfferType::Weekend);
    EXPECT_EQ(*data.ActiveDaysOfTheWeek, (std::vector<DayOfWeek>{DayOfWeek::Thursday, DayOfWeek::Friday}));
    ASSERT_TRUE(data.ShopOfferProduct);
    EXPECT_EQ(data.ShopOfferProduct->Price, 49000u);
    EXPECT_EQ(data.ActiveHours, 3);
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
