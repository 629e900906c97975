/*
 * Carries a purchase from the first checks to a granted reward, and finishes records that earlier
 * runs left open. TryPurchaseProductAsync takes the gate and passes one shared PurchaseState to
 * the billing call and its two callbacks; a callback sets the completion that the waiting purchase
 * reads. Purchases and restores meet in TryConsumeAppliedRecordAsync, which runs after the reward,
 * reports the revenue and then consumes. Gate() and _purchaseActive are shared by all calls, and
 * ResetStatics renews both.
 */
#include "economy/shop/shop_iap_flow.h"

#include "economy/payment/billing_client_provider.h"
#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/purchase_input_overlay.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_reward_handler.h"
#include "platform/analytics/analytics_backend.h"

#include <exception>
#include <utility>

namespace Quillmoor::Payment {

using Platform::Task;
using HomeDesign::Ui_Menus::ShopRewardHandler;

namespace {

const char* StateName(PurchaseRecordState state) {
    switch (state) {
        case PurchaseRecordState::Pending: return "Pending";
        case PurchaseRecordState::Purchased: return "Purchased";
        case PurchaseRecordState::Applied: return "Applied";
        case PurchaseRecordState::Consumed: return "Consumed";
    }
    return "Unknown";
}

// The exception is rethrown here because its text can be read only through a typed catch; anything
// not derived from std::exception gets a fixed text.
std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// What one purchase and its two callbacks share.
struct PurchaseState {
    ITolmeBillingClient* billingClient = nullptr;
    ShopIapFlow::Catalogue shopData;
    ShopIapFlow::Profile profile;
    ShopIapFlow::SuccessScreen successScreen;
    std::string sku;
    bool showSuccessScreen = false;
    // Set by whichever callback comes first. A later one returns at once, so a repeated success
    // cannot start the reward processing twice.
    bool callbackReceived = false;
    // Set only by the success callback. A failed outcome with this flag set means the market
    // confirmed the purchase but the reward was not granted, which needs another message than a
    // failed payment.
    bool storeConfirmed = false;
    std::optional<PurchaseInputOverlay::Lease> purchaseOverlay;
    // (succeeded, cancelled)
    std::shared_ptr<Platform::TaskCompletionSource<std::pair<bool, bool>>> completion;
    std::string orderId;

