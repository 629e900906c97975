/*
 * Finds or creates the billing client the purchase code talks to, looking up live scene objects on
 * each call. Detection of a live client feeds the market resolution, which adds the store
 * configuration, and EnsureClient falls back on that resolution only when nothing is live.
 * Failures come back as a false return with an error text until GetActiveMarket turns them into a
 * logged default.
 */
#include "economy/payment/billing_client_provider.h"

#include "core/logging/log.h"
#include "economy/store/store_configuration.h"
#include "platform/market/market_backend.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Payment {

namespace {
constexpr std::string_view Channel = "IAP";
}

bool BillingClientProvider::TryDetectRuntimeMarket(std::optional<StoreMarketType>& market, std::string& error) {
    market.reset();
    error.clear();
    auto* myket = Platform::SceneObject::FindObjectOfType<MyketBillingClient>();
    auto* bazaar = Platform::SceneObject::FindObjectOfType<IapManager>();
    // Two live clients make the market ambiguous, so detection fails rather than picks one; market
    // stays empty and TryResolveActiveMarket passes the error on.
    if (myket && bazaar) {
        error = "Both MyketBillingClient and IapManager are present. Cannot resolve active store market.";
        return false;
    }
    // No client at all still returns true with market empty, which lets the resolver go on to the
    // configuration.
    if (myket) market = StoreMarketType::Myket;
    if (bazaar) market = StoreMarketType::CafeBazaar;
    return true;
}

bool BillingClientProvider::TryResolveActiveMarket(StoreMarketType& market, std::string& error) {
    // The output holds Myket even on a false return, so the return value must be tested before the
    // market is used.
    market = StoreMarketType::Myket;
    error.clear();
    std::optional<StoreMarketType> runtime;
    if (!TryDetectRuntimeMarket(runtime, error)) return false;
    std::optional<StoreMarketType> configured;
    if (auto config = Store::StoreConfiguration::LoadAsset()) configured = config->ActiveMarket;
    if (runtime) {
        market = *runtime;
        // With Cafe Bazaar configured and a Myket client live, for example, this warns and the
        // result stays Myket.
        if (configured && *configured != *runtime)
            Logger::Log::Warn(Channel, "[BillingClientProvider] Market mismatch: configured=" + Store::ToString(*configured) +
                                           " runtime=" + Store::ToString(*runtime) + ". " +
                                           "Using runtime market=" + Store::ToString(*runtime) + ".");
        return true;
    }
    if (configured) {
        market = *configured;
        return true;
    }
    error = "Unable to resolve active store market. StoreConfiguration is missing and no billing client was found.";
    return false;
}

StoreMarketType BillingClientProvider::GetActiveMarket() {
    StoreMarketType market = StoreMarketType::Myket;
    std::string error;
    if (TryResolveActiveMarket(market, error)) return market;
    Logger::Log::Error(Channel, "[BillingClientProvider] " + error + " Defaulting to Myket.");
    return StoreMarketType::Myket;
}

ITolmeBillingClient* BillingClientProvider::FindExisting() {
    if (auto* myket = Platform::SceneObject::FindObjectOfType<MyketBillingClient>()) return myket;
    if (auto* bazaar = Platform::SceneObject::FindObjectOfType<IapManager>()) return bazaar;
    return nullptr;
}

std::string BillingClientProvider::ExistingClientName() {
    if (Platform::SceneObject::FindObjectOfType<MyketBillingClient>()) return "MyketBillingClient";
    if (Platform::SceneObject::FindObjectOfType<IapManager>()) return "IapManager";
    return {};
}

ITolmeBillingClient* BillingClientProvider::EnsureClient() {
    if (auto* existing = FindExisting()) return existing;
    // The client talks to the app's market backend: the desktop stand-in unless one is set.
    Platform::MarketLibrary::Require();
    // No client is live here, so the configuration decides, or the Myket default when it is
    // missing.
    if (GetActiveMarket() == StoreMarketType::CafeBazaar) {
        auto& object = Platform::SceneObject::Create("IapManager");
        auto& client = object.AddComponent<IapManager>();
        Platform::DontDestroyOnLoad(object);
        return &client;
    }
    auto& object = Platform::SceneObject::Create("MyketBillingClient");
    auto& client = object.AddComponent<MyketBillingClient>();
    Platform::DontDestroyOnLoad(object);
    return &client;
}

}  // namespace Quillmoor::Payment
