#pragma once
// Runs the purchase guard for a bought product and, when the rewards were granted and the caller
// asked for it, shows them in the purchase success window.

#include "economy/payment/purchase_transaction_guard.h"
#include "economy/shop/purchase_success_screen.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"

#include <memory>

namespace Quillmoor::HomeDesign::Ui_Menus {

class ShopRewardHandler {
public:
    static constexpr const char* SuccessTitle = "خرید موفق";

    ShopRewardHandler(std::shared_ptr<Payment::IPurchaseProfile> profile, Platform::Ref<PurchaseSuccessScreen> successScreen)
        : _profile(std::move(profile)), _successScreen(successScreen) {}

    // The guard's result; the rewards are granted at most once per purchase.
    Platform::Task<bool> TryApplyPurchaseAsync(const Payment::Product* product, bool showSuccessWindow);
    bool TryApplyPurchase(const Payment::Product* product, bool showSuccessWindow);

private:
    void ShowSuccess(const Payment::Product& product);

    std::shared_ptr<Payment::IPurchaseProfile> _profile;
    Platform::Ref<PurchaseSuccessScreen> _successScreen;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
