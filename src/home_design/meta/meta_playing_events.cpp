// "Meta PlayStage State", the economy side: connectivity, rewarded videos, the shop, purchase failures, the player's
// own profile edits, social actions and the sound switches.

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "economy/ad_receiver_window.h"
#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_settings.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/chat_error_translator.h"
#include "economy/economy_service.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_menu.h"
#include "economy/shop/shop_offers_screen.h"
#include "economy/shop/shop_remote_loader.h"
#include "economy/wallet.h"
#include "economy/wallet_transaction.h"
#include "home_design/meta/meta_states.h"
#include "home_design/meta/social_action_rewards.h"
#include "home_design/modules/online_shop.h"
#include "home_design/ui/home_ui_hub.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/shop_profile_access.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/hub/nakama_controller.h"
#include "server/player_profiles/player_avatars.h"
#include "server/player_profiles/player_profile_validation.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;
using Economy::CurrencyName;
using Networking::ConnectivityService;
using Networking::ConnectivityState;
using Playing = MetaController::PlayingStageState;

namespace {

// A missing ads manager counts as ads being switched off, so callers can test the pointer and the
// setting in one call and then use the pointer without a further check.
bool AdsEnabled(const Ads::AdsManager* ads) { return ads && ads->AreVideoAdsEnabled(); }

// Finds a hub window by name and casts it to the interface the caller needs. The result is null
// when there is no hub, no window of that name, or a window that does not implement T, so callers
// have to test it.
template <typename T>
T* HubWindow(HomeUiHub* hub, std::string_view name) {
    return hub ? dynamic_cast<T*>(hub->FindWindow(name)) : nullptr;
}

}  // namespace

// ---- shop module ----

void Playing::InitializeShop() {
    // Runs on each entry to the state. Without a shop the method stops after the out-of-moves
    // window has had its catalogue, so that window does not depend on the shop module.
    HomeUiHub* hub = Agent->Hub();
    // The pack the out-of-moves window sells is the catalogue's, so the purchase run knows it.
    if (auto* lost = HubWindow<Match3::View::IMatch3OutOfMoves>(hub, "Match3OutOfMoves"); lost && Agent->_shopData)
        lost->SetMovePackCatalogue(*Agent->_shopData);
    auto& shop = Agent->_onlineShop;
    if (!shop) return;
    // These windows may be null when the hub lacks them, and they are handed to the shop as they
    // are found.
    Ref<Ui_Menus::PurchaseSuccessScreen> success(HubWindow<Ui_Menus::PurchaseSuccessScreen>(hub, "PurchaseSuccessScreen"));
    shop->Initialize(Agent->_billingClient, Agent->_shopData, success,
                     HubWindow<Ui_Menus::ShopOffersScreen>(hub, "ShopOffersScreen"),
                     HubWindow<Match3::View::IMatch3OutOfMoves>(hub, "Match3OutOfMoves"));
}

// ---- wallet and connectivity ----

void Playing::RequestSync(const std::string& reason) {
    // Keeps the reason in this state's own list as well as passing it to the coordinator, so the
    // list shows which syncs were asked for from here and in what order.
    _syncRequests.push_back(reason);
    Quillmoor::Nakama::CloudSyncCoordinator::EnsureExists().RequestSync(reason);
}

// Drops the previous subscription before making a new one, so a second call cannot leave two
// handlers running for one change. The connection is held apart from the other listeners, which is
// why RemoveListeners disconnects it separately.
void Playing::SubscribeConnectivity() {
    ConnectivityService& service = ConnectivityService::EnsureExists();
    _connectivity.Disconnect();
    _connectivity = service.StateChanged().Subscribe([this](ConnectivityState state) { OnConnectivityChanged(state); });
    Quillmoor::Nakama::CloudSyncCoordinator::EnsureExists();
}

// A sync is asked for when the connection is back or coming back and the economy has flagged that
// it needs one. The hub's buttons are refreshed on every change, including going offline, because
// their gating follows the connection and not the sync.
void Playing::OnConnectivityChanged(ConnectivityState state) {
    if ((state == ConnectivityState::Reconnecting || state == ConnectivityState::Online) &&
        Economy::EconomyService::GetNeedsCloudSync())
        RequestSync("MetaController.needsCloudSync");
    if (HomeUiHub* hub = Agent->Hub()) hub->RefreshConnectivityGatedButtons();
}

// ---- rewarded videos ----

void Playing::PuzzleControllerOnCheckForAds() {
    if (auto* ads = Agent->_adsManager.Get()) ads->RequestForVideoAd();
}