    // Runs in the callbacks and again when the purchase ends, since the lease stays in the
    // optional after the first call. Does nothing if the overlay was never shown.
    void DisposeOverlay() {
        if (purchaseOverlay) purchaseOverlay->Dispose();
    }
};

// Takes the state and the SKU by value: the coroutine can still be suspended after the callback
// that started it has returned, and references would dangle by then.
Task<void> OnSuccessAsync(std::shared_ptr<PurchaseState> state, std::string sku) {
    if (state->callbackReceived) co_return;
    state->callbackReceived = true;
    state->storeConfirmed = true;
    // Rewards and the success window run without the overlay.
    state->DisposeOverlay();
    // Read before the processing below, which can end in a consume. The successful result carries
    // this id to the caller.
    state->orderId = state->billingClient->OrderIdOf(sku);
    bool granted = false;
    try {
        auto processing = ShopIapFlow::ProcessPurchaseRecordAsync(state->billingClient, state->shopData, state->profile,
                                                                  state->successScreen, sku, state->showSuccessScreen);
        granted = co_await processing;
    } catch (...) {
        IapPurchaseLogger::Error(ShopIapFlow::Tag, "Reward processing failed: " + MessageOf(std::current_exception()));
        // An exception counts as not granted. It must not escape before the completion is set, or
        // PurchaseUnderGateAsync would wait on without a result and keep the gate.
        granted = false;
    }
    state->completion->TrySetResult(std::make_pair(granted, false));
}

ITolmeBillingClient::SuccessCallback OnSuccess(std::shared_ptr<PurchaseState> state) {
    return [state](const std::string& sku) { return OnSuccessAsync(state, sku); };
}

ITolmeBillingClient::FailureCallback OnFailure(std::shared_ptr<PurchaseState> state) {
    return [state](bool wasCancelled) {
        if (state->callbackReceived) return;
        state->callbackReceived = true;
        state->DisposeOverlay();
        state->completion->TrySetResult(std::make_pair(false, wasCancelled));
    };
}

// Steps from the overlay to the result; run while the gate is held.
Task<ShopPurchaseAttemptResult> PurchaseUnderGateAsync(std::shared_ptr<PurchaseState> state) {
    state->purchaseOverlay.emplace(PurchaseInputOverlay::Show());
    // The market's screen comes only once the blocker is on screen.
    auto rendered = PurchaseInputOverlay::WaitUntilRenderedAsync();
    co_await rendered;

    // The completion and both flags must be ready before the billing call, because a callback may
    // run while that call is still in progress.
    state->completion = std::make_shared<Platform::TaskCompletionSource<std::pair<bool, bool>>>();
    state->callbackReceived = false;
    state->storeConfirmed = false;
    IapPurchaseLogger::Log(ShopIapFlow::Tag, "Purchase started for sku='" + state->sku + "'.");
    try {
        auto purchase = state->billingClient->PurchaseWithCallBack(state->sku, OnSuccess(state), OnFailure(state));
        co_await purchase;
    } catch (...) {
        IapPurchaseLogger::Error(ShopIapFlow::Tag, "Billing operation threw: " + MessageOf(std::current_exception()));
        // With no callback yet, the failure is settled here so that the wait below ends. If a
        // callback has already come, the outcome is left to it: a success may still be granting
        // its reward.
        if (!state->callbackReceived) state->completion->TrySetResult(std::make_pair(false, false));
    }
    auto done = state->completion->GetTask();
    // Waits for the outcome, not just for the billing task: the success path sets it only after
    // the reward processing has ended.
    const std::pair<bool, bool> outcome = co_await done;
    if (outcome.first) {
        IapPurchaseLogger::Log(ShopIapFlow::Tag, "Purchase completed for sku='" + state->sku + "'.");
        co_return ShopPurchaseAttemptResult::Succeeded(state->orderId);
    }
    std::optional<std::string> message;
    // The outcome pair alone cannot tell these cases apart. A confirmed purchase without its
    // reward and a plain billing failure both arrive as (false, false); only storeConfirmed
    // separates them. A cancel arrives as (false, true) and gets no message.
    if (state->storeConfirmed) {
        message = ShopIapFlow::ConfirmedNotDeliveredMessage;
        IapPurchaseLogger::Warn(ShopIapFlow::Tag, "Confirmed but not delivered for sku='" + state->sku + "'; the next restore pays it.");
    } else {
        message = ShopIapFlow::ResolveFailureMessage(state->billingClient, outcome.second);
    }
    co_return ShopPurchaseAttemptResult::Failed(std::move(message), outcome.second);
}

}  // namespace

std::unique_ptr<Platform::AsyncGate>& ShopIapFlow::Gate() {
    static std::unique_ptr<Platform::AsyncGate> gate = std::make_unique<Platform::AsyncGate>();
    return gate;
}

void ShopIapFlow::ResetStatics() {
    _purchaseActive = false;
    // Flows that began before the reset still hold the old gate's address. They compare it with
    // the current one before releasing, and so leave the new gate and the cleared flag alone.
    Gate() = std::make_unique<Platform::AsyncGate>();
}

Task<ShopPurchaseAttemptResult> ShopIapFlow::TryPurchaseProductAsync(ITolmeBillingClient* billingClient, Catalogue shopData,
                                                                     Profile profile, SuccessScreen successScreen,
                                                                     const Product* product, bool showSuccessScreen,
                                                                     InFlight purchaseInFlight) {
    // The checks below run before anything is locked or shown, so their early returns have nothing
    // to undo. The product pointer is not used after the first co_await; only its SKU is kept.
    auto state = std::make_shared<PurchaseState>();
    state->billingClient = billingClient;
    state->shopData = std::move(shopData);
    state->profile = std::move(profile);
    state->successScreen = successScreen;
    state->showSuccessScreen = showSuccessScreen;
    if (!product) co_return ShopPurchaseAttemptResult::Failed("Product is null.", false);
    if (!billingClient) co_return ShopPurchaseAttemptResult::Failed("Billing client is null.", false);
    if (product->Sku.empty()) co_return ShopPurchaseAttemptResult::Failed("Product '" + product->Name + "' has no SKU.", false);
    state->sku = product->Sku;
    // This test comes before the insert, so a request ignored here leaves no SKU behind in the
    // caller's set.
    if (_purchaseActive) co_return ShopPurchaseAttemptResult::Ignored();
    // The insert reports false when the SKU is already in the set, and the request is then
    // ignored. A null set skips this check.
    if (purchaseInFlight && !purchaseInFlight->insert(state->sku).second) co_return ShopPurchaseAttemptResult::Ignored();

    // Set before the wait, not after it: while a restore holds the gate, the first tap queues here
    // and further taps are ignored instead of queueing behind it.
    _purchaseActive = true;
    Platform::AsyncGate* gate = Gate().get();
    auto wait = gate->WaitAsync();
    co_await wait;

    ShopPurchaseAttemptResult result;
    // The exception is kept until the overlay, the gate, the flag and the caller's set have been
    // put back, then thrown on to the caller. Without this, one failure would block later
    // purchases.
    std::exception_ptr error;
    try {
        auto run = PurchaseUnderGateAsync(state);
        result = co_await run;
    } catch (...) {
        error = std::current_exception();
    }
    // However the purchase ended.
    state->DisposeOverlay();
    // False when ResetStatics replaced the gate during the purchase. The flag then belongs to the
    // new state and may already mark another purchase.
    if (gate == Gate().get()) {
        gate->Release();
        _purchaseActive = false;
    }
    if (purchaseInFlight) purchaseInFlight->erase(state->sku);
    if (error) std::rethrow_exception(error);
    co_return result;
}

Task<bool> ShopIapFlow::PurchaseProductAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                             SuccessScreen successScreen, const Product* product, bool showSuccessScreen,
                                             InFlight purchaseInFlight) {
    auto attempt = TryPurchaseProductAsync(billingClient, std::move(shopData), std::move(profile), successScreen, product,
                                           showSuccessScreen, std::move(purchaseInFlight));
    const ShopPurchaseAttemptResult result = co_await attempt;
    co_return result.Success;
}

