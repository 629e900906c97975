#pragma once
// ShopRouter: the hub's money side: the shop once its catalogue is at hand, the time-limited
// offers and their icon, the watch-a-video buttons with the reward that follows a view, the
// reward screens, prize codes, purchase failures and the coins-low notice.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/hub_router.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class ShopRouter : public HubRouter {
public:
    static constexpr std::string_view RewardTitle = "جایزه";
    static constexpr std::string_view PrizeTitle = "خرید موفق";
    static constexpr std::string_view NoShopDataText = "مشکل در برقراری ارتباط با اینترنت";
    static constexpr std::string_view NoActiveOfferText = "پیشنهاد ویژه ای موجود نیست!";
    static constexpr std::string_view GlobalInsufficientCoinsName = "Out of Source (Global)";

    using HubRouter::HubRouter;
    void Wire() override;

    void OpenShopMenu(const std::string& source);
    void AdRewardReceived(std::int32_t sessionId);
    void ClearActiveAdReceiver();
    void ShowVideoAdUnavailable(const std::string& message);
    void ShowInsufficientCoins();
    void ShowPurchaseFailed(const std::string& message);
    void EnsureShopOffersInitialized();
    void CheckForShopOffers();
    // A copy of the editor's coins-low text on the hub, so the notice shows over any window.
    void EnsureGlobalInsufficientCoinsOverlay();
    void ShopDataForOffers(std::shared_ptr<const ShopData> data);
    Economy::AdReceiverWindow* activeReceiver() const { return _activeReceiver.Get(); }
    Platform::UI::TextLabel* globalInsufficientCoinsOverlay() const { return _globalInsufficientCoinsOverlay.Get(); }

    // ---- handlers ----
    void SceneUiController_GemBtnPressed();
    void SceneUiControllerShopBtnPressed();
    void SceneUiControllerOnShopOfferBtnPressed();
    void AddReceiverWindow_SeeAdsBtnClicked(Economy::AdReceiverWindow& window);
    void SceneUiController_VideoAdSuccessful(std::int32_t amount);
    void SettingMenu_ErrorGetPrize(const std::string& error);
    void SettingMenu_GetPrizeEarnings(const std::vector<ProductEarning>& earnings);
    void ShopMenu_Closed();
    void PurchaseSuccessScreen_Closed();

private:
    void ShopDataForShop(std::shared_ptr<const ShopData> data);
    void TryGrantAdWalletReward(Ads::EAdZone zone, std::int32_t sessionId);
    void ShowRewardScreen(std::vector<ProductEarning> earnings, std::string_view title);

    std::vector<Platform::Ref<Economy::AdReceiverWindow>> _adReceivers;
    Platform::Ref<Economy::AdReceiverWindow> _activeReceiver;
    Platform::Ref<Platform::UI::TextLabel> _globalInsufficientCoinsOverlay;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
