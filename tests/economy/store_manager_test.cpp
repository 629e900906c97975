// The store manager over fake providers and the headless clock: one connection attempt at a
// time within 30 s of real time, the queries after it, purchases (consumables consumed at once),
// restores, the Myket notifications, the factory, the single instance, and the store events.

#include "economy/store/bazaar_store_provider.h"
#include "economy/store/myket_store_provider.h"
#include "economy/store/store_events.h"
#include "economy/store/store_provider_factory.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "support/economy/store_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quillmoor::Store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Testing::FakeStoreProvider;

// Adds nothing to the shared fixture and just gives these tests their own suite name. The config,
// the recorded events and the list of fake providers are inherited.
class StoreManagerTest : public Testing::StoreFixture {};

TEST_F(StoreManagerTest, OneAttemptAtATimeAndReadyAnswersAgainWithoutQuerying) {
    // Must come before the first Initialize, because that is when the manager asks the factory for
    // a provider.
    UseFakeProviders();
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    // The second call falls into the running attempt and is ignored: one provider and one "init".
    manager.Initialize();
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_THAT(LastProvider()->calls, ElementsAre("init"));
    EXPECT_TRUE(manager.IsInitializing());

    // The queries start only after the success is announced.
    std::vector<std::string> callsWhenAnnounced;
    // Copies the provider's call list while the event is being raised, since afterwards the order
    // of announcement and queries could no longer be told. The handler refers to a local of this
    // test and is valid just while the test runs.
    StoreEvents::OnStoreInitialized.Subscribe([&] { callsWhenAnnounced = LastProvider()->calls; });
    LastProvider()->AnswerInit(true);
    EXPECT_THAT(callsWhenAnnounced, ElementsAre("init"));
    EXPECT_THAT(LastProvider()->calls, ElementsAre("init", "products:3", "inventory:3"));
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_FALSE(manager.IsInitializing());

    events.clear();
    // An established connection is announced again for callers that arrive late, but nothing is
    // sent to the provider: its list stays at three calls.
    manager.Initialize();
    EXPECT_THAT(events, ElementsAre("initialized"));
    EXPECT_EQ(LastProvider()->calls.size(), 3u);
    EXPECT_EQ(providers.size(), 1u);

    // Billing gone: a new attempt on the same provider.
    LastProvider()->supported = false;
    manager.Initialize();
    // The ready state is dropped as soon as the new attempt starts, so no caller can treat the
    // store as connected while it waits for the answer.
    EXPECT_TRUE(manager.IsInitializing());
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(providers.size(), 1u);
    EXPECT_EQ(LastProvider()->calls.back(), "init");
}

TEST_F(StoreManagerTest, NoAnswerWithinThirtySecondsOfRealTimeFailsTheAttempt) {
    UseFakeProviders();
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    // A fast game clock does not bring the limit closer.
    Platform::Time::SetTimeScale(10);
    // At ten times game speed a limit on the scaled clock would be reached after 3 real seconds,
    // so no failure at 29.5 proves that real time is counted. The next step takes it to 30.5.
    RunRealSeconds(29.5);
    EXPECT_TRUE(Events("initFailed").empty());
    EXPECT_TRUE(manager.IsInitializing());
    RunRealSeconds(1);
    ASSERT_EQ(Events("initFailed").size(), 1u);
    EXPECT_EQ(events.back(), "initFailed:" + StoreManager::BuildInitTimeoutMessage());
    EXPECT_THAT(StoreManager::BuildInitTimeoutMessage(),
                HasSubstr("com.brassloft.Twirlo2 in both Quillmoor and Myket panel, and rebuild"));
    EXPECT_FALSE(manager.IsInitializing());
    EXPECT_FALSE(manager.IsInitialized());

    // The late answer changes nothing.
    LastProvider()->AnswerInit(true);
    // The one event is still the timeout failure. An answer to an attempt that has already ended
    // must not mark the store as connected or start the queries.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(LastProvider()->calls.size(), 1u);
}

