// The two store providers over recording market libraries: the common answers, Myket's events,
// Cafe Bazaar's awaited tasks, the owned sets and the restore entries.

#include "core/logging/log.h"
#include "economy/store/bazaar_store_provider.h"
#include "economy/store/myket_store_provider.h"
#include "platform/market/market_backend.h"
#include "platform/market/recording_market_backend.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quillmoor::Store {
namespace {

using Platform::RecordingMarketBackend;
namespace Bz = Platform::Bazaar;
namespace Mk = Platform::Myket;

// Installs a recording market backend before each test, so the providers under test talk to a
// recorder and the test plays the market's side. Myket's events act inside Raise, so those checks
// follow at once. Bazaar's calls are awaited: one Step lets the request reach the recorder, the
// test answers it, and a second Step lets the provider resume and call back. Without the first
// Step there is no request to answer yet.
class StoreProviderTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        auto backend = std::make_unique<RecordingMarketBackend>();
        // The raw pointer has to be taken before the move, because the market library owns the
        // backend afterwards.
        recording = backend.get();
        Platform::MarketLibrary::Use(std::move(backend));
        config.PluginSettings = std::vector<std::optional<PluginSettingEntry>>{PluginSettingEntry{"PublicKey", "KEY"}};
        Logger::Log::SetObserver([this](const Logger::LogCall& c) { logs.push_back(c.message); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to be cleared before the fixture goes.
        // Doing it first also keeps lines logged by the base teardown out of `logs`.
        Logger::Log::SetObserver(nullptr);
        HeadlessFixture::TearDown();
        // Runs last, after the base teardown has finished; `recording` must not be used from here
        // on.
        Platform::MarketLibrary::ResetForTests();
    }
    // Matches a whole line exactly, not a part of one. `logs` is not cleared during a test, so a
    // line logged by an earlier step also counts.
    bool Logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

    // Initialize alone leaves the outcome open; the billingSupported event settles it within
    // Raise, so no Step is needed here.
    std::unique_ptr<MyketStoreProvider> ReadyMyket() {
        auto p = std::make_unique<MyketStoreProvider>();
        p->Initialize(&config, nullptr);
        recording->myket->events().billingSupported.Raise();
        EXPECT_TRUE(p->IsInitialized() && p->IsBillingSupported());
        return p;
    }
    // The status and the data flag of `answer` are separate: Success with true gives billing
    // support, while Success with false connects without it. The check for exactly one recorded
    // connect means this helper can be called once per test.
    std::unique_ptr<BazaarStoreProvider> ReadyBazaar(Bz::Result<bool> answer = {Bz::Status::Success, "", "", true}) {
        auto p = std::make_unique<BazaarStoreProvider>();
        p->Initialize(&config, nullptr);
        Step();
        EXPECT_EQ(recording->bazaar->connects.size(), 1u);
        recording->bazaar->connects.back()->Answer(answer);
        Step();
        return p;
    }
    // Order id and token are derived from the SKU, so a check can tell whose data came through:
    // "gem_500" gives "order-gem_500" and "token-gem_500", and an empty SKU gives just "token-".
    static Mk::Purchase MyketPurchase(const std::string& sku, Mk::PurchaseState state = Mk::PurchaseState::Purchased) {
        return Mk::Purchase{sku, state, "order-" + sku, "token-" + sku, "", 0, "{json}", "sig"};
    }
    // The field order differs from Myket's purchase: the token comes before the order id, and the
    // state after both. Token and order id are both strings, so swapping them would still compile.
    static Bz::PurchaseInfo BazaarInfo(const std::string& sku, Bz::PurchaseState state = Bz::PurchaseState::Purchased) {
        return Bz::PurchaseInfo{sku, "token-" + sku, "order-" + sku, state, "", 0, "{json}", "sig"};
    }
    template <typename T>
    static Bz::Result<T> Ok(T data) {
        return Bz::Result<T>{Bz::Status::Success, "", "", std::move(data)};
    }

    RecordingMarketBackend* recording = nullptr;
    MarketConfiguration config;
    std::vector<std::string> logs;
};

// Collects what the callbacks deliver, in order of arrival, so a test can check both the content
// and the number of answers. The callbacks hold `this`, so an Answers object must stay in place as
// long as a provider may still call one of them.
struct Answers {
    std::vector<std::pair<bool, std::string>> status;
    std::vector<PurchaseResult> purchases;
    std::vector<std::vector<PurchaseResult>> restores;
    StatusCallback Status() {
        return [this](bool ok, const std::string& e) { status.emplace_back(ok, e); };
    }
    PurchaseCallback Purchase() {
        return [this](const PurchaseResult& r) { purchases.push_back(r); };
    }
    RestoreCallback Restore() {
        return [this](const std::vector<PurchaseResult>& r) { restores.push_back(r); };
    }
};

// Runs the same calls on both providers through the interface. Initialize with a null
// configuration fails at once, so each later call meets a provider that is not ready. There is no
// Step in the loop: even Bazaar's refusals arrive before the call returns.
TEST_F(StoreProviderTest, CommonAnswersOfBothProviders) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "Myket" : "Bazaar");
        std::unique_ptr<IStoreProvider> p;
        if (which == 0) p = std::make_unique<MyketStoreProvider>();
        else p = std::make_unique<BazaarStoreProvider>();
        EXPECT_EQ(p->MarketType(), which == 0 ? StoreMarketType::Myket : StoreMarketType::CafeBazaar);
        Answers a;
        p->Initialize(nullptr, a.Status());
        p->QueryInventory(nullptr, a.Status());
        p->QueryProducts(nullptr, a.Status());
        p->Purchase("gem_500", nullptr, a.Purchase());
        p->Consume("gem_500", a.Purchase());
        p->RestorePurchases(a.Restore());
        p->Purchase("gem_500", nullptr, nullptr);  // an absent callback drops the answer
        // The entries follow the call order: Initialize, QueryInventory, QueryProducts.
        EXPECT_EQ(a.status, (std::vector<std::pair<bool, std::string>>{
                                {false, "Market configuration is null."}, {false, "Store is not ready."}, {false, "Store is not ready."}}));
        // One answer from Purchase and one from Consume; the last Purchase has no callback and so
        // adds no third entry.
        ASSERT_EQ(a.purchases.size(), 2u);
        for (const auto& r : a.purchases) {
            EXPECT_FALSE(r.Success);
            EXPECT_EQ(r.ErrorMessage, "Store is not ready.");
            EXPECT_EQ(r.ProductId, ProductId::None);
        }
        // A refused restore still calls back, with an empty list rather than an error, so the
        // caller is not left waiting.
        ASSERT_EQ(a.restores.size(), 1u);
        EXPECT_TRUE(a.restores[0].empty());
    }
    // Both logs are still empty after the loop, which shows that the refusals come before the
    // market library is touched.
    EXPECT_TRUE(recording->myket->log.empty());
    EXPECT_TRUE(recording->bazaar->log.empty());

    // Ready, a blank SKU.
    auto myket = ReadyMyket();
    auto bazaar = ReadyBazaar();
    Answers a;
    // Two spaces count as empty just like a string of length zero. The SKU is checked before
    // anything is awaited, so Bazaar's refusal needs no Step either.
    myket->Purchase("  ", nullptr, a.Purchase());
    bazaar->Purchase("", nullptr, a.Purchase());
    myket->Consume("", a.Purchase());
    ASSERT_EQ(a.purchases.size(), 3u);
    for (const auto& r : a.purchases) EXPECT_EQ(r.ErrorMessage, "SKU is empty.");
}

