#pragma once
// One callback interface over each Android market's billing library (IStoreProvider), and the
// store layer's purchase answer (PurchaseResult). Every answer runs on the main thread; a callback
// runs at most once, and an absent callback drops its answer.

#include "economy/store/store_configuration.h"
#include "economy/store/store_types.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Store {

struct PurchaseResult {
    bool Success = false;
    Store::ProductId ProductId = Store::ProductId::None;
    std::string InternalProductId;
    std::string Sku;
    std::string OrderId;
    std::string PurchaseToken;
    std::string ErrorMessage;
    StoreProductType ProductType = StoreProductType::Consumable;
    bool WasRestored = false;
    // The market's signed purchase data and its signature, for the billing client's check.
    std::string OriginalJson;
    std::string Signature;

    static PurchaseResult Succeeded(Store::ProductId productId, std::string internalId, std::string sku,
                                    std::string orderId, std::string purchaseToken, StoreProductType productType,
                                    bool wasRestored);
    static PurchaseResult Failed(Store::ProductId productId, std::string internalId, std::string errorMessage);
};

using StatusCallback = std::function<void(bool success, const std::string& error)>;
using PurchaseCallback = std::function<void(const PurchaseResult& result)>;
using RestoreCallback = std::function<void(const std::vector<PurchaseResult>& results)>;

class IStoreProvider {
public:
    virtual ~IStoreProvider() = default;
    virtual StoreMarketType MarketType() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsBillingSupported() const = 0;
    virtual void Initialize(const MarketConfiguration* marketConfiguration, StatusCallback callback) = 0;
    virtual void QueryInventory(const std::vector<std::string>* skus, StatusCallback callback) = 0;
    virtual void QueryProducts(const std::vector<std::string>* skus, StatusCallback callback) = 0;
    virtual void Purchase(const std::string& sku, const std::string* developerPayload, PurchaseCallback callback) = 0;
    virtual void Consume(const std::string& sku, PurchaseCallback callback) = 0;
    virtual void RestorePurchases(RestoreCallback callback) = 0;
    virtual const std::set<std::string>& GetOwnedSkus() const = 0;
    virtual void Dispose() = 0;
};

// The refusal every provider gives a purchase or consume it cannot make: not ready, or no SKU.
// True when the call was refused (and answered, when there is a callback).
bool RefusePurchaseCall(bool ready, const std::string& sku, const PurchaseCallback& callback);

// A token as log lines may show it: its last four characters only.
std::string TokenTail(std::string_view token);

namespace ProviderTexts {
inline constexpr const char* ConfigurationNull = "Market configuration is null.";
inline constexpr const char* NotReady = "Store is not ready.";
inline constexpr const char* SkuEmpty = "SKU is empty.";
}  // namespace ProviderTexts

}  // namespace Quillmoor::Store