// Requests a video for the zone first and then has the manager announce the zone's availability,
// which comes back through VideoReadyToPlay to the windows that offer it. With ads disabled
// neither step runs.
void Playing::OnPreloadVideoAdZone(EAdZone zone) {
    auto* ads = Agent->_adsManager.Get();
    if (!AdsEnabled(ads)) return;
    ads->TapsellRequestAddForAddZone(zone);
    ads->NotifyZoneAvailability(zone);
}

// Serves two hub events, SeeRewardedAd and TestingBoxOkClicked. The outcome does not return here:
// it arrives later as AdRewardStatus or VideoPlayFailed.
void Playing::OnSeeRewardedAd(EAdZone zone) {
    auto* ads = Agent->_adsManager.Get();
    if (AdsEnabled(ads)) ads->PlayVideoAd(zone);
}

// Maps an ad zone to the windows that show its button and tells each one whether a video is ready,
// along with the last level won. A zone without a case leaves the list empty, so nothing is told.
void Playing::VideoReadyToPlay(EAdZone zone, bool ready) {
    HomeUiHub* hub = Agent->Hub();
    if (!hub) return;
    // Without a profile or its state the windows are given level 0.
    const std::int32_t won = _profile && _profile->State ? _profile->State->LastMatch3LevelWon : 0;
    std::vector<std::string_view> windows;
    switch (zone) {
        case EAdZone::MainPage: windows = {"SceneUiController", "ShopMenu"}; break;
        case EAdZone::Match3Start: windows = {"Match3StartMenu"}; break;
        case EAdZone::Match3Finish: windows = {"Match3Win"}; break;
        case EAdZone::Match3Lose: windows = {"Match3OutOfMoves"}; break;
    }
    for (auto name : windows)
        if (auto* window = HubWindow<Economy::AdReceiverWindow>(hub, name)) window->VideoAvailable(ready, won);
}

// Shows the message before clearing the active receiver, so that no window stays registered as
// waiting for a reward that will not come.
void Playing::VideoPlayFailed(EAdZone, const std::string& message) {
    HomeUiHub* hub = Agent->Hub();
    if (!hub) return;
    hub->ShowVideoAdUnavailable(message);
    hub->ClearActiveAdReceiver();
}

// Finishes a rewarded view. A refusal just releases the waiting window. A granted one passes the
// guard, counts the view, has the hub pay the reward and then saves.
void Playing::OnAdRewardStatusReceived(EAdZone zone, bool granted, std::int32_t sessionId) {
    HomeUiHub* hub = Agent->Hub();
    if (!granted) {
        if (hub) hub->ClearActiveAdReceiver();
        return;
    }
    // The guard comes before any change to the profile. When it turns down this zone and session,
    // the view is neither counted nor paid here.
    if (!Ads::RewardTransactionGuard::TryBeginMetaProcessing(zone, sessionId)) return;
    if (_profile) _profile->AddToIntVariable("AdsWatched", 1);
    // The view's count and the reward the hub pays to the waiting window are one save.
    Profile::ProfileModule::SaveBatch batch(_profileModule.get());
    if (hub) {
        // The wallet transaction is open while the hub hands out the reward and ends with this
        // block, before the save below. Without a wallet the hub is still told about the session.
        std::optional<Economy::WalletTransaction> tx;
        if (_profile && _profile->Wallet) tx.emplace(*_profile->Wallet, Economy::AdRewardReason);
        hub->AdRewardReceived(sessionId);
    }
    Save(Profile::SaveReason::AdReward);
}

// ---- shop ----

void Playing::CheckForShopData(std::function<void(std::shared_ptr<const ShopData>)> callBack) {
    // The work goes to a free coroutine that takes the controller and not this state, as the
    // catalogue retry may take a while to answer.
    auto task = AnswerShopData(Agent, std::move(callBack));
    (void)task;
}

// Both the shop menu's failure event and the shop module's own one end here, so the player sees
// the same message window for either.
void Playing::PurchaseFailed(const std::string& message) {
    if (HomeUiHub* hub = Agent->Hub()) hub->ShowPurchaseFailed(message);
}