// Covers the failures that Initialize reports at once, then the one that arrives later by event.
// The first case has the plugin present, so being off a device is enough to fail. In the third
// case the load error takes the place of the "was not found" sentence, and the rebuild hint is
// added after it.
TEST_F(StoreProviderTest, MyketInitialisationFailsOffDeviceAndWithoutItsPlugin) {
    struct Case {
        bool onDevice, plugin;
        std::string loadError, expected;
    } cases[] = {
        {false, true, "", "Myket billing only works on a real Android device. Build the APK and install it on your phone; Play mode in the Quillmoor Editor is not supported."},
        {true, false, "", "Myket native billing plugin was not found in this APK. Rebuild with Tools > Store > Use Myket Build and verify myket-billing-quillmoor is included."},
        {true, false, "libmyket.so: cannot open", "libmyket.so: cannot open Rebuild with Tools > Store > Use Myket Build and verify myket-billing-quillmoor is included."},
    };
    for (const auto& c : cases) {
        recording->myket->onDevice = c.onDevice;
        recording->myket->pluginPresent = c.plugin;
        recording->myket->loadError = c.loadError;
        MyketStoreProvider p;
        Answers a;
        p.Initialize(&config, a.Status());
        EXPECT_EQ(a.status, (std::vector<std::pair<bool, std::string>>{{false, c.expected}}));
        EXPECT_FALSE(p.IsInitialized());
    }
    // Three failed providers give three requests, so the off-device case also gets as far as
    // asking for the receiver.
    EXPECT_EQ(recording->myket->receiverRequests, 3);  // handlers attached first
    // `loadError` still holds the text of the last case. The next Initialize goes through all the
    // same, so the text matters only when the plugin is absent.
    recording->myket->onDevice = true;
    recording->myket->pluginPresent = true;
    MyketStoreProvider p;
    Answers a;
    config.EnableLogging = true;
    p.Initialize(&config, a.Status());
    EXPECT_TRUE(a.status.empty());
    // Logging is switched on before the init call. The log holds nothing else, so none of the
    // three failed cases reached the plugin's init.
    EXPECT_EQ(recording->myket->log, (std::vector<std::string>{"logging:on", "init:KEY"}));
    recording->myket->events().billingNotSupported.Raise("billingNotSupported: no app");
    EXPECT_EQ(a.status, (std::vector<std::pair<bool, std::string>>{{false, "billingNotSupported: no app"}}));
    // The two flags are independent: a not-supported answer reports failure to the caller and
    // still leaves the provider initialised, only without billing.
    EXPECT_TRUE(p.IsInitialized());
    EXPECT_FALSE(p.IsBillingSupported());
    // The prefix appears twice because the provider puts the event's name before a message that
    // already begins with it.
    EXPECT_TRUE(Logged("[MyketStoreProvider] billingNotSupported: billingNotSupported: no app"));
}

