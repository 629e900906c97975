// The shop module against a scripted market and the recording analytics backend: the counters by
// the shape of a product's earnings, the offer's bought mark, the purchase record and its save,
// the revenue event with the market's order id, the handlers on the windows, and what each kind
// of failure tells the home game.

#include "home_design/modules/online_shop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/shop/shop_catalog.h"
#include "home_design/challenge_module.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/analytics/recording_analytics_backend.h"
#include "platform/analytics/standin_analytics_backend.h"
#include "platform/device/device_log.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "platform/time/clock.h"
#include "profile/player_profile.h"
#include "profile/profile_cloud_bridge.h"
#include "profile/profile_module.h"
#include "support/economy/purchase_fakes.h"
#include "support/economy/scripted_billing_client.h"
#include "support/headless_fixture.h"
#include "support/temp_dir.h"

namespace Quillmoor::HomeDesign::Modules {
namespace {

using Answer = Testing::ScriptedBillingClient::Answer;
using Payment::Product;

// Finishes each callback before returning, so no test waits on a cloud. SaveProfile is the one
// call it counts; tests compare cloudPushes before and after a purchase, since the absolute number
// also holds whatever earlier steps saved.
class CountingBridge : public Profile::IProfileCloudBridge {
public:
    void AttachProfileModule(Profile::ProfileModule*) override {}
    void SyncProfileFromNakamaAfterLocalLoad(Profile::ProfileModule&, ProfilePtr,
                                             std::function<void(ProfilePtr)> done) override {
        // A null profile is the answer for "nothing in the cloud"; done still has to run, or a
        // load waiting on it would never go on.
        done(nullptr);
    }
    void SaveProfile(Profile::ProfileModule&) override { ++cloudPushes; }
    bool ShouldAttemptNakamaCloud() override { return false; }
    void SyncWalletFromServerAsync(std::optional<std::uint32_t>, std::function<void(bool)> done) override {
        done(true);
    }
    bool PendingLoginCloudPush() override { return false; }
    void ClearPendingLoginCloudPush() override {}
    void PushCloudForCoordinatorAsync(Profile::ProfileModule&, std::function<void(bool)> done) override {
        done(true);
    }
    void OnDeferredCloudPushDone(Profile::PlayerProfileV3&) override {}
    void MarkNeedsCloudSync() override {}
    int cloudPushes = 0;
};

// A challenge module whose events all answer one status.
class StatusChallenges : public ChallengeModule {
public:
    // Read afresh on each GetStatus call, so a test can change the answer between two purchases
    // without building a new module.
    ChallengeState status = ChallengeState::InProgress;
    ChallengeState GetStatus(const ChallengeEventData&, Profile::PlayerProfileV3*) override { return status; }
};

// Adds nothing to the interface; it exists so that a test can own an instance and raise its events
// as the window would.
class OutOfMoves : public Match3::View::IMatch3OutOfMoves {};

// Builds a real shop in its own context around a scripted client, an in-memory preference store
// and a temporary folder. SetUp stops short of Initialize, so each test chooses the client,
// catalogue and windows and can prepare the profile first.
class OnlineShopTest : public Testing::HeadlessFixture, public Testing::PurchaseEnvironment {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Install();
        Platform::AnalyticsLibrary::Use("recording");
        client.freshTokens = true;
        catalogue = Payment::ShopCatalog::LoadDefault();
        ASSERT_TRUE(catalogue);
        Profile::ProfileEnvironment env;
        env.dataDir = dir.Path();
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.cloudBridge = bridge;
        profiles = std::make_shared<Profile::ProfileModule>(env);
        // The grant's own save is the purchase environment's count; the bridge sees the shop's.
        profiles->Create()->Wallet->Init({}, Testing::FakePurchaseProfile::commits);
        context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        // The profile module goes in before the shop is registered. A shop registered in a context
        // without one refuses purchases, as the last test here shows.
        context->AddInstance(profiles);
        shop = context->Register<OnlineShop>();
        failures = shop->PurchaseFailed.Subscribe([this](const std::string& m) { failed.push_back(m); });
    }
    // Undoes SetUp from the outside in: the subscription goes first because its handler writes to
    // this fixture, then the shop and its context, and only then the host and the purchase
    // environment beneath them.
    void TearDown() override {
        failures.Disconnect();
        shop.reset();
        context.reset();
        HeadlessFixture::TearDown();
        Uninstall();
    }
    Profile::PlayerProfileV3& P() { return *profiles->GetLatestActiveProfile(); }
    // Gives -1 for a variable that was never written, so an expected 0 also proves that the key
    // exists. After gem_500 alone, the bundle counters must be present and hold 0.
    std::int32_t Int(const std::string& name) {
        auto it = P().IntVariables->find(name);
        return it == P().IntVariables->end() ? -1 : it->second;
    }
    // The lookup result is dereferenced unchecked, so the SKU must exist in the default catalogue.
    // It searches the fixture's catalogue, not the shop's, and so still works when the shop was
    // given none.
    const Product& Sku(const std::string& sku) {
        return *Payment::ShopCatalog::FindProductBySku(sku, catalogue.get());
    }
    // The reference points into catalogue and is good only while that is held. An unknown name
    // throws, which fails the test at once with the name in the message.
    const Profile::ShopOfferData& Offer(const std::string& name) {
        for (const auto& o : catalogue->ShopOfferDatas)
            if (o.UniqueName == name) return o;
        throw std::runtime_error("no offer " + name);
    }
    // Starts a purchase and drives the host until its task ends. The wait is checked with EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value.
    Payment::ShopPurchaseAttemptResult Buy(const Product& product,
                                           std::optional<Profile::ShopOfferData> offer = std::nullopt) {
        auto task = shop->ExecutePurchaseAsync(product, std::move(offer), false);
        EXPECT_TRUE(host().RunUntil([&] { return task.IsCompleted(); }, 120));
        return task.Result();
    }
    // The cast is valid only while the "recording" backend from SetUp is the current one. A test
    // that installs another backend must not call this.
    std::vector<Platform::RevenueEvent>& Revenues() {
        return static_cast<Platform::RecordingAnalyticsBackend*>(Platform::AnalyticsLibrary::Current())
            ->revenues;
    }

