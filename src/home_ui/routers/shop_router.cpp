// The hub's money side: the shop once its catalogue is at hand, the time-limited offers and their
// icon, the watch-a-video buttons with the reward that follows a view, the reward screens, prize
// codes, purchase failures and the coins-low notice. The catalogue comes from whoever answers
// CheckForShopData (the playing stage); the wallet reward of a video is paid here once per view.

#include "home_ui/routers/shop_router.h"

#include <algorithm>
#include <cctype>

#include "core/audio/audio_player.h"
#include "core/controllers/controller.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/shop/shop_catalog.h"
#include "economy/wallet.h"
#include "platform/scene/scene_object.h"
#include "profile/game_rewards.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/shop_offers_profile_access.h"
#include "core/util/text.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Ads::EAdZone;
using Ads::RewardTransactionGuard;
using Controllers::AlertType;
using Economy::CurrencyName;

namespace {

// Header shared by the alert boxes this router fills: no catalogue, no active offer, prize code
// errors and failed purchases.
constexpr const char* AlertHeader = "توجه";

}  // namespace

// ---- wiring ----

void ShopRouter::Wire() {
    _adReceivers.clear();
    _adReceivers.emplace_back(_hub.Match3OutOfMoves.Get());
    // The windows below are dereferenced without a null check, so the hub's references to them
    // must be set before Wire runs.
    Listen(_hub.ShopOffersScreen->HideSpecialOfferButton, [this] {
        if (auto* icons = _hub.SceneUiController.Get()) icons->ActivateShopOfferButton(false);
    });

    Ui_Menus::SceneUiController& icons = *_hub.SceneUiController;
    Listen(icons.GemBtnPressed, [this] { SceneUiController_GemBtnPressed(); });
    Listen(icons.ShopBtnPressed, [this] { SceneUiControllerShopBtnPressed(); });
    Listen(icons.ShopOfferBtnPressed, [this] { SceneUiControllerOnShopOfferBtnPressed(); });
    // Five windows feed the same handler: the icon layer, shop, start menu, out-of-moves and win
    // windows. The reference passed along tells it which one to confirm once the video has been
    // seen.
    Listen(icons.SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });
    Listen(icons.VideoAdSuccessful,
           [this](std::int32_t amount) { SceneUiController_VideoAdSuccessful(amount); });
    Listen(_hub.SettingMenu->ErrorGetPrize, [this](const std::string& e) { SettingMenu_ErrorGetPrize(e); });
    Listen(_hub.SettingMenu->GetPrizeEarnings,
           [this](const std::vector<ProductEarning>& e) { SettingMenu_GetPrizeEarnings(e); });

    LevelSelectionCanvas& stages = *_hub.LevelSelection;
    // The stage list hands over a source text, but OpenShopMenu ignores its argument, so the shop
    // opens the same way from here as from the icons.
    Listen(stages.NotEnoughGem, [this](const std::string& source) { OpenShopMenu(source); });

    Listen(_hub.ShopMenu->Closed, [this](UiWidget&) { ShopMenu_Closed(); });
    // A failed purchase is only passed on as a hub event here. The alert box comes from
    // ShowPurchaseFailed, which is a separate call.
    Listen(_hub.ShopMenu->PurchaseFailed, [this](const std::string& m) { _hub.ShopMenuPurchaseFailed.Raise(m); });
    Listen(_hub.ShopMenu->SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });

    Match3::View::Drawn::Match3StartMenu& start = *_hub.Match3StartMenu;
    Listen(start.SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });

    Listen(_hub.Match3OutOfMoves->SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });
    Listen(_hub.Match3Win->SeeAdsBtnClicked,
           [this](Economy::AdReceiverWindow& w) { AddReceiverWindow_SeeAdsBtnClicked(w); });
    Listen(_hub.PurchaseSuccessScreen->Closed, [this](UiWidget&) { PurchaseSuccessScreen_Closed(); });
}

// ---- shop ----

void ShopRouter::SceneUiControllerShopBtnPressed() {
    // The editor is closed before the shop opens; ShopMenu_Closed opens it again unless a level is
    // running.
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    OpenShopMenu("");
    _hub.PlayClip("CloseMiniWindow");
}

