/*
 * Turns store requests into calls on the billing library and answers them later, when the matching
 * event arrives. A request parks its callback in a member slot, and a purchase or consume also its
 * SKU; the handlers set up in RegisterEvents take the callback out and call it. The two billing
 * events set the flags behind Ready(), and other events update ownedSkus_. Initialize, or
 * NotifyBillingReady, has to come before the other requests, which depend on those flags.
 */
#include "economy/store/myket_store_provider.h"
#include "core/util/text.h"

#include "core/logging/log.h"
#include "platform/market/market_backend.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Store {

namespace {
constexpr std::string_view kMyketStoreChannel = "Store";
using MyketPurchase = Platform::Myket::Purchase;
using Platform::Myket::PurchaseState;

std::string Lower(std::string_view s) { return Quillmoor::Core::Util::ToLowerAscii(s); }
}  // namespace

MyketStoreProvider::MyketStoreProvider() : MyketStoreProvider(Platform::MarketLibrary::Require().MyketBilling()) {}

// Nothing is subscribed at construction. The pointer must not be null, because later calls use it
// without a check.
MyketStoreProvider::MyketStoreProvider(std::shared_ptr<Platform::Myket::Billing> library) : library_(std::move(library)) {}

// The handlers capture this and the library is shared, so it may outlive the provider;
// disconnecting here keeps a late event from reaching a destroyed object.
MyketStoreProvider::~MyketStoreProvider() { UnregisterEvents(); }

// Empties the slot before calling, because the callback may start a new request that refills the
// same slot. A repeated event then finds an empty slot and does nothing.
void MyketStoreProvider::AnswerStatus(StatusCallback& slot, bool success, const std::string& error) {
    auto callback = std::exchange(slot, nullptr);
    if (callback) callback(success, error);
}

void MyketStoreProvider::AnswerPurchase(PurchaseCallback& slot, const PurchaseResult& result) {
    auto callback = std::exchange(slot, nullptr);
    if (callback) callback(result);
}

// The product id is None, since only the SKU is known here. Without a purchase object the order id
// and token are empty strings, and the answer still counts as a success.
PurchaseResult MyketStoreProvider::SuccessAnswer(const std::string& sku, const std::optional<MyketPurchase>& purchase) {
    auto r = PurchaseResult::Succeeded(ProductId::None, "", sku, purchase ? purchase->orderId : "",
                                       purchase ? purchase->purchaseToken : "", StoreProductType::Consumable, false);
    if (purchase) {
        r.OriginalJson = purchase->originalJson;
        r.Signature = purchase->signature;
    }
    return r;
}

// The early failures answer through the local callback and leave initializeCallback_ alone.
// Getting as far as Init does not mean success: the flags change only when billing is reported
// ready or refused.
void MyketStoreProvider::Initialize(const MarketConfiguration* m, StatusCallback callback) {
    if (!m) {
        if (callback) callback(false, ProviderTexts::ConfigurationNull);
        return;
    }
    EnsureEventHandlersRegistered();
    if (!library_->IsRunningOnDevice()) {
        if (callback)
            callback(false, std::string("Myket billing only works on a real Android device. Build the APK and install it on "
                                        "your phone; Play mode in the") +
                                " " + EngineName + " Editor is not supported.");
        return;
    }
    std::string loadError;
    if (!library_->IsNativePluginPresent(&loadError)) {
        // A blank loadError is replaced by the general text, so the message always names a cause
        // before the rebuild advice.
        std::string head = IsBlank(loadError) ? "Myket native billing plugin was not found in this APK." : loadError;
        if (callback)
            callback(false, head + " Rebuild with Tools > Store > Use Myket Build and verify myket-billing-" +
                                Lower(EngineName) + " is included.");
        return;
    }
    // The slot is filled before Init, so an answer raised during that call still finds its
    // callback.
    initializeCallback_ = std::move(callback);
    library_->EnableLogging(m->EnableLogging);
    library_->Init(m->GetPluginSetting("PublicKey").value_or(""));
}

void MyketStoreProvider::EnsureEventHandlersRegistered() {
    RegisterEvents();
    library_->EnsureEventReceiver();
}

// Marks billing as ready without waiting for billingSupported. It does not answer
// initializeCallback_, so a pending Initialize still waits for its event.
void MyketStoreProvider::NotifyBillingReady() {
    RegisterEvents();
    isInitialized_ = true;
    isBillingSupported_ = true;
}

