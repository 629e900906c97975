/*
 * Declares a provider whose public calls return at once and answer through callbacks, while static
 * coroutines do the waiting. The members hold the state between the two: callback slots filled by
 * the calls and emptied by the tasks, plus the owned SKUs and tokens that purchases and listings
 * fill and a consume removes. Callbacks and tasks meet only through the shared block.
 */
#pragma once
// The store provider over the Cafe Bazaar billing library, whose operations are awaited tasks.
// Owned SKUs (and their last tokens) are rebuilt from every inventory query and restore.

#include "economy/store/store_provider.h"
#include "platform/market/bazaar_billing.h"
#include "platform/tasks/task.h"

#include <map>
#include <memory>

namespace Quillmoor::Store {

class BazaarStoreProvider : public IStoreProvider {
public:
    static constexpr const char* ProviderVersion = "CafeBazaar Poolakey-style billing 2.0.0";

    BazaarStoreProvider() = default;
    ~BazaarStoreProvider() override;

    StoreMarketType MarketType() const override { return StoreMarketType::CafeBazaar; }
    bool IsInitialized() const override { return isInitialized_; }
    bool IsBillingSupported() const override { return isBillingSupported_; }
    void Initialize(const MarketConfiguration* marketConfiguration, StatusCallback callback) override;
    void QueryInventory(const std::vector<std::string>* skus, StatusCallback callback) override;
    void QueryProducts(const std::vector<std::string>* skus, StatusCallback callback) override;
    void Purchase(const std::string& sku, const std::string* developerPayload, PurchaseCallback callback) override;
    void Consume(const std::string& sku, PurchaseCallback callback) override;
    void RestorePurchases(RestoreCallback callback) override;
    const std::set<std::string>& GetOwnedSkus() const override { return ownedSkus_; }
    void Dispose() override;

    static std::string DescribeStatus(Platform::Bazaar::Status status, const std::string& message);

private:
    struct Shared;
    // The tasks are static and take their arguments by value, because a coroutine outlives the
    // call that started it: a reference to the caller's string could dangle after the first await.
    static Platform::Task<void> ConnectTask(std::shared_ptr<Shared> s, std::string publicKey);
    // Inventory and restore read the same list of owned purchases; only their answers differ.
    enum class PurchasesFor { Inventory, Restore };
    static Platform::Task<void> PurchasesTask(std::shared_ptr<Shared> s, PurchasesFor answer);
    static Platform::Task<void> ProductsTask(std::shared_ptr<Shared> s, std::vector<std::string> skus);
    static Platform::Task<void> PurchaseTask(std::shared_ptr<Shared> s, std::string sku, std::string payload);
    static Platform::Task<void> ConsumeTask(std::shared_ptr<Shared> s, std::string sku, std::string token);
    // True only after a connect that succeeded; a failed one sets just the first flag.
    bool Ready() const { return isInitialized_ && isBillingSupported_; }
    void UpdateOwnedPurchases(const std::optional<std::vector<Platform::Bazaar::PurchaseInfo>>& list);
    void RememberPurchase(const std::string& sku, const std::string& token);
    static std::vector<PurchaseResult> BuildRestoreResults(const std::vector<Platform::Bazaar::PurchaseInfo>& list);

    // What a running task needs of the provider: `self` is cleared when the provider goes away.
    struct Shared {
        // Not owning. Tasks must check it for null after each await before touching the provider.
        BazaarStoreProvider* self = nullptr;
        std::shared_ptr<Platform::Bazaar::Payment> payment;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>(Shared{this, nullptr});

    std::set<std::string> ownedSkus_;
    // Last usable token per SKU, which Consume needs.
    std::map<std::string, std::string> purchaseTokensBySku_;
    // One slot per kind of operation, so a caller should wait for an answer before starting the
    // same kind again.
    StatusCallback initializeCallback_, queryInventoryCallback_, queryProductsCallback_;
    PurchaseCallback purchaseCallback_, consumeCallback_;
    RestoreCallback restoreCallback_;
    // Names the purchase when the library's answer carries no product id.
    std::string pendingPurchaseSku_;
    bool isInitialized_ = false;
    bool isBillingSupported_ = false;
};

}  // namespace Quillmoor::Store
