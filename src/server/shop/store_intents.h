#pragma once
// StoreIntents: the rate-us link opens the review page of the market the game was installed from,
// inside that market's own app. The billing client present at run time decides the market over
// the store configuration; two clients at once is an error. Without Android intents (the desktop)
// no intent starts and Like answers false, which the rate-us window handles as a failure.

#include <optional>
#include <string>

#include "economy/store/store_types.h"

class StoreIntents {
public:
    enum class EAction { ACTION_EDIT = 0, ACTION_VIEW = 1 };
    using StoreMarketType = Quillmoor::Store::StoreMarketType;

    static constexpr const char* IntentActionEdit = "android.intent.action.EDIT";
    static constexpr const char* IntentActionView = "android.intent.action.VIEW";
    static constexpr const char* BazaarPackage = "com.farsitel.bazaar";
    static constexpr const char* MyketPackage = "ir.mservices.market";

    // True when the review page's intent was started.
    bool Like(const std::string& packageIdentifier);
    static bool TryResolveMarketForStoreIntent(StoreMarketType& market, std::string& error);
    static std::string GetRateUsIntentUri(StoreMarketType market, const std::string& packageIdentifier);
    static bool TryDetectRuntimeMarket(std::optional<StoreMarketType>& market, std::string& error);
    bool BazaarLikeIntent(const std::string& packageIdentifier);
    bool MyketLikeIntent(const std::string& packageIdentifier);
    bool LikeIntent(const std::string& link, const std::string& marketPackage, EAction action);
    static std::string GetIntentAction(EAction action);
    bool OpenAPP(const std::string& packageIdentifier);
    bool SkipInEditor(const std::string& methodName) const;
};
