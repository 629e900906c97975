/*
 * Works out which app store the game runs with and opens that store's page for a package through a
 * device intent. Like resolves the market, then the Bazaar or Myket method picks the link, store
 * package and action, and both end in LikeIntent. A billing client found in the scene outranks the
 * configured market. When no market can be resolved, the reason is logged and Like returns false.
 */
#include "server/shop/store_intents.h"

#include "core/logging/log.h"
#include "economy/payment/iap_manager.h"
#include "economy/payment/myket_billing_client.h"
#include "economy/store/store_configuration.h"
#include "platform/device/device_intents.h"
#include "platform/scene/scene_object.h"

namespace {
constexpr std::string_view Channel = "StoreIntents";
using Quillmoor::Logger::Log;
using Quillmoor::Store::StoreMarketType;
}  // namespace

bool StoreIntents::TryDetectRuntimeMarket(std::optional<StoreMarketType>& market, std::string& error) {
    market.reset();
    error.clear();
    auto* myket = Quillmoor::Platform::SceneObject::FindObjectOfType<Quillmoor::Payment::MyketBillingClient>();
    auto* bazaar = Quillmoor::Platform::SceneObject::FindObjectOfType<Quillmoor::Payment::IapManager>();
    // Two clients give no single answer. This fails even when the configuration names a market,
    // because the resolver returns before reading it.
    if (myket && bazaar) {
        error = "Both MyketBillingClient and IapManager are present. Cannot resolve store market for Rate Us.";
        return false;
    }
    if (myket) market = StoreMarketType::Myket;
    if (bazaar) market = StoreMarketType::CafeBazaar;
    // Finding no client is not an error: the result is true with market empty, and the resolver
    // then turns to the configuration.
    return true;
}

bool StoreIntents::TryResolveMarketForStoreIntent(StoreMarketType& market, std::string& error) {
    std::optional<StoreMarketType> runtime;
    if (!TryDetectRuntimeMarket(runtime, error)) return false;
    std::optional<StoreMarketType> configured;
    if (auto config = Quillmoor::Store::StoreConfiguration::LoadAsset()) configured = config->ActiveMarket;
    if (runtime) {
        market = *runtime;
        // A mismatch is only logged. With CafeBazaar configured and a Myket client in the scene,
        // market is Myket and the call succeeds.
        if (configured && *configured != *runtime) {
            const std::string detected = Quillmoor::Store::ToString(*runtime);
            Log::Warn(Channel, "[StoreIntents] Market mismatch: configured=" + Quillmoor::Store::ToString(*configured) +
                                   " runtime=" + detected + ". " + "Using runtime market=" + detected + ".");
        }
        return true;
    }
    if (configured) {
        market = *configured;
        return true;
    }
    // market is left untouched on failure, so callers must test the result before using it.
    error = "Unable to resolve active store market. StoreConfiguration is unavailable and no billing client was found.";
    return false;
}

std::string StoreIntents::GetRateUsIntentUri(StoreMarketType market, const std::string& packageIdentifier) {
    switch (market) {
        case StoreMarketType::CafeBazaar: return "bazaar://details?id=" + packageIdentifier;
        case StoreMarketType::Myket: return "myket://comment?id=" + packageIdentifier;
    }
    // Reached only for a value outside the two named markets; the link is then empty.
    return {};
}

bool StoreIntents::Like(const std::string& packageIdentifier) {
    StoreMarketType market{};
    std::string error;
    if (!TryResolveMarketForStoreIntent(market, error)) {
        Log::Error(Channel, "[RateUs] " + error + " Rate Us store intent was not opened.");
        return false;
    }
    switch (market) {
        case StoreMarketType::CafeBazaar: return BazaarLikeIntent(packageIdentifier);
        case StoreMarketType::Myket: return MyketLikeIntent(packageIdentifier);
    }
    // Both cases return, so only a market value the switch does not name gets here. It is logged
    // by its number.
    Log::Error(Channel, "[RateUs] Unsupported store market '" + std::to_string(static_cast<int>(market)) +
                            "'. Rate Us store intent was not opened.");
    return false;
}

bool StoreIntents::BazaarLikeIntent(const std::string& packageIdentifier) {
    // The rating request and OpenAPP use the same Bazaar link; the edit action here, against the
    // view action there, is what tells them apart.
    return LikeIntent(GetRateUsIntentUri(StoreMarketType::CafeBazaar, packageIdentifier), BazaarPackage,
                      EAction::ACTION_EDIT);
}

bool StoreIntents::MyketLikeIntent(const std::string& packageIdentifier) {
    // For Myket the link itself asks for the comment page, so the view action is enough.
    return LikeIntent(GetRateUsIntentUri(StoreMarketType::Myket, packageIdentifier), MyketPackage,
                      EAction::ACTION_VIEW);
}

bool StoreIntents::LikeIntent(const std::string& link, const std::string& marketPackage, EAction action) {
    // The result of StartIntent is passed back unchanged, and no error is logged here when it is
    // false.
    return Quillmoor::Platform::Intents::Current().StartIntent({GetIntentAction(action), link, marketPackage});
}

std::string StoreIntents::GetIntentAction(EAction action) {
    // Anything other than ACTION_VIEW maps to edit, so a further EAction value would need its own
    // branch.
    return action == EAction::ACTION_VIEW ? IntentActionView : IntentActionEdit;
}

bool StoreIntents::OpenAPP(const std::string& packageIdentifier) {
    // Goes straight to Bazaar without resolving the market, so neither the scene's billing client
    // nor the configuration affects it.
    return LikeIntent("bazaar://details?id=" + packageIdentifier, BazaarPackage, EAction::ACTION_VIEW);
}

bool StoreIntents::SkipInEditor(const std::string& methodName) const {
    (void)methodName;
    return false;
}
