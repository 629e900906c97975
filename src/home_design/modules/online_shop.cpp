/*
 * Runs in-app purchases for the shop offers window and the out-of-moves window, then books their
 * outcome in the player's profile. Registration supplies the profile and must come before
 * initialization, which binds the billing client, catalogue and windows and starts a restore of
 * earlier purchases. A click in either window ends in one shared coroutine, which hands the
 * payment to the purchase flow. Success updates counters and purchase history and saves; failure
 * clears the shop source and may raise an event.
 */
#include "home_design/modules/online_shop.h"

#include <exception>

#include "core/di/context.h"
#include "core/startup/loading_controller.h"
#include "economy/payment/billing_client_provider.h"
#include "economy/payment/iap_services.h"
#include "home_design/challenge_module.h"
#include "match3/puzzle/i_level_windows.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/purchase_profile_access.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::HomeDesign::Modules {

using Payment::IapPurchaseLogger;
using Payment::ShopPurchaseAttemptResult;
using Platform::Task;

// Lowers the flag shared with running purchases, so one that resumes after destruction returns
// before it touches a member.
OnlineShop::~OnlineShop() {
    *_alive = false;
}

void OnlineShop::OnRegister(Core::DI::IContext& context) {
    Module::OnRegister(context);
    // Kept as a raw pointer and read again at each recorded purchase, so the context has to
    // outlive its use here.
    _context = &context;
    _profileModule = context.Get<Profile::ProfileModule>();
    _profile = _profileModule ? _profileModule->GetLatestActiveProfile() : nullptr;
}

// May run again on each entry to play: the old subscriptions are dropped first, so one click can't
// start two purchases. A null window simply stays without a handler.
void OnlineShop::Initialize(Payment::ITolmeBillingClient* billingClient,
                            std::shared_ptr<const Payment::ShopData> shopData,
                            Platform::Ref<Ui_Menus::PurchaseSuccessScreen> purchaseSuccessScreen,
                            Ui_Menus::ShopOffersScreen* shopOffersScreen,
                            Match3::View::IMatch3OutOfMoves* outOfMoves) {
    _billingClient = billingClient;
    _shopData = std::move(shopData);
    _purchaseSuccessScreen = purchaseSuccessScreen;
    // One handler on each window, however often play is entered.
    _offerHandler.Disconnect();
    _shopOffersScreen = shopOffersScreen;
    if (shopOffersScreen)
        _offerHandler = shopOffersScreen->OnShopBtnClicked.Subscribe(
            [this](const Profile::ShopOfferData& offer) { View_OnShopOfferBtnClicked(offer); });
    _movePackHandler.Disconnect();
    if (outOfMoves)
        _movePackHandler = outOfMoves->PurchaseMovePack.Subscribe(
            [this](const Payment::Product& product) { View_OnMovePackPurchase(product); });
    // Restoring needs all three, so with no profile from registration this step is skipped without
    // a message.
    if (_billingClient && _shopData && _profile)
        _restore = Payment::ShopIapFlow::RestorePurchasesAsync(
            _billingClient, _shopData, Profile::PurchaseProfileOf(_profile), _purchaseSuccessScreen);
}

void OnlineShop::View_OnMovePackPurchase(const Payment::Product& product) {
    _purchase = ExecutePurchaseAsync(product, std::nullopt, true);
}

void OnlineShop::View_OnShopOfferBtnClicked(const Profile::ShopOfferData& offer) {
    // An offer that carries no product is ignored: no purchase starts and no failure is raised.
    if (!offer.ShopOfferProduct) return;
    _purchase = ExecutePurchaseAsync(*offer.ShopOfferProduct, offer, true);
}

Task<ShopPurchaseAttemptResult> OnlineShop::ExecutePurchaseAsync(Payment::Product product,
                                                                 std::optional<Profile::ShopOfferData> offer,
                                                                 bool showSuccessScreen) {
    return RunPurchaseAsync(this, _alive, std::move(product), std::move(offer), showSuccessScreen);
}

// Static, with product and offer taken by value: the coroutine owns its copies, which stay valid
// after the click handler's references are gone. The weak flag tells it whether `self` may still
// be used after the wait.
Task<ShopPurchaseAttemptResult> OnlineShop::RunPurchaseAsync(OnlineShop* self, std::weak_ptr<bool> alive,
                                                             Payment::Product product,
                                                             std::optional<Profile::ShopOfferData> offer,
                                                             bool showSuccessScreen) {
    if (!self->_billingClient || !self->_shopData || !self->_profile) {
        IapPurchaseLogger::Warn(
            Tag, "No billing client, catalogue or profile; sku='" + product.Sku + "' not bought.");
        self->PurchaseFailed.Raise(std::string());
        co_return ShopPurchaseAttemptResult::Failed(std::nullopt, false);
    }
    ShopPurchaseAttemptResult result;
    // Any exception from the flow is logged and turned into an ordinary failed result, so callers
    // get a result instead of a throw.
    bool threw = false;
    try {
        auto attempt = Payment::ShopIapFlow::TryPurchaseProductAsync(
            self->_billingClient, self->_shopData, Profile::PurchaseProfileOf(self->_profile),
            self->_purchaseSuccessScreen, &product, showSuccessScreen, self->_purchaseInFlight);
        result = co_await attempt;
    } catch (const std::exception& e) {
        IapPurchaseLogger::Error(Tag, "Purchase of sku='" + product.Sku + "' failed: " + e.what());
        threw = true;
    } catch (...) {
        IapPurchaseLogger::Error(Tag, "Purchase of sku='" + product.Sku + "' failed.");
        threw = true;
    }
    if (threw) result = ShopPurchaseAttemptResult::Failed(std::nullopt, false);
    // The shop may have been destroyed during the wait. The caller still receives the result, but
    // from here on nothing is recorded and no event is raised.
    auto live = alive.lock();
    if (!live || !*live) co_return result;
    if (result.Success) {
        self->RecordPurchaseSideEffects(product, offer ? &*offer : nullptr, result.OrderId);
        if (offer)
            if (auto* screen = self->_shopOffersScreen.Get()) screen->ShopPurchaseSuccessful(product);
        co_return result;
    }
    self->ClearShopSource();
    // A cancelled or ignored attempt clears the source but raises no failure, so listeners hear
    // only of real ones; a missing message goes out as an empty string.
    if (!result.WasCancelled && !result.WasIgnored)
        self->PurchaseFailed.Raise(result.FailureMessage.value_or(std::string()));
    co_return result;
}

