// The cloud documents as data: the lenient reading, the wallet repair of the canonical document,
// the choice of the best document, the offline-progress comparison and the login merge rule.

#include "profile/canonical_wallet_json.h"
#include "profile/cloud_json.h"
#include "profile/nakama_player_data_bundle.h"
#include "profile/nakama_player_storage_merge.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "support/profile/fake_wallet_reconcile.h"
#include "filled_profile.h"

#include <gtest/gtest.h>

#include <random>

namespace Quillmoor::Profile {
namespace {

using Economy::CurrencyName;
using JsonCodec::Json;
using JsonCodec::JsonFormatError;
using M = NakamaPlayerStorageMerge;

std::shared_ptr<PlayerProfileV3> MakeProfile(int level, std::uint32_t gems = 10) {
    auto p = std::make_shared<PlayerProfileV3>();
    p->CheckForNull();
    p->State->LastMatch3LevelWon = level;
    p->Wallet->SetValue(CurrencyName::Gem, gems);
    p->UserConfig = UserConfig{std::string("Shop") + std::to_string(level), std::string("Default")};
    return p;
}

std::string ProfileDoc(int level, std::uint32_t gems = 10) { return ProfileSerializer::ToJson(*MakeProfile(level, gems)); }

std::string BundleDoc(int level, int version = 1, std::uint32_t gems = 10) {
    NakamaPlayerDataBundle b;
    b.BundleFormatVersion = version;
    b.PlayerProfileV3 = MakeProfile(level, gems);
    b.ProfileDataPack.emplace();
    b.ProfileDataPack->TotalPurchaseCount = 4;
    return JsonCodec::RecordToJson(b).dump();
}

NakamaStorageEntry Entry(std::string value, std::string time) { return NakamaStorageEntry(std::move(value), std::move(time)); }

const std::string T0 = "2024-05-01T10:00:00Z";
const std::string T1 = "2024-05-02T10:00:00Z";

// ---------------------------------------------------------------- best document

TEST(CloudBestDocument, ChoosesByUpdateTimeThenTiePriority) {
    struct Row {
        const char* name;
        OptionalStorageEntry bundle, canonical, legacy;
        std::string source;
        int level;
    };
    const std::vector<Row> rows = {
        {"three at one time", Entry(BundleDoc(1), T0), Entry(ProfileDoc(3), T0), Entry(ProfileDoc(2), T0), "json_profile_v3", 3},
        {"profile beats bundle", Entry(BundleDoc(1), T0), std::nullopt, Entry(ProfileDoc(2), T0), "profile", 2},
        {"newer bundle wins", Entry(BundleDoc(1), T1), Entry(ProfileDoc(3), T0), std::nullopt, "json_bundle_all", 1},
        {"newer older profile wins", std::nullopt, Entry(ProfileDoc(3), T0), Entry(ProfileDoc(2), T1), "profile", 2},
        {"unreadable bundle ignored", Entry("{nope", T1), Entry(ProfileDoc(3), T0), std::nullopt, "json_profile_v3", 3},
        {"unreadable older profile ignored", std::nullopt, Entry(ProfileDoc(3), T0), Entry("[1,2]", T1), "json_profile_v3", 3},
        {"bundle without profile ignored", Entry("{\"BundleFormatVersion\":4}", T1), std::nullopt, Entry(ProfileDoc(2), T0),
         "profile", 2},
        {"blank documents ignored", Entry("  ", T1), Entry(" \n", T1), Entry(ProfileDoc(2), T0), "profile", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto choice = M::ChooseBest(row.bundle, row.canonical, row.legacy);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->source, row.source);
        EXPECT_EQ(choice->bundle.PlayerProfileV3->State->LastMatch3LevelWon, row.level);
    }
    EXPECT_FALSE(M::BuildBestBundle(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(M::BuildBestBundle(Entry("{nope", T0), std::nullopt, Entry("null", T0)));
}

TEST(CloudBestDocument, NewerBundleKeepsItsPacksAndTakesTheCanonicalWallet) {
    auto bundle = M::BuildBestBundle(Entry(BundleDoc(1, 7, /*gems=*/5), T1), Entry(ProfileDoc(3, /*gems=*/321), T0), std::nullopt);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->BundleFormatVersion, 7);
    ASSERT_TRUE(bundle->ProfileDataPack);
    EXPECT_EQ(bundle->ProfileDataPack->TotalPurchaseCount, 4);
    EXPECT_EQ(bundle->PlayerProfileV3->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(bundle->PlayerProfileV3->Wallet->GetAmount(CurrencyName::Gem), 321u);
}

TEST(CloudBestDocument, AChosenProfileGetsANewBundle) {
    // The version comes from a parsed bundle when there is one, else 1; no packs.
    auto withBundle = M::BuildBestBundle(Entry(BundleDoc(1, 5), T0), Entry(ProfileDoc(3), T1), std::nullopt);
    ASSERT_TRUE(withBundle);
    EXPECT_EQ(withBundle->BundleFormatVersion, 5);
    EXPECT_FALSE(withBundle->ProfileDataPack);
    ASSERT_TRUE(withBundle->UserConfig);
    EXPECT_EQ(*withBundle->UserConfig->ShopName, "Shop3");
    auto alone = M::BuildBestBundle(std::nullopt, std::nullopt, Entry(ProfileDoc(2), T0));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->BundleFormatVersion, 1);
}

TEST(CloudBestDocument, AnUnreadableCanonicalDocumentBlocks) {
    for (const std::string bad : {"[1,2,3]", "{\"launchCount\":\"many\"}", "{\"State\":{\"LastMatch3LevelWon\":[]}}", "{oops",
                                  "{\"ProfileSceneDatas\":{\"a\":1}}"}) {
        SCOPED_TRACE(bad);
        try {
            M::BuildBestBundle(Entry(BundleDoc(1), T0), Entry(bad, T0), Entry(ProfileDoc(2), T0));
            ADD_FAILURE() << "no error";
        } catch (const JsonFormatError& e) {
            EXPECT_STREQ(e.what(), M::CanonicalUnreadableMessage);
            const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
            ASSERT_NE(nested, nullptr);
            EXPECT_THROW(nested->rethrow_nested(), std::exception);
        }
    }
}

TEST(CloudBestDocument, BoundsDocumentsAsOutsideInput) {
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    EXPECT_THROW(CloudJson::Parse(deep), JsonFormatError);
    EXPECT_NO_THROW(CloudJson::Parse(std::string(64, '[') + std::string(64, ']')));
    EXPECT_THROW(CloudJson::Parse("\"" + std::string(CloudJson::MaxDocumentBytes, 'a') + "\""), JsonFormatError);
    EXPECT_THROW(M::BuildBestBundle(std::nullopt, Entry("{\"Id\":" + deep + "}", T0), std::nullopt), JsonFormatError);
    // An older document beyond the bounds is only ignored.
    auto choice = M::ChooseBest(Entry("{\"PlayerProfileV3\":" + deep + "}", T1), std::nullopt, Entry(ProfileDoc(2), T0));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->source, "profile");
}

TEST(CloudBestDocument, RandomAndMutatedDocumentsNeverCrash) {
    std::mt19937 rng(20240501);
    const std::vector<std::string> seeds = {ProfileDoc(3), BundleDoc(1), ProfileSerializer::ToJson(*Testing::MakeFilledProfile()),
                                            R"({"Wallet":{"_currencies":{"Gem":{"Amount":5},"1":{"Amount":9}},"_currencyObjects":[{"_currencyName":"Gem","_amount":1}]}})"};
    const std::string alphabet = "{}[]\":,0123456789-.eE truefalsnul\\abcGem_";
    auto mutate = [&](std::string s) {
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < edits && !s.empty(); ++i) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                case 0: s[at] = alphabet[rng() % alphabet.size()]; break;
                case 1: s.erase(at, 1 + rng() % 8); break;
                default: s.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            }
        }
        return s;
    };
    for (int round = 0; round < 600; ++round) {
        std::string doc = round % 5 == 0 ? std::string(rng() % 40, ' ') : mutate(seeds[rng() % seeds.size()]);
        for (char& c : doc)
            if (round % 7 == 0 && rng() % 50 == 0) c = alphabet[rng() % alphabet.size()];
        const int slot = round % 3;
        OptionalStorageEntry entries[3];
        entries[slot] = Entry(doc, rng() % 2 ? T0 : "garbage");
        try {
            M::BuildBestBundle(entries[0], entries[1], entries[2]);
        } catch (const JsonFormatError& e) {
            EXPECT_EQ(slot, 1) << doc;
            EXPECT_STREQ(e.what(), M::CanonicalUnreadableMessage);
        }
        try {
            CanonicalWalletJson::Normalize(doc);
        } catch (const JsonFormatError&) {
        }
    }
}

