/*
 * Connects the economy services to the profile the game holds, and builds the JSON and the delayed
 * printouts that describe them. SetUpEconomy gives the services lookups that find the active
 * profile at call time. RememberEconomyContext keeps a separate weak reference for
 * DescribeEnergyAndMarket, so it has to run first for the energy values to appear. A printout
 * comes by one of two routes: a scene component that waits frame by frame for the wallet sync, or
 * a coroutine that waits for the shop catalogue. Both go on to print when the wait ends in
 * failure, and can then quit the engine.
 */
#include "main/economy_wiring.h"

#include "online/economy/online_match3_economy_constants.h"

#include "core/logging/game_log.h"
#include "core/networking/economy_hub.h"
#include "economy/currency_name.h"
#include "economy/economy_service.h"
#include "economy/energy/energy_module.h"
#include "economy/energy/energy_purchase_reward.h"
#include "economy/payment/billing_client_provider.h"
#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_remote_loader.h"
#include "main/dev/ads_demo.h"
#include "economy/store/store_configuration.h"
#include "economy/wallet.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/time.h"
#include "server/hub/nakama_controller.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <memory>

namespace Quillmoor::Main {

// The match is exact and case-sensitive, so "Bazaar" leaves the configured market in place.
void ApplyMarketFlag(const std::string& value) {
    if (value == "bazaar") Store::StoreConfiguration::SetActiveMarketOverride(Store::StoreMarketType::CafeBazaar);
    if (value == "myket") Store::StoreConfiguration::SetActiveMarketOverride(Store::StoreMarketType::Myket);
}

void SetUpEconomy(Core::DI::IContext& context) {
    // The module and the client are scene objects: nothing to set up without a running scene tree.
    if (!Platform::SceneTree::Current()) return;
    // A repeated call finds the registered module and skips this block, so the energy state is not
    // initialised twice. The steps after it run again and simply install fresh lookups.
    if (!context.Get<Economy::EnergyModule>()) {
        auto energy = context.Register<Economy::EnergyModule>();
        if (energy) {
            // Init comes first, so the purchase reward is handed a module that already has its
            // tuning.
            energy->Init(Profile::GameData::Load());
            Payment::IapServiceRegistry::SetEnergyRewards(std::make_shared<HomeDesign::Payment::EnergyPurchaseReward>(energy));
        }
    }
    Payment::BillingClientProvider::EnsureClient();
    // The coin balance writes into the wallet of the profile the game holds.
    std::weak_ptr<Profile::ProfileModule> profiles = context.Get<Profile::ProfileModule>();
    // The profile is looked up on every call instead of being captured, so a change of active
    // profile is followed. The weak pointer keeps this static source from extending the module's
    // life.
    Economy::EconomyService::SetProfileWalletSource([profiles]() -> std::shared_ptr<Economy::Wallet> {
        auto module = profiles.lock();
        auto profile = module ? module->GetLatestActiveProfile() : nullptr;
        return profile ? profile->Wallet : nullptr;
    });
    // The online economy mirrors server balances into the same profile.
    Online::OnlineMatch3EconomyConstants::Profile() = [profiles]() -> std::shared_ptr<Profile::PlayerProfileV3> {
        auto module = profiles.lock();
        return module ? module->GetLatestActiveProfile() : nullptr;
    };
}

namespace {
// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files. Before it is filled, or after the module has gone, lock() gives null.
std::weak_ptr<Profile::ProfileModule>& RememberedProfiles() {
    static std::weak_ptr<Profile::ProfileModule> profiles;
    return profiles;
}
}  // namespace

void RememberEconomyContext(Core::DI::IContext& context) { RememberedProfiles() = context.Get<Profile::ProfileModule>(); }

nlohmann::ordered_json DescribeEnergyAndMarket() {
    nlohmann::ordered_json out;
    auto profiles = RememberedProfiles().lock();
    auto profile = profiles ? profiles->GetLatestActiveProfile() : nullptr;
    // The amounts come from the wallet and the times from the state, so both must exist or the
    // whole member is null.
    if (profile && profile->Wallet && profile->State) {
        out["energy"] = {{"amount", profile->Wallet->GetAmount(Economy::CurrencyName::Energy)},
                         {"capacity", profile->Wallet->GetCapacity(Economy::CurrencyName::Energy)},
                         {"collectStart", profile->State->EnergyCollectStartTime.ToIsoString()},
                         {"infiniteEnd", profile->State->InfiniteEnergyEndTime.ToIsoString()}};
    } else {
        out["energy"] = nullptr;
    }
    const std::string client = Payment::BillingClientProvider::ExistingClientName();
    out["market"] = {{"active", Store::ToString(Payment::BillingClientProvider::GetActiveMarket())},
                     {"client", client.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(client)}};
    // The client's readiness and its last error (their texts show tokens only as their tails).
    auto* live = Payment::BillingClientProvider::FindExisting();
    std::optional<std::string> lastError;
    // A dynamic_cast of a null pointer gives null, so without a client both tests fail and
    // lastError stays empty. A client of another type also leaves it empty.
    if (auto* myket = dynamic_cast<Payment::MyketBillingClient*>(live)) lastError = myket->LastError();
    if (auto* bazaar = dynamic_cast<Payment::IapManager*>(live)) lastError = bazaar->LastConnectError();
    out["market"]["ready"] = live ? nlohmann::ordered_json(live->IsReady()) : nlohmann::ordered_json(nullptr);
    out["market"]["lastError"] = lastError ? nlohmann::ordered_json(*lastError) : nlohmann::ordered_json(nullptr);

    using Payment::ShopRemoteLoader;
    const bool remote = ShopRemoteLoader::State() == Payment::ShopRemoteLoadState::LoadedSuccessfully;
    // The result is taken from the loader only after a successful load. In any other state the
    // built-in catalogue is counted and LoadAsync is not called from here.
    auto shop = remote ? ShopRemoteLoader::LoadAsync().Result() : Payment::ShopCatalog::LoadDefault();
    out["catalogue"] = {{"source", remote ? "remote" : "built-in"},
                        {"version", remote ? nlohmann::ordered_json(ShopRemoteLoader::CachedVersion()) : nlohmann::ordered_json(nullptr)},
                        {"LastFailureReason", ShopRemoteLoader::LastFailureReason()},
                        {"normalProducts", shop ? shop->NormalProducts.size() : 0},
                        {"packageProducts", shop ? shop->PackageProducts.size() : 0},
                        {"offers", shop ? shop->ShopOfferDatas.size() : 0}};
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const auto& r : Payment::PurchaseRecordStore::GetAll()) {
        // The size check keeps the unsigned subtraction from wrapping round on a short token. For
        // example, "abc123xyz" has nine characters, so substr(5) gives "3xyz".
        const std::string tail = r.Token.size() > 4 ? r.Token.substr(r.Token.size() - 4) : r.Token;
        records.push_back({{"sku", r.Sku}, {"state", static_cast<int>(r.State)}, {"token", "…" + tail}});
    }
    out["purchaseRecords"] = records;
    return out;
}