    // Declared first and so destroyed last: the folder outlives the profile module that was given
    // its path.
    TestSupport::TempDir dir{"online-shop"};
    std::shared_ptr<CountingBridge> bridge = std::make_shared<CountingBridge>();
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Core::DI::Context> context;
    std::shared_ptr<OnlineShop> shop;
    std::shared_ptr<const Payment::ShopData> catalogue;
    // The shop gets this object's plain address through Initialize, so the client has to outlive
    // the shop; TearDown releases the shop before members are destroyed.
    Testing::ScriptedBillingClient client;
    std::vector<std::string> failed;
    Platform::ScopedConnection failures;
};

TEST_F(OnlineShopTest, CountersFollowTheShapeOfTheEarnings) {
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    // The expected values are running totals on one profile, not per purchase. After bundle_small
    // the gem sum is still 45000 while the bundle sum rises from 0 to 60000, and move_pack must
    // leave all four as they were.
    struct Case {
        const char* sku;
        std::int32_t gemCount, gemSum, bundleCount, bundleSum;
    } cases[] = {
        {"gem_500", 1, 45000, 0, 0},           // one Gem earning
        {"bundle_small", 1, 45000, 1, 60000},  // three earnings
        {"move_pack", 1, 45000, 1, 60000},     // only ExtraMovePack: neither
    };
    for (const auto& c : cases) {
        // ASSERT rather than EXPECT, since a failed purchase would make the totals of each later
        // row wrong too.
        ASSERT_TRUE(Buy(Sku(c.sku)).Success) << c.sku;
        EXPECT_EQ(Int("TotalGemProductPurchases"), c.gemCount) << c.sku;
        EXPECT_EQ(Int("GemPurchasesSumTooman"), c.gemSum) << c.sku;
        EXPECT_EQ(Int("TotalBundleProductPurchases"), c.bundleCount) << c.sku;
        EXPECT_EQ(Int("BundlePurchasesSumTooman"), c.bundleSum) << c.sku;
    }
    EXPECT_EQ(P().Wallet->GetAmount(Economy::CurrencyName::ExtraMovePack), 1u);
    EXPECT_TRUE(P().hasPurchasedOnce);
}

TEST_F(OnlineShopTest, APurchaseRecordWithTheOrderIdOneSaveAndOneRevenueEvent) {
    auto fake =
        Platform::Clock::InstallFake(Platform::DateTime(2026, 3, 20, 18, 30, 0, Platform::DateTimeKind::Utc));
    auto challenges = std::make_shared<StatusChallenges>();
    auto event = std::make_shared<ChallengeEventData>();
    event->Name = "Challenge_1";
    challenges->challengeEvents.push_back(event);
    // The shop is already registered here, so it can only pick this module up from the context
    // during Initialize or later.
    context->AddInstance(challenges);
    P().State->LatestLoadedLevel = "Challenge_1";
    P().ProfilePurchaseDatas.emplace();
    // One blank record stands for an earlier purchase. The list then grows from 1 to 2 and the new
    // record must get PurchaseNumber 2, which shows that numbering follows the history and doesn't
    // restart.
    P().ProfilePurchaseDatas->push_back(Profile::ProfilePurchaseData{});
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    client.orderId = "GPA.3342-77";
    // Read after Initialize, so that saves made during that call aren't charged to the purchase.
    const int pushesBefore = bridge->cloudPushes;

    ASSERT_TRUE(Buy(Sku("gem_500")).Success);
    ASSERT_EQ(P().ProfilePurchaseDatas->size(), 2u);
    const auto& record = *P().ProfilePurchaseDatas->back();
    EXPECT_EQ(record.ProductID, Sku("gem_500").Name);
    EXPECT_EQ(record.PricePayed, 45000u);
    EXPECT_EQ(record.PurchaseID, "GPA.3342-77");
    EXPECT_EQ(record.PurchaseNumber, 2);
    EXPECT_TRUE(record.IsEventActive);
    // The device's local time.
    EXPECT_LT((Platform::DateTime::Now() - record.PurchaseDate).Duration(),
              Platform::TimeSpan::FromSeconds(30));
    EXPECT_EQ(record.PurchaseDate.Kind(), Platform::DateTime::Now().Kind());
    EXPECT_EQ(bridge->cloudPushes - pushesBefore, 1);
    ASSERT_EQ(Revenues().size(), 1u);
    EXPECT_EQ(Revenues()[0].slug, "bazaar");
    EXPECT_EQ(Revenues()[0].amount, 45000.0);
    EXPECT_EQ(Revenues()[0].currency, 0);
    EXPECT_EQ(Revenues()[0].orderId, "GPA.3342-77");

    // The flag needs the latest stage to be the running event's, and the event running.
    P().State->LatestLoadedLevel = "Stage_2";
    ASSERT_TRUE(Buy(Sku("gem_500")).Success);
    EXPECT_FALSE(P().ProfilePurchaseDatas->back()->IsEventActive);
    P().State->LatestLoadedLevel = "Challenge_1";
    // The level name is back to the matching one, so the status is the only condition that now
    // fails; the purchase before had the reverse.
    challenges->status = ChallengeState::Available;
    ASSERT_TRUE(Buy(Sku("gem_500")).Success);
    EXPECT_FALSE(P().ProfilePurchaseDatas->back()->IsEventActive);
}

TEST_F(OnlineShopTest, WithoutAnOrderIdTheRecordAndTheSaveStillHappenButNoEvent) {
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    client.orderId.clear();
    const int pushesBefore = bridge->cloudPushes;
    ASSERT_TRUE(Buy(Sku("gem_500")).Success);
    EXPECT_TRUE(Revenues().empty());
    ASSERT_TRUE(P().ProfilePurchaseDatas && P().ProfilePurchaseDatas->size() == 1u);
    // The ID must be present and empty: a PurchaseID without a value would not compare equal to
    // "".
    EXPECT_EQ(P().ProfilePurchaseDatas->back()->PurchaseID, "");
    EXPECT_EQ(bridge->cloudPushes - pushesBefore, 1);
}

TEST_F(OnlineShopTest, AnUnwritableAnalyticsFileLosesOnlyTheEvent) {
    std::vector<std::string> warnings;
    Platform::DeviceLog::SetSink(
        [&](Platform::DeviceLogLevel, const std::string& line) { warnings.push_back(line); });
    // The folder "no-folder" is never created, so the backend can't open its file for writing. The
    // purchase must still succeed with its record, counter and save.
    Platform::AnalyticsLibrary::Use(
        std::make_unique<Platform::StandInAnalyticsBackend>(dir.Path() / "no-folder" / "events.jsonl"));
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    const int pushesBefore = bridge->cloudPushes;
    ASSERT_TRUE(Buy(Sku("gem_500")).Success);
    EXPECT_EQ(P().ProfilePurchaseDatas->size(), 1u);
    EXPECT_EQ(Int("TotalGemProductPurchases"), 1);
    EXPECT_EQ(bridge->cloudPushes - pushesBefore, 1);
    // The sink collects lines of any level, so exactly one means that the lost event is reported
    // once and the rest of the purchase logs nothing.
    EXPECT_EQ(warnings.size(), 1u);
    Platform::DeviceLog::ResetForTests();
}

TEST_F(OnlineShopTest, TheRevenueEventNeverCarriesThePurchaseToken) {
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    ASSERT_TRUE(Buy(Sku("gem_500")).Success);
    ASSERT_EQ(Revenues().size(), 1u);
    // No order id is set in this test, so "order-1" is the client's own default. The event and the
    // record must both carry it.
    EXPECT_EQ(Revenues()[0].orderId, "order-1");
    EXPECT_EQ(P().ProfilePurchaseDatas->back()->PurchaseID, "order-1");
    EXPECT_EQ(Revenues()[0].orderId.find("tok-"), std::string::npos);
    EXPECT_EQ(P().ProfilePurchaseDatas->back()->PurchaseID->find("tok-"), std::string::npos);
}

TEST_F(OnlineShopTest, AnOfferBoughtTwiceKeepsItsBoughtMarkAtOne) {
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    const auto& offer = Offer("SpecialOffer");
    ASSERT_TRUE(Buy(*offer.ShopOfferProduct, offer).Success);
    ASSERT_TRUE(Buy(*offer.ShopOfferProduct, offer).Success);
    // The mark is a flag under the offer's UniqueName, not a counter: two purchases leave 1, while
    // each of them still sends its own revenue event.
    EXPECT_EQ(Int("ShopOfferBought:SpecialOffer"), 1);
    EXPECT_TRUE(P().hasPurchasedOnce);
    EXPECT_EQ(Revenues().size(), 2u);
}

TEST_F(OnlineShopTest, InitializeTwiceLeavesOneHandlerOnEachWindowAndStartsOneRestoreEach) {
    auto& o = MakeObject("Offers");
    auto& offers = Ui_Menus::ShopOffersScreen::Build(o);
    OutOfMoves outOfMoves;
    // A handler left over from the first round would show below as a second purchase for one
    // Raise.
    for (int i = 0; i < 2; ++i) {
        const auto listsBefore = std::count(client.calls.begin(), client.calls.end(), "list");
        shop->Initialize(&client, catalogue, {}, &offers, &outOfMoves);
        // The restore has to finish within its round; otherwise its "list" call could be counted
        // in the next one.
        ASSERT_TRUE(host().RunUntil([&] { return shop->LastRestore().IsCompleted(); }, 60));
        EXPECT_EQ(std::count(client.calls.begin(), client.calls.end(), "list") - listsBefore, 1);
    }
    outOfMoves.PurchaseMovePack.Raise(Sku("move_pack"));
    // Raise returns no task, so LastPurchase is the way to wait for the purchase that the handler
    // started.
    ASSERT_TRUE(host().RunUntil([&] { return shop->LastPurchase().IsCompleted(); }, 120));
    EXPECT_EQ(std::count(client.calls.begin(), client.calls.end(), "purchase move_pack"), 1);
    EXPECT_EQ(P().Wallet->GetAmount(Economy::CurrencyName::ExtraMovePack), 1u);

    offers.OnShopBtnClicked.Raise(Offer("SpecialOffer"));
    ASSERT_TRUE(host().RunUntil([&] { return shop->LastPurchase().IsCompleted(); }, 120));
    EXPECT_EQ(std::count(client.calls.begin(), client.calls.end(), "purchase offer_special"), 1);

    // An offer without a product does nothing.
    Profile::ShopOfferData empty;
    empty.UniqueName = "Nothing";
    const auto calls = client.calls.size();
    offers.OnShopBtnClicked.Raise(empty);
    // A few frames give a wrongly started purchase time to reach the client before the call count
    // is compared.
    RunFrames(3);
    EXPECT_EQ(client.calls.size(), calls);
    EXPECT_TRUE(failed.empty());
}

TEST_F(OnlineShopTest, WhatEachFailureTellsTheHomeGame) {
    // A cancel stays silent even when the market sends a text. A failure is told exactly once,
    // with the market's text or, when there is none, an empty string.
    struct Case {
        const char* what;
        Answer answer;
        std::optional<std::string> clientText;
        std::vector<std::string> failures;
    } cases[] = {
        {"cancelled", Answer::Cancel, "لغو شد", {}},
        {"failed with the market's text", Answer::Failure, "خطای بازار", {"خطای بازار"}},
        {"failed without a text", Answer::Failure, std::nullopt, {""}},
    };
    shop->Initialize(&client, catalogue, {}, nullptr, nullptr);
    for (const auto& c : cases) {
        failed.clear();
        client.answer = c.answer;
        client.failureText = c.clientText;
        (*P().StringVariables)["CurrentShopSource"] = "ShopOffer:SpecialOffer:ShopOfferPurchaseSuccess";
        EXPECT_FALSE(Buy(Sku("gem_500")).Success) << c.what;
        EXPECT_EQ(failed, c.failures) << c.what;
        // Indexing creates a missing key as "", so this accepts both a blanked and an erased
        // source.
        EXPECT_EQ((*P().StringVariables)["CurrentShopSource"], "") << c.what;
        EXPECT_TRUE(Revenues().empty()) << c.what;
    }

    // A second tap while a purchase of the same SKU runs is ignored quietly.
    failed.clear();
    client.answer = Answer::Hold;
    auto first = shop->ExecutePurchaseAsync(Sku("gem_500"), std::nullopt, false);
    // The second tap must come while the first purchase is really open, so wait until the client
    // holds its success callback.
    ASSERT_TRUE(host().RunUntil([&] { return client.heldSuccess != nullptr; }, 60));
    (*P().StringVariables)["CurrentShopSource"] = "Monetization:Move:MovePurchaseSuccess";
    auto second = shop->ExecutePurchaseAsync(Sku("gem_500"), std::nullopt, false);
    ASSERT_TRUE(host().RunUntil([&] { return second.IsCompleted(); }, 10));
    EXPECT_TRUE(second.Result().WasIgnored);
    EXPECT_TRUE(failed.empty());
    // The source was set after the first purchase had started, and that one is still held, so the
    // ignored tap is what cleared it.
    EXPECT_EQ((*P().StringVariables)["CurrentShopSource"], "");
    auto confirm = client.ConfirmHeld("gem_500");
    ASSERT_TRUE(host().RunUntil([&] { return first.IsCompleted(); }, 120));
    EXPECT_TRUE(first.Result().Success);

    // No billing client (or catalogue): a failure with no message, nothing bought.
    shop->Initialize(nullptr, catalogue, {}, nullptr, nullptr);
    EXPECT_FALSE(Buy(Sku("gem_500")).Success);
    // The list was empty before this step and isn't cleared between the two refusals, so it grows
    // to 1 here and to 2 after the missing catalogue.
    EXPECT_EQ(failed, std::vector<std::string>{""});
    shop->Initialize(&client, nullptr, {}, nullptr, nullptr);
    EXPECT_FALSE(Buy(Sku("gem_500")).Success);
    EXPECT_EQ(failed.size(), 2u);
}

TEST_F(OnlineShopTest, AModuleRegisteredWithoutAProfileRefusesWithNoMessage) {
    auto bare = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
    auto lonely = bare->Register<OnlineShop>();
    std::vector<std::string> seen;
    auto c = lonely->PurchaseFailed.Subscribe([&](const std::string& m) { seen.push_back(m); });
    lonely->Initialize(&client, catalogue, {}, nullptr, nullptr);
    // With no profile, Initialize starts no restore at all, so the task is invalid and must not be
    // waited on.
    EXPECT_FALSE(lonely->LastRestore().IsValid());
    auto task = lonely->ExecutePurchaseAsync(Sku("gem_500"), std::nullopt, false);
    // No frames are run first: the refusal has to be complete by the time the call returns.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(seen, std::vector<std::string>{""});
    EXPECT_TRUE(client.calls.empty());
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Modules
