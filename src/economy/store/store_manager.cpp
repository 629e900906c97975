/*
 * Runs the store from connecting to a market through buying, consuming and restoring. Initialize
 * checks the configuration and starts a provider, whose answer passes through
 * HandleProviderInitialized and then starts the product and inventory queries. Buy and
 * RestorePurchases first pass EnsureReady, then hand the provider a callback that fills in the
 * product's identity and raises the StoreEvents. Callbacks that touch the manager hold a
 * Platform::Ref and check it, since an answer may come after the manager is gone. _isInitializing,
 * _isInitialized and _initCallbackReceived together decide which calls and answers still count.
 */
#include "economy/store/store_manager.h"

#include "economy/store/myket_store_provider.h"
#include "economy/store/store_events.h"
#include "economy/store/store_log.h"
#include "economy/store/store_provider_factory.h"
#include "platform/market/market_backend.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"

namespace Quillmoor::Store {

namespace {
constexpr std::string_view Source = "StoreManager";
constexpr const char* Prefix = "[StoreManager] ";

Platform::Ref<StoreManager>& InstanceSlot() {
    static Platform::Ref<StoreManager> instance;
    return instance;
}
}  // namespace

// Overwrites whatever the provider put in these four fields, so listeners get the identity that
// was asked for. Success, OrderId, PurchaseToken and ErrorMessage stay as answered.
void CompletePurchaseResult(PurchaseResult& result, ProductId productId, const std::string& internalId,
                            StoreProductType productType, const std::string& sku) {
    result.ProductId = productId;
    result.InternalProductId = internalId;
    result.ProductType = productType;
    result.Sku = sku;
}

StoreManager* StoreManager::Existing() { return InstanceSlot().Get(); }

StoreManager& StoreManager::Instance() {
    if (auto* instance = InstanceSlot().Get()) return *instance;
    if (auto* found = Platform::SceneObject::FindObjectOfType<StoreManager>()) {
        InstanceSlot() = found;
        return *found;
    }
    auto& object = Platform::SceneObject::Create(ObjectName);
    Platform::DontDestroyOnLoad(object);
    auto& manager = object.AddComponent<StoreManager>();
    // Leaves the slot filled on return whether or not Awake has run by then.
    InstanceSlot() = &manager;
    return manager;
}

void StoreManager::ResetStatics() { InstanceSlot().Reset(); }

void StoreManager::Awake() {
    auto* current = InstanceSlot().Get();
    // A second manager, for example one placed in a later scene, removes its own object and leaves
    // the slot with the first.
    if (current && current != this) {
        Platform::Destroy(sceneObject());
        return;
    }
    InstanceSlot() = this;
    Platform::DontDestroyOnLoad(sceneObject());
    if (!_configuration)
        if (auto loaded = StoreConfiguration::LoadAsset()) _configuration = std::make_shared<StoreConfiguration>(std::move(*loaded));
}

void StoreManager::OnDestroy() {
    StopInitTimeout();
    DisposeProvider();
    // A destroyed duplicate also comes through here, so the slot is cleared only by the manager it
    // names.
    if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void StoreManager::OnApplicationQuit() {
    // The Myket service may be bound whichever market sold: unbinding is harmless otherwise.
    if (auto* backend = Platform::MarketLibrary::Current())
        if (auto myket = backend->MyketBilling()) myket->UnbindService();
}

void StoreManager::LogInfo(const std::string& text) const {
    // Silent without a configuration or with LogStoreOperations off; LogError has no such
    // condition.
    if (_configuration && _configuration->LogStoreOperations) StoreLog::Info(Source, Prefix + text);
}

void StoreManager::LogError(const std::string& text) const { StoreLog::Error(Source, Prefix + text); }

void StoreManager::SetConfiguration(std::shared_ptr<StoreConfiguration> configuration) {
    // While connecting or connected, the provider and the owned set were built from the present
    // configuration. After a failed attempt both flags are false and a new one is accepted, even
    // null, which the next Initialize reports as missing.
    if (_isInitialized || _isInitializing) {
        StoreLog::Warning(Source, std::string(Prefix) + "Configuration cannot be changed after initialization.");
        return;
    }
    _configuration = std::move(configuration);
}

// Can be called again at any time. When ready it only repeats the initialized event, so a late
// listener can call it to be told; when billing support has gone it drops the ready state and
// connects anew.
void StoreManager::Initialize() {
    if (_isInitialized) {
        if (_provider && _provider->IsBillingSupported()) {
            StoreEvents::RaiseStoreInitialized();
            return;
        }
        _isInitialized = false;
    }
    // The attempt under way will raise the outcome, so a second caller gets no event of its own
    // here.
    if (_isInitializing) return;
    std::string error;
    if (!ResolveMarketConfiguration(error)) {
        LogError(error);
        StoreEvents::RaiseStoreInitializationFailed(error);
        return;
    }
    BeginConnection();
}

void StoreManager::ConnectMyketDirect() {
    // Writes into the shared configuration, so its other holders see the market change too.
    if (_configuration) _configuration->ActiveMarket = StoreMarketType::Myket;
    Initialize();
}

bool StoreManager::ResolveMarketConfiguration(std::string& error) {
    if (!_configuration) {
        error = "StoreConfiguration is missing. Assign it on StoreManager or create Assets/Store/Resources/StoreConfiguration.asset.";
        return false;
    }
    // Has to come before the lookup, which may depend on the entries it adds.
    _configuration->EnsureDefaultMarkets();
    if (!_configuration->GetActiveMarketConfiguration()) {
        error = "No configuration found for active market '" + ToString(_configuration->ActiveMarket) + "'.";
        return false;
    }
    return true;
}

// Expects ResolveMarketConfiguration to have succeeded: the configuration and its active market
// entry are dereferenced unchecked.
void StoreManager::BeginConnection() {
    _isInitializing = true;
    // Cleared before the provider is called, because the provider may answer from inside its
    // Initialize.
    _initCallbackReceived = false;
    StopInitTimeout();
    const StoreMarketType market = _configuration->ActiveMarket;
    // A provider of the same market is kept and initialized again; one of another market is
    // disposed before its successor is made.
    if (_provider && _provider->MarketType() == market) {
        if (auto* myket = dynamic_cast<MyketStoreProvider*>(_provider.get())) myket->EnsureEventHandlersRegistered();
    } else {
        DisposeProvider();
        try {
            _provider = StoreProviderFactory::Create(market);
        } catch (...) {
            // If the flag stayed set, every later Initialize would return early as though still
            // connecting.
            _isInitializing = false;
            throw;
        }
    }
    LogInfo("Initializing store for market '" + ToString(market) + "'.");
    // The provider keeps no pointer into the configuration past this call.
    MarketConfiguration marketConfiguration = *_configuration->GetActiveMarketConfiguration();
    Platform::Ref<StoreManager> self(this);
    try {
        _provider->Initialize(&marketConfiguration, [self](bool success, const std::string& error) {
            if (auto* manager = self.Get()) manager->HandleProviderInitialized(success, error);
        });
    } catch (const NotImplementedError& e) {
        _isInitializing = false;
        LogError(e.what());
        StoreEvents::RaiseStoreInitializationFailed(e.what());
        return;
    } catch (...) {
        // Not left Connecting for ever: the next Initialize may try again.
        _isInitializing = false;
        throw;
    }
    // An answer given inside Initialize has ended the attempt already.
    if (!_initCallbackReceived) _initTimeoutRoutine = StartRoutine(InitTimeout());
}

Platform::Routine StoreManager::InitTimeout() {
    co_await Platform::WaitRealSeconds(InitTimeoutSeconds);
    // The handle is dropped first because HandleProviderInitialized calls StopInitTimeout, which
    // would otherwise stop this routine from within itself.
    _initTimeoutRoutine = {};
    if (!_initCallbackReceived && _isInitializing) HandleProviderInitialized(false, BuildInitTimeoutMessage());
}

void StoreManager::StopInitTimeout() {
    // The handle is emptied before the stop, so repeated calls do nothing.
    if (_initTimeoutRoutine) StopRoutine(std::exchange(_initTimeoutRoutine, {}));
}

std::string StoreManager::BuildInitTimeoutMessage() {
    return std::string("Store billing did not respond in time. For Myket: install the app from Myket (not sideload), "
                       "ensure Myket app is installed, verify package name is com.brassloft.Twirlo2 in both") +
           " " + EngineName + " " +
           "and Myket panel, and rebuild after the latest AndroidManifest fix. For Cafe Bazaar: install from Cafe "
           "Bazaar and ensure Bazaar app is installed.";
}

void StoreManager::HandleProviderInitialized(bool success, const std::string& error) {
    // The first answer closes the attempt. If the time limit fires at 30 s and the provider
    // answers at 31 s, the late answer stops here, unless a new attempt has cleared the flag
    // meanwhile.
    if (_initCallbackReceived) return;
    _initCallbackReceived = true;
    StopInitTimeout();
    _isInitializing = false;
    if (!success) {
        LogError("Store initialization failed: " + error);
        StoreEvents::RaiseStoreInitializationFailed(error);
        return;
    }
    // Set before the event so that a handler can already call Buy or read IsInitialized.
    _isInitialized = true;
    StoreEvents::RaiseStoreInitialized();
    QueryAfterConnection();
}

void StoreManager::QueryAfterConnection() {
    // A handler of the event above may have changed the manager.
    if (!_provider || !_configuration) return;
    // A local copy: the pointer given to the provider is good only until this method returns.
    const std::vector<std::string> skus = _configuration->GetActiveMarketSkus();
    const MarketConfiguration* market = _configuration->GetActiveMarketConfiguration();
    // Read out now because the product query may answer at once, and its listeners could change
    // what market points into.
    const bool autoQuery = market && market->AutoQueryInventory;
    Platform::Ref<StoreManager> self(this);
    _provider->QueryProducts(&skus, [self](bool, const std::string& error) {
        auto* manager = self.Get();
        if (!manager) return;
        // The error text alone decides; the success flag is not looked at.
        if (!error.empty()) {
            manager->LogError("Product query failed: " + error);
            return;
        }
        const auto& config = manager->_configuration;
        StoreEvents::RaiseProductsUpdated(config && config->Products ? *config->Products : StoreProductList{});
    });
    // The product query's callback may already have run and led to the provider being disposed.
    if (!_provider) return;
    // Without the automatic query, ownership comes from the SKUs the provider already holds, and
    // no inventory event is raised.
    if (!autoQuery) {
        RefreshOwnedProductsFromProvider();
        return;
    }
    _provider->QueryInventory(&skus, [self](bool, const std::string& error) {
        auto* manager = self.Get();
        if (!manager) return;
        // A failed query is logged, yet the refresh and the event still follow, so listeners
        // waiting for the inventory are answered either way.
        if (!error.empty()) manager->LogError("Inventory query failed: " + error);
        manager->RefreshOwnedProductsFromProvider();
        StoreEvents::RaiseInventoryUpdated();
    });
}

// Can make the manager ready without a prior Initialize, since _initCallbackReceived starts out
// false. A provider of another market is replaced by a Myket one; once ready, further calls do
// nothing.
void StoreManager::NotifyMyketBillingSupported() {
    if (_initCallbackReceived && _isInitialized) return;
    if (!_provider || _provider->MarketType() != StoreMarketType::Myket) {
        DisposeProvider();
        _provider = StoreProviderFactory::Create(StoreMarketType::Myket);
    }
    // The provider must know it is ready first, as HandleProviderInitialized goes straight on to
    // query it.
    if (auto* myket = dynamic_cast<MyketStoreProvider*>(_provider.get())) myket->NotifyBillingReady();
    HandleProviderInitialized(true, "");
}

void StoreManager::NotifyMyketBillingNotSupported(const std::string& error) {
    if (!_initCallbackReceived) HandleProviderInitialized(false, error);
}

// Reports the first condition that fails, and an empty error means ready. After true, callers use
// _configuration and _provider without null checks, so those tests must stay here.
bool StoreManager::EnsureReady(std::string& error) const {
    if (!_configuration) error = "StoreConfiguration is missing.";
    else if (!_isInitialized) error = "StoreManager is not initialized. Call Initialize() first.";
    else if (!_provider || !_provider->IsBillingSupported()) error = "Billing is not supported on this device.";
    else error.clear();
    return error.empty();
}

void StoreManager::NotifyPurchaseFailed(ProductId productId, const std::string& error) {
    LogError(error);
    StoreEvents::RaisePurchaseFailed(PurchaseResult::Failed(productId, ProductIdExtensions::ToInternalId(productId), error));
}

void StoreManager::Buy(ProductId productId) {
    // Only logged: unlike the refusals below, this raises no purchase-failed event.
    if (productId == ProductId::None) {
        LogError("Cannot purchase ProductId.None.");
        return;
    }
    std::string error;
    if (!EnsureReady(error)) {
        NotifyPurchaseFailed(productId, error);
        return;
    }
    const std::string internalId = ProductIdExtensions::ToInternalId(productId);
    const StoreProduct* product = _configuration->GetProduct(internalId);
    if (!product) {
        NotifyPurchaseFailed(productId, "Product '" + internalId + "' was not found in StoreConfiguration.");
        return;
    }
    std::string sku;
    const StoreProduct* mapped = nullptr;
    if (!_configuration->TryGetActiveSku(internalId, sku, mapped)) {
        NotifyPurchaseFailed(productId, "No SKU mapping found for '" + internalId + "' on '" +
                                            ToString(_configuration->ActiveMarket) + "'.");
        return;
    }
    LogInfo("Starting purchase for '" + internalId + "'.");
    // The callback captures the type, ids and SKU by value rather than the product pointer, which
    // belongs to a configuration that may change before the market answers.
    const StoreProductType type = product->ProductType;
    Platform::Ref<StoreManager> self(this);
    // The internal id travels as the developer payload.
    _provider->Purchase(sku, &internalId, [self, productId, internalId, sku, type](const PurchaseResult& answer) {
        auto* manager = self.Get();
        if (!manager) return;
        PurchaseResult r = answer;
        CompletePurchaseResult(r, productId, internalId, type, sku);
        if (!r.Success) {
            manager->NotifyPurchaseFailed(productId, r.ErrorMessage);
            return;
        }
        // For a consumable the completed event waits for the consume answer; other products
        // complete at once.
        if (type == StoreProductType::Consumable) {
            manager->ConsumeAfterPurchase(std::move(r), sku);
            return;
        }
        // Recorded before the event, so IsOwned is already true in its handlers.
        manager->_ownedProducts.insert(productId);
        StoreEvents::RaisePurchaseCompleted(r);
    });
}

void StoreManager::ConsumeAfterPurchase(PurchaseResult purchase, const std::string& sku) {
    if (!_provider) return;
    // Captures the purchase and not the manager, so the events are raised even if the manager is
    // destroyed in between.
    _provider->Consume(sku, [purchase, sku](const PurchaseResult& answer) {
        PurchaseResult c = answer;
        CompletePurchaseResult(c, purchase.ProductId, purchase.InternalProductId, purchase.ProductType, sku);
        if (c.Success) StoreEvents::RaisePurchaseConsumed(c);
        else StoreEvents::RaisePurchaseConsumeFailed(c.ErrorMessage);
        // Raised whether or not the consume worked, since the purchase itself succeeded. Listeners
        // get the consume outcome first, then the completion.
        StoreEvents::RaisePurchaseCompleted(purchase);
    });
}

void StoreManager::RestorePurchases() {
    std::string error;
    // A refusal is only logged; no restored event follows.
    if (!EnsureReady(error)) {
        LogError(error);
        return;
    }
    LogInfo("Restoring purchases.");
    Platform::Ref<StoreManager> self(this);
    _provider->RestorePurchases([self](const std::vector<PurchaseResult>& results) {
        auto* manager = self.Get();
        if (!manager) return;
        std::vector<PurchaseResult> kept;
        for (const auto& result : results) {
            const StoreProduct* product = nullptr;
            ProductId id = ProductId::None;
            // Failed answers and SKUs that match no product are left out. Of three results, one
            // failed and one with an unknown SKU, the event carries a single purchase.
            if (!result.Success || !manager->TryResolveProduct(result.Sku, product, id)) continue;
            PurchaseResult r = result;
            r.InternalProductId = product->InternalProductId.value_or("");
            r.ProductId = id;
            r.ProductType = product->ProductType;
            if (r.ProductType != StoreProductType::Consumable) manager->_ownedProducts.insert(id);
            kept.push_back(std::move(r));
        }
        // Rebuilds the set from the provider's SKUs before the events, so their handlers read
        // current ownership.
        manager->RefreshOwnedProductsFromProvider();
        StoreEvents::RaisePurchasesRestored(kept);
        StoreEvents::RaiseInventoryUpdated();
    });
}

// Finds the product by its SKU on the active market only. With Myket active, "gem_100" matches the
// product whose Myket mapping holds exactly that text, even if another product uses it on Cafe
// Bazaar. The first match ends the search; if its internal id gives no ProductId the result is
// false although product is set, so callers must test the return value.
bool StoreManager::TryResolveProduct(const std::string& sku, const StoreProduct*& product, ProductId& productId) const {
    product = nullptr;
    productId = ProductId::None;
    if (!_configuration || !_configuration->Products || IsBlank(sku)) return false;
    for (const auto& candidate : *_configuration->Products) {
        if (!candidate) continue;
        const auto* mapping = candidate->TryGetMapping(_configuration->ActiveMarket);
        if (!mapping || !mapping->Sku || *mapping->Sku != sku) continue;
        product = &*candidate;
        if (candidate->InternalProductId) ProductIdExtensions::TryFromInternalId(*candidate->InternalProductId, productId);
        return productId != ProductId::None;
    }
    return false;
}

void StoreManager::RefreshOwnedProductsFromProvider() {
    // Without a provider or configuration the previous set is kept rather than emptied.
    if (!_provider || !_configuration) return;
    _ownedProducts.clear();
    for (const auto& sku : _provider->GetOwnedSkus()) {
        const StoreProduct* product = nullptr;
        ProductId id = ProductId::None;
        if (TryResolveProduct(sku, product, id) && product->ProductType != StoreProductType::Consumable)
            _ownedProducts.insert(id);
    }
}

// The configured type outranks the set: a product that is a consumable now is never owned, even if
// its id was recorded earlier. Without a configuration the set alone decides.
bool StoreManager::IsOwned(ProductId productId) const {
    if (productId == ProductId::None) return false;
    if (_configuration)
        if (const auto* product = _configuration->GetProduct(productId);
            product && product->ProductType == StoreProductType::Consumable)
            return false;
    return _ownedProducts.count(productId) != 0;
}

void StoreManager::DisposeProvider() {
    if (!_provider) return;
    // _provider is null before Dispose runs, so anything called back from there sees no provider
    // and a nested call returns at once. The object itself lives until this method ends.
    auto provider = std::move(_provider);
    provider->Dispose();
}

}  // namespace Quillmoor::Store
