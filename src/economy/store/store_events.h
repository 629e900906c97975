/*
 * Gives the store one global place to announce outcomes, so listeners need no reference to the
 * object that raises them. A listener subscribes on a static event, and the matching Raise
 * function passes its argument straight to that event.
 */
#pragma once
// StoreEvents: the nine static events through which the store manager reports every outcome.
// Any thread may subscribe (Platform::SharedEvent).

#include "economy/store/store_configuration.h"
#include "economy/store/store_provider.h"
#include "platform/util/shared_event.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Store {

using StoreProductList = std::vector<std::optional<StoreProduct>>;

// One alias for all the events, so their underlying type can be changed in a single place.
template <typename... Args>
using StoreEvent = Platform::SharedEvent<Args...>;

struct StoreEvents {
    static StoreEvent<> OnStoreInitialized;
    static StoreEvent<const std::string&> OnStoreInitializationFailed;
    static StoreEvent<const PurchaseResult&> OnPurchaseCompleted;
    // A failed purchase carries a full result, whereas a failed consume carries only its error
    // text.
    static StoreEvent<const PurchaseResult&> OnPurchaseFailed;
    static StoreEvent<> OnInventoryUpdated;
    // Entries may be absent, so a handler has to test each one before using it.
    static StoreEvent<const StoreProductList&> OnProductsUpdated;
    static StoreEvent<const PurchaseResult&> OnPurchaseConsumed;
    static StoreEvent<const std::string&> OnPurchaseConsumeFailed;
    // One raise carries the whole list. The argument is a reference, so a handler that keeps the
    // list needs its own copy.
    static StoreEvent<const std::vector<PurchaseResult>&> OnPurchasesRestored;

    static void RaiseStoreInitialized() { OnStoreInitialized.Raise(); }
    static void RaiseStoreInitializationFailed(const std::string& error) { OnStoreInitializationFailed.Raise(error); }
    static void RaisePurchaseCompleted(const PurchaseResult& result) { OnPurchaseCompleted.Raise(result); }
    static void RaisePurchaseFailed(const PurchaseResult& result) { OnPurchaseFailed.Raise(result); }
    static void RaiseInventoryUpdated() { OnInventoryUpdated.Raise(); }
    static void RaiseProductsUpdated(const StoreProductList& products) { OnProductsUpdated.Raise(products); }
    static void RaisePurchaseConsumed(const PurchaseResult& result) { OnPurchaseConsumed.Raise(result); }
    static void RaisePurchaseConsumeFailed(const std::string& error) { OnPurchaseConsumeFailed.Raise(error); }
    static void RaisePurchasesRestored(const std::vector<PurchaseResult>& results) { OnPurchasesRestored.Raise(results); }

    // The reset point's part: every handler dropped.
    static void ResetForTests();
};

}  // namespace Quillmoor::Store
