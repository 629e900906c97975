/*
 * Declares a client with one payment object, one connection and one pair of purchase callbacks.
 * The asynchronous operations hand a static coroutine this object, a weak copy of alive_ and their
 * arguments by value, so a wait can outlast both the caller and the component. Results from the
 * library come back through OnComplete and HandleConnectResult, which update the state that
 * IsReady, LastConnectError and OrderIdOf report.
 */
#pragma once
// The Cafe Bazaar billing client: connects to the market app, buys, lists owned purchases and
// consumes them, and writes every confirmed purchase whose signature verifies into the purchase
// record store before it tells the purchase flow. Lives on an object that survives scene changes.

#include "economy/payment/billing_client.h"
#include "platform/market/bazaar_billing.h"
#include "platform/scene/component.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Quillmoor::Payment {

class IapManager : public Platform::Component, public ITolmeBillingClient {
public:
    static constexpr int ConnectTimeoutMs = 15000;
    static constexpr const char* StoreConfigurationPath = "StoreConfiguration";

    ~IapManager() override;

    bool IsInitialized() const { return payment_ != nullptr; }
    // A payment object alone is not enough: the market must also have accepted the connection.
    bool IsReady() const override { return payment_ && isConnected_; }
    void EnsureInitialized();
    Platform::Task<void> EnsureConnectAttemptedAsync();
    Platform::Task<void> PurchaseWithCallBack(const std::string& productId, SuccessCallback onSuccess,
                                              FailureCallback onFailure) override;
    Platform::Task<void> Purchase(const std::string& productId, std::function<void(bool)> onComplete);
    Platform::Task<void> GetPurchases() override;
    Platform::Task<void> ConsumePurchase(const std::string& productId, CompleteCallback onComplete) override;
    std::string OrderIdOf(const std::string& sku) const override;
    bool IsValidProductId(const std::string& productId) const;

    // The library's callbacks.
    void OnComplete(const Platform::Bazaar::Result<Platform::Bazaar::PurchaseInfo>& result);
    void OnPaymentConnectSuccess(const Platform::Bazaar::Result<bool>& result) { HandleConnectResult(result); }
    void HandleConnectResult(const Platform::Bazaar::Result<bool>& result);

    const std::optional<std::string>& LastConnectError() const { return lastConnectError_; }
    // "status=…, message=…[, stackTrace=…], data=…" (purchase data shows only a token's tail).
    template <typename T>
    static std::string DescribeResult(const Platform::Bazaar::Result<T>* result);
    static std::string DescribeLocalRecord(const std::string& sku);

    void Start() override;
    void OnDestroy() override;

private:
    Platform::TaskCompletionSource<bool> GetOrCreateConnectTcs();
    Platform::Task<void> InvokeSuccessAsync(const std::string& productId);
    void HandleDirectPurchaseResult(const std::string& productId,
                                    const Platform::Bazaar::Result<Platform::Bazaar::PurchaseInfo>& result,
                                    const std::function<void(bool)>& onComplete);
    // The purchase passes the signature check; logs one line when it does not.
    bool Verified(const Platform::Bazaar::PurchaseInfo& info) const;
    void ClearCallbacks();
    void LogPurchaseResult(const std::string& where, const Platform::Bazaar::Result<Platform::Bazaar::PurchaseInfo>& r) const;

    static Platform::Task<void> ConnectRun(IapManager* self, std::weak_ptr<bool> alive);
    static Platform::Task<void> PurchaseRun(IapManager* self, std::weak_ptr<bool> alive, std::string productId,
                                            SuccessCallback onSuccess, FailureCallback onFailure);
    static Platform::Task<void> DirectPurchaseRun(IapManager* self, std::weak_ptr<bool> alive, std::string productId,
                                                  std::function<void(bool)> onComplete);
    static Platform::Task<void> ListRun(IapManager* self, std::weak_ptr<bool> alive);
    static Platform::Task<void> ConsumeRun(IapManager* self, std::weak_ptr<bool> alive, std::string productId,
                                           CompleteCallback onComplete);
    static Platform::Task<void> SuccessRun(SuccessCallback onSuccess, std::string productId);

    // Null until EnsureInitialized succeeds; coroutines copy it to keep the library object alive
    // across a wait.
    std::shared_ptr<Platform::Bazaar::Payment> payment_;
    // The key each purchase signature is checked against, set together with payment_.
    std::string publicKey_;
    bool isConnected_ = false;
    bool connectStarted_ = false;
    // Keeps repeated initialization attempts from logging a failure each time.
    bool loggedInitFailure_ = false;
    // Empty before the first failure and after a successful connection.
    std::optional<std::string> lastConnectError_;
    // Completed once per connect attempt; later callers wait on it while it is open.
    std::optional<Platform::TaskCompletionSource<bool>> connectTcs_;
    // This slot and the next are emptied by OnComplete before it calls either, which is how a
    // second delivery of the same result is recognized.
    SuccessCallback onPurchaseSuccess_;
    FailureCallback onPurchaseFailure_;
    // Market order id by SKU, filled only from purchases that passed the signature check and kept
    // in memory only.
    std::map<std::string, std::string> orderIds_;
    // The manager holds the only lasting strong reference, so a weak copy that no longer locks
    // tells a coroutine that the manager is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillmoor::Payment
