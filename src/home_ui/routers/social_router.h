#pragma once
// SocialRouter: the hub's social side: the daily reward calendar, the Instagram gift offered from
// the icon layer, the social menu with its actions, the star rating window, and the messages shown
// when an outside app or the internet is not there.

#include <string>
#include <string_view>

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/hub_router.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class SocialRouter : public HubRouter {
public:
    static constexpr std::string_view DefaultInstagramAlertFormat =
        "یه هدیه خوشگل برات داریم!\nفقط با فالو کردن اینستاگرام {0}، {1} الماس رایگان بگیر و ادامه بازی رو "
        "جذاب‌تر کن.";

    using HubRouter::HubRouter;
    void Wire() override;

    void OpenSocialMenu();
    void OpenRateUsMenu();
    std::string GetInstagramAlertMessage() const;
    bool isSocialMenuOpen() const { return _isSocialMenuOpen; }

    // ---- handlers ----
    void SceneUiControllerOnDailyRewardBtnPressed();
    void SceneUiController_SocialBtnPressed();
    void SceneUiController_InstaActionDone();
    void SceneUiController_InstaFailedToOpenApp();
    void NoInternetConnectionAvailable(const std::string& message);
    void SocialMenu_CloseBtnClicked();
    void SocialMenu_ActionStarted(const SocialActionData& action);
    void SocialMenu_ActionDone(const SocialActionData& action);
    void SocialMenu_FailedToOpenApp(const SocialActionData& action);
    void RateUsMenu_RateDone(const SocialActionData& action);
    void RateUsMenu_Closed();

private:
    bool _isSocialMenuOpen = false;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
