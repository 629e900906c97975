/*
 * Runs Myket purchases over a store provider that answers through callbacks, which the coroutines
 * here turn into tasks they can await. Purchasing, listing and consuming wait for
 * EnsureReadyAsync, which starts initialization when needed and waits for its signal or a timeout.
 * A purchase result passes the signature check, then the record store and the order id map, and
 * only then reaches the caller's success callback. The coroutines that use the component keep a
 * weak copy of alive_ and test it after a wait before they touch the component again. The last
 * error texts are kept, and such a text can be turned into a message for the player.
 */
#include "economy/payment/myket_billing_client.h"

#include "core/logging/log.h"
#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/payment/purchase_verification.h"
#include "economy/shop/shop_catalog.h"
#include "platform/market/market_signing.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/when_all.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Payment {

namespace {
constexpr std::string_view kMyketBillingChannel = "IAP";

// The casts matter because std::tolower is undefined for negative values, which bytes of non-ASCII
// text can be where char is signed.
bool ContainsIgnoreCase(const std::string& text, std::string_view what) {
    auto it = std::search(text.begin(), text.end(), what.begin(), what.end(),
                          [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
    return it != text.end();
}

bool Blank(const std::optional<std::string>& text) { return !text || Store::IsBlank(*text); }
}  // namespace

// What one purchase carries through its waits. The wrapped callbacks share ownership, so it lives
// until the last holder drops it, and done is what PurchaseRun waits on.
struct MyketBillingClient::Purchase {
    SuccessCallback onSuccess;
    FailureCallback onFailure;
    std::string sku;
    Platform::TaskCompletionSource<bool> done;
};

MyketBillingClient::~MyketBillingClient() { *alive_ = false; }

void MyketBillingClient::Awake() {
    Platform::DontDestroyOnLoad(sceneObject());
    EnsureInitialized();
}

// Resetting the provider after Dispose lets coroutines that resume between this call and the
// destructor see that it is gone, although alive_ still locks.
void MyketBillingClient::OnDestroy() {
    if (provider_) provider_->Dispose();
    provider_.reset();
}

void MyketBillingClient::OnApplicationQuit() {
    if (provider_) provider_->Library().UnbindService();
}

std::optional<std::string> MyketBillingClient::LastError() const {
    if (!Blank(lastBillingError_)) return lastBillingError_;
    if (!Blank(lastInitError_)) return lastInitError_;
    return std::nullopt;
}

// Does nothing when no caller has asked for readiness yet, since only ReadyRun creates the source.
void MyketBillingClient::SignalReady(bool ready) {
    if (readyTcs_) readyTcs_->TrySetResult(ready);
}

void MyketBillingClient::ClearCallbacks() {
    onPurchaseSuccess_ = nullptr;
    onPurchaseFailure_ = nullptr;
    pendingPurchaseSku_.reset();
}

// The initializing flag keeps a second call from building another provider while the first still
// works. A configuration failure sets neither flag, so a later call loads the configuration and
// tries again.
void MyketBillingClient::EnsureInitialized() {
    if (isInitialized_ || isInitializing_) return;
    configuration_ = Store::StoreConfiguration::LoadAsset();
    if (!configuration_) {
        lastInitError_ = "StoreConfiguration asset is missing.";
        SignalReady(false);
        return;
    }
    const auto* market = configuration_->GetMarketConfiguration(Store::StoreMarketType::Myket);
    std::string key = market ? market->GetPluginSetting("PublicKey").value_or("") : "";
    // Also serves as the mark of a failed key check: the test below refuses the key when this text
    // is not empty, so the check has to fill it on failure.
    std::string why;
    if (!market) lastInitError_ = "StoreConfiguration has no Myket market configuration.";
    else if (Store::IsBlank(key)) lastInitError_ = "Myket market configuration lacks the setting 'PublicKey'.";
    else if (!Platform::MarketSigning::IsValidPublicKey(key, &why)) {
        lastInitError_ = "Myket market configuration's setting 'PublicKey' is not an RSA public key.";
        Logger::Log::Error(kMyketBillingChannel, "[MyketBillingClient] Not initialized: " + why + ".");
    }
    if (!market || Store::IsBlank(key) || !why.empty()) {
        SignalReady(false);
        return;
    }
    // The provider receives a pointer, so the configuration is copied into a member that lives on
    // after this call.
    marketConfiguration_ = *market;
    publicKey_ = key;
    ShopCatalog::LoadDefault();
    // The callback clears this flag, so setting it after Initialize would leave it stuck if the
    // callback ran within that call.
    isInitializing_ = true;
    provider_ = std::make_unique<Store::MyketStoreProvider>();
    std::weak_ptr<bool> alive = alive_;
    provider_->Initialize(&*marketConfiguration_, [this, alive](bool success, const std::string& error) {
        if (!alive.lock()) return;
        isInitializing_ = false;
        isInitialized_ = success;
        if (success) {
            // Initialized and supported are separate: a provider that starts but lacks billing
            // clears the init error and still signals false.
            isBillingSupported_ = provider_ && provider_->IsBillingSupported();
            lastInitError_.reset();
            lastBillingError_.reset();
            RunPostInitQueries(*marketConfiguration_);
        } else {
            std::string text = Store::IsBlank(error) ? "Myket initialization failed." : error;
            lastInitError_ = text;
            lastBillingError_ = text;
            isBillingSupported_ = false;
        }
        SignalReady(isInitialized_ && isBillingSupported_);
    });
}

void MyketBillingClient::RunPostInitQueries(const Store::MarketConfiguration& configuration) {
    if (!provider_) return;
    auto skus = ShopCatalog::GetAllSkus();
    if (skus.empty()) return;
    provider_->QueryProducts(&skus, [](bool ok, const std::string& error) {
        if (!ok) Logger::Log::Warn(kMyketBillingChannel, "querySkuDetails failed: " + error);
    });
    if (configuration.AutoQueryInventory)
        provider_->QueryInventory(&skus, [](bool ok, const std::string& error) {
            if (!ok) Logger::Log::Warn(kMyketBillingChannel, "queryInventory failed: " + error);
        });
}

Platform::Task<bool> MyketBillingClient::EnsureReadyAsync(int timeoutMs) { return ReadyRun(this, alive_, timeoutMs); }

Platform::Task<bool> MyketBillingClient::ReadyRun(MyketBillingClient* self, std::weak_ptr<bool> alive, int timeoutMs) {
    if (self->IsReady()) co_return true;
    self->EnsureInitialized();
    // A completed source cannot signal again, so a new one is made; callers that arrive while one
    // is open share it.
    if (!self->readyTcs_ || self->readyTcs_->GetTask().IsCompleted()) self->readyTcs_.emplace();
    // A finished attempt that left an init error, such as a missing configuration, is answered
    // false at once instead of after the timeout.
    if (self->isInitializing_ || self->IsReady() || Blank(self->lastInitError_)) {
        auto ready = self->readyTcs_->GetTask();
        // A negative timeout counts as zero, and dividing by 1000.0 keeps fractions: 2500 becomes
        // 2.5 seconds.
        auto timeout = Platform::DelayRealtime(std::max(0, timeoutMs) / 1000.0);
        auto first = Platform::WhenAny(ready, timeout);
        co_await first;
        if (!alive.lock()) co_return false;
        if (self->IsReady()) co_return true;
        // An error already stored is kept; otherwise the init error is taken, and the general text
        // only when both are missing.
        if (!self->lastBillingError_)
            self->lastBillingError_ = self->lastInitError_ ? *self->lastInitError_ : std::string("Myket billing is not ready.");
        co_return false;
    }
    co_return false;
}

Platform::Task<void> MyketBillingClient::PurchaseWithCallBack(const std::string& sku, SuccessCallback onSuccess,
                                                              FailureCallback onFailure) {
    return PurchaseRun(this, alive_, sku, std::move(onSuccess), std::move(onFailure));
}

// Completes done whether the callback succeeds, is missing or throws a std::exception, because
// PurchaseRun would otherwise wait without end.
Platform::Task<void> MyketBillingClient::SuccessWrapperRun(std::shared_ptr<Purchase> purchase, std::string sku) {
    bool ok = true;
    if (purchase->onSuccess) {
        try {
            auto task = purchase->onSuccess(sku);
            co_await task;
        } catch (const std::exception& e) {
            Logger::Log::Error(kMyketBillingChannel, std::string("onSuccess threw: ") + e.what());
            ok = false;
        }
    }
    purchase->done.TrySetResult(ok);
}

Platform::Task<void> MyketBillingClient::PurchaseRun(MyketBillingClient* self, std::weak_ptr<bool> alive, std::string sku,
                                                     SuccessCallback onSuccess, FailureCallback onFailure) {
    auto purchase = std::make_shared<Purchase>();
    purchase->onSuccess = std::move(onSuccess);
    purchase->onFailure = std::move(onFailure);
    purchase->sku = sku;
    if (sku.empty() || !ShopCatalog::IsKnownSku(sku)) {
        Logger::Log::Warn(kMyketBillingChannel, "[MyketBillingClient] Purchase of '" + sku.substr(0, 64) + "' refused: unknown product.");
        if (purchase->onFailure) purchase->onFailure(false);
        co_return;
    }
    auto readyTask = self->EnsureReadyAsync(ReadyTimeoutMs);
    bool ready = co_await readyTask;
    if (!alive.lock()) co_return;
    if (!ready || !self->provider_) {
        if (purchase->onFailure) purchase->onFailure(false);
        co_return;
    }
    // The slots are filled only once the client is ready, so the refusals above call the caller's
    // callback directly.
    self->onPurchaseSuccess_ = [purchase](const std::string& s) { return SuccessWrapperRun(purchase, s); };
    self->onPurchaseFailure_ = [purchase](bool cancelled) {
        if (purchase->onFailure) purchase->onFailure(cancelled);
        purchase->done.TrySetResult(false);
    };
    self->pendingPurchaseSku_ = sku;
    const std::string payload;
    // The requested SKU travels with the callback, so the result is checked and recorded under it,
    // not under the SKU the result names.
    self->provider_->Purchase(sku, &payload, [self, alive, sku](const Store::PurchaseResult& result) {
        if (alive.lock()) self->OnPurchaseResult(sku, result);
    });
    // Either wrapper completes this task. Nothing after the wait touches the client, so no
    // liveness test follows.
    auto done = purchase->done.GetTask();
    co_await done;
}

bool MyketBillingClient::Verified(const std::string& sku, const Store::PurchaseResult& result) const {
    auto why = CheckSignedPurchase(publicKey_, sku, result.PurchaseToken, result.OriginalJson, result.Signature);
    if (!why) return true;
    LogRefusedPurchase("MyketBillingClient", sku, result.PurchaseToken, *why);
    return false;
}

void MyketBillingClient::OnPurchaseResult(const std::string& sku, const Store::PurchaseResult& result) {
    // Success without a token is treated as a failure, since the check and the record both need
    // one.
    if (result.Success && !result.PurchaseToken.empty()) {
        if (Verified(sku, result)) {
            PurchaseRecordStore::SyncFromStore(sku, result.PurchaseToken);
            orderIds_[sku] = result.OrderId;
            InvokeSuccessAsync(sku);
            return;
        }
        lastBillingError_ = "Myket purchase could not be verified.";
    } else if (!Store::IsBlank(result.ErrorMessage)) {
        lastBillingError_ = result.ErrorMessage;
    }
    // The cancellation is read from the text: 'Purchase CANCELED by user' contains cancel in any
    // letter case and gives true. A success that failed the check gives false whatever its text.
    const bool cancelled = !result.Success && ContainsIgnoreCase(result.ErrorMessage, "cancel");
    auto onFailure = onPurchaseFailure_;
    if (onFailure) onFailure(cancelled);
    ClearCallbacks();
}

Platform::Task<void> MyketBillingClient::InvokeSuccessAsync(const std::string& sku) {
    return InvokeRun(this, alive_, onPurchaseSuccess_, sku);
}

Platform::Task<void> MyketBillingClient::InvokeRun(MyketBillingClient* self, std::weak_ptr<bool> alive,
                                                   SuccessCallback onSuccess, std::string sku) {
    if (onSuccess) {
        try {
            auto task = onSuccess(sku);
            co_await task;
        } catch (const std::exception& e) {
            Logger::Log::Error(kMyketBillingChannel, std::string("onSuccess threw: ") + e.what());
        }
    }
    // The slots are emptied only after the callback has finished; a client destroyed meanwhile has
    // nothing left to clear.
    if (alive.lock()) self->ClearCallbacks();
}

Platform::Task<void> MyketBillingClient::GetPurchases() { return ListRun(this, alive_); }

Platform::Task<void> MyketBillingClient::ListRun(MyketBillingClient* self, std::weak_ptr<bool> alive) {
    auto readyTask = self->EnsureReadyAsync(ReadyTimeoutMs);
    bool ready = co_await readyTask;
    if (!alive.lock() || !ready || !self->provider_) co_return;
    // Bridges the provider's callback to an awaitable task; the lambda's copy completes the same
    // task as the local source.
    Platform::TaskCompletionSource<std::vector<Store::PurchaseResult>> listed;
    self->provider_->RestorePurchases([listed](const std::vector<Store::PurchaseResult>& list) mutable { listed.TrySetResult(list); });
    auto task = listed.GetTask();
    auto list = co_await task;
    if (!alive.lock()) co_return;
    // Entries filtered out below still count as listed, so their records are not finished as
    // consumed.
    std::vector<std::string> listedSkus;
    for (const auto& r : list) listedSkus.push_back(r.Sku);
    for (const auto& sku : PurchaseRecordStore::FinishAppliedNotListed(listedSkus))
        IapPurchaseLogger::Log("MyketBillingClient", "The market consumed sku='" + sku + "' already; its record is finished.");
    for (const auto& r : list) {
        if (!r.Success || Store::IsBlank(r.Sku) || !ShopCatalog::IsKnownSku(r.Sku)) continue;
        if (!self->Verified(r.Sku, r)) continue;
        PurchaseRecordStore::SyncFromStore(r.Sku, r.PurchaseToken);
        self->orderIds_[r.Sku] = r.OrderId;
    }
}

Platform::Task<void> MyketBillingClient::ConsumePurchase(const std::string& sku, CompleteCallback onComplete) {
    return ConsumeRun(this, alive_, sku, std::move(onComplete));
}

Platform::Task<void> MyketBillingClient::ConsumeRun(MyketBillingClient* self, std::weak_ptr<bool> alive, std::string sku,
                                                    CompleteCallback onComplete) {
    // Tested before the readiness wait, so a SKU with nothing to consume gets its answer without
    // involving the market.
    if (!PurchaseRecordStore::CanConsume(sku)) {
        if (onComplete) onComplete(false);
        co_return;
    }
    auto readyTask = self->EnsureReadyAsync(ReadyTimeoutMs);
    bool ready = co_await readyTask;
    if (!alive.lock()) co_return;
    if (!ready || !self->provider_) {
        if (onComplete) onComplete(false);
        co_return;
    }
    Platform::TaskCompletionSource<Store::PurchaseResult> answered;
    self->provider_->Consume(sku, [answered](const Store::PurchaseResult& r) mutable { answered.TrySetResult(r); });
    auto task = answered.GetTask();
    auto result = co_await task;
    if (!alive.lock()) co_return;
    if (result.Success) {
        // The record is removed only once the market has confirmed; a failure keeps it for another
        // try and stores any error text.
        PurchaseRecordStore::TryMarkConsumed(sku);
        PurchaseRecordStore::Remove(sku);
        if (onComplete) onComplete(true);
        co_return;
    }
    if (!Store::IsBlank(result.ErrorMessage)) self->lastBillingError_ = result.ErrorMessage;
    if (onComplete) onComplete(false);
}

std::string MyketBillingClient::OrderIdOf(const std::string& sku) const {
    auto it = orderIds_.find(sku);
    return it == orderIds_.end() ? std::string() : it->second;
}

// Matches fragments in any letter case: 'Feature Not Supported' fits through 'not supported'.
bool MyketBillingClient::LooksLikeSideloadOrUnsupportedBilling(const std::string& error) {
    for (const char* word : {"billingNotSupported", "billing not supported", "not supported", "install from myket", "sideload"})
        if (ContainsIgnoreCase(error, word)) return true;
    return false;
}

// The order of the tests decides: 'Billing not supported in Editor' gets the device message, not
// the install one. 'Myket billing is not ready.' maps to the connection message, and a text that
// fits no test is returned unchanged.
std::string MyketBillingClient::GetUserFacingMessage(const std::string& technicalError) {
    if (Store::IsBlank(technicalError)) return "خرید انجام نشد. لطفاً دوباره تلاش کنید.";
    if (ContainsIgnoreCase(technicalError, "Editor")) return "خرید Myket فقط روی دستگاه Android واقعی پشتیبانی می\u200cشود.";
    if (LooksLikeSideloadOrUnsupportedBilling(technicalError))
        return "برای خرید، بازی را از Myket نصب کنید.\nAPK مستقیم (USB/فایل) پنل پرداخت Myket را باز نمی\u200cکند.";
    if (ContainsIgnoreCase(technicalError, "not ready") || ContainsIgnoreCase(technicalError, "initializ"))
        return "اتصال به Myket هنوز برقرار نشده است.\nچند ثانیه صبر کنید و دوباره تلاش کنید.";
    if (ContainsIgnoreCase(technicalError, "native billing plugin") || ContainsIgnoreCase(technicalError, "myket-billing"))
        return "کتابخانه پرداخت Myket در این APK یافت نشد.\nبیلد Myket را دوباره بگیرید.";
    return technicalError;
}

}  // namespace Quillmoor::Payment