std::string ShopIapFlow::RevenueStoreTag() {
    // Any market other than CafeBazaar gets the second tag.
    return BillingClientProvider::GetActiveMarket() == Store::StoreMarketType::CafeBazaar ? "bazaar" : "myket";
}

void ShopIapFlow::ReportRevenue(const ITolmeBillingClient* billingClient, const Product& product) {
    // The market's order id, never the purchase token: the token must not leave the device.
    const std::string orderId = billingClient ? billingClient->OrderIdOf(product.Sku) : std::string();
    // A consume can be retried, and each try reports again. Without an order id those repeats
    // could not be recognised as one purchase, so nothing is sent.
    if (orderId.empty()) {
        IapPurchaseLogger::Warn(Tag, "No order id for sku='" + product.Sku + "'; no revenue event.");
        return;
    }
    // The consume follows this report, so a failure in the analytics is only logged and does not
    // hold the consume back.
    try {
        Platform::Metrix::NewRevenue(RevenueStoreTag(), static_cast<double>(product.Price), 0, orderId);
    } catch (const std::exception& e) {
        IapPurchaseLogger::Warn(Tag, "The revenue event of sku='" + product.Sku + "' failed: " + e.what());
    }
}

std::optional<std::string> ShopIapFlow::ResolveFailureMessage(const ITolmeBillingClient* billingClient, bool wasCancelled) {
    if (!billingClient || wasCancelled) return std::nullopt;
    return billingClient->PlayerFacingFailureText();
}

Task<bool> ShopIapFlow::ProcessPurchaseRecordAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                                   SuccessScreen successScreen, std::string sku, bool showSuccessScreen) {
    // With a null shopData the search falls back to the built-in catalogue.
    const Product* found = ShopCatalog::FindProductBySku(sku, shopData.get());
    if (!found) {
        IapPurchaseLogger::Warn(Tag, "No product in the catalogue for sku='" + sku + "'.");
        co_return false;
    }
    // Copied because the reward step suspends, and a pointer into the built-in catalogue is good
    // only while that catalogue stays loaded.
    const Product product = *found;
    auto handler = std::make_shared<ShopRewardHandler>(profile, successScreen);
    auto apply = handler->TryApplyPurchaseAsync(&product, showSuccessScreen);
    const bool granted = co_await apply;
    // Nothing is consumed without a granted reward, which leaves the purchase open for a later
    // restore.
    if (!granted) co_return false;
    auto consume = TryConsumeAppliedRecordAsync(billingClient, sku, shopData);
    co_await consume;
    // Also true when the consume was deferred: the player has the reward, and the record is still
    // there for the next try.
    co_return true;
}

Task<void> ShopIapFlow::TryConsumeAppliedRecordAsync(ITolmeBillingClient* billingClient, std::string sku, Catalogue shopData) {
    auto record = PurchaseRecordStore::Get(sku);
    if (!record) {
        IapPurchaseLogger::Warn(Tag, "TryConsume: no record for '" + sku + "'.");
        co_return;
    }
    // Only Applied may be consumed. A record still in Purchased, for example, has not paid its
    // reward, and consuming it would close the purchase with nothing delivered.
    if (record->State != PurchaseRecordState::Applied) {
        IapPurchaseLogger::Warn(Tag, "TryConsume: '" + sku + "' state=" + StateName(record->State) + ", expected Applied.");
        co_return;
    }
    if (!billingClient) co_return;
    // Before every consume of a granted purchase, also one that a kill interrupted: the order id
    // makes a repeat count once.
    if (const Product* product = ShopCatalog::FindProductBySku(sku, shopData.get()))
        ReportRevenue(billingClient, *product);
    else
        IapPurchaseLogger::Warn(Tag, "No product in the catalogue for sku='" + sku + "'; no revenue event.");
    std::optional<std::string> deferred;
    // The failure stays in this method, so the loops that call it go on to the next record.
    try {
        auto consume = billingClient->ConsumePurchase(sku, nullptr);
        co_await consume;
    } catch (...) {
        deferred = MessageOf(std::current_exception());
    }
    // A consume that failed leaves the record Applied; the next restore tries again.
    if (deferred) IapPurchaseLogger::Warn(Tag, "Consume deferred for '" + sku + "': " + *deferred);
}

