// The Myket billing client against the stand-in market: initialisation and its retries, the
// readiness wait, purchases, listing, consume, and the player's texts.

#include "economy/payment/myket_billing_client.h"
#include "economy/payment/purchase_record_store.h"
#include "platform/market/market_backend.h"
#include "platform/market/recording_market_backend.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "support/economy/market_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quillmoor::Payment {
namespace {

class MyketClientTest : public Testing::MarketFixture {
protected:
    // Adds the component to a new scene object on every call, so a second call makes a second
    // client and leaves any earlier one alone; destroy the old one first when a test needs a
    // restart.
    MyketBillingClient& Client() {
        auto& object = MakeObject("MyketBillingClient");
        client = &object.AddComponent<MyketBillingClient>();
        return *client;
    }
    // Borrowed from the scene object that owns the component. It is valid until that object is
    // destroyed, and the next Client() call points it at the new component.
    MyketBillingClient* client = nullptr;
};

TEST_F(MyketClientTest, PurchaseOutcomes) {
    struct Case {
        const char* what;
        const char* script;
        std::string sku;
        int successes;
        // Empty when the failure callback must not run, true when it must report a cancellation by
        // the player, false for every other failure.
        std::optional<bool> failure;
        bool recorded;
        // Can be empty for a failed purchase too: a success answer without a purchase or with an
        // empty token fails but leaves no error text.
        std::optional<std::string> lastError;
    } cases[] = {
        {"bought, the answer delivered twice", R"({"purchase": [{"twice": true}]})", "gem_500", 1, std::nullopt, true, std::nullopt},
        {"cancelled, in capitals", R"({"purchase": [{"result": "fail", "error": "RESULT_USER_CANCELED"}]})", "gem_500", 0, true,
         false, "RESULT_USER_CANCELED"},
        {"user cancel", R"({"purchase": [{"result": "cancel"}]})", "gem_500", 0, true, false, "User canceled the purchase."},
        {"market failure", R"({"purchase": [{"result": "fail", "error": "bank"}]})", "gem_500", 0, false, false, "bank"},
        {"succeeded without a purchase", R"({"purchase": [{"result": "noPurchase"}]})", "gem_500", 0, false, false, std::nullopt},
        {"empty token", R"({"purchase": [{"result": "emptyToken"}]})", "gem_500", 0, false, false, std::nullopt},
        {"already owned", R"({"purchase": [{"result": "alreadyOwned"}]})", "gem_500", 0, false, false, "Item already owned."},
        {"unknown to the catalogue", "{}", "not_in_catalogue", 0, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework renews the fixture per test, not per row, so it is done by hand here.
        // Otherwise the gem_500 record of the first row would still be found in the second, which
        // expects none.
        TearDown();
        SetUp();
        StartMarket(c.script);
        auto& myket = Client();
        auto bought = Buy(myket, c.sku);
        EXPECT_TRUE(bought.ended);
        EXPECT_EQ(bought.successes, c.successes);
        EXPECT_EQ(bought.failure, c.failure);
        auto record = PurchaseRecordStore::Get(c.sku);
        EXPECT_EQ(record.has_value(), c.recorded);
        if (record) {
            // Token and order id are checked against the market's own entry, which shows that the
            // client stored this purchase and not merely some record under the SKU.
            EXPECT_EQ(record->Token, market->Market().Owned().at(0).token);
            EXPECT_EQ(myket.OrderIdOf(c.sku), market->Market().Owned().at(0).orderId);
        }
        EXPECT_EQ(myket.LastError(), c.lastError);
        if (c.sku == "not_in_catalogue") { EXPECT_TRUE(market->Market().Owned().empty()); }
    }
}

// The script holds two initialisation steps: the first attempt is refused, the second succeeds
// after 2000 ms. Nothing retries during the three frames, so the client stays unready until Buy
// starts the second attempt, waits out its delay and then completes the purchase in the same call.
TEST_F(MyketClientTest, AFailedInitialisationIsRetriedByTheNextPurchase) {
    StartMarket(R"({"init": [{"result": "notSupported", "error": "billingNotSupported: Myket is too old"}, {"delayMs": 2000}]})");
    auto& myket = Client();
    RunFrames(3);
    EXPECT_FALSE(myket.IsReady());
    EXPECT_EQ(myket.LastError(), "billingNotSupported: Myket is too old");
    EXPECT_EQ(myket.PlayerFacingFailureText(),
              "برای خرید، بازی را از Myket نصب کنید.\nAPK مستقیم (USB/فایل) پنل پرداخت Myket را باز نمی\u200cکند.");
    auto bought = Buy(myket, "gem_500");
    EXPECT_EQ(bought.successes, 1);
    EXPECT_TRUE(myket.IsReady());
    // A later success must clear the stored error, or the player would still be shown the text
    // about installing from Myket.
    EXPECT_EQ(myket.LastError(), std::nullopt);
}

// Initialisation never answers, so only the time limit can end the wait. The steps of 1.0 bracket
// it: still pending after 14, completed by 16. It ends with the result false and a stored error.
TEST_F(MyketClientTest, TheReadinessWaitEndsAtItsLimit) {
    StartMarket(R"({"init": [{"result": "never"}]})");
    auto& myket = Client();
    auto ready = myket.EnsureReadyAsync(MyketBillingClient::ReadyTimeoutMs);
    host().RunFrames(14, 1.0);
    EXPECT_FALSE(ready.IsCompleted());
    host().RunFrames(2, 1.0);
    ASSERT_TRUE(ready.IsCompleted());
    EXPECT_FALSE(ready.Result());
    EXPECT_EQ(myket.LastError(), "Myket billing is not ready.");
    EXPECT_EQ(myket.PlayerFacingFailureText(), "اتصال به Myket هنوز برقرار نشده است.\nچند ثانیه صبر کنید و دوباره تلاش کنید.");
}

TEST_F(MyketClientTest, InitialisationErrorsOfTheConfiguration) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string error;
    } cases[] = {
        {"no store configuration", [&] { std::filesystem::remove(AssetPath() / "records/StoreConfiguration.json"); },
         "StoreConfiguration asset is missing."},
        {"no key", [&] { std::string k; WriteStoreConfiguration(&k); }, "Myket market configuration lacks the setting 'PublicKey'."},
        {"not a key", [&] { std::string k = "MIIBIjANBgkq"; WriteStoreConfiguration(&k); },
         "Myket market configuration's setting 'PublicKey' is not an RSA public key."},
        {"not on a device", [&] { market->Market().Script().isDevice = false; },
         "Myket billing only works on a real Android device. Build the APK and install it on your phone; Play mode in the "
         "Quillmoor Editor is not supported."},
        {"plugin missing", [&] { market->Market().Script().pluginPresent = false; },
         "Myket native billing plugin was not found in this APK. Rebuild with Tools > Store > Use Myket Build and verify "
         "myket-billing-quillmoor is included."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StartMarket();
        // Runs after StartMarket because some rows change the market's script through it, and
        // before Client because initialisation must already meet the broken setup.
        c.arrange();
        auto& myket = Client();
        RunFrames(2);
        EXPECT_EQ(myket.LastError(), c.error);
        // Comparing an optional with false also fails when it is empty, so this proves that the
        // failure callback ran and that it did not report a cancellation.
        EXPECT_EQ(Buy(myket, "gem_500").failure, false);
        EXPECT_TRUE(market->Market().Owned().empty());
    }
    // Shown unchanged: it matches no row of the player's table.
    EXPECT_EQ(MyketBillingClient::GetUserFacingMessage("StoreConfiguration asset is missing."), "StoreConfiguration asset is missing.");
}

TEST_F(MyketClientTest, ConsumeAndListing) {
    StartMarket();
    auto& myket = Client();
    Buy(myket, "gem_500");
    // Purchased, not yet Applied: false at once, no readiness wait, no market call.
    std::optional<bool> consumed;
    auto task = myket.ConsumePurchase("gem_500", [&](bool ok) { consumed = ok; });
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(consumed, false);
    EXPECT_EQ(market->Market().Owned().size(), 1u);

    // A new client over the same folder lists it.
    Platform::DestroyImmediate(client->sceneObject());
    // The fresh in-memory preferences hold no purchase record, so the record found below can only
    // have come from the market's listing.
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    StartMarket();
    auto& fresh = Client();
    Finish(fresh.GetPurchases());
    ASSERT_TRUE(PurchaseRecordStore::Get("gem_500"));
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, PurchaseRecordState::Purchased);
    // Consuming needs the Applied state. The same call that was turned down above for a Purchased
    // record now reaches the market, and its success removes both the local record and the
    // market's ownership.
    PurchaseRecordStore::TryMarkApplied("gem_500");
    consumed.reset();
    Finish(fresh.ConsumePurchase("gem_500", [&](bool ok) { consumed = ok; }));
    EXPECT_EQ(consumed, true);
    EXPECT_FALSE(PurchaseRecordStore::Get("gem_500"));
    EXPECT_TRUE(market->Market().Owned().empty());
}

