// The null repair, the upgrade chain, the luxury migration and the purchase record.

#include "profile_test_support.h"

#include <gtest/gtest.h>

namespace Quillmoor::Profile::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;

class ProfileRecordsTest : public ProfileTestBase {};

TEST_F(ProfileRecordsTest, RepairIsIdempotentOverDamagedProfiles) {
    struct Case {
        const char* what;
        std::function<void(PlayerProfileV3&)> damage;
    } cases[] = {
        {"nothing", [](PlayerProfileV3&) {}},
        {"everything none",
         [](PlayerProfileV3& p) {
             p.Wallet.reset();
             p.State.reset();
             p.servicesData.reset();
             p._stagesOpened.reset();
             p.IntVariables.reset();
             p.StringVariables.reset();
             p.TimeVariable.reset();
             p.ProfilePurchaseDatas.reset();
             p.ChallengeEventDataSaveables.reset();
             p.ProfileSceneDatas.reset();
             p.ProfileEventDatas.reset();
             p.ProfileLuxeryDatas.reset();
         }},
        {"counters lost", [](PlayerProfileV3& p) { p.IntVariables.reset(); }},
        {"some counters", [](PlayerProfileV3& p) { p.IntVariables->erase("AdsWatched"); }},
        {"wallet table lost", [](PlayerProfileV3& p) { p.Wallet->Currencies().reset(); }},
        {"luxury spot",
         [](PlayerProfileV3& p) {
             auto& spot = (*(*p.State->StageStates)["Stage_0"]->ActionStates)["Spot_1"];
             spot->AppliedIndex = 6;
             spot->IsLuxuryPurchased = true;
             (*(*p.State->StageStates)["Stage_0"]->ActionStates)["Spot_nil"] = std::nullopt;
             (*p.State->StageStates)["Stage_nil"] = std::nullopt;
         }},
        {"notification ids", [](PlayerProfileV3& p) { (*p.IntVariables)["LuxuryStartNotifID"] = 17; }},
    };
    for (const auto& c : cases) {
        auto p = MakeFilledProfile();
        c.damage(*p);
        p->CheckForNull();
        EXPECT_TRUE(p->IsValid()) << c.what;
        Bytes once = BytesOf(*p);
        std::string jsonOnce = ProfileSerializer::ToJson(*p);
        p->CheckForNull();
        EXPECT_EQ(BytesOf(*p), once) << c.what;
        EXPECT_EQ(ProfileSerializer::ToJson(*p), jsonOnce) << c.what;
        for (std::string_view name : Strings::AllIntVariables) EXPECT_TRUE(p->IntVariables->count(std::string(name))) << c.what;
        EXPECT_EQ(p->Wallet->Currencies()->size(), 13u) << c.what;
    }
}

TEST_F(ProfileRecordsTest, LostCountersDoNotTakeTextsAndTimesWithThem) {
    auto p = MakeFilledProfile();
    p->ProfileVersion = 0;
    p->IntVariables.reset();
    p->CheckForNull();
    EXPECT_EQ(p->ProfileVersion, 2);
    EXPECT_EQ(p->IntVariables->size(), 41u);
    EXPECT_EQ((*p->StringVariables)["PlayerDisplayName"], std::string("\u0628\u0627\u0632\u06cc\u06a9\u0646"));
    EXPECT_TRUE(p->TimeVariable->count("JoinTime"));
    // Version 2's own repair keeps them as well.
    PlayerProfileV2 v2;
    v2.IntVariables.reset();
    (*v2.StringVariables)["MarketName"] = std::string("Myket");
    v2.CheckForNull();
    EXPECT_EQ(v2.StringVariables->size(), 1u);
}

TEST_F(ProfileRecordsTest, LuxuryMigrationCapsVariantsAndCancelsReminders) {
    std::vector<std::int32_t> cancelled;
    LuxurySaveMigration::SetNotificationCanceller([&](std::int32_t id) { cancelled.push_back(id); });
    auto p = MakeFilledProfile();
    auto& spots = *(*p->State->StageStates)["Stage_0"]->ActionStates;
    spots["Spot_1"]->AppliedIndex = 5;
    spots["Spot_2"]->AppliedIndex = 2;
    spots["Spot_3"]->IsLuxuryPurchased = true;
    spots["Spot_3"]->HasLuxuryVariant = true;
    (*p->IntVariables)["LuxuryStartNotifID"] = 17;
    (*p->IntVariables)["LuxuryExpireNotifID"] = 0;
    p->CheckForNull();
    EXPECT_EQ(spots["Spot_1"]->AppliedIndex, 3);
    EXPECT_EQ(spots["Spot_2"]->AppliedIndex, 2);
    EXPECT_FALSE(spots["Spot_3"]->IsLuxuryPurchased);
    EXPECT_FALSE(spots["Spot_3"]->HasLuxuryVariant);
    EXPECT_EQ(cancelled, std::vector<std::int32_t>{17});
    EXPECT_FALSE(p->IntVariables->count("LuxuryStartNotifID"));
    EXPECT_EQ(p->IntVariables->at("LuxuryExpireNotifID"), 0);
    p->CheckForNull();
    EXPECT_EQ(cancelled.size(), 1u);
}

