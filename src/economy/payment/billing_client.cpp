/*
 * Refuses every purchase and consumption at once: each call reports false through its callback,
 * when one is given, and returns an already completed task, so a caller that awaits it never waits
 * on a market.
 */
#include "economy/payment/billing_client.h"

#include "economy/payment/iap_services.h"

namespace Quillmoor::Payment {

Platform::Task<void> UnconnectedBillingClient::PurchaseWithCallBack(const std::string& sku, SuccessCallback,
                                                                    FailureCallback onFailure) {
    IapPurchaseLogger::Warn("BillingClient", "not ready, purchase of " + sku + " refused");
    if (onFailure) onFailure(false);
    return Platform::CompletedTask();
}

Platform::Task<void> UnconnectedBillingClient::ConsumePurchase(const std::string&, CompleteCallback onComplete) {
    if (onComplete) onComplete(false);
    return Platform::CompletedTask();
}

}  // namespace Quillmoor::Payment