namespace {

// Waits across frames for an optional wallet sync, then prints once. Its public fields must be
// filled in before the first Update, which is where the wait begins.
class EconomyPrintout : public Platform::Component {
public:
    std::function<void()> print;
    bool quitAfter = false;
    double limitSeconds = 25;

protected:
    void Update() override {
        if (done_) return;
        if (!started_) {
            started_ = true;
            startedAt_ = Platform::Time::realtimeSinceStartup();
            auto* hub = Networking::EconomyHubAccess::Find();
            // With no hub or a closed cloud gate sync_ stays empty, and the printout happens in
            // this same frame.
            if (hub && hub->ShouldAttemptNakamaCloud()) sync_ = Economy::EconomyService::JoinWalletSyncAsync();
        }
        // With the default limit, a sync begun at 100 s is waited for until 125 s. The sync's own
        // result is not looked at, so a failed one prints as well.
        if (sync_ && !sync_->IsCompleted() && Platform::Time::realtimeSinceStartup() - startedAt_ < limitSeconds) return;
        // Set before printing, because the object lives on and Update would otherwise print again
        // on the next frame.
        done_ = true;
        if (print) print();
        if (quitAfter) Platform::Engine::Require().Quit();
    }

private:
    bool started_ = false, done_ = false;
    double startedAt_ = 0;
    std::optional<Platform::Task<bool>> sync_;
};

}  // namespace

nlohmann::ordered_json DescribeCoins() {
    nlohmann::ordered_json out;
    if (auto wallet = Economy::EconomyService::ResolveWallet(nullptr)) {
        nlohmann::ordered_json amounts = nlohmann::ordered_json::object();
        for (int i = 0; i < Economy::CurrencyCount; ++i) {
            const auto currency = Economy::CurrencyAt(i);
            // The amounts are keyed by currency name, so a reader of the output does not depend on
            // the order of the currencies.
            amounts[Economy::CurrencyNameText(currency)] = wallet->GetAmount(currency);
        }
        out["wallet"] = amounts;
    } else {
        out["wallet"] = nullptr;
    }
    out["coinLastKnown"] = {{"seq", Economy::EconomyService::LastKnownCoinSeq()},
                            {"balance", Economy::EconomyService::LastKnownCoinBalance()}};
    out["needsCloudSync"] = Economy::EconomyService::GetNeedsCloudSync();
    return out;
}

void AddEconomyPrintout(std::function<void()> print, bool quitAfter, double limitSeconds) {
    Platform::SceneObject& object = Platform::SceneObject::Create("EconomyPrintout");
    // The wait can span a change of scene, which would otherwise destroy the object before it
    // prints.
    Platform::DontDestroyOnLoad(object);
    auto& printout = object.AddComponent<EconomyPrintout>();
    printout.print = std::move(print);
    printout.quitAfter = quitAfter;
    printout.limitSeconds = limitSeconds;
}

namespace {

// The stream is passed as a pointer that the coroutine keeps while it is suspended, so the stream
// must outlive the load. An exception from the load is swallowed so that the printout still
// appears.
Platform::Task<void> PrintAfterLoad(std::ostream* out, bool quit) {
    try {
        auto load = Payment::ShopRemoteLoader::LoadAsync();
        co_await load;
    } catch (const std::exception&) {
    }
    PrintEconomy(*out);
    if (quit) Platform::Engine::Require().Quit();
}
}  // namespace

// May return before anything is printed, since the coroutine resumes when the load completes.
void PrintEconomyWhenCatalogueLoaded(std::ostream& out, bool quit) { PrintAfterLoad(&out, quit); }

}  // namespace Quillmoor::Main
