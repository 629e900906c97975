#pragma once
// The shop demo's game-server side ("--demo-shop --server URL"): the hub, the data sender as the
// profile's cloud bridge and the launch mode that makes the run online, the server's catalogue
// for the shop window, and for a headless run the server's view of the coins at the end.
//   ShopDemoServer::Wire(options, env) - sets all of it up and points the profile at the bridge
//   UseWalletOf(profiles)              - the coin sync's wallet, before the profile loads
//   BeginCatalogueLoad / CatalogueReady / Catalogue - the remote catalogue (null: built-in)
//   Settled(coins)  - once a frame at the end: asks "economy_get_wallet" until the server reports
//                     `coins()` with no cloud sync running, or a time limit passed
//   Describe()      - {"userId","coinBalance","coinSeq","success","catalogue":{...}}

#include "economy/economy_rpc_result.h"
#include "economy/shop/shop_data.h"
#include "main/command_line.h"
#include "platform/tasks/task.h"
#include "profile/profile_module.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Quillmoor::Main {

class ShopDemoServer {
public:
    static constexpr double SettleLimitSeconds = 25;

    static bool Wanted(const CommandLineOptions& options) { return !options.server.empty(); }
    static std::unique_ptr<ShopDemoServer> Wire(const CommandLineOptions& options, Profile::ProfileEnvironment& env);

    // The login's coin sync writes into this module's wallet.
    static void UseWalletOf(const std::shared_ptr<Profile::ProfileModule>& profiles);
    void BeginCatalogueLoad();
    bool CatalogueReady() const;
    std::shared_ptr<const Payment::ShopData> Catalogue() const;

    bool Settled(const std::function<std::uint32_t()>& coins);
    nlohmann::ordered_json Describe() const;

private:
    std::optional<Platform::Task<std::shared_ptr<const Payment::ShopData>>> _catalogue;
    std::optional<Platform::Task<Economy::EconomyRpcResult>> _read;
    std::optional<Economy::EconomyRpcResult> _last;
    double _settleStart = -1, _nextRead = 0;
};

}  // namespace Quillmoor::Main