void OnlineShop::RecordPurchaseSideEffects(const Payment::Product& product,
                                           const Profile::ShopOfferData* offer, const std::string& orderId) {
    if (!_profile) return;
    Profile::PlayerProfileV3& profile = *_profile;
    profile.hasPurchasedOnce = true;
    // try_emplace leaves an existing entry alone, so buying the same offer twice still reads 1.
    if (offer && profile.IntVariables)
        profile.IntVariables->try_emplace(BoughtPrefix + offer->UniqueName.value_or(std::string()), 1);

    // The revenue event went out with the grant (the purchase flow's ReportRevenue).

    for (const char* name : {TotalGemProductPurchases, TotalBundleProductPurchases, GemPurchasesSumTooman,
                             BundlePurchasesSumTooman})
        profile.EnsureIntVariable(name);
    const auto price = static_cast<std::int32_t>(product.Price);
    // A lone gem earning counts as a gem purchase and two or more earnings as a bundle. A product
    // with one earning in another currency, or with none, changes neither pair of totals.
    if (product.Earnings.size() == 1 &&
        product.Earnings.front().CurrencyToGet == Economy::CurrencyName::Gem) {
        profile.AddToIntVariable(TotalGemProductPurchases, 1);
        profile.AddToIntVariable(GemPurchasesSumTooman, price);
    } else if (product.Earnings.size() >= 2) {
        profile.AddToIntVariable(TotalBundleProductPurchases, 1);
        profile.AddToIntVariable(BundlePurchasesSumTooman, price);
    }

    const bool eventActive = IsChallengeEventInProgress();
    Profile::ProfilePurchaseData record(Platform::DateTime::Now(), product.Name, product.Price, profile,
                                        orderId, eventActive, -1,
                                        HomeDesign::Controllers::Loading::LoadingController::AppVersion());
    if (!profile.ProfilePurchaseDatas) profile.ProfilePurchaseDatas.emplace();
    // The number, not a pointer, identifies the record later, because further purchases can
    // reallocate the list before the server's time arrives.
    const std::int32_t number = record.PurchaseNumber;
    profile.ProfilePurchaseDatas->push_back(record);
    if (auto* sender = Server::ServerDataSender::Instance()) {
        // Would re-stamp the record with the server's time; the request never answers here.
        std::weak_ptr<Profile::PlayerProfileV3> weak = _profile;
        // Captures only a weak profile and the number, so a late answer neither keeps the profile
        // alive nor needs this shop.
        sender->GetServerTime([weak, number](Platform::DateTime serverTime) {
            auto p = weak.lock();
            if (!p || !p->ProfilePurchaseDatas) return;
            for (auto& r : *p->ProfilePurchaseDatas)
                if (r && r->PurchaseNumber == number) r->SetTime(serverTime);
        });
    }
    // Saves after the flag, totals and history record are all in place, so one save covers them.
    if (_profileModule) _profileModule->Save(Profile::SaveReason::ShopOffer);
}

// True when an event in progress bears the name of the latest loaded level: with "A" in progress
// and "B" loaded last, the answer is false. Only the first registered challenge module is
// consulted, and a missing module, profile or state also gives false.
bool OnlineShop::IsChallengeEventInProgress() {
    std::shared_ptr<ChallengeModule> challenges;
    if (_context)
        if (auto all = _context->GetAll<ChallengeModule>(); !all.empty()) challenges = all.front();
    if (!challenges || !_profile || !_profile->State) return false;
    const std::string latest = _profile->State->LatestLoadedLevel.value_or(std::string());
    bool active = false;
    for (const auto& event : challenges->challengeEvents) {
        if (!event) continue;
        if (challenges->GetStatus(*event, _profile.get()) == ChallengeState::InProgress &&
            event->Name == latest)
            active = true;
    }
    return active;
}

std::string OnlineShop::GetMetrixStoreTag() { return Payment::ShopIapFlow::RevenueStoreTag(); }

// Blanks the entry rather than erasing it, creating the map first if the profile has none, so the
// key exists afterwards.
void OnlineShop::ClearShopSource() {
    if (!_profile) return;
    if (!_profile->StringVariables) _profile->StringVariables.emplace();
    (*_profile->StringVariables)[CurrentShopSource] = std::string();
}

}  // namespace Quillmoor::HomeDesign::Modules
