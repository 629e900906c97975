// The statistics packs built from the held profile.

#include "profile_test_support.h"

#include "core/di/context.h"
#include "profile/profile_data_packs.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Profile::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;

// Builds the statistics packs from a module's profile and checks their fields and their JSON form.
// The fake supplies a fixed list of challenge states; it is put into a context, and the module
// registered with that context passes the states on to the pack. The other figures come from the
// profile's counters, times, purchases and wallet. The fixture resets static state after each
// test, since the advertising id source is set through a static function.
class FakeChallenges : public Core::DI::Module, public HomeDesign::IChallengeStatusSource {
public:
    std::vector<HomeDesign::ChallengeState> ChallengeStatuses(const PlayerProfileV3&) override { return states; }
    std::vector<HomeDesign::ChallengeState> states;
};

class ProfileDataPacksTest : public ProfileTestBase {
protected:
    // Without the reset, the advertising id source set by one test would still answer in the next.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        ProfileTestBase::TearDown();
    }
};

TEST_F(ProfileDataPacksTest, NewProfileGivesZerosAndLevelOne) {
    ProfileModule m(Env());
    EXPECT_FALSE(ProfileDataPack(m).Id);  // no profile: the defaults
    auto p = m.Create();
    ProfileDataPack pack(m);
    EXPECT_EQ(pack.Id, "device-1");
    EXPECT_EQ(pack.CurrentMatch3Level, 1);
    EXPECT_EQ(pack.CurrentAppVersion, "2.4.1");
    EXPECT_EQ(pack.CreatedOnAppVersion, "2.4.1");
    // The server times have nothing to report for a profile that was just created, while the local
    // login time below is already filled.
    for (int v : {pack.FirstServerOpenOnDay, pack.FirstServerOpenOnMonth, pack.FirstServerOpenOnYear,
                  pack.FirstServerOpenOnHour, pack.FirstServerOpenOnMinute, pack.LastLoginServerMinute,
                  pack.LastLoginHourServer, pack.LastLoginDayServer, pack.LastLoginMonthServer, pack.LastLoginYearServer})
        EXPECT_EQ(v, 0);
    // 10:00 UTC is 13:30 at the pinned +03:30.
    EXPECT_EQ(pack.LastLoginHour, 13);
    EXPECT_EQ(pack.LastLoginMinute, 30);
    EXPECT_EQ(pack.Wallet, p->Wallet);  // the same object
    // The zone-named ad counters and the retries counter were added to the profile.
    for (const char* k : {"MainPage", "Match3Start", "Match3Finish", "Match3Lose", "CurrentMatch3Retries"})
        EXPECT_TRUE(p->IntVariables->count(k)) << k;
}

TEST_F(ProfileDataPacksTest, CountsPurchasesTimesAndChallenges) {
    PackDefaults::SetAdvertisingIdSource([] { return std::string("adid-9"); });
    Core::DI::Context context(nullptr);
    auto challenges = std::make_shared<FakeChallenges>();
    using S = HomeDesign::ChallengeState;
    // Started counts the challenge in progress, the expired one and the two completed ones, which
    // makes 4. Available and NotAttended are left out.
    challenges->states = {S::InProgress, S::Expired, S::Completed, S::Completed, S::Available, S::NotAttended};
    context.AddInstance(challenges);
    ProfileModule m(Env());
    m.OnRegister(context);
    auto p = m.Create();
    p->ProfilePurchaseDatas->push_back(ProfilePurchaseData{});
    p->ProfilePurchaseDatas->back()->PricePayed = 100;
    // An empty slot counts as a purchase but adds no amount: three entries, and 100 + 250 = 350.
    p->ProfilePurchaseDatas->push_back(std::nullopt);
    p->ProfilePurchaseDatas->push_back(ProfilePurchaseData{});
    p->ProfilePurchaseDatas->back()->PricePayed = 250;
    (*p->TimeVariable)["JoinTime"] = DateTime(2023, 12, 31, 22, 0, 0, DateTimeKind::Utc);
    (*p->TimeVariable)["ServerJoinTime"] = DateTime(2024, 1, 2, 3, 4, 0, DateTimeKind::Utc);
    (*p->IntVariables)["TotalEarnedGemByPlaying"] = 33;
    (*p->IntVariables)["Match3Lose"] = 4;
    (*p->IntVariables)["NumberOfMatch3Retries"] = 6;
    (*p->StringVariables)["InstallSource"] = std::string("organic");
    p->State->LastMatch3LevelWon = 20;

    ProfileDataPack pack(m);
    EXPECT_EQ(pack.TotalPurchaseCount, 3);
    EXPECT_EQ(pack.TotalPurchaseAmount, 350);
    EXPECT_EQ(pack.CreatedOnYear, 2024);  // 22:00 UTC on New Year's Eve is 01:30 local
    EXPECT_EQ(pack.CreatedOnHour, 1);
    EXPECT_EQ(pack.FirstServerOpenOnHour, 3);  // as stored, not converted
    EXPECT_EQ(pack.TotalGemsEarnedByPlaying, 33);
    // The counter named "Match3Lose" holds watched ads. The number of losses comes from
    // "NumberOfMatch3Retries", which fills two fields of the pack, so both read 6.
    EXPECT_EQ(pack.AdsWatchedMatch3Lose, 4);
    EXPECT_EQ(pack.Match3LoseCount, 6);
    EXPECT_EQ(pack.NumberOfMatch3Retries, 6);
    EXPECT_EQ(pack.TrackerName, "organic");
    // The current level is the one after the last level won: 20 gives 21.
    EXPECT_EQ(pack.CurrentMatch3Level, 21);
    EXPECT_EQ(pack.TotalChallengesStarted, 4);
    EXPECT_EQ(pack.TotalEventsExpired, 1);
    EXPECT_EQ(pack.TotalEventsFinished, 2);
    EXPECT_EQ(pack.AID, "adid-9");

    auto json = PackToJson(pack);
    // Pins the number of top-level keys, so adding or dropping a field of the pack has to be
    // matched here.
    EXPECT_EQ(json.size(), 82u);
    EXPECT_EQ(json.begin().key(), "Id");
    EXPECT_TRUE(json.contains("FurniturePlacedChomeount"));
    EXPECT_EQ(json["Wallet"]["_currencyObjects"].size(), 13u);
    ProfilePurchaseDataPack purchases;
    // Built without a module, the pack still asks the advertising id source. Its missing id is
    // written as an empty string and its purchases as an empty list, neither as null.
    EXPECT_EQ(PackToJson(purchases).dump(), R"({"ID":"","AID":"adid-9","ProfilePurchaseDatas":[]})");
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