TEST_F(StoreManagerTest, AnsweredAttemptStopsTheTimeLimit) {
    UseFakeProviders();
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    LastProvider()->AnswerInit(false, "billing unavailable");
    EXPECT_THAT(events, ElementsAre("initFailed:billing unavailable"));
    EXPECT_TRUE(Logged("[StoreManager] Store initialization failed: billing unavailable"));
    // Runs past the 30 seconds: a limit left running after the answer would report a second
    // failure here.
    RunRealSeconds(31);
    EXPECT_EQ(events.size(), 1u);
    // The failed attempt's provider serves the next one.
    manager.Initialize();
    // A failed attempt does not discard its provider, so the same object receives "init" twice.
    EXPECT_EQ(providers.size(), 1u);
    EXPECT_EQ(LastProvider()->calls, (std::vector<std::string>{"init", "init"}));
}

TEST_F(StoreManagerTest, QueriesAfterConnection) {
    // Without inventory queries the owned set is read at once and no inventory event follows.
    {
        UseFakeProviders();
        // Both market records must exist before the loop below dereferences the list and its
        // entries.
        config->EnsureDefaultMarkets();
        for (auto& m : *config->Markets) m->AutoQueryInventory = false;
        StoreManager& manager = StoreManager::Instance();
        manager.SetConfiguration(config);
        manager.Initialize();
        // Set before the answer, because without an inventory query the manager reads the owned
        // SKUs as soon as the connection succeeds. "premium" is kept, "gem100" is dropped as a
        // consumable, and "unknown" matches no configured product.
        LastProvider()->owned = {"premium", "gem100", "unknown"};
        LastProvider()->AnswerInit(true);
        EXPECT_THAT(LastProvider()->calls, ElementsAre("init", "products:3"));
        EXPECT_TRUE(manager.IsOwned(ProductId::Premium));
        EXPECT_FALSE(manager.IsOwned(ProductId::Gem100));  // consumables are never owned
        EXPECT_EQ(manager.GetOwnedProducts(), (std::set<ProductId>{ProductId::Premium}));

        // A failed product query without error text still reports the products.
        LastProvider()->products(false, "");
        EXPECT_THAT(events, ElementsAre("initialized", "products:3"));
        // Removes the single instance so that the next part starts with a new manager. The
        // reference to the old one is dead from here and goes out of scope with the block.
        Platform::DestroyImmediate(manager.sceneObject());
    }
    events.clear();
    StoreManager& manager = ReadyManager(true);
    // The success flag is true but there is error text, and the query counts as failed. Together
    // with the case above, where false with empty text still reported the products, this shows
    // that the text decides and not the flag.
    LastProvider()->products(true, "no products today");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Logged("[StoreManager] Product query failed: no products today"));
    LastProvider()->owned = {"premium"};
    LastProvider()->inventory(false, "inventory down");
    EXPECT_TRUE(Logged("[StoreManager] Inventory query failed: inventory down"));
    // A failed inventory query is logged, yet the owned set is still refreshed from the provider
    // and the event still raised, so listeners waiting for it are not left hanging.
    EXPECT_THAT(events, ElementsAre("inventory"));
    EXPECT_TRUE(manager.IsOwned(ProductId::Premium));
}