TEST_F(ProfileRecordsTest, OldestVersionUpgradesToCurrentKeepingEverything) {
    // A version-0 file: 12 slots.
    PlayerProfile v0;
    v0.Id = "old";
    v0.uuid = 77;
    v0.AuthKey = "k";
    v0.AbGroup = "B";
    v0.launchCount = 9;
    v0.TutorialStepStarted = 4;
    v0.State = std::make_shared<GameState>();
    v0.State->LastMatch3LevelWon = 12;
    v0.Wallet = std::make_shared<Economy::Wallet>();
    v0.Wallet->SetValue(Economy::CurrencyName::Coin, 300);

    PlayerProfileV1 v1(v0);
    v1.hasPurchasedOnce = true;
    (*v1._stagesOpened).push_back(3);
    PlayerProfileV2 v2(v1);
    PlayerProfileV3 v3(v2);
    EXPECT_EQ(v3.Id, "old");
    EXPECT_EQ(v3.uuid, 77);
    EXPECT_EQ(v3.AuthKey, "k");
    EXPECT_EQ(v3.launchCount, 9u);
    EXPECT_EQ(v3.TutorialStepStarted, 4);
    EXPECT_EQ(v3.State, v0.State);    // shared, not copied
    EXPECT_EQ(v3.Wallet, v0.Wallet);
    EXPECT_EQ(*v3._stagesOpened, std::vector<std::int32_t>{3});
    EXPECT_TRUE(v3.hasPurchasedOnce);  // kept through both upgrades
    EXPECT_EQ(v3.ProfileVersion, 2);
    EXPECT_FALSE(v3.ProfilePurchaseDatas);
    EXPECT_FALSE(v3.UserConfig);
    v3.CheckForNull();
    EXPECT_TRUE(v3.IsValid());
    EXPECT_EQ(v3.Wallet->GetAmount(Economy::CurrencyName::Coin), 300u);
}

TEST_F(ProfileRecordsTest, OlderReadersTakeOverWhenNewerSlotsAreDamaged) {
    auto p = MakeFilledProfile();
    Bytes good = BytesOf(*p);
    auto handle = Serialization::UnpackLimited(good, SaveCodec::SaveLimits());
    auto withBadSlot = [&](int slot) {
        msgpack::sbuffer buf;
        SaveCodec::Packer pk(buf);
        pk.pack_array(24);
        for (int i = 0; i < 24; ++i) {
            if (i == slot)
                pk.pack(std::string("damaged"));
            else
                pk.pack(handle.get().via.array.ptr[i]);
        }
        return Bytes(reinterpret_cast<const std::uint8_t*>(buf.data()), reinterpret_cast<const std::uint8_t*>(buf.data()) + buf.size());
    };
    // A damaged purchase list: the version-2 reader keeps everything up to the variable maps.
    auto fromV2 = ProfileSerializer::DeserializeProfile(withBadSlot(18));
    ASSERT_TRUE(fromV2);
    EXPECT_TRUE(fromV2->hasPurchasedOnce);
    EXPECT_TRUE(fromV2->StringVariables->count("PlayerDisplayName"));
    EXPECT_TRUE(fromV2->ProfilePurchaseDatas->empty());
    EXPECT_TRUE(fromV2->IsValid());
    // A damaged counter map: the version-1 reader.
    auto fromV1 = ProfileSerializer::DeserializeProfile(withBadSlot(15));
    ASSERT_TRUE(fromV1);
    EXPECT_EQ(*fromV1->_stagesOpened, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(fromV1->IntVariables->size(), 41u);
    // A damaged stage list: the version-0 reader.
    auto fromV0 = ProfileSerializer::DeserializeProfile(withBadSlot(13));
    ASSERT_TRUE(fromV0);
    EXPECT_EQ(fromV0->Wallet->GetAmount(Economy::CurrencyName::Coin), 4500u);
    EXPECT_TRUE(fromV0->IsValid());
}

TEST_F(ProfileRecordsTest, IsValidIgnoresUserConfig) {
    PlayerProfileV3 p;
    p.CheckForNull();
    EXPECT_FALSE(p.UserConfig);
    EXPECT_TRUE(p.IsValid());
    p.ProfileLuxeryDatas.reset();
    EXPECT_FALSE(p.IsValid());
}

TEST_F(ProfileRecordsTest, PurchaseRecordReadsTheProfile) {
    auto p = MakeFilledProfile();
    p->ProfilePurchaseDatas->resize(3);
    p->AbGroup = "G";
    p->IntVariables->erase("TotalSessionCount");
    (*p->IntVariables)["TotalSessionsLengthMinute"] = 95;
    DateTime when(2024, 5, 6, 7, 8, 9, DateTimeKind::Utc);
    ProfilePurchaseData r(when, "gems_100", 49000, *p, "order-1", true, -1, "2.4.1");
    EXPECT_EQ(r.PurchaseNumber, 4);
    EXPECT_EQ(r.Market, "CafeBazaar");  // no "Market" variable
    EXPECT_EQ(r.PurchaseDay, 6);
    EXPECT_EQ(r.PurchaseHour, 7);
    EXPECT_EQ(r.PurchaseMonth, 5);
    EXPECT_EQ(r.PurchaseYear, 2024);
    EXPECT_EQ(r.PurchaseMinute, 0);
    EXPECT_EQ(r.ABGroup, "G");
    EXPECT_EQ(r.Match3Level, 57);
    EXPECT_EQ(r.CurrentPlayerSessionLength, 95);
    EXPECT_EQ(r.CurrentPlayerSessionCount, 0);
    EXPECT_TRUE(p->IntVariables->count("TotalSessionCount"));
    EXPECT_TRUE(p->IntVariables->count("CurrentMatch3Retries"));
    EXPECT_EQ((*p->StringVariables)["InstallSource"], std::string());
    EXPECT_EQ(r.CurrentAppVersion, "2.4.1");
    EXPECT_EQ(p->ProfilePurchaseDatas->size(), 3u);  // the caller adds it
    (*p->StringVariables)["Market"] = std::string("Myket");
    EXPECT_EQ(ProfilePurchaseData(when, "x", 1, *p, "o", false, 9, "v").Market, "Myket");
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