// Refreshes the catalogue, sets up the shop menu with it and then answers the caller. The sources
// are tried in order: the remote retry, the catalogue already held, the default one. If the
// controller is gone after the wait, the callback is not called.
Task<void> AnswerShopData(MetaController* controller, std::function<void(std::shared_ptr<const ShopData>)> callBack) {
    std::shared_ptr<const ::Quillmoor::Payment::ShopData> shop;
    try {
        auto retry = ::Quillmoor::Payment::ShopRemoteLoader::TryRetryLoadAsync();
        shop = co_await retry;
    } catch (const std::exception& e) {
        // A failed retry is logged and not passed on, because the fallbacks below can still give
        // the caller a catalogue.
        Diag::Warn(MetaController::LogCategory, std::string("the shop catalogue retry failed: ") + e.what());
    }
    // The controller may have gone while the retry ran.
    if (MetaController::Instance() != controller) co_return;
    if (shop) controller->_shopData = shop;
    if (!controller->_shopData) controller->_shopData = ::Quillmoor::Payment::ShopCatalog::LoadDefault();
    HomeUiHub* hub = controller->Hub();
    if (auto* menu = HubWindow<Ui_Menus::ShopMenu>(hub, "ShopMenu")) {
        // Asks the module for its latest profile after the wait, since the one the controller held
        // earlier may have been replaced meanwhile.
        auto profile = controller->_profileModule ? controller->_profileModule->GetLatestActiveProfile() : controller->_profile;
        menu->Init(controller->_shopData, Profile::ShopProfileOf(profile), controller->_billingClient);
    }
    if (callBack) callBack(controller->_shopData);
}

// ---- own profile ----

Task<void> Playing::ProfileSaveRequested(std::optional<Server::PlayerProfileEditData> editData) {
    return ProfileEdit(this, _life, std::move(editData));
}

// Validates the edit, has the economy service apply it, and changes the local profile after the
// service reports success. Takes the life flag by value, so the coroutine can check it after a
// wait without touching a state that may be destroyed.
Task<void> Playing::ProfileEdit(PlayingStageState* self, MetaLife life,
                                std::optional<Server::PlayerProfileEditData> editData) {
    // The state object outlives stage changes; only the controller's end stops the edit.
    auto hub = [self, life]() -> HomeUiHub* {
        if (!*life) return nullptr;
        HomeUiHub* h = self->Agent->Hub();
        return h && h->HasMyProfileMenu() ? h : nullptr;
    };
    try {
        if (!editData) {
            if (auto* h = hub()) h->MyProfileSaveFailed(InvalidProfileText);
            co_return;
        }
        std::string error;
        if (!Server::PlayerProfileValidation::TryValidateEditData(&*editData, error)) {
            if (auto* h = hub()) h->MyProfileSaveFailed(error);
            co_return;
        }
        Economy::PlayerProfileEditData sent;
        sent.DisplayName = editData->DisplayName;
        sent.InstagramUsername = editData->InstagramUsername;
        sent.Age = editData->Age;
        sent.AvatarId = editData->AvatarId;
        auto call = Economy::EconomyService::ApplyProfileEditAsync(Economy::EconomyService::NewRequestId(), sent);
        const Economy::EconomyRpcResult result = co_await call;
        // The state may have been destroyed during the call, so nothing of self can be read before
        // this check.
        if (!*life) co_return;
        if (!result.Success) {
            // The coin shortage window needs just a hub, so it is shown even when the profile menu
            // is gone. The menu, if present, gets the error text as well.
            if (HomeUiHub* any = self->Agent->Hub(); any && result.InsufficientCoins()) any->ShowInsufficientCoins();
            const std::string text = !result.ErrorMessage.empty()
                                         ? result.ErrorMessage
                                         : Chat::Infrastructure::ChatErrorTranslator::TranslateEconomy(result);
            if (auto* h = hub()) h->MyProfileSaveFailed(text);
            co_return;
        }
        // Holds its own reference to the profile, which keeps the object alive through the wait
        // for the name push further down.
        auto profile = self->_profile;
        if (!profile) throw std::runtime_error("no profile");
        profile->CheckForNull();
        if (!profile->StringVariables) profile->StringVariables.emplace();
        if (!profile->IntVariables) profile->IntVariables.emplace();
        std::string name, nameError;
        Server::PlayerProfileValidation::TryValidateDisplayName(editData->DisplayName, name, nameError);
        const std::string instagram = Server::PlayerProfileValidation::NormalizeInstagramUsername(editData->InstagramUsername);
        std::int32_t age = 0;
        std::string ageError;
        // An Age of 25 becomes the text "25", while 0 or less becomes an empty text. If validation
        // refuses the text, age is set back to 0, which removes PlayerAge below instead of storing
        // it.
        const std::string ageText = editData->Age > 0 ? std::to_string(editData->Age) : std::string();
        if (!Server::PlayerProfileValidation::TryValidateAge(ageText, age, ageError)) age = 0;
        (*profile->StringVariables)["PlayerDisplayName"] = name;
        (*profile->StringVariables)["InstagramPageName"] = instagram;
        if (age >= 1)
            (*profile->IntVariables)["PlayerAge"] = age;
        else
            profile->IntVariables->erase("PlayerAge");
        (*profile->IntVariables)["PlayerAvatarId"] = Server::PlayerAvatarService::NormalizeAvatarId(editData->AvatarId);
        Server::ChatProfileAvatarBridge::SyncFromProfile(profile.get());
        // The local save comes before the name is sent, so a slow or failed push cannot lose the
        // edit. PushDisplayName catches its own standard exceptions, so the menu still reports
        // success when the push fails.
        self->Save(Profile::SaveReason::ProfileEdit);
        auto push = PushDisplayName(name);
        co_await push;
        if (auto* h = hub()) h->MyProfileSaveSucceeded(profile.get());
    } catch (const std::exception& e) {
        Diag::Error(LogCategory, std::string("the profile edit failed: ") + e.what());
        if (auto* h = hub()) h->MyProfileSaveFailed(ProfileSaveFailedText);
    }
}

