#pragma once
// Which market this build sells through, and its billing client. A client that already exists
// wins over the store configuration; with neither the choice ends on Myket. Keeps no state.

#include "economy/payment/billing_client.h"
#include "economy/payment/iap_manager.h"
#include "economy/payment/myket_billing_client.h"
#include "economy/store/store_types.h"

#include <optional>
#include <string>

namespace Quillmoor::Payment {

using Store::StoreMarketType;

class BillingClientProvider {
public:
    static constexpr const char* StoreConfigurationPath = "StoreConfiguration";

    static StoreMarketType GetActiveMarket();
    static bool TryResolveActiveMarket(StoreMarketType& market, std::string& error);
    static bool TryDetectRuntimeMarket(std::optional<StoreMarketType>& market, std::string& error);
    static ITolmeBillingClient* FindExisting();
    // Creates the client of the active market on an object that survives scene changes.
    static ITolmeBillingClient* EnsureClient();
    // The component class name of the live client ("MyketBillingClient", "IapManager"), or empty.
    static std::string ExistingClientName();
};

}  // namespace Quillmoor::Payment
