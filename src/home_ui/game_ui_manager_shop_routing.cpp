// The hub's money side: the shop once its catalogue is at hand, the time-limited offers and their
// icon, the watch-a-video buttons with the reward that follows a view, the reward screens, prize
// codes, purchase failures and the coins-low notice. The catalogue comes from whoever answers
// CheckForShopData (the playing stage); the wallet reward of a video is paid here once per view.

#include <algorithm>
#include <cctype>

#include "core/audio/audio_player.h"
#include "core/controllers/controller.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/shop/shop_catalog.h"
#include "economy/wallet.h"
#include "home_ui/game_ui_manager.h"
#include "platform/scene/scene_object.h"
#include "profile/game_rewards.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/shop_offers_profile_access.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Ads::EAdZone;
using Ads::RewardTransactionGuard;
using Controllers::AlertType;
using Economy::CurrencyName;

namespace {

constexpr const char* AlertHeader = "توجه";

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// ---- shop ----

void GameUiManager::SceneUiControllerShopBtnPressed() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    OpenShopMenu("");
    PlayClip("CloseMiniWindow");
}

// The header's gem and energy icons leave the editor as it is: the shop opens over it.
void GameUiManager::SceneUiController_GemBtnPressed() {
    OpenShopMenu("");
    PlayClip("CloseMiniWindow");
}

void GameUiManager::OpenShopMenu(const std::string&) {
    RayCastChanged.Raise(true);
    SetLoadingIconShown(true);
    // With nobody to ask, the built-in catalogue stands in at once rather than a spinner forever.
    if (CheckForShopData.Empty()) {
        ShopDataForShop(nullptr);
        return;
    }
    Ref<GameUiManager> self(this);
    CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        if (GameUiManager* hub = self.Get()) hub->ShopDataForShop(std::move(data));
    });
}

void GameUiManager::ShopDataForShop(std::shared_ptr<const ShopData> data) {
    SetLoadingIconShown(false);
    if (!data) data = Payment::ShopCatalog::LoadDefault();
    if (!data) return;
    auto* shop = ShopMenu.Get();
    if (!shop) return;
    // The shop reads its catalogue from the economy; the catalogue here only says there is one.
    shop->Open();
    PushTopMostWindow(*shop);
}

void GameUiManager::ShopMenu_Closed() {
    PopTopMostWindow();
    if (!_isMatch3Open) {
        OpenSceneUiController();
        if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
    }
    PlayClip("CloseMiniWindow");
}

void GameUiManager::SetLoadingIconShown(bool shown) {
    if (auto* icon = _loadingIcon.Get()) icon->SetActive(shown);
}

// ---- offers ----

void GameUiManager::EnsureShopOffersInitialized() {
    auto* offers = ShopOffersScreen.Get();
    if (!offers || offers->IsInitialized() || !_profile) return;
    Ref<GameUiManager> self(this);
    CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
        if (GameUiManager* hub = self.Get()) hub->ShopDataForOffers(std::move(data));
    });
}

void GameUiManager::ShopDataForOffers(std::shared_ptr<const ShopData> data) {
    auto* offers = ShopOffersScreen.Get();
    if (!data || !offers || offers->IsInitialized()) return;
    // The hub does not own the profile or the loader; the module's own handle is used when it is
    // the same profile, so the offers' saves go through it.
    std::shared_ptr<Profile::PlayerProfileV3> profile(std::shared_ptr<void>(), _profile);
    std::shared_ptr<Profile::ProfileModule> module;
    if (auto context = Core::Controllers::Controller::Context) module = context->Get<Profile::ProfileModule>();
    if (module && module->GetLatestActiveProfile().get() == _profile) profile = module->GetLatestActiveProfile();
    offers->Init(data->ShopOfferDatas, Profile::ShopOffersProfileOf(std::move(profile), module),
                 std::shared_ptr<Core::AssetStreaming::AssetLoader>(std::shared_ptr<void>(), _assetLoader));
}

void GameUiManager::CheckForShopOffers() {
    auto* offers = ShopOffersScreen.Get();
    if (!offers || !offers->IsInitialized()) return;
    if (auto* icons = SceneUiController.Get()) icons->ActivateShopOfferButton(offers->GetActiveOffers() > 0);
}

