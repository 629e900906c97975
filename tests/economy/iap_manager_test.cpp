// The Cafe Bazaar billing client against the stand-in market: connect, purchase, listing and
// consume, each confirmed purchase recorded before the purchase flow hears of it.

#include "economy/payment/iap_manager.h"
#include "economy/payment/purchase_record_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "support/economy/market_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Payment {
namespace {

// Each test starts the market with a script and then creates the client. The entries of a script
// list answer the calls of that kind in turn, so their order decides which attempt fails.
class IapManagerTest : public Testing::MarketFixture {
protected:
    // Also remembers the client, because Restart needs it to destroy the old one.
    IapManager& Client() {
        auto& object = MakeObject("IapManager");
        client = &object.AddComponent<IapManager>();
        return *client;
    }
    // A restart: the client goes, a new market and client over the same folder.
    IapManager& Restart(const std::string& script = "{}") {
        // The old client is destroyed at once, before the market under it is replaced, so the two
        // clients never run side by side.
        if (client) Platform::DestroyImmediate(client->sceneObject());
        StartMarket(script);
        return Client();
    }
    IapManager* client = nullptr;
};

// Runs each outcome on a fresh market and checks that the buyer hears of it exactly once and that
// only a confirmed purchase leaves a record.
TEST_F(IapManagerTest, PurchaseOutcomes) {
    struct Case {
        const char* what;
        const char* script;
        std::string sku;
        // A count and not a flag, so that a purchase delivered by both callback and task shows up
        // if it is reported twice.
        int successes;
        // Empty when no failure was reported, true when the player cancelled, false for any other
        // failure.
        std::optional<bool> failure;
        bool recorded;
    } cases[] = {
        {"bought, delivered by callback and task", R"({"purchase": [{"twice": true}]})", "gem_500", 1, std::nullopt, true},
        {"success without purchase information", R"({"purchase": [{"result": "noPurchase"}]})", "gem_500", 0, false, false},
        {"cancelled", R"({"purchase": [{"result": "cancel"}]})", "gem_500", 0, true, false},
        {"market failure", R"({"purchase": [{"result": "fail", "error": "bank"}]})", "gem_500", 0, false, false},
        {"empty token", R"({"purchase": [{"result": "emptyToken"}]})", "gem_500", 0, false, false},
        {"unknown to the catalogue", "{}", "not_in_catalogue", 0, false, false},
        {"empty SKU", "{}", "", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StartMarket(c.script);
        auto& iap = Client();
        auto bought = Buy(iap, c.sku);
        EXPECT_TRUE(bought.ended) << bought.successes << " " << bought.failure.has_value();
        EXPECT_EQ(bought.successes, c.successes);
        EXPECT_EQ(bought.failure, c.failure);
        auto record = PurchaseRecordStore::Get(c.sku);
        EXPECT_EQ(record.has_value(), c.recorded);
        if (c.recorded) {
            EXPECT_EQ(record->State, PurchaseRecordState::Purchased);
            // The doubled delivery still stands for one purchase, whose token and order id must
            // match what the client stored.
            ASSERT_EQ(market->Market().Owned().size(), 1u);
            EXPECT_EQ(record->Token, market->Market().Owned()[0].token);
            EXPECT_EQ(iap.OrderIdOf(c.sku), market->Market().Owned()[0].orderId);
            EXPECT_TRUE(iap.IsReady());
        }
        // These SKUs are refused by the client's own check, so the market must not have sold
        // anything.
        if (c.sku == "not_in_catalogue" || c.sku.empty()) {
            EXPECT_TRUE(market->Market().Owned().empty());  // not contacted
        }
        // The full token must not appear in any log line. Without a record the search is for a
        // control character that no line should hold, so the check still runs.
        for (const auto& line : logs) EXPECT_EQ(line.find(record ? record->Token : "\x01"), std::string::npos) << line;
    }
}

// Walks one purchase through its states: Purchased, then Applied, then no record. Consume reaches
// the market only from Applied, so a purchase whose goods were not yet given cannot be used up.
TEST_F(IapManagerTest, ConsumeOnlyAppliedRecordsAndAnUnconsumedPurchaseOutlivesARestart) {
    StartMarket();
    Buy(Client(), "gem_500");
    auto& iap = Restart();
    std::optional<bool> consumed;
    Finish(iap.ConsumePurchase("gem_500", [&](bool ok) { consumed = ok; }));
    EXPECT_EQ(consumed, false);  // still Purchased: the market is not asked
    EXPECT_EQ(market->Market().Owned().size(), 1u);

    // Buying it again is refused as owned; the record stays.
    auto again = Buy(iap, "gem_500");
    EXPECT_EQ(again.failure, false);
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, PurchaseRecordState::Purchased);

    ASSERT_TRUE(PurchaseRecordStore::TryMarkApplied("gem_500"));
    std::vector<std::string> order;
    // The callback looks the record up itself, which proves that it is already removed when
    // success is reported.
    Finish(iap.ConsumePurchase("gem_500", [&](bool ok) {
        order.push_back(ok ? "true" : "false");
        order.push_back(PurchaseRecordStore::Get("gem_500") ? "record" : "no record");
    }));
    EXPECT_EQ(order, (std::vector<std::string>{"true", "no record"}));
    EXPECT_TRUE(market->Market().Owned().empty());
    EXPECT_EQ(Buy(iap, "gem_500").successes, 1);  // sold again once consumed
}

// When the market refuses, the record stays Applied, the state from which consume can be asked
// again.
TEST_F(IapManagerTest, AConsumeTheMarketRefusesKeepsTheRecordApplied) {
    StartMarket(R"({"consume": [{"result": "fail", "error": "later"}]})");
    auto& iap = Client();
    Buy(iap, "gem_500");
    PurchaseRecordStore::TryMarkApplied("gem_500");
    std::optional<bool> consumed;
    Finish(iap.ConsumePurchase("gem_500", [&](bool ok) { consumed = ok; }));
    EXPECT_EQ(consumed, false);
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, PurchaseRecordState::Applied);
}