// Myket's owned set only grows through queries, and a successful consume is what takes a SKU out.
// The purchases event serves both inventory queries and restores, so the test also checks which
// callback each answer goes to.
TEST_F(StoreProviderTest, MyketOwnedSkusAccumulateAndRestoreKeepsOnlyPurchased) {
    auto p = ReadyMyket();
    auto& e = recording->myket->events();
    Answers a;
    std::vector<std::string> skus{"gem_500", "gem_100"};
    p->QueryInventory(&skus, a.Status());
    EXPECT_TRUE(Logged("[MyketStoreProvider] queryInventory(2 SKU(s))."));
    // Of the four entries only gem_500 is in the Purchased state; the canceled, the refunded and
    // the null one are left out of the owned set. The log line still counts the raw list, hence
    // purchases=4.
    e.queryInventorySucceeded.Raise(Mk::Purchases{{MyketPurchase("gem_500"), MyketPurchase("gem_100", Mk::PurchaseState::Canceled),
                                                   MyketPurchase("gem_1200", Mk::PurchaseState::Refunded), std::nullopt}},
                                    Mk::SkuInfos{});
    EXPECT_TRUE(Logged("[MyketStoreProvider] queryInventory succeeded. purchases=4, skus=0"));
    EXPECT_EQ(p->GetOwnedSkus(), (std::set<std::string>{"gem_500"}));
    // A purchases answer with no restore pending answers the inventory query.
    p->QueryInventory(&skus, a.Status());
    e.queryPurchasesSucceeded.Raise(Mk::Purchases{{MyketPurchase("move_pack")}});
    EXPECT_EQ(a.status, (std::vector<std::pair<bool, std::string>>{{true, ""}, {true, ""}}));
    // gem_500 stays although the second answer does not mention it: answers are merged into the
    // set and do not replace it.
    EXPECT_EQ(p->GetOwnedSkus(), (std::set<std::string>{"gem_500", "move_pack"}));
    // A failed consume keeps it; a successful one removes it.
    p->Consume("gem_500", a.Purchase());
    e.consumeFailed.Raise("not owned");
    p->Consume("gem_500", a.Purchase());
    // The event carries no purchase, so the SKU reported and removed is the one the pending
    // Consume was called with.
    e.consumeSucceeded.Raise(std::nullopt);
    ASSERT_EQ(a.purchases.size(), 2u);
    EXPECT_EQ(a.purchases[0].ErrorMessage, "not owned");
    EXPECT_TRUE(a.purchases[1].Success);
    EXPECT_EQ(a.purchases[1].Sku, "gem_500");
    EXPECT_EQ(p->GetOwnedSkus(), (std::set<std::string>{"move_pack"}));

    p->RestorePurchases(a.Restore());
    // Four entries go in and one comes out: the refunded one, the one with an empty SKU and the
    // null one are dropped.
    e.queryPurchasesSucceeded.Raise(Mk::Purchases{{MyketPurchase("gem_100"), MyketPurchase("gem_1200", Mk::PurchaseState::Refunded),
                                                   MyketPurchase(""), std::nullopt}});
    ASSERT_EQ(a.restores.size(), 1u);
    ASSERT_EQ(a.restores[0].size(), 1u);
    const auto& r = a.restores[0][0];
    EXPECT_TRUE(r.Success && r.WasRestored);
    // Restored entries are reported as NonConsumable, whereas a fresh purchase comes back as
    // Consumable.
    EXPECT_EQ(r.ProductType, StoreProductType::NonConsumable);
    EXPECT_EQ(r.Sku, "gem_100");
    EXPECT_EQ(r.PurchaseToken, "token-gem_100");
    EXPECT_EQ(r.OriginalJson, "{json}");
    // A failed restore answers an empty list, and the inventory callback is untouched.
    p->RestorePurchases(a.Restore());
    e.queryPurchasesFailed.Raise("offline");
    EXPECT_TRUE(a.restores.back().empty());
    EXPECT_EQ(a.status.size(), 2u);
}

