#pragma once
// OnlineShop: the context module that sells what is bought outside the shop window, the special
// offers of the offers window and the extra-move pack of the out-of-moves window. Each purchase
// runs through the purchase flow; a successful one leaves what the game keeps about purchases:
// the offer's bought mark, the counters and price sums, a purchase record in the profile (one save
// with a cloud push); the purchase flow sends its revenue event with the grant.
// The home game calls Initialize on every entry into play; a purchase still running then keeps
// its SKU blocked until it ends. Main thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/di/module.h"
#include "economy/payment/billing_client.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_data.h"
#include "economy/shop/shop_iap_flow.h"
#include "economy/shop/shop_offers_screen.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Core::DI {
class IContext;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile
namespace Quillmoor::Match3::View {
class IMatch3OutOfMoves;
}

namespace Quillmoor::HomeDesign::Modules {

class OnlineShop : public Core::DI::Module {
public:
    static constexpr const char* Tag = "OnlineShop";
    static constexpr const char* BoughtPrefix = "ShopOfferBought:";
    static constexpr const char* CurrentShopSource = "CurrentShopSource";
    static constexpr const char* TotalGemProductPurchases = "TotalGemProductPurchases";
    static constexpr const char* TotalBundleProductPurchases = "TotalBundleProductPurchases";
    static constexpr const char* GemPurchasesSumTooman = "GemPurchasesSumTooman";
    static constexpr const char* BundlePurchasesSumTooman = "BundlePurchasesSumTooman";

    OnlineShop() = default;
    ~OnlineShop() override;

    // A purchase failed for another reason than a cancel or an ignored tap; the flow's text, or
    // empty text when there is none (the home game then shows its own).
    Platform::Event<const std::string&> PurchaseFailed;

    std::string ToString() const override { return "OnlineShop"; }
    void OnRegister(Core::DI::IContext& context) override;

    void Initialize(Payment::ITolmeBillingClient* billingClient,
                    std::shared_ptr<const Payment::ShopData> shopData,
                    Platform::Ref<Ui_Menus::PurchaseSuccessScreen> purchaseSuccessScreen,
                    Ui_Menus::ShopOffersScreen* shopOffersScreen, Match3::View::IMatch3OutOfMoves* outOfMoves);

    void View_OnMovePackPurchase(const Payment::Product& product);
    void View_OnShopOfferBtnClicked(const Profile::ShopOfferData& offer);
    // One purchase; the task ends when the flow and the bookkeeping are done.
    Platform::Task<Payment::ShopPurchaseAttemptResult> ExecutePurchaseAsync(
        Payment::Product product, std::optional<Profile::ShopOfferData> offer, bool showSuccessScreen);
    // The bookkeeping of a successful purchase; `orderId` is the market's order id (may be empty).
    void RecordPurchaseSideEffects(const Payment::Product& product, const Profile::ShopOfferData* offer,
                                   const std::string& orderId);
    // "bazaar" when the active market is Cafe Bazaar, "myket" otherwise.
    static std::string GetMetrixStoreTag();
    void ClearShopSource();

    // The purchase started by the last button, and the restore started by the last Initialize.
    const Platform::Task<Payment::ShopPurchaseAttemptResult>& LastPurchase() const { return _purchase; }
    const Platform::Task<void>& LastRestore() const { return _restore; }
    const std::shared_ptr<std::set<std::string>>& PurchaseInFlight() const { return _purchaseInFlight; }
    const std::shared_ptr<Profile::PlayerProfileV3>& Profile() const { return _profile; }

private:
    static Platform::Task<Payment::ShopPurchaseAttemptResult> RunPurchaseAsync(
        OnlineShop* self, std::weak_ptr<bool> alive, Payment::Product product,
        std::optional<Profile::ShopOfferData> offer, bool showSuccessScreen);
    bool IsChallengeEventInProgress();

    Core::DI::IContext* _context = nullptr;
    std::shared_ptr<Profile::ProfileModule> _profileModule;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    Payment::ITolmeBillingClient* _billingClient = nullptr;
    std::shared_ptr<const Payment::ShopData> _shopData;
    Platform::Ref<Ui_Menus::PurchaseSuccessScreen> _purchaseSuccessScreen;
    Platform::Ref<Ui_Menus::ShopOffersScreen> _shopOffersScreen;
    std::shared_ptr<std::set<std::string>> _purchaseInFlight = std::make_shared<std::set<std::string>>();
    Platform::ScopedConnection _offerHandler;
    Platform::ScopedConnection _movePackHandler;
    Platform::Task<Payment::ShopPurchaseAttemptResult> _purchase;
    Platform::Task<void> _restore;
    // Purchases still running when the module goes find it gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor::HomeDesign::Modules