// ---------------------------------------------------------------- update times

TEST(CloudUpdateTime, SortValues) {
    const auto utc = M::CompareUpdateTime("2024-05-01T10:00:00Z");
    const auto tehran = M::CompareUpdateTime("2024-05-01T10:00:00+03:30");
    EXPECT_EQ(utc - tehran, (3 * 60 + 30) * 60 * 10'000'000LL);
    EXPECT_EQ(M::CompareUpdateTime("2024-05-01T10:00:00"), utc);
    EXPECT_EQ(M::CompareUpdateTime(" 12345 "), 12345);
    EXPECT_EQ(M::CompareUpdateTime("-7"), -7);
    EXPECT_EQ(M::CompareUpdateTime(""), 0);
    EXPECT_EQ(M::CompareUpdateTime("garbage"), 0);
    EXPECT_LT(M::CompareUpdateTime("12345"), utc);
}

// ---------------------------------------------------------------- wallet repair

TEST(CanonicalWallet, Normalize) {
    struct Row {
        const char* name;
        std::string in, out;
    };
    const std::vector<Row> rows = {
        {"number key and list entry follow the named entry",
         R"({"Wallet":{"_currencies":{"Gem":{"Amount":50},"1":{"Amount":900}},"_currencyObjects":[{"_currencyName":"Gem","_amount":900}]}})",
         R"({"Wallet":{"_currencies":{"Gem":{"Amount":50}},"_currencyObjects":[{"_currencyName":"Gem","_amount":50}]}})"},
        {"other letter cases go",
         R"({"Wallet":{"_currencies":{"gem":{"Amount":1},"Gem":{"Amount":7,"amount":3},"GEM":{"Amount":2}}}})",
         R"({"Wallet":{"_currencies":{"Gem":{"Amount":7}}}})"},
        {"a float or negative amount is left, the others repaired",
         R"({"Wallet":{"_currencies":{"Gem":{"Amount":12.0},"1":{"Amount":3},"Coupon":{"Amount":4},"2":{},"Energy":{"Amount":-5},"3":{}}}})",
         R"({"Wallet":{"_currencies":{"Gem":{"Amount":12.0},"1":{"Amount":3},"Coupon":{"Amount":4},"Energy":{"Amount":-5},"3":{}}}})"},
        {"the table under Currencies, the three list names",
         R"({"wallet":{"Currencies":{"Energy":{"Amount":4}},"CurrencyObjects":[{"Name":"energy","amount":1,"Amount":2}],"currencyObjects":[{"name":"3"},{"x":1}]}})",
         R"({"wallet":{"Currencies":{"Energy":{"Amount":4}},"CurrencyObjects":[{"Name":"energy","amount":4,"Amount":4,"_amount":4}],"currencyObjects":[{"name":"3","_amount":4},{"x":1}]}})"},
        {"the table under currencies",
         R"({"Wallet":{"currencies":{"Coupon":{"Amount":9},"coupon":{"Amount":1}}}})",
         R"({"Wallet":{"currencies":{"Coupon":{"Amount":9}}}})"},
        {"coins are never touched",
         R"({"Wallet":{"_currencies":{"Coin":{"Amount":5},"0":{"Amount":6},"coin":{"Amount":1}}}})",
         R"({"Wallet":{"_currencies":{"Coin":{"Amount":5},"0":{"Amount":6},"coin":{"Amount":1}}}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Json::parse(CanonicalWalletJson::Normalize(row.in)), Json::parse(row.out));
    }
    // Nothing to repair: the very input.
    for (const std::string same : {"{ \"Id\" : \"x\" }", "{\"Wallet\": 5}", "{\"Wallet\":{\"_currencies\":null}}"})
        EXPECT_EQ(CanonicalWalletJson::Normalize(same), same);
    for (const std::string bad : {"[1]", "5", "{oops", ""}) EXPECT_THROW(CanonicalWalletJson::Normalize(bad), JsonFormatError) << bad;
}

// ---------------------------------------------------------------- lenient reading

TEST(CloudReading, ListFieldsAndNulls) {
    auto p = M::ParseProfile(R"({"ProfileSceneDatas":{},"ProfilePurchaseDatas":null,"_stagesOpened":[1,2],"Id":null,"launchCount":null})");
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->ProfileSceneDatas);
    EXPECT_TRUE(p->ProfileSceneDatas->empty());
    EXPECT_FALSE(p->ProfilePurchaseDatas);
    EXPECT_EQ(*p->_stagesOpened, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(p->launchCount, 0u);
    EXPECT_EQ(p->TutorialStepStarted, -1);  // missing: the new record's default
    ASSERT_TRUE(p->AuthKey);                  // a null keeps the default

    struct Row {
        std::string doc, message;
    };
    const std::vector<Row> rows = {
        {R"({"ProfilePurchaseDatas":{"a":1}})", "Expected an array or empty Lua table at ProfilePurchaseDatas"},
        {R"({"_stagesOpened":7})", "Expected an array or empty Lua table at _stagesOpened"},
        {R"({"ProfileSceneDatas":[{},{"SceneName":5}]})", "JSON: expected a text at ProfileSceneDatas[1].SceneName"},
        {R"({"Wallet":{"_currencyObjects":"x"}})", "Expected an array or empty Lua table at Wallet._currencyObjects"},
        {R"({"Wallet":{"_currencies":{"Gem":{"Amount":"x"}}}})", "JSON: expected a number at Wallet._currencies.Gem.Amount"},
    };
    for (const auto& row : rows) {
        try {
            M::ParseProfile(row.doc);
            ADD_FAILURE() << row.doc;
        } catch (const JsonFormatError& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
    // The strict reading of the local copy is unchanged.
    EXPECT_THROW(ProfileSerializer::FromJson(R"({"ProfileSceneDatas":{}})"), JsonFormatError);
    EXPECT_THROW(ProfileSerializer::FromJson(R"({"launchCount":null})"), JsonFormatError);
}

TEST(CloudReading, EnumerationsByNameOrNumber) {
    CurrencyName c{};
    JsonCodec::FromJson(Json("Energy"), c, JsonCodec::ReadMode::Cloud);
    EXPECT_EQ(c, CurrencyName::Energy);
    JsonCodec::FromJson(Json("gem"), c, JsonCodec::ReadMode::Cloud);
    EXPECT_EQ(c, CurrencyName::Gem);
    JsonCodec::FromJson(Json(2), c, JsonCodec::ReadMode::Cloud);
    EXPECT_EQ(c, CurrencyName::Coupon);
    JsonCodec::FromJson(Json("3"), c, JsonCodec::ReadMode::Cloud);
    EXPECT_EQ(c, CurrencyName::Energy);
    EXPECT_THROW(JsonCodec::FromJson(Json("Gold"), c, JsonCodec::ReadMode::Cloud), JsonFormatError);
    EXPECT_THROW(JsonCodec::FromJson(Json("Energy"), c), JsonFormatError);
}

TEST(CloudReading, TheFilledProfileReadsBackAsWritten) {
    auto filled = Testing::MakeFilledProfile();
    auto back = M::ParseProfile(ProfileSerializer::ToJson(*filled));
    ASSERT_TRUE(back);
    EXPECT_EQ(ProfileSerializer::ToJson(*back), ProfileSerializer::ToJson(*filled));
}

// ---------------------------------------------------------------- offline progress

TEST(CloudOfflineProgress, EachCriterionDecidesInOrder) {
    using Set = std::function<void(PlayerProfileV3&, int)>;
    const std::vector<std::pair<const char*, Set>> criteria = {
        {"level", [](PlayerProfileV3& p, int v) { p.State->LastMatch3LevelWon = v; }},
        {"home level", [](PlayerProfileV3& p, int v) { (*p.IntVariables)["HighestHomeDesignLevel"] = v; }},
        {"launches", [](PlayerProfileV3& p, int v) { p.launchCount = static_cast<std::uint32_t>(v); }},
        {"last visit", [](PlayerProfileV3& p, int v) { p.LastVisitTime = Platform::DateTime(2024, 1, 1 + v, Platform::DateTimeKind::Utc); }},
        {"purchases", [](PlayerProfileV3& p, int v) { p.ProfilePurchaseDatas->resize(static_cast<std::size_t>(v)); }},
        {"records", [](PlayerProfileV3& p, int v) { p.ProfileLuxeryDatas->resize(static_cast<std::size_t>(v)); }},
    };
    for (std::size_t decider = 0; decider < criteria.size(); ++decider) {
        SCOPED_TRACE(criteria[decider].first);
        auto a = MakeProfile(0), b = MakeProfile(0);
        criteria[decider].second(*a, 3);
        criteria[decider].second(*b, 2);
        // Every later criterion points the other way: the earlier one must still decide.
        for (std::size_t later = decider + 1; later < criteria.size(); ++later) {
            criteria[later].second(*a, 1);
            criteria[later].second(*b, 4);
        }
        EXPECT_EQ(M::CompareOfflineProgressAgainst(a.get(), b.get()), 1);
        EXPECT_EQ(M::CompareOfflineProgressAgainst(b.get(), a.get()), -1);
    }
    auto a = MakeProfile(4), b = MakeProfile(4);
    EXPECT_EQ(M::CompareOfflineProgressAgainst(a.get(), b.get()), 0);
    EXPECT_EQ(M::CompareOfflineProgressAgainst(a.get(), nullptr), 0);
    EXPECT_EQ(M::CompareOfflineProgressAgainst(nullptr, b.get()), 0);
    // A profile without its game state or lists counts 0 there.
    auto bare = std::make_shared<PlayerProfileV3>();
    bare->ProfileSceneDatas.reset();
    EXPECT_EQ(M::CompareOfflineProgressAgainst(a.get(), bare.get()), 1);
}

// ---------------------------------------------------------------- login merge

TEST(CloudLoginMerge, TheFiveCases) {
    enum class Adopt { Local, Cloud };
    struct Row {
        const char* name;
        bool local, cloud, preferLocal;
        int localLevel, cloudLevel;
        bool reconcileChanges;
        Adopt adopt;
        bool pushLater, saveLocally, reconciles;
    };
    const std::vector<Row> rows = {
        {"no cloud, local", true, false, false, 5, 0, true, Adopt::Local, true, false, false},
        {"cloud, no local", false, true, false, 0, 5, true, Adopt::Cloud, false, false, false},
        {"local ahead, unchanged", true, true, false, 9, 5, false, Adopt::Local, true, false, true},
        {"local ahead, changed", true, true, false, 9, 5, true, Adopt::Local, true, true, true},
        {"cloud ahead, unchanged", true, true, false, 5, 9, false, Adopt::Cloud, false, false, true},
        {"cloud ahead, changed", true, true, false, 5, 9, true, Adopt::Cloud, true, false, true},
        {"equal, unchanged", true, true, false, 5, 5, false, Adopt::Local, false, false, true},
        {"equal, changed", true, true, false, 5, 5, true, Adopt::Local, true, true, true},
        {"prefer local acts as local ahead", true, true, true, 5, 9, false, Adopt::Local, true, false, true},
        {"prefer local, changed", true, true, true, 5, 9, true, Adopt::Local, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto local = row.local ? MakeProfile(row.localLevel) : nullptr;
        std::optional<NakamaPlayerDataBundle> bundle;
        if (row.cloud) {
            bundle.emplace();
            bundle->PlayerProfileV3 = MakeProfile(row.cloudLevel);
        }
        Testing::FakeWalletReconcile reconcile;
        reconcile.changes = row.reconcileChanges;
        const auto d = DecideLoginMerge(local, bundle, row.preferLocal, reconcile.Fn());
        if (row.adopt == Adopt::Cloud)
            EXPECT_EQ(d.adopt, bundle->PlayerProfileV3);
        else
            EXPECT_EQ(d.adopt, nullptr);
        EXPECT_EQ(d.pushLater, row.pushLater);
        EXPECT_EQ(d.saveLocally, row.saveLocally);
        ASSERT_EQ(reconcile.calls.size(), row.reconciles ? 1u : 0u);
        EXPECT_EQ(d.reconcileChanged, row.reconciles && row.reconcileChanges);
        if (row.reconciles) {
            EXPECT_EQ(reconcile.calls[0].local, local.get());
            EXPECT_EQ(reconcile.calls[0].cloud, bundle->PlayerProfileV3.get());
            EXPECT_EQ(reconcile.calls[0].target, row.adopt == Adopt::Cloud ? bundle->PlayerProfileV3.get() : local.get());
        }
    }
    // A bundle without a profile is no cloud profile.
    Testing::FakeWalletReconcile reconcile;
    const auto d = DecideLoginMerge(MakeProfile(1), NakamaPlayerDataBundle{}, false, reconcile.Fn());
    EXPECT_TRUE(d.pushLater);
    EXPECT_EQ(d.adopt, nullptr);
}

TEST(CloudWalletMerge, MergeHigherWalletCurrencies) {
    auto local = MakeProfile(1, 10), cloud = MakeProfile(1, 30);
    cloud->Wallet->SetValue(CurrencyName::Coupon, 1);
    cloud->Wallet->SetCapacity(CurrencyName::Energy, 8);
    const std::vector<CurrencyName> list{CurrencyName::Gem, CurrencyName::Coupon, CurrencyName::Energy};
    EXPECT_TRUE(M::MergeHigherWalletCurrencies(local.get(), cloud.get(), &list));
    EXPECT_EQ(local->Wallet->GetAmount(CurrencyName::Gem), 30u);
    EXPECT_EQ(local->Wallet->GetCapacity(CurrencyName::Energy), 8u);
    EXPECT_FALSE(M::MergeHigherWalletCurrencies(local.get(), cloud.get(), &list));
    const std::vector<CurrencyName> none;
    EXPECT_FALSE(M::MergeHigherWalletCurrencies(local.get(), cloud.get(), &none));
    EXPECT_FALSE(M::MergeHigherWalletCurrencies(local.get(), nullptr, &list));
}

// ---------------------------------------------------------------- bundle from the profile module

TEST(CloudBundle, FromProfileModule) {
    EXPECT_FALSE(NakamaPlayerDataBundle::FromProfileModule(nullptr));
    ProfileEnvironment env;
    env.deviceUid = [] { return std::string("device-77"); };
    ProfileModule module(env);
    EXPECT_FALSE(NakamaPlayerDataBundle::FromProfileModule(&module));
    auto profile = module.Create();
    *profile = *Testing::MakeFilledProfile();
    profile->Id = "player-5";
    profile->AbGroup = "B";

    auto bundle = NakamaPlayerDataBundle::FromProfileModule(&module);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->PlayerProfileV3, profile);
    EXPECT_EQ(*bundle->ProfilePurchaseDataPack->ID, "player-5");
    EXPECT_EQ(*bundle->ProfileAbGroupPack->ID, "player-5");
    EXPECT_EQ(*bundle->ProfileAbGroupPack->ABGroup, "B");
    EXPECT_EQ(*bundle->SaveDataPack->ID, "device-77");
    EXPECT_EQ(*bundle->SaveDataPack->SavedData, ProfileSerializer::ToJson(*profile));
    // The packs hold the profile's own lists.
    EXPECT_EQ(bundle->ProfileSceneDataPack->Items.get(), &profile->ProfileSceneDatas);
    EXPECT_EQ(bundle->ProfilePurchaseDataPack->Items.get(), &profile->ProfilePurchaseDatas);
    EXPECT_EQ(bundle->ProfileEventDataPack->Items.get(), &profile->ProfileEventDatas);
    EXPECT_EQ(bundle->ProfileLuxeryDataPack->Items.get(), &profile->ProfileLuxeryDatas);
    std::vector<std::string> keys;
    const Json json = JsonCodec::RecordToJson(*bundle);
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"BundleFormatVersion", "PlayerProfileV3", "UserConfig", "ProfilePurchaseDataPack",
                                              "ProfileSceneDataPack", "ProfileLuxeryDataPack", "ProfileEventDataPack",
                                              "ProfileDataPack", "ProfileAbGroupPack", "ABGroupDataPack", "SaveDataPack"}));

    // Without an id the packs carry the device id; a missing list becomes a new one.
    profile->Id.reset();
    profile->ProfileLuxeryDatas.reset();
    auto fallback = NakamaPlayerDataBundle::FromProfileModule(&module);
    EXPECT_EQ(*fallback->ProfileSceneDataPack->ID, "device-77");
    ASSERT_TRUE(*fallback->ProfileLuxeryDataPack->Items);
    EXPECT_NE(fallback->ProfileLuxeryDataPack->Items.get(), &profile->ProfileLuxeryDatas);
}

}  // namespace
}  // namespace Quillmoor::Profile
