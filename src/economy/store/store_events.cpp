/*
 * Defines the storage for the static store events and one function that empties them. The events
 * are shared by the whole process, so a handler can outlast the test that added it.
 */
#include "economy/store/store_events.h"

namespace Quillmoor::Store {

StoreEvent<> StoreEvents::OnStoreInitialized;
StoreEvent<const std::string&> StoreEvents::OnStoreInitializationFailed;
StoreEvent<const PurchaseResult&> StoreEvents::OnPurchaseCompleted;
StoreEvent<const PurchaseResult&> StoreEvents::OnPurchaseFailed;
StoreEvent<> StoreEvents::OnInventoryUpdated;
StoreEvent<const StoreProductList&> StoreEvents::OnProductsUpdated;
StoreEvent<const PurchaseResult&> StoreEvents::OnPurchaseConsumed;
StoreEvent<const std::string&> StoreEvents::OnPurchaseConsumeFailed;
StoreEvent<const std::vector<PurchaseResult>&> StoreEvents::OnPurchasesRestored;

// A new event needs a line here too, or its handlers carry over from one test to the next.
void StoreEvents::ResetForTests() {
    OnStoreInitialized.Clear();
    OnStoreInitializationFailed.Clear();
    OnPurchaseCompleted.Clear();
    OnPurchaseFailed.Clear();
    OnInventoryUpdated.Clear();
    OnProductsUpdated.Clear();
    OnPurchaseConsumed.Clear();
    OnPurchaseConsumeFailed.Clear();
    OnPurchasesRestored.Clear();
}

}  // namespace Quillmoor::Store