// The header's gem and energy icons leave the editor as it is: the shop opens over it.
void ShopRouter::SceneUiController_GemBtnPressed() {
    OpenShopMenu("");
    _hub.PlayClip("CloseMiniWindow");
}

void ShopRouter::OpenShopMenu(const std::string&) {
    // The loading icon goes up before the request because the answer arrives through a callback,
    // which may be immediate or later. ShopDataForShop takes the icon down again.
    _hub.RayCastChanged.Raise(true);
    _hub.SetLoadingIconShown(true);
    // With nobody to ask, the built-in catalogue stands in at once rather than a spinner forever.
    if (_hub.CheckForShopData.Empty()) {
        ShopDataForShop(nullptr);
        return;
    }
    // The callback holds a Ref to the hub and looks the router up again instead of capturing this,
    // so an answer that arrives after the hub is gone does nothing.
    Ref<GameUiManager> self(&_hub);
    _hub.CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        if (GameUiManager* hub = self.Get()) hub->Router<ShopRouter>().ShopDataForShop(std::move(data));
    });
}

void ShopRouter::ShopDataForShop(std::shared_ptr<const ShopData> data) {
    // Hidden before any early return, so the loading icon does not stay up when no catalogue or no
    // shop window is found.
    _hub.SetLoadingIconShown(false);
    // A null answer falls back to the built-in catalogue; the shop stays closed only when that is
    // missing too.
    if (!data) data = Payment::ShopCatalog::LoadDefault();
    if (!data) return;
    auto* shop = _hub.ShopMenu.Get();
    if (!shop) return;
    // The shop reads its catalogue from the economy; the catalogue here only says there is one.
    shop->Open();
    // Each push here is matched by the pop in ShopMenu_Closed. Opening the shop without pushing it
    // would make that pop take some other window off the stack.
    _hub.PushTopMostWindow(*shop);
}

void ShopRouter::ShopMenu_Closed() {
    _hub.PopTopMostWindow();
    // When the shop was opened during a level, the home icons and the editor must stay away, so
    // they come back only outside one.
    if (!_hub._isMatch3Open) {
        _hub.OpenSceneUiController();
        if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
    }
    _hub.PlayClip("CloseMiniWindow");
}

// ---- offers ----

void ShopRouter::EnsureShopOffersInitialized() {
    auto* offers = _hub.ShopOffersScreen.Get();
    // Initialisation happens once and needs a profile. A call made too early returns without
    // effect, so it can be repeated when the profile is there.
    if (!offers || offers->IsInitialized() || !_hub._profile) return;
    Ref<GameUiManager> self(&_hub);
    _hub.CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        if (GameUiManager* hub = self.Get()) hub->Router<ShopRouter>().ShopDataForOffers(std::move(data));
    });
}

void ShopRouter::ShopDataForOffers(std::shared_ptr<const ShopData> data) {
    auto* offers = _hub.ShopOffersScreen.Get();
    // Checked again because two requests may be under way before the first answer comes; the
    // second answer must not initialise the screen twice. A null catalogue leaves the screen
    // uninitialised, so a later call can try again.
    if (!data || !offers || offers->IsInitialized()) return;
    // The hub does not own the profile or the loader; the module's own handle is used when it is
    // the same profile, so the offers' saves go through it.
    std::shared_ptr<Profile::PlayerProfileV3> profile(std::shared_ptr<void>(), _hub._profile);
    std::shared_ptr<Profile::ProfileModule> module;
    if (auto context = Core::Controllers::Controller::Context) module = context->Get<Profile::ProfileModule>();
    // Replaces the non-owning handle with the module's own, which does keep the profile alive. If
    // the module's active profile is a different object, the hub's profile stays in use.
    if (module && module->GetLatestActiveProfile().get() == _hub._profile) profile = module->GetLatestActiveProfile();
    // The loader is passed with the same non-owning construction, so the offers screen does not
    // keep it alive.
    offers->Init(data->ShopOfferDatas, Profile::ShopOffersProfileOf(std::move(profile), module),
                 std::shared_ptr<Core::AssetStreaming::AssetLoader>(std::shared_ptr<void>(), _hub._assetLoader));
}

