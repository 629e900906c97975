/*
 * Declares a billing client that owns one store provider and has room for the state of one
 * purchase at a time: a pending SKU with its two callbacks. The static Run functions take their
 * arguments by value, so they do not depend on the caller's references. Those that need the client
 * get it as a raw pointer beside a weak reference, so a continuation can tell whether the client
 * still exists before it touches a member.
 */
#pragma once
// The Myket billing client: drives the store layer's MyketStoreProvider, turns its callbacks into
// tasks with a readiness wait, writes every confirmed purchase whose signature verifies into the
// purchase record store before it tells the purchase flow, and turns its last technical error into
// a Persian text for the player. A failed initialisation is retried on the client's next use.

#include "economy/payment/billing_client.h"
#include "economy/store/myket_store_provider.h"
#include "economy/store/store_configuration.h"
#include "platform/scene/component.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Quillmoor::Payment {

class MyketBillingClient : public Platform::Component, public ITolmeBillingClient {
public:
    static constexpr const char* StoreConfigurationPath = "StoreConfiguration";
    static constexpr int ReadyTimeoutMs = 15000;

    ~MyketBillingClient() override;

    // Both flags must hold: a finished initialisation without billing support still counts as not
    // ready.
    bool IsReady() const override { return isInitialized_ && isBillingSupported_; }
    std::optional<std::string> LastError() const;
    void EnsureInitialized();
    Platform::Task<bool> EnsureReadyAsync(int timeoutMs);
    Platform::Task<void> PurchaseWithCallBack(const std::string& sku, SuccessCallback onSuccess,
                                              FailureCallback onFailure) override;
    Platform::Task<void> GetPurchases() override;
    Platform::Task<void> ConsumePurchase(const std::string& sku, CompleteCallback onComplete) override;
    std::string OrderIdOf(const std::string& sku) const override;
    // Gives a text even when LastError() is empty, because GetUserFacingMessage returns a plain
    // string; the result here is never nullopt.
    std::optional<std::string> PlayerFacingFailureText() const override { return GetUserFacingMessage(LastError().value_or("")); }

    static std::string GetUserFacingMessage(const std::string& technicalError);
    static bool LooksLikeSideloadOrUnsupportedBilling(const std::string& error);

    // The client keeps ownership. The pointer is null while provider_ is empty and must not be
    // kept beyond the provider's life.
    Store::MyketStoreProvider* Provider() { return provider_.get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    struct Purchase;
    void SignalReady(bool ready);
    void ClearCallbacks();
    void RunPostInitQueries(const Store::MarketConfiguration& configuration);
    void OnPurchaseResult(const std::string& sku, const Store::PurchaseResult& result);
    Platform::Task<void> InvokeSuccessAsync(const std::string& sku);
    bool Verified(const std::string& sku, const Store::PurchaseResult& result) const;

    // Static with an explicit self: after a suspension the weak reference has to be checked before
    // self is used, since a destroyed client leaves the pointer dangling.
    static Platform::Task<bool> ReadyRun(MyketBillingClient* self, std::weak_ptr<bool> alive, int timeoutMs);
    static Platform::Task<void> PurchaseRun(MyketBillingClient* self, std::weak_ptr<bool> alive, std::string sku,
                                            SuccessCallback onSuccess, FailureCallback onFailure);
    // Takes shared ownership of the purchase instead of a client pointer, so the purchase lives as
    // long as this task holds it.
    static Platform::Task<void> SuccessWrapperRun(std::shared_ptr<Purchase> purchase, std::string sku);
    static Platform::Task<void> InvokeRun(MyketBillingClient* self, std::weak_ptr<bool> alive, SuccessCallback onSuccess,
                                          std::string sku);
    static Platform::Task<void> ListRun(MyketBillingClient* self, std::weak_ptr<bool> alive);
    static Platform::Task<void> ConsumeRun(MyketBillingClient* self, std::weak_ptr<bool> alive, std::string sku,
                                           CompleteCallback onComplete);

    std::unique_ptr<Store::MyketStoreProvider> provider_;
    std::optional<Store::StoreConfiguration> configuration_;
    std::optional<Store::MarketConfiguration> marketConfiguration_;
    std::string publicKey_;
    bool isInitializing_ = false;
    bool isInitialized_ = false;
    bool isBillingSupported_ = false;
    std::optional<Platform::TaskCompletionSource<bool>> readyTcs_;
    std::optional<std::string> lastInitError_;
    std::optional<std::string> lastBillingError_;
    SuccessCallback onPurchaseSuccess_;
    FailureCallback onPurchaseFailure_;
    std::optional<std::string> pendingPurchaseSku_;
    std::map<std::string, std::string> orderIds_;
    // Declared last, so it is released first when the members are destroyed: unless a lock is
    // held, weak references to it expire before the other members go.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillmoor::Payment