// The first connect never finishes, so a second caller must not wait on it for ever. After 14
// one-second frames it is still waiting, and after 16 it has been let go.
TEST_F(IapManagerTest, ASecondConnectCallerWaitsAtMostTheTimeLimit) {
    StartMarket(R"({"connect": [{"result": "never"}, {"result": "fail", "error": "no app"}, {}]})");
    auto& iap = Client();
    RunFrames(2);  // Start: the first connect, never answered
    auto second = iap.EnsureConnectAttemptedAsync();
    host().RunFrames(14, 1.0);
    EXPECT_FALSE(second.IsCompleted());
    host().RunFrames(2, 1.0);
    EXPECT_TRUE(second.IsCompleted());
    // A completed wait means only that an attempt was made or timed out, so callers still have to
    // ask IsReady.
    EXPECT_FALSE(iap.IsReady());
}

// The connect made at start uses up the scripted failure. The purchase then tries to connect again
// by itself, and the success clears the stored error.
TEST_F(IapManagerTest, ALaterCallAfterAFailedConnectConnectsAgain) {
    StartMarket(R"({"connect": [{"result": "fail", "error": "no app"}, {}]})");
    auto& iap = Client();
    RunFrames(3);
    EXPECT_FALSE(iap.IsReady());
    ASSERT_TRUE(iap.LastConnectError());
    EXPECT_NE(iap.LastConnectError()->find("message=no app"), std::string::npos);
    EXPECT_EQ(Buy(iap, "gem_500").successes, 1);
    EXPECT_TRUE(iap.IsReady());
    EXPECT_FALSE(iap.LastConnectError());
}

