/*
 * Drives the Cafe Bazaar payment library through coroutines that create the payment object on
 * demand. A purchase passes from the product check through the connect attempt to the library, and
 * its result through the signature check to the record store, the order id map and only then the
 * caller's callback. Listing and consuming work on the same record store. The coroutines that use
 * the manager hold it as a raw pointer beside a weak liveness token, so after a wait they test the
 * token before they touch the manager again.
 */
#include "economy/payment/iap_manager.h"

#include "core/logging/log.h"
#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/payment/purchase_verification.h"
#include "economy/shop/shop_catalog.h"
#include "economy/store/store_configuration.h"
#include "economy/store/store_provider.h"
#include "platform/market/market_backend.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/when_all.h"

namespace Quillmoor::Payment {

namespace Bz = Platform::Bazaar;

namespace {
constexpr std::string_view kIapChannel = "IAP";

std::string Describe(const bool& data) { return data ? "True" : "False"; }
std::string Describe(const Bz::PurchaseInfo& info) {
    return "{productId=" + info.productId + ", orderId=" + info.orderId + ", state=" +
           std::to_string(static_cast<int>(info.purchaseState)) + ", token=" + Store::TokenTail(info.purchaseToken) + "}";
}
std::string Describe(const std::vector<Bz::PurchaseInfo>& list) { return std::to_string(list.size()) + " purchase(s)"; }
}  // namespace

// The Describe overload for T renders the data, so a purchase shows its token's tail and a list
// only its size. A null result and a result without data each get their own text.
template <typename T>
std::string IapManager::DescribeResult(const Bz::Result<T>* result) {
    if (!result) return "result=null";
    std::string text = "status=" + std::to_string(static_cast<int>(result->status)) + ", message=" + result->message;
    if (!result->stackTrace.empty()) text += ", stackTrace=" + result->stackTrace;
    text += ", data=" + (result->data ? Describe(*result->data) : std::string("null"));
    return text;
}
// The template's body is visible only in this source file, so other files can link against just
// these instantiations; a further result type needs its own line here and a Describe overload.
template std::string IapManager::DescribeResult(const Bz::Result<bool>*);
template std::string IapManager::DescribeResult(const Bz::Result<Bz::PurchaseInfo>*);
template std::string IapManager::DescribeResult(const Bz::Result<std::vector<Bz::PurchaseInfo>>*);

std::string IapManager::DescribeLocalRecord(const std::string& sku) {
    auto record = PurchaseRecordStore::Get(sku);
    if (!record) return "record=null";
    return "sku=" + record->Sku + ", state=" + std::to_string(static_cast<int>(record->State)) +
           ", token=" + Store::TokenTail(record->Token);
}

// Coroutines and library callbacks hold only weak pointers to the token, so their locks fail once
// the manager, which owns it, is gone.
IapManager::~IapManager() { *alive_ = false; }

// Returns at once when a payment object exists. A failure latches nothing but the log flag, so
// each later call tries again while the error is logged only once.
void IapManager::EnsureInitialized() {
    if (payment_) return;
    ShopCatalog::LoadDefault();
    // The payment configuration: the market's public key, with the library's own security check on.
    std::string why;
    auto config = Store::StoreConfiguration::LoadAsset();
    const Store::MarketConfiguration* market = config ? config->GetMarketConfiguration(Store::StoreMarketType::CafeBazaar) : nullptr;
    std::string key = market ? market->GetPluginSetting("PublicKey").value_or("") : "";
    if (!config) why = "StoreConfiguration asset is missing.";
    else if (!market) why = "StoreConfiguration has no Cafe Bazaar market.";
    else if (Store::IsBlank(key)) why = "Cafe Bazaar market configuration lacks the setting 'PublicKey'.";
    if (why.empty()) {
        Bz::PaymentConfiguration configuration{Bz::SecurityCheck::Enable, key};
        // The key is kept only when creation succeeds, so publicKey_ always belongs to the payment
        // object in use.
        payment_ = Platform::MarketLibrary::Require().CreateBazaarPayment(configuration, &why);
        if (payment_) {
            publicKey_ = key;
            return;
        }
        why = "the payment client was not created: " + why + ".";
    }
    if (!loggedInitFailure_) Logger::Log::Error(kIapChannel, "[IapManager] Not initialized: " + why);
    loggedInitFailure_ = true;
}

void IapManager::Start() { EnsureConnectAttemptedAsync(); }

void IapManager::OnDestroy() {
    if (payment_) payment_->Disconnect();
}

// A completed source cannot deliver a second result, so a new attempt after a finished one gets a
// fresh source, while an open one is reused and its waiters stay attached.
Platform::TaskCompletionSource<bool> IapManager::GetOrCreateConnectTcs() {
    if (connectTcs_ && !connectTcs_->GetTask().IsCompleted()) return *connectTcs_;
    connectTcs_.emplace();
    return *connectTcs_;
}

// Being connected takes both the status Success and data that is true: a Success with false or no
// data leaves the client unconnected and its description as the last error.
void IapManager::HandleConnectResult(const Bz::Result<bool>& result) {
    if (result.status != Bz::Status::Success) {
        isConnected_ = false;
        lastConnectError_ = DescribeResult(&result);
    } else {
        isConnected_ = result.data.value_or(false);
        if (isConnected_) lastConnectError_.reset();
        else lastConnectError_ = DescribeResult(&result);
    }
    if (connectTcs_) connectTcs_->TrySetResult(isConnected_);
}

Platform::Task<void> IapManager::EnsureConnectAttemptedAsync() { return ConnectRun(this, alive_); }

Platform::Task<void> IapManager::ConnectRun(IapManager* self, std::weak_ptr<bool> alive) {
    if (self->isConnected_) co_return;
    self->EnsureInitialized();
    if (!self->payment_) {
        self->lastConnectError_ = "Payment not initialized.";
        co_return;
    }
    // Another attempt is under way, so this caller joins it instead of connecting twice, and waits
    // for at most 15000 / 1000.0 = 15 seconds. A timeout ends only this wait and leaves the
    // attempt running.
    if (self->connectStarted_ && self->connectTcs_ && !self->connectTcs_->GetTask().IsCompleted()) {
        auto running = self->connectTcs_->GetTask();
        auto timeout = Platform::DelayRealtime(ConnectTimeoutMs / 1000.0);
        auto first = Platform::WhenAny(running, timeout);
        co_await first;
        co_return;
    }
    auto tcs = self->GetOrCreateConnectTcs();
    self->connectStarted_ = true;
    // The local shared pointer keeps the payment object alive through the wait even if the manager
    // is destroyed meanwhile.
    auto payment = self->payment_;
    auto task = payment->Connect([self, alive](const Bz::Result<bool>& r) {
        if (alive.lock()) self->OnPaymentConnectSuccess(r);
    });
    auto result = co_await task;
    if (!alive.lock()) co_return;
    // The library's callback may have handled this result already; the attempt's own source, kept
    // in tcs, tells whether it did.
    if (!tcs.GetTask().IsCompleted()) self->HandleConnectResult(result);
}

bool IapManager::IsValidProductId(const std::string& productId) const {
    return !productId.empty() && ShopCatalog::IsKnownSku(productId);
}

Platform::Task<void> IapManager::PurchaseWithCallBack(const std::string& productId, SuccessCallback onSuccess,
                                                      FailureCallback onFailure) {
    return PurchaseRun(this, alive_, productId, std::move(onSuccess), std::move(onFailure));
}

Platform::Task<void> IapManager::PurchaseRun(IapManager* self, std::weak_ptr<bool> alive, std::string productId,
                                             SuccessCallback onSuccess, FailureCallback onFailure) {
    self->EnsureInitialized();
    if (!self->payment_ || !self->IsValidProductId(productId)) {
        Logger::Log::Warn(kIapChannel, "[IapManager] Purchase of '" + productId.substr(0, 64) +
                                       (self->payment_ ? "' refused: unknown product." : "' refused: not initialized."));
        // Refused before the callbacks are stored, so the slots keep what they held. The false
        // means the player did not cancel.
        if (onFailure) onFailure(false);
        co_return;
    }
    // Both slots are filled before the library is called, because OnComplete treats two empty
    // slots as a result already handled.
    self->onPurchaseFailure_ = std::move(onFailure);
    self->onPurchaseSuccess_ = std::move(onSuccess);
    auto connect = self->EnsureConnectAttemptedAsync();
    co_await connect;
    if (!alive.lock()) co_return;
    auto payment = self->payment_;
    auto task = payment->Purchase(productId, Bz::ProductType::InApp,
                                  [self, alive](const Bz::Result<Bz::PurchaseInfo>& r) {
                                      if (alive.lock()) self->OnComplete(r);
                                  },
                                  "");
    auto result = co_await task;
    if (!alive.lock()) co_return;
    // A result can arrive through the callback and again through the awaited task. Slots that are
    // still filled mean the callback did not get there first, so the awaited copy is handled here.
    if (self->onPurchaseSuccess_ || self->onPurchaseFailure_) self->OnComplete(result);
}

bool IapManager::Verified(const Bz::PurchaseInfo& info) const {
    auto why = CheckSignedPurchase(publicKey_, info.productId, info.purchaseToken, info.originalJson, info.dataSignature);
    if (!why) return true;
    LogRefusedPurchase("IapManager", info.productId, info.purchaseToken, *why);
    return false;
}

void IapManager::OnComplete(const Bz::Result<Bz::PurchaseInfo>& result) {
    if (!onPurchaseSuccess_ && !onPurchaseFailure_) return;  // the second delivery of one result
    // Emptying the slots before anything else runs makes this delivery the only one handled, and
    // lets a callback start another purchase without its new callbacks being wiped.
    auto onSuccess = std::exchange(onPurchaseSuccess_, nullptr);
    auto onFailure = std::exchange(onPurchaseFailure_, nullptr);
    LogPurchaseResult("OnComplete", result);
    if (result.status != Bz::Status::Success) {
        // Only the status Canceled reports true, the player's own withdrawal; every other failure
        // reports false.
        if (onFailure) onFailure(result.status == Bz::Status::Canceled);
    } else if (result.data) {
        const auto& info = *result.data;
        if (!Verified(info)) {
            if (onFailure) onFailure(false);
            return;
        }
        // The record is written before the success callback runs, so the purchase flow can rely on
        // it and the purchase stays on record if the callback throws.
        PurchaseRecordStore::SyncFromStore(info.productId, info.purchaseToken);
        orderIds_[info.productId] = info.orderId;
        if (onSuccess) SuccessRun(std::move(onSuccess), info.productId);
    } else {
        if (onFailure) onFailure(false);
    }
}

Platform::Task<void> IapManager::InvokeSuccessAsync(const std::string& productId) {
    return SuccessRun(onPurchaseSuccess_, productId);
}

// Catches exceptions derived from std::exception, so a failing success callback ends in a log line
// instead of reaching the code that started the purchase.
Platform::Task<void> IapManager::SuccessRun(SuccessCallback onSuccess, std::string productId) {
    if (!onSuccess) co_return;
    try {
        auto task = onSuccess(productId);
        co_await task;
    } catch (const std::exception& e) {
        Logger::Log::Error(kIapChannel, std::string("onSuccess threw: ") + e.what());
    }
}

void IapManager::ClearCallbacks() {
    onPurchaseSuccess_ = nullptr;
    onPurchaseFailure_ = nullptr;
}

void IapManager::LogPurchaseResult(const std::string& where, const Bz::Result<Bz::PurchaseInfo>& r) const {
    Logger::Log::Info(kIapChannel, "[IapManager] " + where + ": " + DescribeResult(&r));
}

Platform::Task<void> IapManager::Purchase(const std::string& productId, std::function<void(bool)> onComplete) {
    return DirectPurchaseRun(this, alive_, productId, std::move(onComplete));
}

// The direct route leaves the shared callback slots alone: it passes the library no callback and
// handles the awaited result itself, so OnComplete plays no part.
Platform::Task<void> IapManager::DirectPurchaseRun(IapManager* self, std::weak_ptr<bool> alive, std::string productId,
                                                   std::function<void(bool)> onComplete) {
    self->EnsureInitialized();
    if (!self->payment_ || !self->IsValidProductId(productId)) {
        if (onComplete) onComplete(false);
        co_return;
    }
    auto connect = self->EnsureConnectAttemptedAsync();
    co_await connect;
    if (!alive.lock()) co_return;
    auto payment = self->payment_;
    auto task = payment->Purchase(productId, Bz::ProductType::InApp, nullptr, "");
    auto result = co_await task;
    if (!alive.lock()) co_return;
    self->HandleDirectPurchaseResult(productId, result, onComplete);
}

void IapManager::HandleDirectPurchaseResult(const std::string& productId, const Bz::Result<Bz::PurchaseInfo>& result,
                                            const std::function<void(bool)>& onComplete) {
    bool ok = false;
    if (result.status == Bz::Status::Success && result.data) {
        // The signed data must name the requested product.
        Bz::PurchaseInfo info = *result.data;
        // The copy takes the requested id, so signed data for product B in answer to a request for
        // A is refused, whatever id the result itself carries.
        info.productId = productId;
        if (Verified(info)) {
            PurchaseRecordStore::SyncFromStore(productId, info.purchaseToken);
            orderIds_[productId] = info.orderId;
            ok = true;
        }
    }
    if (onComplete) onComplete(ok);
}

Platform::Task<void> IapManager::GetPurchases() { return ListRun(this, alive_); }

Platform::Task<void> IapManager::ListRun(IapManager* self, std::weak_ptr<bool> alive) {
    self->EnsureInitialized();
    if (!self->payment_) co_return;
    auto payment = self->payment_;
    auto task = payment->GetPurchases(Bz::ProductType::All);
    auto result = co_await task;
    if (!alive.lock() || !result.data) co_return;
    std::vector<std::string> listed;
    // Every listed id counts here, before any filter: a purchase skipped below is still listed by
    // the market, so its record must not be finished as consumed.
    for (const auto& info : *result.data) listed.push_back(info.productId);
    for (const auto& sku : PurchaseRecordStore::FinishAppliedNotListed(listed))
        IapPurchaseLogger::Log("IapManager", "The market consumed sku='" + sku + "' already; its record is finished.");
    for (const auto& info : *result.data) {
        if (!ShopCatalog::IsKnownSku(info.productId)) continue;
        // Refunded or consumed purchases are not paid out.
        if (info.purchaseState != Bz::PurchaseState::Purchased) {
            LogRefusedPurchase("IapManager", info.productId, info.purchaseToken,
                               "the market lists it in state " + std::to_string(static_cast<int>(info.purchaseState)));
            continue;
        }
        if (!self->Verified(info)) continue;
        PurchaseRecordStore::SyncFromStore(info.productId, info.purchaseToken);
        self->orderIds_[info.productId] = info.orderId;
    }
}

Platform::Task<void> IapManager::ConsumePurchase(const std::string& productId, CompleteCallback onComplete) {
    return ConsumeRun(this, alive_, productId, std::move(onComplete));
}

Platform::Task<void> IapManager::ConsumeRun(IapManager* self, std::weak_ptr<bool> alive, std::string productId,
                                            CompleteCallback onComplete) {
    self->EnsureInitialized();
    bool outcome = false;
    // Without a payment object or a consumable record the market is not asked and the caller hears
    // false. Reading the token relies on CanConsume being true only for a SKU that has a record.
    if (self->payment_ && PurchaseRecordStore::CanConsume(productId)) {
        const std::string token = PurchaseRecordStore::Get(productId)->Token;
        auto payment = self->payment_;
        auto task = payment->Consume(token);
        auto result = co_await task;
        if (!alive.lock()) co_return;
        if (result.status == Bz::Status::Success) {
            // The record goes only after the market has confirmed the consumption; a failed call
            // keeps it, so the consumption can be tried again.
            PurchaseRecordStore::TryMarkConsumed(productId);
            PurchaseRecordStore::Remove(productId);
            outcome = true;
        }
    }
    if (onComplete) onComplete(outcome);
}

std::string IapManager::OrderIdOf(const std::string& sku) const {
    auto it = orderIds_.find(sku);
    return it == orderIds_.end() ? std::string() : it->second;
}

}  // namespace Quillmoor::Payment