void GameUiManager::SceneUiControllerOnShopOfferBtnPressed() {
    Ref<GameUiManager> self(this);
    CheckForShopData.Raise([self](std::shared_ptr<const ShopData> data) {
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

void GameUiManager::AddReceiverWindow_SeeAdsBtnClicked(Economy::AdReceiverWindow& window) {
    _activeReceiver = &window;
    SeeRewardedAd.Raise(window.AdZone);
}

void GameUiManager::AdRewardReceived(std::int32_t sessionId) {
    const EAdZone zone = RewardTransactionGuard::SessionZone();
    if (!RewardTransactionGuard::TryBeginUiProcessing(zone, sessionId)) return;
    TryGrantAdWalletReward(zone, sessionId);
    Ref<Economy::AdReceiverWindow> receiver = _activeReceiver;
    if (auto* window = receiver.Get()) {
        window->RewardConfirmed();
        // The icon layer shows its own reward screen from RewardConfirmed; the shop does not.
        if (dynamic_cast<Ui_Menus::ShopMenu*>(receiver.Get()) && zone == EAdZone::MainPage && _gameData)
            ShowRewardScreen({{CurrencyName::Gem, Profile::GameRewards::VideoAdGems(zone, *_gameData)}}, RewardTitle);
    }
    _activeReceiver = {};
}

void GameUiManager::TryGrantAdWalletReward(EAdZone zone, std::int32_t sessionId) {
    if (!RewardTransactionGuard::TryBeginWalletReward(sessionId)) return;
    if (!_gameData || !_wallet) return;
    // The other zones' windows pay their own rewards.
    Profile::GameRewards::PayVideoAd(*_wallet, zone, *_gameData);
}

void GameUiManager::ClearActiveAdReceiver() {
    auto* icons = SceneUiController.Get();
    if (icons && _activeReceiver.Get() == static_cast<Economy::AdReceiverWindow*>(icons))
        icons->OnAdPlaybackFailed();
    _activeReceiver = {};
}

void GameUiManager::ShowVideoAdUnavailable(const std::string&) {
    ClearActiveAdReceiver();
}

void GameUiManager::SceneUiController_VideoAdSuccessful(std::int32_t amount) {
    ShowRewardScreen({{CurrencyName::Gem, static_cast<std::uint32_t>(std::max(0, amount))}}, RewardTitle);
}

// ---- reward screens ----

void GameUiManager::ShowRewardScreen(std::vector<ProductEarning> earnings, std::string_view title) {
    auto* screen = PurchaseSuccessScreen.Get();
    if (!screen) return;
    screen->Init(std::move(earnings), std::string(title));
    PlayClip("purchaseSuccess");
    screen->Open();
}

void GameUiManager::PurchaseSuccessScreen_Closed() {
    if (auto* lost = Match3OutOfMoves.Get()) lost->CloseExtraMovePack();
}

// ---- prize codes and purchase failures ----

void GameUiManager::SettingMenu_GetPrizeEarnings(const std::vector<ProductEarning>& earnings) {
    auto* screen = PurchaseSuccessScreen.Get();
    if (!screen) return;
    screen->Init(earnings, std::string(PrizeTitle));
    screen->Open();
}

void GameUiManager::SettingMenu_ErrorGetPrize(const std::string& error) {
    if (auto* box = AlertBox.Get()) {
        box->SetText(error, AlertType::Warning, "prizeSystem", AlertHeader, false);
        OpenAlertBox(-1);
    }
}

void GameUiManager::ShowPurchaseFailed(const std::string& message) {
    auto* box = AlertBox.Get();
    if (!box) return;
    std::string text = message;
    if (IsBlank(text))
        text = _gameData && _gameData->PurchaseFailureMessage ? *_gameData->PurchaseFailureMessage : "";
    box->SetText(text, AlertType::Warning, "Shop", AlertHeader, false);
    OpenAlertBox(-1);
}

// ---- the coins-low notice ----

// A copy of the editor's coins-low text on the hub, so the notice shows over any window.
void GameUiManager::EnsureGlobalInsufficientCoinsOverlay() {
    if (_globalInsufficientCoinsOverlay.Get()) return;
    auto* editor = HomeEditorCanvas.Get();
    UI::TextLabel* source = editor ? editor->InsufficientCoinsText() : nullptr;
    if (!source) return;
    SceneObject& copy = Instantiate(source->sceneObject(), &sceneObject());
    copy.SetName(std::string(GlobalInsufficientCoinsName));
    auto* label = copy.GetComponent<UI::TextLabel>();
    if (!label) {
        Destroy(copy);
        return;
    }
    _globalInsufficientCoinsOverlay = label;
    copy.SetAsLastSibling();
    copy.SetLocalScale({0, 0, 0});
    copy.SetActive(true);
}

void GameUiManager::ShowInsufficientCoins() {
    EnsureGlobalInsufficientCoinsOverlay();
    if (auto* overlay = _globalInsufficientCoinsOverlay.Get()) {
        overlay->sceneObject().SetAsLastSibling();
        InsufficientCoinsFeedback::Show(overlay, false);
        return;
    }
    if (auto* editor = HomeEditorCanvas.Get()) editor->ShowInsufficientCoins();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