void ShopRouter::CheckForShopOffers() {
    auto* offers = _hub.ShopOffersScreen.Get();
    if (!offers || !offers->IsInitialized()) return;
    // The icon follows the count: one or more active offers show it, zero hides it.
    if (auto* icons = _hub.SceneUiController.Get()) icons->ActivateShopOfferButton(offers->GetActiveOffers() > 0);
}

void ShopRouter::SceneUiControllerOnShopOfferBtnPressed() {
    Ref<GameUiManager> self(&_hub);
    // The catalogue is asked for on each press, and the answer picks one of three results: no
    // catalogue hides the icon and warns, no active offer only warns, and otherwise the offers
    // screen opens.
    _hub.CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        GameUiManager* hub = self.Get();
        if (!hub) return;
        auto* box = hub->AlertBox.Get();
        if (!data) {
            if (auto* icons = hub->SceneUiController.Get()) icons->ActivateShopOfferButton(false);
            if (box) {
                box->SetText(std::string(NoShopDataText), AlertType::Warning, "NoShopData", AlertHeader,
                             false);
                hub->OpenAlertBox(-1);
            }
            return;
        }
        auto* offers = hub->ShopOffersScreen.Get();
        if (!offers || offers->GetActiveOffers() < 1) {
            if (box) {
                box->SetText(std::string(NoActiveOfferText), AlertType::Warning, "NoShopData", AlertHeader,
                             false);
                hub->OpenAlertBox(-1);
            }
            return;
        }
        offers->Open();
        hub->RayCastChanged.Raise(true);
    });
}

// ---- rewarded videos ----

void ShopRouter::AddReceiverWindow_SeeAdsBtnClicked(Economy::AdReceiverWindow& window) {
    // Stored before the event is raised, because a listener may answer during the Raise and
    // AdRewardReceived needs to know the window by then.
    _activeReceiver = &window;
    _hub.SeeRewardedAd.Raise(window.AdZone);
}

void ShopRouter::AdRewardReceived(std::int32_t sessionId) {
    // The zone comes from the guard's session and not from the remembered window, so the payment
    // does not depend on that window still existing.
    const EAdZone zone = RewardTransactionGuard::SessionZone();
    // A session the guard refuses stops here, before either the wallet or the window is touched.
    if (!RewardTransactionGuard::TryBeginUiProcessing(zone, sessionId)) return;
    // The wallet is paid before the window is told, so RewardConfirmed runs with the new balance
    // already in place.
    TryGrantAdWalletReward(zone, sessionId);
    // A local Ref is used because RewardConfirmed may run code that changes the active receiver or
    // destroys the window. That is also why receiver.Get() is asked again after the call.
    Ref<Economy::AdReceiverWindow> receiver = _activeReceiver;
    if (auto* window = receiver.Get()) {
        window->RewardConfirmed();
        // The icon layer shows its own reward screen from RewardConfirmed; the shop does not.
        if (dynamic_cast<Ui_Menus::ShopMenu*>(receiver.Get()) && zone == EAdZone::MainPage && _hub._gameData)
            ShowRewardScreen({{CurrencyName::Gem, Profile::GameRewards::VideoAdGems(zone, *_hub._gameData)}},
                             RewardTitle);
    }
    // The view is finished, so a later playback failure must not be reported to this window.
    _activeReceiver = {};
}

void ShopRouter::TryGrantAdWalletReward(EAdZone zone, std::int32_t sessionId) {
    // The wallet has its own check, separate from the one for the windows, keyed by the session
    // id.
    if (!RewardTransactionGuard::TryBeginWalletReward(sessionId)) return;
    if (!_hub._gameData || !_hub._wallet) return;
    // The other zones' windows pay their own rewards.
    Profile::GameRewards::PayVideoAd(*_hub._wallet, zone, *_hub._gameData);
}

void ShopRouter::ClearActiveAdReceiver() {
    auto* icons = _hub.SceneUiController.Get();
    // The icon layer must exist before the comparison, or two null pointers would count as a
    // match. The cast brings both sides to the same base type. Other receivers are dropped without
    // being told of the failure.
    if (icons && _activeReceiver.Get() == static_cast<Economy::AdReceiverWindow*>(icons))
        icons->OnAdPlaybackFailed();
    _activeReceiver = {};
}

void ShopRouter::ShowVideoAdUnavailable(const std::string&) {
    // The message is not shown here; the call only releases the waiting window.
    ClearActiveAdReceiver();
}

