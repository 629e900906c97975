#pragma once
// StoreFixture: the store layer over a headless host with a clean reset point, the recording
// market backend, a store configuration built in code (Gem100 and Gem550 consumable, Premium
// non-consumable, SKUs on both markets), scriptable fake providers in place of the markets' own,
// and every store event and game-log line recorded as text.
//   events: "initialized", "initFailed:<error>", "completed:<id>", "failed:<id>:<error>",
//           "inventory", "products:<count>", "consumed:<id>", "consumeFailed:<error>",
//           "restored:<id,id>"

#include "economy/store/store_configuration.h"
#include "economy/store/store_manager.h"
#include "economy/store/store_provider.h"
#include "platform/market/recording_market_backend.h"
#include "support/headless_fixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quillmoor::Testing {

// A provider whose every call waits for the test to answer it.
class FakeStoreProvider : public Store::IStoreProvider {
public:
    explicit FakeStoreProvider(Store::StoreMarketType market) : market(market) {}
    ~FakeStoreProvider() override {
        if (alive) *alive = false;
    }
    Store::StoreMarketType MarketType() const override { return market; }
    bool IsInitialized() const override { return initialized; }
    bool IsBillingSupported() const override { return supported; }
    void Initialize(const Store::MarketConfiguration* m, Store::StatusCallback callback) override;
    void QueryInventory(const std::vector<std::string>* skus, Store::StatusCallback callback) override;
    void QueryProducts(const std::vector<std::string>* skus, Store::StatusCallback callback) override;
    void Purchase(const std::string& sku, const std::string* payload, Store::PurchaseCallback callback) override;
    void Consume(const std::string& sku, Store::PurchaseCallback callback) override;
    void RestorePurchases(Store::RestoreCallback callback) override;
    const std::set<std::string>& GetOwnedSkus() const override { return owned; }
    void Dispose() override { calls.push_back("dispose"); }

    // Answers the pending initialisation (billing supported on success).
    void AnswerInit(bool success, const std::string& error = {});

    Store::StoreMarketType market;
    bool initialized = false, supported = false;
    bool initIsNotImplemented = false;
    std::set<std::string> owned;
    std::vector<std::string> calls;
    Store::StatusCallback init, products, inventory;
    Store::PurchaseCallback purchase, consume;
    Store::RestoreCallback restore;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class StoreFixture : public HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fake providers from now on (each one made is kept in `providers`).
    void UseFakeProviders();
    FakeStoreProvider* LastProvider() const;
    // The manager with the fixture's configuration, connected on a fake provider.
    Store::StoreManager& ReadyManager(bool autoQueryInventory = true);

    static std::shared_ptr<Store::StoreConfiguration> MakeConfiguration(Store::StoreMarketType market = Store::StoreMarketType::Myket);
    // Runs frames (60 per second of real time) for `seconds` of real time.
    void RunRealSeconds(double seconds);
    bool Logged(const std::string& part) const;
    std::vector<std::string> Events(const std::string& prefix) const;

    std::shared_ptr<Store::StoreConfiguration> config = MakeConfiguration();
    Platform::RecordingMarketBackend* recording = nullptr;
    std::vector<FakeStoreProvider*> providers;
    std::vector<std::shared_ptr<bool>> providersAlive;
    std::vector<std::string> events;
    std::vector<std::string> logs;

private:
    std::uint64_t logSubscription_ = 0;
};

}  // namespace Quillmoor::Testing
