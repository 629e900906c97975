/*
 * Connects a demo run to a game server and later reports what that server says about the coins and
 * the catalogue. Wire prepares the shared services and returns the object holding the run's own
 * state: the catalogue task, the wallet read in flight and the last finished read. Settled is
 * polled and drives the wallet reads one at a time, and Describe turns the last of them into JSON.
 * Catalogue and Describe also consult the shop loader's static state, so they depend on more than
 * the members here.
 */
#include "main/dev/shop_demo_server.h"

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "economy/economy_service.h"
#include "economy/shop/shop_remote_loader.h"
#include "main/startup_wiring.h"
#include "platform/prefs/player_prefs.h"
#include "economy/wallet.h"
#include "profile/player_profile.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/hub/nakama_controller.h"
#include "server/cloud/server_data_sender.h"

#include <exception>
#include <string>

namespace Quillmoor::Main {

using Payment::ShopRemoteLoader;
using Payment::ShopRemoteLoadState;

std::unique_ptr<ShopDemoServer> ShopDemoServer::Wire(const CommandLineOptions& options, Profile::ProfileEnvironment& env) {
    // The session, the coin baselines and the purchase records outlive the run, as in the game.
    try {
        // A failure to open the preferences is logged and the wiring goes on, so the demo still
        // starts.
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::OpenInDataFolder()));
    } catch (const std::exception& e) {
        Tolme::Logging::GameLog::Error(Tolme::Logging::LogCategory::SaveSystem, "ShopDemo",
                                       std::string("preferences not opened: ") + e.what());
    }
    WireGameServer(options);
    // An existing sender is reused. The check comes before SharedBridge is asked, so a sender
    // component has been set up by then.
    if (!Server::ServerDataSender::Instance())
        Platform::SceneObject::Create("ServerDataSender").AddComponent<Server::ServerDataSender>();
    env.cloudBridge = Server::ServerDataSender::SharedBridge();
    // The stored launch mode makes the hub, whose start-up connect then runs on its own.
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
    return std::make_unique<ShopDemoServer>();
}

void ShopDemoServer::UseWalletOf(const std::shared_ptr<Profile::ProfileModule>& profiles) {
    // The source is stored statically, so it holds the module weakly and does not keep it alive.
    // Once the module is gone the lookup yields null.
    std::weak_ptr<Profile::ProfileModule> weak = profiles;
    Economy::EconomyService::SetProfileWalletSource([weak]() -> std::shared_ptr<Economy::Wallet> {
        auto module = weak.lock();
        auto profile = module ? module->GetLatestActiveProfile() : nullptr;
        return profile ? profile->Wallet : nullptr;
    });
}

void ShopDemoServer::BeginCatalogueLoad() {
    // The first task is kept even if it fails, so a later call does not retry the load.
    if (!_catalogue) _catalogue = ShopRemoteLoader::LoadAsync();
}

bool ShopDemoServer::CatalogueReady() const { return _catalogue && _catalogue->IsCompleted(); }

std::shared_ptr<const Payment::ShopData> ShopDemoServer::Catalogue() const {
    // A failed load leaves its reason with the loader; the window then shows the built-in one.
    if (!CatalogueReady() || !_catalogue->IsCompletedSuccessfully() || ShopRemoteLoader::State() != ShopRemoteLoadState::LoadedSuccessfully)
        return nullptr;
    return _catalogue->Result();
}

// Each call either collects a finished read, waits, or starts the next one. The limit is 25 s from
// the first call, but a read still in flight is waited for until 30 s.
bool ShopDemoServer::Settled(const std::function<std::uint32_t()>& coins) {
    const double now = Platform::Time::realtimeSinceStartup();
    if (_settleStart < 0) _settleStart = now;
    if (_read && !_read->IsCompleted()) return now - _settleStart > SettleLimitSeconds + 5;
    if (_read) {
        // A read whose task failed clears the previous answer, so Describe then reports null for
        // the balance.
        _last = _read->IsCompletedSuccessfully() ? std::optional(_read->Result()) : std::nullopt;
        _read.reset();
        auto* sync = Quillmoor::Nakama::CloudSyncCoordinator::Instance();
        const bool syncing = sync && sync->IsSyncing();
        // The balances must agree while no sync runs, because a running sync could still change
        // either side.
        if (_last && _last->Success && _last->CarriesBalance() && _last->CoinBalance == coins() && !syncing) return true;
        _nextRead = now + 0.25;
    }
    // True here means that time ran out, not that the coins matched.
    if (now - _settleStart > SettleLimitSeconds) return true;
    if (now < _nextRead) return false;
    auto read = Economy::EconomyService::CallRpcAsync(std::string(Economy::EconomyConstants::RpcGetWallet), "{}");
    _read = std::move(read);
    return false;
}

nlohmann::ordered_json ShopDemoServer::Describe() const {
    nlohmann::ordered_json out;
    auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    out["userId"] = hub && hub->Session() ? nlohmann::ordered_json(hub->Session()->UserId()) : nlohmann::ordered_json(nullptr);
    out["success"] = _last && _last->Success;
    out["coinBalance"] = _last && _last->CarriesBalance() ? nlohmann::ordered_json(_last->CoinBalance) : nlohmann::ordered_json(nullptr);
    out["coinSeq"] = _last && _last->CarriesBalance() ? nlohmann::ordered_json(_last->CoinSeq) : nlohmann::ordered_json(nullptr);
    if (_last && !_last->Success) out["error"] = _last->ErrorMessage;
    const auto catalogue = Catalogue();
    out["catalogue"] = {{"source", catalogue ? "remote" : "built-in"},
                        {"version", catalogue ? nlohmann::ordered_json(ShopRemoteLoader::CachedVersion()) : nlohmann::ordered_json(nullptr)},
                        {"LastFailureReason", ShopRemoteLoader::LastFailureReason()}};
    return out;
}

}  // namespace Quillmoor::Main
