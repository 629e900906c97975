/*
 * Declares the object that stands between the store's provider interface and the billing library.
 * Requests hand their work to the library and are answered through callbacks, so the flags,
 * callback slots and pending SKUs carry the state from a call to its event. Initialize comes
 * first; Dispose or the destructor ends the event traffic.
 */
#pragma once
// The store provider over the Myket billing library, whose answers arrive as its twelve events.
// Owned SKUs accumulate from inventory and purchase answers and leave only on a successful consume.

#include "economy/store/store_provider.h"
#include "platform/market/myket_billing.h"
#include "platform/util/event.h"

#include <memory>
#include <optional>

namespace Quillmoor::Store {

class MyketStoreProvider : public IStoreProvider {
public:
    static constexpr const char* EngineName = "Quillmoor";

    // The library of the app's market backend.
    MyketStoreProvider();
    explicit MyketStoreProvider(std::shared_ptr<Platform::Myket::Billing> library);
    ~MyketStoreProvider() override;

    StoreMarketType MarketType() const override { return StoreMarketType::Myket; }
    bool IsInitialized() const override { return isInitialized_; }
    bool IsBillingSupported() const override { return isBillingSupported_; }
    void Initialize(const MarketConfiguration* marketConfiguration, StatusCallback callback) override;
    void QueryInventory(const std::vector<std::string>* skus, StatusCallback callback) override;
    void QueryProducts(const std::vector<std::string>* skus, StatusCallback callback) override;
    void Purchase(const std::string& sku, const std::string* developerPayload, PurchaseCallback callback) override;
    void Consume(const std::string& sku, PurchaseCallback callback) override;
    void RestorePurchases(RestoreCallback callback) override;
    // A reference to the live set, which later events change; copy it to keep a snapshot.
    const std::set<std::string>& GetOwnedSkus() const override { return ownedSkus_; }
    void Dispose() override { UnregisterEvents(); }

    void EnsureEventHandlersRegistered();
    void NotifyBillingReady();
    Platform::Myket::Billing& Library() { return *library_; }

private:
    // Both are needed: after billingNotSupported the provider is initialized but has no billing to
    // use.
    bool Ready() const { return isInitialized_ && isBillingSupported_; }
    void RegisterEvents();
    void UnregisterEvents();
    void UpdateOwnedSkus(const Platform::Myket::Purchases& purchases);
    static std::vector<PurchaseResult> BuildRestoreResults(const Platform::Myket::Purchases& purchases);
    void AnswerStatus(StatusCallback& slot, bool success, const std::string& error);
    void AnswerPurchase(PurchaseCallback& slot, const PurchaseResult& result);
    static PurchaseResult SuccessAnswer(const std::string& sku, const std::optional<Platform::Myket::Purchase>& purchase);

    std::shared_ptr<Platform::Myket::Billing> library_;
    std::set<std::string> ownedSkus_;
    // One slot per kind of request, filled when the request is sent and emptied just before its
    // callback runs.
    StatusCallback initializeCallback_, queryInventoryCallback_, queryProductsCallback_;
    PurchaseCallback purchaseCallback_, consumeCallback_;
    RestoreCallback restoreCallback_;
    // The SKU of the request in flight, used when the answer carries no product id.
    std::string pendingPurchaseSku_, pendingConsumeSku_;
    // True while the handlers are connected, which keeps registration to one set.
    bool eventsRegistered_ = false;
    bool isInitialized_ = false;
    bool isBillingSupported_ = false;
    // Holds the subscriptions made in RegisterEvents, so that UnregisterEvents can drop them
    // together.
    Platform::ConnectionBag connections_;
};

}  // namespace Quillmoor::Store
