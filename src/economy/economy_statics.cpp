/*
 * Clears the economy's process-wide state in one pass. ResetStatics calls the reset hook of each
 * service, store, ads, shop and chat text class in turn, and the macro at the end registers it
 * under the name economy. The classes keep their own state; this code holds none and only fixes
 * the order of the calls.
 */
#include "economy/economy_statics.h"

#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_profile.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/chat_ui_strings_asset.h"
#include "economy/config/economy_remote_loader.h"
#include "economy/economy_service.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "economy/purchase_input_overlay.h"
#include "economy/payment/iap_services.h"
#include "economy/shop/shop_button.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_iap_flow.h"
#include "economy/shop/shop_remote_loader.h"
#include "economy/store/store_configuration.h"
#include "economy/store/store_events.h"
#include "economy/store/store_manager.h"
#include "economy/store/store_provider_factory.h"
#include "economy/store/ui/store_debug_log_overlay.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Economy {

// A class that gains static state in this area needs its reset added here, or its values outlive
// the pass.
void ResetStatics() {
    EconomyService::ResetForTests();
    EconomyRemoteLoader::ResetForTests();
    InsufficientCoinsFeedback::ResetForTests();
    Payment::PurchaseInputOverlay::ResetStatics();
    Payment::ShopIapFlow::ResetStatics();
    Ads::RewardTransactionGuard::ResetStatics();
    Ads::AdsManager::ResetStatics();
    Ads::AdsProfileReach::ResetStatics();
    Payment::ShopCatalog::ResetForTests();
    Payment::ShopRemoteLoader::ResetStatics();
    // Passing null takes out the installed sink, as it does for the provider factory's creator
    // below.
    Payment::IapPurchaseLogger::SetSink(nullptr);
    Payment::IapServiceRegistry::ResetForTests();
    HomeDesign::Ui_Menus::ShopButton::ResetStatics();
    Store::StoreManager::ResetStatics();
    Store::StoreEvents::ResetForTests();
    Store::StoreConfiguration::ResetForTests();
    Store::StoreProviderFactory::SetCreatorForTests(nullptr);
    Store::StoreDebugLogOverlay::ResetStatics();
    Chat::Application::ChatUiStringsAsset::ResetForTests();
}

}  // namespace Quillmoor::Economy

QUILLMOOR_RESET_POINT(economy, Quillmoor::Economy::ResetStatics)
