// The hub's social side: the daily reward calendar, the Instagram gift offered from the icon
// layer, the social menu with its actions, the star rating window, and the messages shown when an
// outside app or the internet is not there.

#include "home_ui/routers/social_router.h"

#include <algorithm>
#include <cctype>

#include "core/audio/audio_player.h"
#include "economy/wallet.h"
#include "home_design/meta/social_action_rewards.h"
#include "profile/player_profile.h"
#include "core/util/text.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Controllers::AlertType;
using Economy::CurrencyName;

namespace {

// Stands in for the account name in the gift message when the Instagram record is absent or its
// ShowName is blank.
constexpr const char* GameTitle = "Glimmark";

// The search resumes after the inserted text, so a replacement that itself contains the pattern is
// not expanded again and the loop ends. The pattern must not be empty, since an empty one matches
// at every position and the loop would never finish.
std::string ReplaceAll(std::string text, std::string_view what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// ---- wiring ----

void SocialRouter::Wire() {
    Ui_Menus::SceneUiController& icons = *_hub.SceneUiController;
    Listen(icons.DailyRewardBtnPressed, [this] { SceneUiControllerOnDailyRewardBtnPressed(); });
    Listen(icons.SocialBtnPressed, [this] { SceneUiController_SocialBtnPressed(); });
    Listen(icons.InstaActionDone, [this] { SceneUiController_InstaActionDone(); });
    Listen(icons.InstaFailedToOpenApp, [this] { SceneUiController_InstaFailedToOpenApp(); });
    Listen(icons.NoInternetConnection, [this](const std::string& m) { NoInternetConnectionAvailable(m); });

    // The rating window's failure to open an app shares the social menu's handler, so both reach
    // the hub as the same FailedToOpenApp event.
    Ui_Menus::SocialMenu& social = *_hub.SocialMenu;
    Listen(social.NoInternetConnection, [this](const std::string& m) { NoInternetConnectionAvailable(m); });
    Listen(social.Closed, [this](UiWidget&) { SocialMenu_CloseBtnClicked(); });
    Listen(social.ActionStarted, [this](const SocialActionData& a) { SocialMenu_ActionStarted(a); });
    Listen(social.ActionDone, [this](const SocialActionData& a) { SocialMenu_ActionDone(a); });
    Listen(social.FailedToOpenApp, [this](const SocialActionData& a) { SocialMenu_FailedToOpenApp(a); });
    Listen(_hub.RateUsMenu->RateDone, [this](const SocialActionData& a) { RateUsMenu_RateDone(a); });
    Listen(_hub.RateUsMenu->Closed, [this](UiWidget&) { RateUsMenu_Closed(); });
    Listen(_hub.RateUsMenu->FailedToOpenApp, [this](const SocialActionData& a) { SocialMenu_FailedToOpenApp(a); });
}

// ---- daily reward ----

void SocialRouter::SceneUiControllerOnDailyRewardBtnPressed() {
    // Settings are loaded afresh on each press. Without them an information box is shown and the
    // calendar stays closed.
    auto settings = DailyRewardSettings::Load();
    if (!settings) {
        if (auto* box = _hub.AlertBox.Get()) {
            box->SetText("جایزه روزانه موجود نیست!", AlertType::Info, "", "توجه", false);
            _hub.OpenAlertBox(-1);
        }
        return;
    }
    auto* calendar = _hub.DailyReward.Get();
    if (!calendar) return;
    // The loaded settings are moved into a shared const object, so the calendar can keep them
    // after this method returns. Init must come before Open and Show, as it supplies what they
    // display.
    calendar->Init(std::make_shared<const DailyRewardSettings>(std::move(*settings)), _hub.DlgUiController.Get(),
                   _hub._energyModule, _hub._audioPlayer.Get());
    calendar->Open();
    calendar->Show();
    _hub.RayCastChanged.Raise(true);
}

// ---- the Instagram gift ----

std::string SocialRouter::GetInstagramAlertMessage() const {
    const SocialActionData* record = _hub.instagramConfig();
    // A description in the record wins and is used as it stands, with no placeholders filled in.
    // Only without one is the default text built.
    if (record && !Core::Util::IsBlank(record->Description)) return record->Description;
    const std::string name = record && !Core::Util::IsBlank(record->ShowName) ? record->ShowName : std::string(GameTitle);
    const std::int32_t gems = SocialActionRewards::Gems(SocialActionName::Instagram, record);
    // {0} takes the name and {1} the gem count: with no record and a reward of 50, the text names
    // Glimmark and offers 50 gems.
    std::string text = ReplaceAll(std::string(DefaultInstagramAlertFormat), "{0}", name);
    return ReplaceAll(std::move(text), "{1}", std::to_string(gems));
}

void SocialRouter::SceneUiController_SocialBtnPressed() {
    // Closed here and opened again in SceneUiController_InstaActionDone, once the gift has been
    // dealt with.
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    if (auto* box = _hub.AlertBox.Get()) {
        box->SetText(GetInstagramAlertMessage(), AlertType::Info, "SocialActionsBtn", "هدیه ویژه", false);
        _hub.OpenAlertBox(-1);
    }
}

void SocialRouter::SceneUiController_InstaActionDone() {
    if (_hub._profile) {
        // The profile variable named after the action records the gift: 1 means already given. A
        // missing map or a missing entry counts as 0.
        std::int32_t done = 0;
        if (_hub._profile->IntVariables) {
            auto it = _hub._profile->IntVariables->find(ToString(SocialActionName::Instagram));
            if (it != _hub._profile->IntVariables->end()) done = it->second;
        }
        if (done != 1) {
            // The mark is set before the payment, so if the event is raised again the gift is not
            // paid a second time.
            _hub._profile->SetIntVariable(ToString(SocialActionName::Instagram), 1);
            // The level passed on is the one after the last won: 41 won gives 42, and a profile
            // without state gives 1.
            const int level = (_hub._profile->State ? _hub._profile->State->LastMatch3LevelWon : 0) + 1;
            if (_hub._wallet)
                SocialActionRewards::Pay(*_hub._wallet, SocialActionName::Instagram, _hub.instagramConfig(), level);
        }
    }
    // The home screen comes back in any case, also when the gift had been given before or there is
    // no profile.
    _hub.CloseDarkBg(-1);
    _hub.OpenSceneUiController();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
}

void SocialRouter::SceneUiController_InstaFailedToOpenApp() {
    if (auto* box = _hub.AlertBox.Get()) {
        box->SetText("خطا در هنگام باز کردن اینستاگرام ", AlertType::Warning, "TempInstaAppFailed", "توجه", false);
        _hub.OpenAlertBox(-1);
    }
}

void SocialRouter::NoInternetConnectionAvailable(const std::string& message) {
    // Serves both the icon layer and the social menu; whichever raised the event supplies the
    // text.
    if (auto* box = _hub.AlertBox.Get()) {
        box->SetText(message, AlertType::Warning, "NoInternetAccess", "توجه", false);
        _hub.OpenAlertBox(-1);
    }
}

// ---- the social menu ----

void SocialRouter::OpenSocialMenu() {
    auto* menu = _hub.SocialMenu.Get();
    if (!menu) return;
    // The rating window reads this flag when it opens and closes, to tell whether it lies over the
    // social menu or stands alone.
    _isSocialMenuOpen = true;
    menu->Open();
    _hub.PushTopMostWindow(*menu);
}

void SocialRouter::SocialMenu_ActionStarted(const SocialActionData& action) {
    // Other actions run inside the menu.
    if (action._actionName == SocialActionName::RateUs) OpenRateUsMenu();
}

void SocialRouter::SocialMenu_ActionDone(const SocialActionData& action) {
    // Nothing is paid here; listeners of the hub's event decide what a finished action brings.
    _hub.SocialActionDone.Raise(action);
}

void SocialRouter::SocialMenu_FailedToOpenApp(const SocialActionData& action) {
    _hub.FailedToOpenApp.Raise(action);
}

void SocialRouter::SocialMenu_CloseBtnClicked() {
    // Bound to the menu's Closed event, so it runs for any close, including the one
    // RateUsMenu_Closed asks for. The pop matches the push in OpenSocialMenu.
    _isSocialMenuOpen = false;
    _hub.PopTopMostWindow();
    _hub.OpenSceneUiController();
    _hub.PlayClip("CloseMiniWindow");
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
    _hub.CloseDarkBg(-1);
}

// ---- the rating window ----

void SocialRouter::OpenRateUsMenu() {
    auto* rate = _hub.RateUsMenu.Get();
    if (!rate) return;
    rate->Open();
    _hub.PushTopMostWindow(*rate);
    // Over the social menu the icon layer is left alone; only a rating window opened by itself
    // closes it.
    if (!_isSocialMenuOpen)
        if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
}

void SocialRouter::RateUsMenu_RateDone(const SocialActionData& action) {
    _hub.SocialActionDone.Raise(action);
}

void SocialRouter::RateUsMenu_Closed() {
    // The rating window's own entry goes first. Closing the social menu below then raises its
    // Closed event, whose handler pops the menu's entry, so the two pops undo the two pushes in
    // reverse order.
    _hub.PopTopMostWindow();
    if (_isSocialMenuOpen) {
        // The menu's own close handler gives the home screen back.
        if (auto* menu = _hub.SocialMenu.Get()) menu->Close();
        return;
    }
    // Opened alone, the window had closed only the icon layer, so only that is brought back.
    _hub.OpenSceneUiController();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
