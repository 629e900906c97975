/*
 * Builds purchase answers, masks tokens for logging, and refuses calls that cannot be made.
 */
#include "economy/store/store_provider.h"

namespace Quillmoor::Store {

PurchaseResult PurchaseResult::Succeeded(Store::ProductId productId, std::string internalId, std::string sku,
                                         std::string orderId, std::string purchaseToken, StoreProductType productType,
                                         bool wasRestored) {
    PurchaseResult r;
    r.Success = true;
    r.ProductId = productId;
    r.InternalProductId = std::move(internalId);
    r.Sku = std::move(sku);
    r.OrderId = std::move(orderId);
    r.PurchaseToken = std::move(purchaseToken);
    r.ProductType = productType;
    r.WasRestored = wasRestored;
    return r;
}

// Success keeps its default of false, and the SKU stays empty.
PurchaseResult PurchaseResult::Failed(Store::ProductId productId, std::string internalId, std::string errorMessage) {
    PurchaseResult r;
    r.ProductId = productId;
    r.InternalProductId = std::move(internalId);
    r.ErrorMessage = std::move(errorMessage);
    return r;
}

// "abcdefgh" gives "…efgh". Four characters or fewer become asterisks, "abc" giving "…***", since
// the tail would be the whole token.
std::string TokenTail(std::string_view token) {
    if (token.empty()) return "(none)";
    if (token.size() <= 4) return "…" + std::string(token.size(), '*');
    return "…" + std::string(token.substr(token.size() - 4));
}

bool RefusePurchaseCall(bool ready, const std::string& sku, const PurchaseCallback& callback) {
    // Readiness is tested first, so a blank SKU on an unready store reports NotReady.
    const char* why = !ready ? ProviderTexts::NotReady : IsBlank(sku) ? ProviderTexts::SkuEmpty : nullptr;
    if (!why) return false;
    // Only a SKU is known here, so no product is named; StoreManager fills in the identity through
    // CompletePurchaseResult.
    if (callback) callback(PurchaseResult::Failed(ProductId::None, "", why));
    return true;
}

}  // namespace Quillmoor::Store