TEST_F(StoreManagerTest, ConsumablePurchaseIsConsumedThenCompletedAndNeverOwned) {
    StoreManager& manager = ReadyManager();
    // Both outcomes of the consume step are played through, because the purchase must be completed
    // in either case.
    for (bool consumeOk : {true, false}) {
        events.clear();
        manager.Buy(ProductId::Gem100);
        EXPECT_EQ(LastProvider()->calls.back(), "purchase:gem100:Gem100");
        // The market's answer is wrong on purpose: no product id, a foreign SKU and the type
        // NonConsumable. The manager has to rely on its own record of what was bought.
        auto answer = PurchaseResult::Succeeded(ProductId::None, "", "market-sku", "order-1", "token-1",
                                                StoreProductType::NonConsumable, false);
        LastProvider()->purchase(answer);
        // Consumed under the configured SKU, not the "market-sku" in the answer. That it is
        // consumed at all shows that the configured type overrides the answered one.
        EXPECT_EQ(LastProvider()->calls.back(), "consume:gem100");
        // Nothing is announced between the purchase and the consume answer, so listeners get the
        // completion after the consume result.
        EXPECT_TRUE(events.empty());
        // When consuming fails, its failure is announced first and the completion still follows,
        // so the buyer gets what the market has already sold.
        LastProvider()->consume(consumeOk ? answer : PurchaseResult::Failed(ProductId::None, "", "not owned"));
        if (consumeOk)
            EXPECT_THAT(events, ElementsAre("consumed:Gem100", "completed:Gem100"));
        else
            EXPECT_THAT(events, ElementsAre("consumeFailed:not owned", "completed:Gem100"));
        EXPECT_FALSE(manager.IsOwned(ProductId::Gem100));
        EXPECT_TRUE(manager.GetOwnedProducts().empty());
    }
    // The completed result carries the configured product, not what the market filled in.
    PurchaseResult completed;
    StoreEvents::OnPurchaseCompleted.Subscribe([&](const PurchaseResult& r) { completed = r; });
    manager.Buy(ProductId::Gem550);
    LastProvider()->purchase(PurchaseResult::Succeeded(ProductId::None, "", "other", "o", "t", StoreProductType::NonConsumable, false));
    LastProvider()->consume(PurchaseResult::Failed(ProductId::None, "", "x"));
    // Product, SKU and type come from the configuration, while the order id "o" is taken over from
    // the market's answer.
    EXPECT_EQ(completed.ProductId, ProductId::Gem550);
    EXPECT_EQ(completed.Sku, "gem550");
    EXPECT_EQ(completed.ProductType, StoreProductType::Consumable);
    EXPECT_EQ(completed.OrderId, "o");
}

TEST_F(StoreManagerTest, NonConsumableIsOwnedBeforeItsPurchaseCompletes) {
    StoreManager& manager = ReadyManager();
    bool ownedWhenCompleted = false;
    // Ownership is read inside the handler: a check after the purchase could not show that the
    // owned set was updated before the event.
    StoreEvents::OnPurchaseCompleted.Subscribe([&](const PurchaseResult&) { ownedWhenCompleted = manager.IsOwned(ProductId::Premium); });
    manager.Buy(ProductId::Premium);
    // The market calls it Consumable but the configuration does not, so no consume call follows
    // and Premium becomes owned.
    LastProvider()->purchase(PurchaseResult::Succeeded(ProductId::None, "", "premium", "o", "t", StoreProductType::Consumable, false));
    EXPECT_THAT(events, ElementsAre("completed:Premium"));
    EXPECT_TRUE(ownedWhenCompleted);
    EXPECT_EQ(LastProvider()->calls.back(), "purchase:premium:Premium");  // no consume
}

TEST_F(StoreManagerTest, PurchasesThatCannotStartOrFail) {
    UseFakeProviders();
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    // Asking for no product is merely logged. The other refusals in this test raise a failure
    // event that names the product.
    manager.Buy(ProductId::None);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Logged("[StoreManager] Cannot purchase ProductId.None."));
    manager.Buy(ProductId::Gem100);
    EXPECT_THAT(events, ElementsAre("failed:Gem100:StoreManager is not initialized. Call Initialize() first."));

    // Connects the same single instance that manager refers to. The events must be empty
    // afterwards, as the list expected below holds just the two new failures.
    ReadyManager();
    // A product without a Myket SKU, and one the configuration lacks.
    for (auto& m : *(*config->Products)[1]->Mappings)
        if (m->MarketType == StoreMarketType::Myket) m->Sku = "  ";
    // A blank SKU counts as no mapping, and the message names the active market. An unconfigured
    // product gets a different message.
    manager.Buy(ProductId::Gem550);
    manager.Buy(ProductId::WeekendOffer1);
    EXPECT_THAT(events, ElementsAre("failed:Gem550:No SKU mapping found for 'Gem550' on 'Myket'.",
                                    "failed:WeekendOffer1:Product 'WeekendOffer1' was not found in StoreConfiguration."));
    events.clear();
    manager.Buy(ProductId::Premium);
    // The answer names no product, so the Premium in the event comes from the manager's own
    // purchase.
    LastProvider()->purchase(PurchaseResult::Failed(ProductId::None, "", "Purchase canceled."));
    EXPECT_THAT(events, ElementsAre("failed:Premium:Purchase canceled."));
    EXPECT_FALSE(manager.IsOwned(ProductId::Premium));

    events.clear();
    // Billing support is checked again at each purchase: it was there when the store connected and
    // is gone now.
    LastProvider()->supported = false;
    manager.Buy(ProductId::Premium);
    EXPECT_THAT(events, ElementsAre("failed:Premium:Billing is not supported on this device."));
}

