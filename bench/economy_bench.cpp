// The cloud wallet reconcile on SQLite preferences in a temporary folder (12 currencies and 4
// fields, each baseline write flushed), target under 16 ms on the main thread; and the reading of
// a typical economy reply, target well under 50 us.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "economy/cloud/cloud_wallet_reconcile.h"
#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"

namespace {

using namespace Quillmoor;

// Times two separate economy steps: merging a cloud profile into a local one, and parsing one
// fixed reply string. BenchProfile and BenchState give ReconcileFromCloud the profile shape it
// works on, a wallet, a state and two sets of named fields. The reconcile run points the
// process-wide PlayerPrefs at a database in a temporary folder before it resets the economy
// service, and resets both at the end so that nothing carries over into the parsing run.
struct BenchState {
    Platform::DateTime EnergyCollectStartTime;
};
struct BenchProfile {
    std::shared_ptr<Economy::Wallet> Wallet = std::make_shared<Economy::Wallet>();
    std::shared_ptr<BenchState> State = std::make_shared<BenchState>();
    // Both field sets start present but empty, because the benchmark writes through them with
    // operator* right after construction.
    Economy::CloudWalletReconcile::StringFields StringVariables = std::map<std::string, std::optional<std::string>>{};
    Economy::CloudWalletReconcile::IntFields IntVariables = std::map<std::string, std::int32_t>{};
    BenchProfile() { Wallet->RepairAfterJsonLoad(); }
};

void BM_ReconcileFromCloudOnSqlite(benchmark::State& state) {
    TestSupport::TempDir dir("economy-bench");
    Platform::PlayerPrefs::Use(std::make_shared<Platform::Preferences>(dir / "prefs.sqlite"));
    Economy::EconomyService::ResetForTests();
    Economy::EconomyService::ResetScopeForNewUser("b0000000-0000-4000-8000-000000000001");
    BenchProfile local, cloud;
    (*local.StringVariables)["PlayerDisplayName"] = "Ali";
    (*cloud.StringVariables)["PlayerDisplayName"] = "Reza";
    std::uint32_t round = 0;
    for (auto _ : state) {
        ++round;
        // Each pass puts a new number in the listed currencies, 1 in the first pass and 2 in the
        // second, so the cloud wallet differs from what the previous pass merged.
        for (auto currency : Economy::CloudWalletReconcile::NonCoinCurrencies) cloud.Wallet->SetValue(currency, round);
        (*cloud.IntVariables)["PlayerAge"] = static_cast<std::int32_t>(round % 100);
        benchmark::DoNotOptimize(Economy::CloudWalletReconcile::ReconcileFromCloud(&local, &cloud, &local));
    }
    Economy::EconomyService::ResetForTests();
    Platform::PlayerPrefs::ResetForTests();
}
BENCHMARK(BM_ReconcileFromCloudOnSqlite)->Unit(benchmark::kMillisecond);

void BM_ParseResponse(benchmark::State& state) {
    const std::string reply =
        R"({"success":true,"coinBalance":1250,"coinSeq":42,"messageId":"0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f","applied":-5,"stale":false})";
    for (auto _ : state) benchmark::DoNotOptimize(Economy::EconomyService::ParseResponse(reply));
}
BENCHMARK(BM_ParseResponse)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