// The guard stops a second subscription, which would run the handlers twice for one event.
void MyketStoreProvider::RegisterEvents() {
    if (eventsRegistered_) return;
    eventsRegistered_ = true;
    auto& e = library_->events();
    connections_ += e.billingSupported.Subscribe([this] {
        Logger::Log::Info(kMyketStoreChannel, "[MyketStoreProvider] billingSupported received.");
        isInitialized_ = true;
        isBillingSupported_ = true;
        AnswerStatus(initializeCallback_, true, "");
    });
    connections_ += e.billingNotSupported.Subscribe([this](const std::string& error) {
        Logger::Log::Warn(kMyketStoreChannel, "[MyketStoreProvider] billingNotSupported: " + error);
        // Initialization is over even though billing is refused: IsInitialized() turns true while
        // Ready() is false.
        isInitialized_ = true;
        isBillingSupported_ = false;
        AnswerStatus(initializeCallback_, false, error);
    });
    connections_ += e.queryInventorySucceeded.Subscribe(
        [this](const Platform::Myket::Purchases& purchases, const Platform::Myket::SkuInfos& skus) {
            // Ownership is updated before the answer, so the callback already sees the new SKUs
            // through GetOwnedSkus().
            UpdateOwnedSkus(purchases);
            Logger::Log::Info(kMyketStoreChannel, "[MyketStoreProvider] queryInventory succeeded. purchases=" +
                                           std::to_string(purchases ? purchases->size() : 0) +
                                           ", skus=" + std::to_string(skus ? skus->size() : 0));
            AnswerStatus(queryInventoryCallback_, true, "");
        });
    connections_ += e.queryInventoryFailed.Subscribe(
        [this](const std::string& error) { AnswerStatus(queryInventoryCallback_, false, error); });
    connections_ += e.querySkuDetailsSucceeded.Subscribe([this](const Platform::Myket::SkuInfos& skus) {
        if (skus && !skus->empty()) {
            // Builds the list for the log. Entries 'coins', null and 'gems' are logged as (3):
            // coins, ?, gems.
            std::string ids;
            for (const auto& info : *skus) {
                if (!ids.empty()) ids += ", ";
                ids += info && !info->productId.empty() ? info->productId : "?";
            }
            Logger::Log::Info(kMyketStoreChannel, "[MyketStoreProvider] querySkuDetails succeeded (" + std::to_string(skus->size()) +
                                           "): " + ids);
        } else {
            Logger::Log::Warn(kMyketStoreChannel, "[MyketStoreProvider] querySkuDetails succeeded but returned 0 products.");
        }
        AnswerStatus(queryProductsCallback_, true, "");
    });
    connections_ += e.querySkuDetailsFailed.Subscribe(
        [this](const std::string& error) { AnswerStatus(queryProductsCallback_, false, error); });
    connections_ += e.queryPurchasesSucceeded.Subscribe([this](const Platform::Myket::Purchases& purchases) {
        UpdateOwnedSkus(purchases);
        // With a restore waiting, the event answers it with a list of results; otherwise it
        // answers an inventory query, if one is waiting.
        if (!restoreCallback_) {
            AnswerStatus(queryInventoryCallback_, true, "");
            return;
        }
        auto callback = std::exchange(restoreCallback_, nullptr);
        callback(BuildRestoreResults(purchases));
    });
    connections_ += e.queryPurchasesFailed.Subscribe([this](const std::string& error) {
        if (!restoreCallback_) {
            AnswerStatus(queryInventoryCallback_, false, error);
            return;
        }
        auto callback = std::exchange(restoreCallback_, nullptr);
        // A restore callback takes only a list, so a failed restore arrives as an empty one and
        // the error text is not passed on.
        callback({});
    });
    connections_ += e.purchaseSucceeded.Subscribe([this](const std::optional<MyketPurchase>& purchase) {
        // The purchase's own product id wins; the SKU remembered by Purchase covers an answer with
        // no purchase or an empty id.
        std::string sku = purchase && !purchase->productId.empty() ? purchase->productId : pendingPurchaseSku_;
        ownedSkus_.insert(sku);
        // Cleared before the answer: the callback may start another purchase, and clearing
        // afterwards would wipe its SKU.
        pendingPurchaseSku_.clear();
        AnswerPurchase(purchaseCallback_, SuccessAnswer(sku, purchase));
    });
    connections_ += e.purchaseFailed.Subscribe([this](const std::string& error) {
        Logger::Log::Warn(kMyketStoreChannel, "[MyketStoreProvider] purchaseFailed: " + error);
        pendingPurchaseSku_.clear();
        AnswerPurchase(purchaseCallback_, PurchaseResult::Failed(ProductId::None, "", error));
    });
    connections_ += e.consumeSucceeded.Subscribe([this](const std::optional<MyketPurchase>& purchase) {
        std::string sku = purchase && !purchase->productId.empty() ? purchase->productId : pendingConsumeSku_;
        ownedSkus_.erase(sku);
        pendingConsumeSku_.clear();
        AnswerPurchase(consumeCallback_, SuccessAnswer(sku, purchase));
    });
    connections_ += e.consumeFailed.Subscribe([this](const std::string& error) {
        pendingConsumeSku_.clear();
        AnswerPurchase(consumeCallback_, PurchaseResult::Failed(ProductId::None, "", error));
    });
}

