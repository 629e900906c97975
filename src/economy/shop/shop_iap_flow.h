#pragma once
// One shop purchase from the tap to the reward, and the restore that finishes purchases the market
// confirmed but the game did not (run whenever a shop opens). One purchase or restore runs at a
// time under BillingFlowGate; a second purchase request while one runs is ignored at once. The
// rules that make a purchase pay once live with the purchase records and the guard; this decides
// the order of the steps and what the caller is told. Log lines name SKUs, never tokens.

#include "economy/payment/billing_client.h"
#include "economy/payment/purchase_transaction_guard.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_data.h"
#include "platform/scene/ref.h"
#include "platform/tasks/async_gate.h"
#include "platform/tasks/task.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Quillmoor::HomeDesign::Ui_Menus {
class ShopRewardHandler;
}

namespace Quillmoor::Payment {

struct ShopPurchaseAttemptResult {
    bool Success = false;
    bool WasCancelled = false;
    bool WasIgnored = false;
    std::optional<std::string> FailureMessage;
    // The market's order id of a successful purchase (for the revenue event), or empty.
    std::string OrderId;

    ShopPurchaseAttemptResult() = default;
    ShopPurchaseAttemptResult(bool success, bool wasCancelled, std::optional<std::string> failureMessage, bool wasIgnored,
                              std::string orderId = {})
        : Success(success), WasCancelled(wasCancelled), WasIgnored(wasIgnored),
          FailureMessage(std::move(failureMessage)), OrderId(std::move(orderId)) {}

    static ShopPurchaseAttemptResult Succeeded(std::string orderId = {}) { return {true, false, std::nullopt, false, std::move(orderId)}; }
    static ShopPurchaseAttemptResult Ignored() { return {false, false, std::nullopt, true}; }
    static ShopPurchaseAttemptResult Failed(std::optional<std::string> message, bool wasCancelled) {
        return {false, wasCancelled, std::move(message), false};
    }
};

class ShopIapFlow {
public:
    using Profile = std::shared_ptr<IPurchaseProfile>;
    using Catalogue = std::shared_ptr<const ShopData>;
    using SuccessScreen = Platform::Ref<HomeDesign::Ui_Menus::PurchaseSuccessScreen>;
    using InFlight = std::shared_ptr<std::set<std::string>>;

    static constexpr const char* Tag = "ShopIapFlow";
    static constexpr const char* ConfirmedNotDeliveredMessage =
        "پرداخت شما ثبت شد. دریافت آیتم‌ها هنوز تکمیل نشده است؛ لطفاً دوباره خرید نکنید و فروشگاه را مجدداً باز کنید.";

    // The billing client must outlive the purchase (the market's clients live as long as the app).
    static Platform::Task<ShopPurchaseAttemptResult> TryPurchaseProductAsync(ITolmeBillingClient* billingClient, Catalogue shopData,
                                                                           Profile profile, SuccessScreen successScreen,
                                                                           const Product* product, bool showSuccessScreen,
                                                                           InFlight purchaseInFlight);
    static Platform::Task<bool> PurchaseProductAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                                     SuccessScreen successScreen, const Product* product, bool showSuccessScreen,
                                                     InFlight purchaseInFlight);
    // Never ends with an exception.
    static Platform::Task<void> RestorePurchasesAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                                      SuccessScreen successScreen);
    static Platform::Task<void> RestorePurchasesCoreAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                                          SuccessScreen successScreen);
    static Platform::Task<bool> ProcessPurchaseRecordAsync(ITolmeBillingClient* billingClient, Catalogue shopData, Profile profile,
                                                           SuccessScreen successScreen, std::string sku, bool showSuccessScreen);
    static Platform::Task<void> ProcessPendingPurchasedRecordsAsync(ITolmeBillingClient* billingClient, Catalogue shopData,
                                                                    std::shared_ptr<HomeDesign::Ui_Menus::ShopRewardHandler> rewardHandler,
                                                                    bool showSuccessScreen);
    static Platform::Task<void> ProcessAppliedRecordsAsync(ITolmeBillingClient* billingClient, Catalogue shopData);
    // Reports the revenue of the granted purchase (ReportRevenue), then asks the market to consume it.
    static Platform::Task<void> TryConsumeAppliedRecordAsync(ITolmeBillingClient* billingClient, std::string sku,
                                                             Catalogue shopData);
    // The revenue event of a granted purchase, fresh or restored after a restart. It is sent before
    // each consume, so a kill never loses it; the analytics library counts an order id once. None
    // without the market's order id.
    static void ReportRevenue(const ITolmeBillingClient* billingClient, const Product& product);
    // The analytics slug of the active market ("bazaar" or "myket").
    static std::string RevenueStoreTag();
    // The client's own text for the player, unless the purchase was cancelled.
    static std::optional<std::string> ResolveFailureMessage(const ITolmeBillingClient* billingClient, bool wasCancelled);

    static bool IsPurchaseActive() { return _purchaseActive; }
    static Platform::AsyncGate& BillingFlowGate() { return *Gate(); }
    // Part of the economy's reset point.
    static void ResetStatics();

private:
    static std::unique_ptr<Platform::AsyncGate>& Gate();
    static inline bool _purchaseActive = false;
};

}  // namespace Quillmoor::Payment