TEST_F(StoreManagerTest, RestoreKeepsOnlyConfiguredSkusAndSharedSkusResolveToTheFirst) {
    StoreManager& manager = ReadyManager(false);
    // Gem550 and Premium share one SKU on Myket: the first in the list wins.
    for (auto& m : *(*config->Products)[1]->Mappings)
        if (m->MarketType == StoreMarketType::Myket) m->Sku = "premium";
    // Builds a market answer for one SKU and sets the success flag afterwards, so a failed entry
    // differs from a good one in that flag alone.
    auto restored = [](const std::string& sku, bool ok = true) {
        auto r = PurchaseResult::Succeeded(ProductId::None, "", sku, "o-" + sku, "t", StoreProductType::Consumable, true);
        r.Success = ok;
        return r;
    };
    std::vector<PurchaseResult> kept;
    StoreEvents::OnPurchasesRestored.Subscribe([&](const std::vector<PurchaseResult>& list) { kept = list; });
    manager.RestorePurchases();
    EXPECT_EQ(LastProvider()->calls.back(), "restore");
    // Set before the restore answer, because the manager reads the owned SKUs again once the
    // restore is handled.
    LastProvider()->owned = {"gem100"};
    // Of four entries two survive. "gem_100" is not a configured SKU, "premium" resolves to Gem550
    // because it stands before Premium in the list, the third has failed, and the last gives
    // Gem100. Their order is kept.
    LastProvider()->restore({restored("gem_100"), restored("premium"), restored("gem100", false), restored("gem100")});
    EXPECT_THAT(events, ElementsAre("restored:Gem550,Gem100", "inventory"));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].ProductId, ProductId::Gem550);
    EXPECT_EQ(kept[0].Sku, "premium");
    EXPECT_EQ(kept[0].ProductType, StoreProductType::Consumable);
    // The owned set is what the provider owns afterwards: the consumable is not in it.
    EXPECT_TRUE(manager.GetOwnedProducts().empty());

    // Not ready: only logged.
    events.clear();
    LastProvider()->supported = false;
    manager.RestorePurchases();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Logged("[StoreManager] Billing is not supported on this device."));
}

TEST_F(StoreManagerTest, MyketBillingSupportedReplacesABazaarAttempt) {
    // The markets' own providers over the recording libraries: the Bazaar connection never answers.
    config->ActiveMarket = StoreMarketType::CafeBazaar;
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    Step();
    ASSERT_NE(dynamic_cast<BazaarStoreProvider*>(manager.Provider()), nullptr);
    ASSERT_TRUE(manager.IsInitializing());

    // The signal overrides the configured market: the waiting Bazaar provider is replaced by a
    // Myket one that is already connected, without a further Initialize.
    manager.NotifyMyketBillingSupported();
    auto* myket = dynamic_cast<MyketStoreProvider*>(manager.Provider());
    ASSERT_NE(myket, nullptr);
    EXPECT_TRUE(myket->IsInitialized() && myket->IsBillingSupported());
    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_FALSE(manager.IsInitializing());
    // Looks at the first event alone, because results of the queries may follow it.
    EXPECT_EQ(events.front(), "initialized");
    // The limit of the abandoned Bazaar attempt must have been cancelled, or it would fail the new
    // connection now.
    RunRealSeconds(31);
    EXPECT_TRUE(Events("initFailed").empty());

    // Once connected a second signal changes nothing; a not-supported signal neither.
    events.clear();
    manager.NotifyMyketBillingSupported();
    manager.NotifyMyketBillingNotSupported("gone");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager.Provider(), myket);
}