// Resetting the flag lets a later RegisterEvents subscribe again, and makes the destructor's call
// after Dispose() do nothing.
void MyketStoreProvider::UnregisterEvents() {
    if (!eventsRegistered_) return;
    connections_.DisconnectAll();
    eventsRegistered_ = false;
}

// Only adds. A SKU missing from the list, or present in another purchase state, is not removed
// here, and a null list changes nothing.
void MyketStoreProvider::UpdateOwnedSkus(const Platform::Myket::Purchases& purchases) {
    if (!purchases) return;
    for (const auto& p : *purchases)
        if (p && !IsBlank(p->productId) && p->purchaseState == PurchaseState::Purchased) ownedSkus_.insert(p->productId);
}

// Applies the same filter as UpdateOwnedSkus but keeps order and duplicates. A null entry, a
// purchased 'vip' and a 'coins' in another state give one result, for 'vip'. Results are marked
// NonConsumable, unlike those of SuccessAnswer.
std::vector<PurchaseResult> MyketStoreProvider::BuildRestoreResults(const Platform::Myket::Purchases& purchases) {
    std::vector<PurchaseResult> out;
    if (!purchases) return out;
    for (const auto& p : *purchases) {
        if (!p || IsBlank(p->productId) || p->purchaseState != PurchaseState::Purchased) continue;
        auto r = PurchaseResult::Succeeded(ProductId::None, "", p->productId, p->orderId, p->purchaseToken,
                                           StoreProductType::NonConsumable, true);
        r.OriginalJson = p->originalJson;
        r.Signature = p->signature;
        out.push_back(std::move(r));
    }
    return out;
}

void MyketStoreProvider::QueryInventory(const std::vector<std::string>* skus, StatusCallback callback) {
    if (!Ready() && callback) {
        callback(false, ProviderTexts::NotReady);
        return;
    }
    queryInventoryCallback_ = std::move(callback);
    std::vector<std::string> list = skus ? *skus : std::vector<std::string>{};
    Logger::Log::Info(kMyketStoreChannel, "[MyketStoreProvider] queryInventory(" + std::to_string(list.size()) + " SKU(s)).");
    library_->QueryInventory(list);
}

void MyketStoreProvider::QueryProducts(const std::vector<std::string>* skus, StatusCallback callback) {
    if (!Ready() && callback) {
        callback(false, ProviderTexts::NotReady);
        return;
    }
    queryProductsCallback_ = std::move(callback);
    std::vector<std::string> list = skus ? *skus : std::vector<std::string>{};
    Logger::Log::Info(kMyketStoreChannel, "[MyketStoreProvider] querySkuDetails(" + std::to_string(list.size()) + " SKU(s)).");
    library_->QuerySkuDetails(list);
}

// When RefusePurchaseCall returns true, no member is changed and nothing is sent, so a purchase
// already waiting keeps its SKU and callback.
void MyketStoreProvider::Purchase(const std::string& sku, const std::string* developerPayload, PurchaseCallback callback) {
    if (RefusePurchaseCall(Ready(), sku, callback)) return;
    pendingPurchaseSku_ = sku;
    purchaseCallback_ = std::move(callback);
    Logger::Log::Info(kMyketStoreChannel, "[MyketStoreProvider] purchaseProduct(sku='" + sku + "').");
    library_->PurchaseProduct(sku, developerPayload ? *developerPayload : "");
}

// Has its own slot and pending SKU, so a consume and a purchase can wait at the same time without
// taking each other's answers.
void MyketStoreProvider::Consume(const std::string& sku, PurchaseCallback callback) {
    if (RefusePurchaseCall(Ready(), sku, callback)) return;
    pendingConsumeSku_ = sku;
    consumeCallback_ = std::move(callback);
    library_->ConsumeProduct(sku);
}

void MyketStoreProvider::RestorePurchases(RestoreCallback callback) {
    if (!Ready()) {
        if (callback) callback({});
        return;
    }
    // Without a callback the answer still has to be told apart from an inventory query's.
    restoreCallback_ = callback ? std::move(callback) : [](const std::vector<PurchaseResult>&) {};
    library_->QueryPurchases();
}

}  // namespace Quillmoor::Store