// Both queries that follow initialisation fail, yet the client is ready: they add information but
// do not decide readiness. Each failure must leave exactly one log line.
TEST_F(MyketClientTest, PostInitQueryFailuresAreLoggedAndNotAwaited) {
    StartMarket(R"({"skuDetails": [{"result": "fail", "error": "no network"}],
                    "inventory": [{"result": "fail", "error": "no account"}]})");
    auto& myket = Client();
    RunFrames(4);
    EXPECT_TRUE(myket.IsReady());
    EXPECT_EQ(LogsWith("querySkuDetails failed: no network").size(), 1u);
    EXPECT_EQ(LogsWith("queryInventory failed: no account").size(), 1u);
}

TEST_F(MyketClientTest, TheBillingServiceIsUnboundOnQuit) {
    auto backend = std::make_unique<Platform::RecordingMarketBackend>();
    // Taken before the move, which leaves the unique_ptr empty. The market library owns the
    // backend from then on, so the pointer is only good while that backend stays installed.
    auto* recording = backend.get();
    Platform::MarketLibrary::Use(std::move(backend));
    Client();
    engine().Quit();
    RunFrames(2);
    // Checks the last entry, not just that one exists: no billing call may follow the unbind.
    EXPECT_EQ(recording->myket->log.back(), "unbind");
}