// Sends the name to the server when cloud use is allowed, connecting first if needed. It ends
// quietly when there is no controller, no permission or no connection. The name is taken by value
// so that it lives as long as the coroutine.
Task<void> Playing::PushDisplayName(std::string displayName) {
    try {
        auto* server = Quillmoor::Nakama::NakamaController::Instance();
        if (!server) co_return;
        // The override, when set, decides alone; the controller's own test is used just when no
        // override exists.
        if (cloudAllowedOverride ? !cloudAllowedOverride() : !Quillmoor::Nakama::NakamaController::ShouldAttemptNakamaCloud())
            co_return;
        if (!server->IsConnected()) {
            auto connect = server->ConnectLocalAsync();
            co_await connect;
        }
        // The instance is looked up again because the controller may have gone away while the
        // connection was being made.
        server = Quillmoor::Nakama::NakamaController::Instance();
        if (!server || !server->IsConnected()) co_return;
        auto update = server->Names().TryUpdateDisplayNameOnServerAsync(displayName);
        co_await update;
    } catch (const std::exception& e) {
        // The local name is saved already.
        Diag::Warn(LogCategory, std::string("the display name did not reach the server: ") + e.what());
    }
}

// ---- social actions and sound ----

void Playing::SocialActionDone(const SocialActionData& data) {
    if (!_profile) return;
    const std::string key = HomeDesign::ToString(data._actionName);
    if (!_profile->IntVariables) _profile->IntVariables.emplace();
    // The presence of the key is enough to stop a second payment; its value is not looked at.
    if (_profile->IntVariables->count(key)) return;
    if (data._actionType == SocialActionType::OneShutReward) {
        (*_profile->IntVariables)[key] = 1;
    } else {
        if (!_profile->TimeVariable) _profile->TimeVariable.emplace();
        auto& times = *_profile->TimeVariable;
        const DateTime now = Timers::GameTime::Now().ToUniversalTime();
        // A daily action pays once per UTC day.
        if (auto it = times.find(key); it != times.end()) {
            const DateTime last = it->second.ToUniversalTime();
            // Calendar dates are compared, not elapsed time. An action done at 23:50 UTC pays
            // again at 00:05 UTC, 15 minutes later, while one done at 00:05 does not pay again at
            // 23:50 the same day.
            if (last.Year() == now.Year() && last.Month() == now.Month() && last.Day() == now.Day()) return;
        }
        times[key] = now;
    }
    if (_profile->Wallet) SocialActionRewards::Pay(*_profile->Wallet, data._actionName, &data, NextLevel());
    Save(Profile::SaveReason::SocialAction);
}

void Playing::FailedToOpenApp(const SocialActionData& data) {
    ShowAlert(std::string(AppFailedText) + data.ShowName, Controllers::AlertType::Warning, AppFailedTag, AlertHeader);
}

// Applies the switches to the player at once, even without a profile, and then stores them in the
// profile state so that they are part of the save.
void Playing::SoundSettingsChanged(bool musicOn, bool sfxOn) {
    if (auto* audio = Agent->_audioPlayer.Get()) audio->SetSoundSetting(musicOn, sfxOn);
    if (_profile && _profile->State) {
        _profile->State->IsMusicOn = musicOn;
        _profile->State->IsSfxOn = sfxOn;
    }
    Save(Profile::SaveReason::SoundSettings);
}

}  // namespace Quillmoor::HomeDesign