void ShopRouter::SceneUiController_VideoAdSuccessful(std::int32_t amount) {
    // Negative amounts are raised to 0 before the unsigned cast; without that, -1 would show as
    // 4294967295 gems.
    ShowRewardScreen({{CurrencyName::Gem, static_cast<std::uint32_t>(std::max(0, amount))}}, RewardTitle);
}

// ---- reward screens ----

void ShopRouter::ShowRewardScreen(std::vector<ProductEarning> earnings, std::string_view title) {
    // Without the screen nothing is shown, but a reward already paid to the wallet stays paid,
    // since this method only displays earnings.
    auto* screen = _hub.PurchaseSuccessScreen.Get();
    if (!screen) return;
    screen->Init(std::move(earnings), std::string(title));
    _hub.PlayClip("purchaseSuccess");
    screen->Open();
}

void ShopRouter::PurchaseSuccessScreen_Closed() {
    // Runs after every use of the reward screen, prize codes and videos included, and not only
    // after a purchase made from the out-of-moves window.
    if (auto* lost = _hub.Match3OutOfMoves.Get()) lost->CloseExtraMovePack();
}

// ---- prize codes and purchase failures ----

void ShopRouter::SettingMenu_GetPrizeEarnings(const std::vector<ProductEarning>& earnings) {
    auto* screen = _hub.PurchaseSuccessScreen.Get();
    if (!screen) return;
    // Opened directly and not through ShowRewardScreen, so a prize code shows the purchase title
    // and plays no sound from here.
    screen->Init(earnings, std::string(PrizeTitle));
    screen->Open();
}

void ShopRouter::SettingMenu_ErrorGetPrize(const std::string& error) {
    if (auto* box = _hub.AlertBox.Get()) {
        box->SetText(error, AlertType::Warning, "prizeSystem", AlertHeader, false);
        _hub.OpenAlertBox(-1);
    }
}

void ShopRouter::ShowPurchaseFailed(const std::string& message) {
    auto* box = _hub.AlertBox.Get();
    if (!box) return;
    std::string text = message;
    // A blank message is replaced by the one in the game data. If that is not set either, the box
    // still opens, with an empty text.
    if (Core::Util::IsBlank(text))
        text = _hub._gameData && _hub._gameData->PurchaseFailureMessage ? *_hub._gameData->PurchaseFailureMessage : "";
    box->SetText(text, AlertType::Warning, "Shop", AlertHeader, false);
    _hub.OpenAlertBox(-1);
}

// ---- the coins-low notice ----

// A copy of the editor's coins-low text on the hub, so the notice shows over any window.
void ShopRouter::EnsureGlobalInsufficientCoinsOverlay() {
    // One copy is made and then reused. While the editor or its text is not there, nothing is
    // stored, so the next call tries again.
    if (_globalInsufficientCoinsOverlay.Get()) return;
    auto* editor = _hub.HomeEditorCanvas.Get();
    UI::TextLabel* source = editor ? editor->InsufficientCoinsText() : nullptr;
    if (!source) return;
    SceneObject& copy = Instantiate(source->sceneObject(), &_hub.sceneObject());
    copy.SetName(std::string(GlobalInsufficientCoinsName));
    auto* label = copy.GetComponent<UI::TextLabel>();
    if (!label) {
        // A copy without a label is of no use; destroying it keeps repeated calls from piling up
        // objects under the hub.
        Destroy(copy);
        return;
    }
    _globalInsufficientCoinsOverlay = label;
    copy.SetAsLastSibling();
    // Zero scale keeps the copy invisible although it is active, so creating it ahead of time
    // shows nothing.
    copy.SetLocalScale({0, 0, 0});
    copy.SetActive(true);
}

void ShopRouter::ShowInsufficientCoins() {
    EnsureGlobalInsufficientCoinsOverlay();
    if (auto* overlay = _globalInsufficientCoinsOverlay.Get()) {
        // Moved to the end again on each showing, because siblings added or reordered since the
        // copy was made could otherwise cover it.
        overlay->sceneObject().SetAsLastSibling();
        InsufficientCoinsFeedback::Show(overlay, false);
        return;
    }
    // Reached only when no copy could be made; the editor then shows the notice in its own place.
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->ShowInsufficientCoins();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