// Errors are matched by fragments, ignoring case and tolerating spaces: "billingNotSupported:
// response 3" and "BILLING NOT SUPPORTED" both give row3. Empty or blank text gives the general
// row1. Text that matches nothing comes back whole, even at 5000 characters.
TEST(MyketUserFacingMessage, TheTableInOrder) {
    const std::string row1 = "خرید انجام نشد. لطفاً دوباره تلاش کنید.";
    const std::string row2 = "خرید Myket فقط روی دستگاه Android واقعی پشتیبانی می\u200cشود.";
    const std::string row3 = "برای خرید، بازی را از Myket نصب کنید.\nAPK مستقیم (USB/فایل) پنل پرداخت Myket را باز نمی\u200cکند.";
    const std::string row4 = "اتصال به Myket هنوز برقرار نشده است.\nچند ثانیه صبر کنید و دوباره تلاش کنید.";
    const std::string row5 = "کتابخانه پرداخت Myket در این APK یافت نشد.\nبیلد Myket را دوباره بگیرید.";
    struct Row {
        std::string error, text;
    } rows[] = {
        {"", row1},
        {"  \t", row1},
        {"Play mode in the Quillmoor Editor is not supported.", row2},
        {"billingNotSupported: response 3", row3},
        {"BILLING NOT SUPPORTED", row3},
        {"please install from Myket", row3},
        {"Sideloaded build", row3},
        {"Myket billing is not ready.", row4},
        {"Myket initialization failed.", row4},
        {"Myket native billing plugin was not found in this APK.", row5},
        {"verify myket-billing-quillmoor is included", row5},
        {"Item already owned.", "Item already owned."},
        {std::string(5000, 'x'), std::string(5000, 'x')},
    };
    // Only the first 40 characters go into a failure message, which keeps the 5000-character row
    // from flooding the output.
    for (const auto& r : rows) EXPECT_EQ(MyketBillingClient::GetUserFacingMessage(r.error), r.text) << r.error.substr(0, 40);
}

}  // namespace
}  // namespace Quillmoor::Payment
