#include "economy/economy_statics.h"

#include "economy/ads/ads_manager.h"
#include "economy/ads/ads_profile.h"
#include "economy/ads/reward_transaction_guard.h"
#include "economy/config/economy_remote_loader.h"
#include "economy/economy_service.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "economy/purchase_input_overlay.h"
#include "economy/payment/iap_services.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_iap_flow.h"
#include "economy/shop/shop_remote_loader.h"
#include "economy/store/store_events.h"
#include "economy/store/store_manager.h"
#include "economy/store/store_provider_factory.h"
#include "economy/store/ui/store_debug_log_overlay.h"
#include "platform/analytics/analytics_backend.h"
#include "platform/market/market_backend.h"
#include "platform/market/standin_market.h"

namespace Quillmoor::Economy {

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
    Payment::IapPurchaseLogger::SetSink(nullptr);
    Payment::IapServiceRegistry::ResetForTests();
    Platform::MarketLibrary::ResetForTests();
    Platform::AnalyticsLibrary::ResetForTests();
    Platform::StandInOptions::SetRunScript(std::nullopt);
    Platform::StandInMarket::SetDialog(nullptr);
    Store::StoreManager::ResetStatics();
    Store::StoreEvents::ResetForTests();
    Store::StoreProviderFactory::SetCreatorForTests(nullptr);
    Store::StoreDebugLogOverlay::ResetStatics();
}

}  // namespace Quillmoor::Economy