TEST_F(StoreManagerTest, MyketBillingNotSupportedFailsOnlyARunningAttempt) {
    UseFakeProviders();
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    // Ends the running attempt at once, with the signal's text as the failure message.
    manager.NotifyMyketBillingNotSupported("billingNotSupported");
    EXPECT_THAT(events, ElementsAre("initFailed:billingNotSupported"));
    // No attempt is running any more, so neither this signal nor the late answer may add an event
    // or connect the store.
    manager.NotifyMyketBillingNotSupported("again");
    LastProvider()->AnswerInit(true);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(manager.IsInitialized());
}

TEST_F(StoreManagerTest, ProvidersThatCannotConnect) {
    UseFakeProviders();
    // Replaces the creator that UseFakeProviders installed and keeps the same records. The raw
    // pointer is stored before the unique_ptr is returned, because after that the caller owns the
    // provider.
    StoreProviderFactory::SetCreatorForTests([this](StoreMarketType market) {
        auto provider = std::make_unique<FakeStoreProvider>(market);
        provider->initIsNotImplemented = true;
        providers.push_back(provider.get());
        providersAlive.push_back(provider->alive);
        return provider;
    });
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    manager.Initialize();
    // A provider without an initialization is turned into an ordinary failure event; the exception
    // does not reach the caller.
    EXPECT_THAT(events, ElementsAre("initFailed:Initialization is not implemented for this market."));
    EXPECT_TRUE(Logged("[StoreManager] Initialization is not implemented for this market."));
    EXPECT_FALSE(manager.IsInitializing());
    EXPECT_FALSE(manager.IsInitialized());
    // The attempt ended inside Initialize, so no timeout may follow later.
    RunRealSeconds(31);
    EXPECT_EQ(events.size(), 1u);

    // Another failure passes to the caller, and the manager is not left connecting.
    StoreProviderFactory::SetCreatorForTests([](StoreMarketType) -> std::unique_ptr<IStoreProvider> {
        throw std::runtime_error("library crashed");
    });
    // A provider is reused while its market stays the same. Switching the market makes the manager
    // ask the factory again and so reach the creator that throws.
    config->ActiveMarket = StoreMarketType::CafeBazaar;
    // Unlike the not-implemented case this exception passes through, so the manager has to clear
    // its connecting state on the way out.
    EXPECT_THROW(manager.Initialize(), std::runtime_error);
    EXPECT_FALSE(manager.IsInitializing());

    // Null brings back the factory's own creation, whose refusal of an unknown market is checked
    // next.
    StoreProviderFactory::SetCreatorForTests(nullptr);
    try {
        StoreProviderFactory::Create(static_cast<StoreMarketType>(7));
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Unsupported market type.");
    }
}

TEST_F(StoreManagerTest, ConfigurationsThatCannotConnect) {
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(nullptr);
    manager.Initialize();
    config->Markets = std::nullopt;  // repaired on the way: both markets exist afterwards
    manager.SetConfiguration(config);
    // Changed after the configuration was handed over: the manager shares the object, so it sees
    // the 5. No market record matches that value, even after the repair.
    config->ActiveMarket = static_cast<StoreMarketType>(5);
    manager.Initialize();
    EXPECT_THAT(events, ElementsAre("initFailed:StoreConfiguration is missing. Assign it on StoreManager or create "
                                    "Assets/Store/Resources/StoreConfiguration.asset.",
                                    "initFailed:No configuration found for active market '5'."));
    // The repair runs before the market is looked up, so both records exist although the
    // connection failed.
    EXPECT_EQ(config->Markets->size(), 2u);
    EXPECT_FALSE(manager.IsInitializing());
}