Task<void> ShopIapFlow::RestorePurchasesAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                              SuccessScreen successScreen) {
    // Unlike a purchase, a restore does not fall back to the built-in catalogue when none is
    // passed.
    if (!billingClient || !shopData) co_return;
    Platform::AsyncGate* gate = Gate().get();
    auto wait = gate->WaitAsync();
    // A restore waits its turn instead of being ignored, and it leaves _purchaseActive alone, so a
    // purchase tapped meanwhile waits behind it.
    co_await wait;
    std::optional<std::string> deferred;
    try {
        auto core = RestorePurchasesCoreAsync(billingClient, shopData, profile, successScreen);
        co_await core;
    } catch (...) {
        deferred = MessageOf(std::current_exception());
    }
    if (deferred) IapPurchaseLogger::Warn(Tag, "Purchase recovery deferred: " + *deferred);
    if (gate == Gate().get()) gate->Release();
}

Task<void> ShopIapFlow::RestorePurchasesCoreAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                                  SuccessScreen successScreen) {
    std::optional<std::string> fetchFailure;
    try {
        // The awaited value is not used here; the steps below read PurchaseRecordStore. If the
        // fetch fails, the restore stops before touching any record.
        auto purchases = billingClient->GetPurchases();
        co_await purchases;
    } catch (...) {
        fetchFailure = MessageOf(std::current_exception());
    }
    if (fetchFailure) {
        IapPurchaseLogger::Warn(Tag, "Failed to fetch purchases: " + *fetchFailure);
        co_return;
    }
    auto handler = std::make_shared<ShopRewardHandler>(profile, successScreen);
    // Purchased records go first. One that is granted here but whose consume fails stays Applied,
    // so the next step tries it again within the same restore. The false keeps the success window
    // closed.
    auto pending = ProcessPendingPurchasedRecordsAsync(billingClient, shopData, handler, false);
    co_await pending;
    auto applied = ProcessAppliedRecordsAsync(billingClient, shopData);
    co_await applied;
    // The market consumed these, but the game ended before the record was removed.
    for (const auto& record : PurchaseRecordStore::GetByState(PurchaseRecordState::Consumed)) {
        if (record.Sku.empty()) continue;
        PurchaseRecordStore::Remove(record.Sku);
        IapPurchaseLogger::Log(Tag, "Removed the consumed record of sku='" + record.Sku + "'.");
    }
}

Task<void> ShopIapFlow::ProcessPendingPurchasedRecordsAsync(ITolmeBillingClient* billingClient, Catalogue shopData,
                                                            std::shared_ptr<ShopRewardHandler> rewardHandler, bool showSuccessScreen) {
    // A local copy of the list, because the loop suspends and changes the states of the records it
    // walks through.
    const auto records = PurchaseRecordStore::GetByState(PurchaseRecordState::Purchased);
    for (const auto& record : records) {
        if (record.Sku.empty()) continue;
        const Product* found = ShopCatalog::FindProductBySku(record.Sku, shopData.get());
        // The record stays as it is, so a later restore whose catalogue has the SKU can still pay
        // it.
        if (!found) continue;
        const Product product = *found;
        auto apply = rewardHandler->TryApplyPurchaseAsync(&product, showSuccessScreen);
        const bool granted = co_await apply;
        if (!granted) continue;
        IapPurchaseLogger::Log(Tag, "Restored the purchase of sku='" + record.Sku + "'.");
        auto consume = TryConsumeAppliedRecordAsync(billingClient, record.Sku, shopData);
        co_await consume;
    }
}

Task<void> ShopIapFlow::ProcessAppliedRecordsAsync(ITolmeBillingClient* billingClient, Catalogue shopData) {
    // These rewards were already granted, so no reward handler is involved; only the revenue
    // report and the consume remain.
    const auto records = PurchaseRecordStore::GetByState(PurchaseRecordState::Applied);
    for (const auto& record : records) {
        if (record.Sku.empty()) continue;
        auto consume = TryConsumeAppliedRecordAsync(billingClient, record.Sku, shopData);
        co_await consume;
    }
}

}  // namespace Quillmoor::Payment
