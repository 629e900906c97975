#pragma once
// StoreManager: the front of the multi-market store layer (one persistent scene object for the
// run). It connects the configured market's provider within 30 s of real time, buys by product
// id, consumes a consumable right after it is bought, restores owned purchases and keeps the set
// of owned non-consumables. Every outcome goes out through StoreEvents, never as a return value.
//   Idle -> Initialize -> Connecting -> (answer) Ready | (failure, time limit) Idle
// The first of the provider's answer, the time limit and the two notify calls ends an attempt;
// the others are ignored. The configuration is shared with whoever set it (the shop screen).

#include "economy/store/store_configuration.h"
#include "economy/store/store_provider.h"
#include "economy/store/store_types.h"
#include "platform/scene/component.h"
#include "platform/tasks/routine.h"

#include <memory>
#include <set>
#include <string>

namespace Quillmoor::Store {

class StoreManager : public Platform::Component {
public:
    static constexpr float InitTimeoutSeconds = 30;
    static constexpr const char* ObjectName = "StoreManager";
    static constexpr const char* EngineName = "Quillmoor";

    // The instance; else the first StoreManager in the loaded scenes; else a new persistent
    // object "StoreManager" carrying one.
    static StoreManager& Instance();
    // The instance without making one.
    static StoreManager* Existing();

    const std::shared_ptr<StoreConfiguration>& Configuration() const { return _configuration; }
    bool IsInitialized() const { return _isInitialized; }
    bool IsInitializing() const { return _isInitializing; }
    bool IsBillingSupported() const { return _provider && _provider->IsBillingSupported(); }
    // Refused (with a warning) while connecting or connected.
    void SetConfiguration(std::shared_ptr<StoreConfiguration> configuration);

    void Initialize();
    void ConnectMyketDirect();
    void NotifyMyketBillingSupported();
    void NotifyMyketBillingNotSupported(const std::string& error);

    void Buy(ProductId productId);
    void RestorePurchases();
    bool IsOwned(ProductId productId) const;
    const std::set<ProductId>& GetOwnedProducts() const { return _ownedProducts; }

    static std::string BuildInitTimeoutMessage();

    // The provider of the current market (tests, the sample screen's diagnostics).
    IStoreProvider* Provider() const { return _provider.get(); }

    // The reset point's part: forgets the instance.
    static void ResetStatics();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    bool ResolveMarketConfiguration(std::string& error);
    void BeginConnection();
    void HandleProviderInitialized(bool success, const std::string& error);
    void QueryAfterConnection();
    bool EnsureReady(std::string& error) const;
    void NotifyPurchaseFailed(ProductId productId, const std::string& error);
    void ConsumeAfterPurchase(PurchaseResult purchase, const std::string& sku);
    bool TryResolveProduct(const std::string& sku, const StoreProduct*& product, ProductId& productId) const;
    void RefreshOwnedProductsFromProvider();
    void DisposeProvider();
    void StopInitTimeout();
    Platform::Routine InitTimeout();

    void LogInfo(const std::string& text) const;
    void LogError(const std::string& text) const;

    std::shared_ptr<StoreConfiguration> _configuration;
    std::unique_ptr<IStoreProvider> _provider;
    std::set<ProductId> _ownedProducts;
    bool _isInitializing = false;
    bool _isInitialized = false;
    bool _initCallbackReceived = false;
    Platform::RoutineHandle _initTimeoutRoutine;
};

// Sets the four fields a purchase answer gets from the configured product.
void CompletePurchaseResult(PurchaseResult& result, ProductId productId, const std::string& internalId,
                            StoreProductType productType, const std::string& sku);

}  // namespace Quillmoor::Store
