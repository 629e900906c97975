#pragma once
// The market billing client as the purchase code sees it. The two markets' clients are
// IapManager (iap_manager.h) and MyketBillingClient (myket_billing_client.h).

#include "platform/tasks/task.h"

#include <functional>
#include <optional>
#include <string>

namespace Quillmoor::Payment {

class ITolmeBillingClient {
public:
    using SuccessCallback = std::function<Platform::Task<void>(const std::string& sku)>;
    using FailureCallback = std::function<void(bool wasCancelled)>;
    using CompleteCallback = std::function<void(bool consumed)>;

    virtual ~ITolmeBillingClient() = default;
    virtual bool IsReady() const = 0;
    // At most one of the callbacks runs; the task ends when the client is done with the purchase.
    virtual Platform::Task<void> PurchaseWithCallBack(const std::string& sku, SuccessCallback onSuccess,
                                                      FailureCallback onFailure) = 0;
    virtual Platform::Task<void> GetPurchases() = 0;
    virtual Platform::Task<void> ConsumePurchase(const std::string& sku, CompleteCallback onComplete) = 0;

    // The market order id of the purchase of this SKU last confirmed or listed (for the revenue
    // event), or empty.
    virtual std::string OrderIdOf(const std::string& sku) const = 0;
    // The text the player sees when a purchase failed, when the client has one of its own.
    virtual std::optional<std::string> PlayerFacingFailureText() const { return std::nullopt; }
};

}  // namespace Quillmoor::Payment