// The provider keeps a single pending purchase, made of a SKU and a callback, and a new Purchase
// overwrites it. The first success event therefore goes to the second caller with "gem_100", and
// the event after it finds nobody waiting.
TEST_F(StoreProviderTest, MyketPurchaseAnswers) {
    auto p = ReadyMyket();
    auto& e = recording->myket->events();
    Answers first, second;
    p->Purchase("gem_500", nullptr, first.Purchase());
    EXPECT_TRUE(Logged("[MyketStoreProvider] purchaseProduct(sku='gem_500')."));
    // A second purchase before the first answers takes the first's answer.
    p->Purchase("gem_100", nullptr, second.Purchase());
    e.purchaseSucceeded.Raise(std::nullopt);  // without a purchase: the pending SKU, no order id or token
    e.purchaseSucceeded.Raise(MyketPurchase("gem_500"));
    EXPECT_TRUE(first.purchases.empty());
    ASSERT_EQ(second.purchases.size(), 1u);
    const auto& r = second.purchases[0];
    EXPECT_TRUE(r.Success);
    EXPECT_EQ(r.Sku, "gem_100");
    EXPECT_EQ(r.OrderId, "");
    EXPECT_EQ(r.PurchaseToken, "");
    EXPECT_EQ(r.ProductType, StoreProductType::Consumable);
    EXPECT_FALSE(r.WasRestored);
    // gem_500 is owned although its event reached no callback: recording ownership does not depend
    // on a pending purchase.
    EXPECT_EQ(p->GetOwnedSkus(), (std::set<std::string>{"gem_100", "gem_500"}));
    p->Purchase("gem_1200", nullptr, first.Purchase());
    e.purchaseFailed.Raise("User canceled");
    ASSERT_EQ(first.purchases.size(), 1u);
    EXPECT_EQ(first.purchases[0].ErrorMessage, "User canceled");
    EXPECT_TRUE(Logged("[MyketStoreProvider] purchaseFailed: User canceled"));
    EXPECT_EQ(recording->myket->log.back(), "purchase:gem_1200:");

    std::vector<std::string> skus{"a"};
    p->QueryProducts(&skus, first.Status());
    // A null entry is counted and printed as "?", so the line shows 2 for one real product.
    e.querySkuDetailsSucceeded.Raise(Mk::SkuInfos{{Mk::SkuInfo{"gem_500", "", "", ""}, std::nullopt}});
    EXPECT_TRUE(Logged("[MyketStoreProvider] querySkuDetails succeeded (2): gem_500, ?"));
    p->QueryProducts(&skus, first.Status());
    // A missing list counts as a success with no products, and is not treated as an error.
    e.querySkuDetailsSucceeded.Raise(std::nullopt);
    EXPECT_TRUE(Logged("[MyketStoreProvider] querySkuDetails succeeded but returned 0 products."));
    p->Dispose();
    e.purchaseFailed.Raise("after dispose");  // detached
    EXPECT_EQ(first.purchases.size(), 1u);
}