// Rebuilds the records from what the market lists. Of four purchases, the refunded one and the one
// outside the catalogue must be left out.
TEST_F(IapManagerTest, ListingRecordsKnownPurchasedSkusOnly) {
    StartMarket();
    auto& iap = Client();
    for (const char* sku : {"gem_500", "gem_100", "move_pack"}) Buy(iap, sku);
    // Sold by the market but unknown to the built-in catalogue.
    auto payment = market->CreateBazaarPayment({Platform::Bazaar::SecurityCheck::Disable, ""}, nullptr);
    auto connect = payment->Connect(nullptr);
    host().RunUntil([&] { return connect.IsCompleted(); });
    auto other = payment->Purchase("not_in_catalogue", Platform::Bazaar::ProductType::InApp, nullptr, "");
    host().RunUntil([&] { return other.IsCompleted(); });
    ASSERT_EQ(market->Market().Owned().size(), 4u);
    market->Market().Refund(market->Market().Owned()[1].orderId);  // gem_100

    // Empty preferences drop the records made by the purchases above, so those found later can
    // only come from the listing.
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    auto& fresh = Restart();
    RunFrames(3);  // the listing does not connect first
    Finish(fresh.GetPurchases());
    auto all = PurchaseRecordStore::GetAll();
    std::vector<std::string> skus;
    for (const auto& r : all) skus.push_back(r.Sku);
    EXPECT_EQ(skus, (std::vector<std::string>{"gem_500", "move_pack"}));
    EXPECT_EQ(LogsWith("refused").size(), 1u);  // the refund
    // Index 2 is still move_pack: a refunded purchase keeps its place in the market's list.
    EXPECT_EQ(fresh.OrderIdOf("move_pack"), market->Market().Owned()[2].orderId);
}

// An empty key and an unreadable one give the same result: each call ends with a plain failure and
// does not hang, and the reason is logged once however many calls follow.
TEST_F(IapManagerTest, WithoutAUsableKeyTheClientIsNotInitialised) {
    for (std::string key : {std::string(""), std::string("this is not a key")}) {
        SCOPED_TRACE(key);
        TearDown();
        SetUp();
        // Written before the market and the client start, so that the client finds this key when
        // it sets itself up.
        WriteStoreConfiguration(&key);
        StartMarket();
        auto& iap = Client();
        RunFrames(2);
        EXPECT_FALSE(iap.IsInitialized());
        EXPECT_EQ(iap.LastConnectError(), "Payment not initialized.");
        EXPECT_EQ(Buy(iap, "gem_500").failure, false);
        std::optional<bool> consumed;
        Finish(iap.ConsumePurchase("gem_500", [&](bool ok) { consumed = ok; }));
        EXPECT_EQ(consumed, false);
        EXPECT_EQ(LogsWith("[IapManager] Not initialized").size(), 1u);  // logged once
    }
}

// These texts are meant for logs, so a token is cut to its last four characters, and the signed
// data and its signature are left out altogether.
TEST_F(IapManagerTest, DescribeResultShowsOnlyATokensTail) {
    Platform::Bazaar::Result<Platform::Bazaar::PurchaseInfo> r{Platform::Bazaar::Status::Success, "ok", "at X", {}};
    r.data.emplace();
    r.data->productId = "gem_500";
    r.data->orderId = "o1";
    r.data->purchaseToken = "secret-token-WXYZ";
    r.data->originalJson = "{signed}";
    r.data->dataSignature = "SIG";
    EXPECT_EQ(IapManager::DescribeResult(&r), "status=0, message=ok, stackTrace=at X, data={productId=gem_500, orderId=o1, state=0, token=…WXYZ}");
    // The type is spelled out because it cannot be deduced from nullptr.
    EXPECT_EQ(IapManager::DescribeResult<bool>(nullptr), "result=null");
    PurchaseRecordStore::SyncFromStore("gem_500", "secret-token-WXYZ");
    EXPECT_EQ(IapManager::DescribeLocalRecord("gem_500"), "sku=gem_500, state=1, token=…WXYZ");
}

}  // namespace
}  // namespace Quillmoor::Payment
