// The hub's social side: the daily reward calendar, the Instagram gift offered from the icon
// layer, the social menu with its actions, the star rating window, and the messages shown when an
// outside app or the internet is not there.

#include <algorithm>
#include <cctype>

#include "core/audio/audio_player.h"
#include "economy/wallet.h"
#include "home_design/meta/social_action_rewards.h"
#include "home_ui/game_ui_manager.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Controllers::AlertType;
using Economy::CurrencyName;

namespace {

constexpr const char* GameTitle = "Glimmark";

// An empty string counts as blank too, since all_of is true for an empty range. The unsigned char
// parameter matters: text here can be UTF-8, and passing a negative char to isspace is undefined.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// Works on its own copy of the text and returns it. The marker must not be empty, because find
// would then match at every position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that itself contains the marker
    // is not expanded again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// ---- daily reward ----

void GameUiManager::SceneUiControllerOnDailyRewardBtnPressed() {
    // Without settings only a notice is shown: the calendar stays closed and RayCastChanged is not
    // raised.
    auto settings = DailyRewardSettings::Load();
    if (!settings) {
        if (auto* box = AlertBox.Get()) {
            box->SetText("جایزه روزانه موجود نیست!", AlertType::Info, "", "توجه", false);
            OpenAlertBox(-1);
        }
        return;
    }
    auto* calendar = DailyReward.Get();
    if (!calendar) return;
    // The settings move into a shared const object here, so the local must not be read after this
    // line. Init comes before Open and Show, which need the data it hands over.
    calendar->Init(std::make_shared<const DailyRewardSettings>(std::move(*settings)), DlgUiController.Get(),
                   _energyModule, _audioPlayer.Get());
    calendar->Open();
    calendar->Show();
    RayCastChanged.Raise(true);
}

// ---- the Instagram gift ----

std::string GameUiManager::GetInstagramAlertMessage() const {
    const SocialActionData* record = instagramConfig();
    // A non-blank Description is returned exactly as written, with no {0} or {1} filled in. The
    // steps below run only for a missing record or a blank Description.
    if (record && !IsBlank(record->Description)) return record->Description;
    const std::string name = record && !IsBlank(record->ShowName) ? record->ShowName : std::string(GameTitle);
    const std::int32_t gems = SocialActionRewards::Gems(SocialActionName::Instagram, record);
    std::string text = ReplaceAll(std::string(DefaultInstagramAlertFormat), "{0}", name);
    return ReplaceAll(std::move(text), "{1}", std::to_string(gems));
}

// The editor closes before the notice opens and stays closed until
// SceneUiController_InstaActionDone opens it again.
void GameUiManager::SceneUiController_SocialBtnPressed() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    if (auto* box = AlertBox.Get()) {
        box->SetText(GetInstagramAlertMessage(), AlertType::Info, "SocialActionsBtn", "هدیه ویژه", false);
        OpenAlertBox(-1);
    }
}

void GameUiManager::SceneUiController_InstaActionDone() {
    if (_profile) {
        // A profile with no IntVariables, or without this key, reads as 0, meaning the gift has
        // not been taken.
        std::int32_t done = 0;
        if (_profile->IntVariables) {
            auto it = _profile->IntVariables->find(ToString(SocialActionName::Instagram));
            if (it != _profile->IntVariables->end()) done = it->second;
        }
        // The stored 1 makes the gift a one-time payment: a repeated call skips both the write and
        // the pay, yet still restores the home screen below.
        if (done != 1) {
            _profile->SetIntVariable(ToString(SocialActionName::Instagram), 1);
            // The level passed on is the one after the last win: 11 won gives 12, and a profile
            // without State gives 1.
            const int level = (_profile->State ? _profile->State->LastMatch3LevelWon : 0) + 1;
            if (_wallet) SocialActionRewards::Pay(*_wallet, SocialActionName::Instagram, instagramConfig(), level);
        }
    }
    CloseDarkBg(-1);
    OpenSceneUiController();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
}

void GameUiManager::SceneUiController_InstaFailedToOpenApp() {
    if (auto* box = AlertBox.Get()) {
        box->SetText("خطا در هنگام باز کردن اینستاگرام ", AlertType::Warning, "TempInstaAppFailed", "توجه", false);
        OpenAlertBox(-1);
    }
}

void GameUiManager::NoInternetConnectionAvailable(const std::string& message) {
    if (auto* box = AlertBox.Get()) {
        box->SetText(message, AlertType::Warning, "NoInternetAccess", "توجه", false);
        OpenAlertBox(-1);
    }
}

// ---- the social menu ----

void GameUiManager::OpenSocialMenu() {
    auto* menu = SocialMenu.Get();
    if (!menu) return;
    // Set only once the menu is known to exist. OpenRateUsMenu and RateUsMenu_Closed read this
    // flag to tell whether the rating window sits over the social menu or was opened on its own.
    _isSocialMenuOpen = true;
    menu->Open();
    PushTopMostWindow(*menu);
}

void GameUiManager::SocialMenu_ActionStarted(const SocialActionData& action) {
    // Other actions run inside the menu.
    if (action._actionName == SocialActionName::RateUs) OpenRateUsMenu();
}

void GameUiManager::SocialMenu_ActionDone(const SocialActionData& action) {
    SocialActionDone.Raise(action);
}

void GameUiManager::SocialMenu_FailedToOpenApp(const SocialActionData& action) {
    FailedToOpenApp.Raise(action);
}

void GameUiManager::SocialMenu_CloseBtnClicked() {
    // Cleared on closing, so a rating window opened later on its own is not taken for one opened
    // from the menu.
    _isSocialMenuOpen = false;
    PopTopMostWindow();
    OpenSceneUiController();
    PlayClip("CloseMiniWindow");
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
    CloseDarkBg(-1);
}

// ---- the rating window ----

void GameUiManager::OpenRateUsMenu() {
    auto* rate = RateUsMenu.Get();
    if (!rate) return;
    rate->Open();
    PushTopMostWindow(*rate);
    // Opened on its own, the rating window replaces the icon layer, and RateUsMenu_Closed brings
    // the icons back. Over the social menu the icons are left alone.
    if (!_isSocialMenuOpen)
        if (auto* icons = SceneUiController.Get()) icons->Close();
}

void GameUiManager::RateUsMenu_RateDone(const SocialActionData& action) {
    SocialActionDone.Raise(action);
}

void GameUiManager::RateUsMenu_Closed() {
    // The rating window was pushed after the social menu, so it has to be popped first; otherwise
    // the menu's own pop would remove the wrong entry.
    PopTopMostWindow();
    if (_isSocialMenuOpen) {
        // The menu's own close handler gives the home screen back.
        if (auto* menu = SocialMenu.Get()) menu->Close();
        return;
    }
    OpenSceneUiController();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