// The provider keeps two records: the owned set, which each purchase list replaces, and the tokens
// by SKU, which outlive that replacement until the SKU is consumed. Consume depends on the tokens,
// not on the owned set.
TEST_F(StoreProviderTest, BazaarOwnedSkusAreRebuiltAndConsumeNeedsAToken) {
    auto p = ReadyBazaar();
    ASSERT_TRUE(p->IsBillingSupported());
    ASSERT_EQ(recording->configurations.size(), 1u);
    EXPECT_EQ(recording->configurations[0].rsaPublicKey, "KEY");
    EXPECT_EQ(recording->configurations[0].securityCheck, Bz::SecurityCheck::Enable);
    auto& bz = *recording->bazaar;
    Answers a;
    // No list has been fetched yet, so no token is known. The refusal is made locally: it comes
    // without a Step and leaves `consumes` empty.
    p->Consume("gem_500", a.Purchase());
    ASSERT_EQ(a.purchases.size(), 1u);
    EXPECT_EQ(a.purchases[0].ErrorMessage, "No purchase token found for SKU 'gem_500'.");
    EXPECT_TRUE(bz.consumes.empty());

    p->QueryInventory(nullptr, a.Status());
    Step();
    // Refunded and Consumed entries and the one with an empty SKU are dropped, which leaves one
    // owned SKU out of four entries.
    bz.lists.back()->Answer(Ok(std::vector<Bz::PurchaseInfo>{BazaarInfo("gem_500"), BazaarInfo("gem_100", Bz::PurchaseState::Refunded),
                                                              BazaarInfo("move_pack", Bz::PurchaseState::Consumed), BazaarInfo("")}));
    Step();
    EXPECT_EQ(p->GetOwnedSkus(), (std::set<std::string>{"gem_500"}));
    // A restore uses the same purchase list call as an inventory query, so its request is found at
    // the back of `lists`, but only after a Step.
    p->RestorePurchases(a.Restore());
    Step();
    bz.lists.back()->Answer(Ok(std::vector<Bz::PurchaseInfo>{BazaarInfo("gem_1200"), BazaarInfo("gem_100", Bz::PurchaseState::Refunded)}));
    Step();
    EXPECT_EQ(p->GetOwnedSkus(), (std::set<std::string>{"gem_1200"}));  // replaced
    ASSERT_EQ(a.restores.size(), 1u);
    ASSERT_EQ(a.restores[0].size(), 1u);
    EXPECT_TRUE(a.restores[0][0].WasRestored);
    EXPECT_EQ(a.restores[0][0].ProductType, StoreProductType::NonConsumable);

    // gem_500's token is still remembered from the inventory query.
    p->Consume("gem_500", a.Purchase());
    Step();
    ASSERT_EQ(bz.consumes.size(), 1u);
    EXPECT_EQ(bz.consumes[0]->what, "consume:token-gem_500");
    bz.consumes[0]->Answer({Bz::Status::Success, "", "", false});  // the data flag is not looked at
    Step();
    ASSERT_EQ(a.purchases.size(), 2u);
    EXPECT_TRUE(a.purchases[1].Success);
    EXPECT_EQ(a.purchases[1].PurchaseToken, "token-gem_500");
    // The successful consume also dropped the token, so a second attempt is refused at once
    // without a new request.
    p->Consume("gem_500", a.Purchase());
    EXPECT_EQ(a.purchases.back().ErrorMessage, "No purchase token found for SKU 'gem_500'.");

    // A null list and an empty one both answer success straight away, with nothing sent to the
    // market. Together with the inventory query this makes the three successes checked below.
    p->QueryProducts(nullptr, a.Status());
    std::vector<std::string> none;
    p->QueryProducts(&none, a.Status());
    EXPECT_TRUE(bz.details.empty());
    EXPECT_EQ(a.status, (std::vector<std::pair<bool, std::string>>{{true, ""}, {true, ""}, {true, ""}}));
    p->RestorePurchases(a.Restore());
    Step();
    // The task ends in an exception instead of a failed status. The provider has to catch it, log
    // its text and still answer the restore with an empty list.
    bz.lists.back()->source.TrySetException(std::make_exception_ptr(std::runtime_error("socket closed")));
    Step();
    EXPECT_TRUE(a.restores.back().empty());
    EXPECT_TRUE(Logged("[BazaarStoreProvider] Restore failed: socket closed"));
    p->Dispose();
    EXPECT_EQ(bz.log.back(), "disconnect");
}

