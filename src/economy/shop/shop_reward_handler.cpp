/*
 * Hands a product and the handler's profile to the purchase guard and returns the guard's answer,
 * opening the success window only after a grant. The async form does the same work on the spot and
 * returns an already finished task.
 */
#include "economy/shop/shop_reward_handler.h"

#include "economy/payment/iap_services.h"
#include "economy/shop/product.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

Platform::Task<bool> ShopRewardHandler::TryApplyPurchaseAsync(const Payment::Product* product, bool showSuccessWindow) {
    try {
        return Platform::Task<bool>::FromResult(TryApplyPurchase(product, showSuccessWindow));
    } catch (...) {
        // An exception from the guard travels inside the returned task instead of leaving this
        // call directly.
        return Platform::Task<bool>::FromException(std::current_exception());
    }
}

bool ShopRewardHandler::TryApplyPurchase(const Payment::Product* product, bool showSuccessWindow) {
    const bool granted = Payment::PurchaseTransactionGuard::TryApplyPurchase(product, _profile.get());
    // The dereference relies on the guard returning true only for a non-null product.
    if (granted && showSuccessWindow && _successScreen) ShowSuccess(*product);
    return granted;
}

void ShopRewardHandler::ShowSuccess(const Payment::Product& product) {
    // The rewards are delivered and saved already: a failing window must not undo that.
    try {
        auto* screen = _successScreen.Get();
        screen->Init(product.Earnings, SuccessTitle);
        screen->Open();
    } catch (const std::exception& e) {
        // The failure ends here as a log entry, so the caller still gets true.
        Payment::IapPurchaseLogger::Error("ShopRewardHandler",
                                          "The success window failed for sku='" + product.Sku + "': " + e.what());
    } catch (...) {
        Payment::IapPurchaseLogger::Error("ShopRewardHandler", "The success window failed for sku='" + product.Sku + "'.");
    }
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
