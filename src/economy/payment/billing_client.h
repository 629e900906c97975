#pragma once
// The market billing client as the purchase code sees it, and the two markets' clients. The
// clients are not connected to a market yet: they are never ready and refuse every purchase.

#include "platform/scene/component.h"
#include "platform/tasks/task.h"

#include <functional>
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
};

// A client that cannot reach its market: a purchase fails as not cancelled, a consume fails.
class UnconnectedBillingClient : public Platform::Component, public ITolmeBillingClient {
public:
    bool IsReady() const override { return false; }
    Platform::Task<void> PurchaseWithCallBack(const std::string& sku, SuccessCallback onSuccess,
                                              FailureCallback onFailure) override;
    Platform::Task<void> GetPurchases() override { return Platform::CompletedTask(); }
    Platform::Task<void> ConsumePurchase(const std::string& sku, CompleteCallback onComplete) override;
};

// The Cafe Bazaar client.
class IapManager : public UnconnectedBillingClient {};

// The Myket client.
class MyketBillingClient : public UnconnectedBillingClient {};

}  // namespace Quillmoor::Payment