// Both purchase requests reach the market, but there is one pending SKU and callback, and the
// second call overwrites the first. Whichever answer arrives first is therefore given to the
// second caller.
TEST_F(StoreProviderTest, BazaarPurchaseAnswers) {
    auto p = ReadyBazaar();
    auto& bz = *recording->bazaar;
    Answers first, second;
    p->Purchase("gem_500", nullptr, first.Purchase());
    p->Purchase("gem_100", nullptr, second.Purchase());
    Step();
    ASSERT_EQ(bz.purchases.size(), 2u);
    bz.purchases[0]->Answer(Ok(BazaarInfo("")));  // no product id: the pending SKU
    Step();
    bz.purchases[1]->Answer(Ok(BazaarInfo("gem_100")));
    Step();
    EXPECT_TRUE(first.purchases.empty());
    ASSERT_EQ(second.purchases.size(), 1u);
    EXPECT_EQ(second.purchases[0].Sku, "gem_100");
    // "token-" belongs to the answer with the empty product id, which proves that this result was
    // built from the first request's answer and only took its SKU from the pending purchase.
    EXPECT_EQ(second.purchases[0].PurchaseToken, "token-");
    EXPECT_EQ(second.purchases[0].ProductType, StoreProductType::Consumable);
    p->Purchase("gem_1200", nullptr, first.Purchase());
    Step();
    // The status comes without a message, so the text checked below is derived from the status
    // itself.
    bz.purchases.back()->Answer({Bz::Status::Canceled, "", "", std::nullopt});
    Step();
    ASSERT_EQ(first.purchases.size(), 1u);
    EXPECT_EQ(first.purchases[0].ErrorMessage, "Purchase canceled.");
}

// Checks that connecting without billing support still leaves the provider initialised, both when
// the market says no and when the payment object cannot be created. The table then covers how a
// status becomes text.
TEST_F(StoreProviderTest, BazaarConnectAnswersAndStatusTexts) {
    Answers a;
    {
        auto p = std::make_unique<BazaarStoreProvider>();
        p->Initialize(&config, a.Status());
        Step();
        // The call succeeded but its data flag is false. Success has no text of its own, so the
        // caller receives the general failure message.
        recording->bazaar->connects.back()->Answer({Bz::Status::Success, "", "", false});
        Step();
        EXPECT_TRUE(p->IsInitialized());
        EXPECT_FALSE(p->IsBillingSupported());
    }
    recording->refuseConfiguration = true;
    BazaarStoreProvider refused;
    refused.Initialize(&config, a.Status());
    Step();
    EXPECT_EQ(a.status, (std::vector<std::pair<bool, std::string>>{
                            {false, "Cafe Bazaar billing operation failed."},
                            {false, "Cafe Bazaar payment could not be created: refused"}}));
    EXPECT_TRUE(refused.IsInitialized());
    EXPECT_FALSE(refused.IsBillingSupported());

    // A message with visible text wins over the status, while one made only of spaces counts as
    // missing. Success and values outside the named ones, such as 42, fall back to the general
    // text.
    struct Row {
        Bz::Status status;
        const char* message;
        const char* text;
    } rows[] = {
        {Bz::Status::Disconnected, "", "Disconnected from Cafe Bazaar billing service."},
        {Bz::Status::LoginBazaar, "", "Please log in to Cafe Bazaar."},
        {Bz::Status::UpdateBazaar, " ", "Please update Cafe Bazaar."},
        {Bz::Status::InstallBazaar, "", "Please install Cafe Bazaar."},
        {Bz::Status::Canceled, "", "Purchase canceled."},
        {Bz::Status::Success, "", "Cafe Bazaar billing operation failed."},
        {static_cast<Bz::Status>(42), "", "Cafe Bazaar billing operation failed."},
        {Bz::Status::Canceled, "the market's own words", "the market's own words"},
    };
    for (const auto& r : rows) EXPECT_EQ(BazaarStoreProvider::DescribeStatus(r.status, r.message), r.text);
}

}  // namespace
}  // namespace Quillmoor::Store