TEST_F(StoreManagerTest, OneInstanceThatKeepsItsConfigurationAndUnbindsMyketOnQuit) {
    // Existing reports the manager without creating it, while Instance creates it on first use.
    EXPECT_EQ(StoreManager::Existing(), nullptr);
    StoreManager& manager = StoreManager::Instance();
    EXPECT_EQ(manager.sceneObject().name(), "StoreManager");
    EXPECT_EQ(&StoreManager::Instance(), &manager);
    ASSERT_NE(manager.Configuration(), nullptr);  // the built-in record

    auto& second = MakeObject("Another");
    // The later manager gives way and is gone with its object after a frame; Instance still
    // returns the first.
    second.AddComponent<StoreManager>();
    Step();
    EXPECT_EQ(Platform::SceneObject::Find("Another"), nullptr);
    EXPECT_EQ(&StoreManager::Instance(), &manager);

    UseFakeProviders();
    manager.SetConfiguration(config);
    config->ActiveMarket = StoreMarketType::CafeBazaar;
    manager.Initialize();
    auto other = MakeConfiguration();
    // Once an attempt has begun, a replacement is logged and refused, so provider and
    // configuration cannot drift apart.
    manager.SetConfiguration(other);
    EXPECT_EQ(manager.Configuration(), config);
    EXPECT_TRUE(Logged("[StoreManager] Configuration cannot be changed after initialization."));

    host().RequestQuit();
    Step();
    // The active market is CafeBazaar, yet Myket is unbound all the same: the release on quit does
    // not depend on which market was in use.
    EXPECT_THAT(recording->myket->log, ::testing::Contains("unbind"));
}

TEST_F(StoreManagerTest, ConnectMyketDirectSwitchesTheMarket) {
    UseFakeProviders();
    config->ActiveMarket = StoreMarketType::CafeBazaar;
    StoreManager& manager = StoreManager::Instance();
    manager.SetConfiguration(config);
    // Writes Myket into the shared configuration and creates its provider straight away, with no
    // earlier call to Initialize.
    manager.ConnectMyketDirect();
    EXPECT_EQ(config->ActiveMarket, StoreMarketType::Myket);
    ASSERT_NE(LastProvider(), nullptr);
    EXPECT_EQ(LastProvider()->market, StoreMarketType::Myket);
}

TEST(StoreEvents, HandlersRunInOrderAndOneAddedDuringARaiseWaits) {
    StoreEvent<int> event;
    std::vector<std::string> seen;
    event.Subscribe([&](int v) { seen.push_back("a" + std::to_string(v)); });
    // The id returned here is what Unsubscribe needs. Each run of this handler adds one more "c"
    // handler while the event is being raised.
    const auto b = event.Subscribe([&](int v) {
        seen.push_back("b" + std::to_string(v));
        event.Subscribe([&](int w) { seen.push_back("c" + std::to_string(w)); });
    });
    event.Raise(1);
    // No "c1": a raise calls just the handlers that were present when it began.
    EXPECT_THAT(seen, ElementsAre("a1", "b1"));
    // Removed before the second raise so that the list stops growing, which leaves one "c" handler
    // and the result "a2", "c2".
    event.Unsubscribe(b);
    seen.clear();
    event.Raise(2);
    EXPECT_THAT(seen, ElementsAre("a2", "c2"));
    StoreEvent<> none;
    none.Raise();  // no handlers: nothing happens
}

TEST(StoreEvents, SubscribingFromManyThreadsLosesNoHandler) {
    StoreEvent<> event;
    // Atomic so that the total does not depend on which thread a handler runs on.
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads with 200 subscriptions each make 1600. An unguarded list would lose
            // some of them or break when two threads add at once.
            for (int i = 0; i < 200; ++i) event.Subscribe([&] { ++calls; });
        });
    // All threads must have finished before the handlers are counted and raised, otherwise the
    // totals could fall short.
    for (auto& t : threads) t.join();
    EXPECT_EQ(event.Count(), 1600u);
    event.Raise();
    EXPECT_EQ(calls.load(), 1600);
}

}  // namespace
}  // namespace Quillmoor::Store
