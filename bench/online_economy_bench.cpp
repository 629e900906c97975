// The online entry fee:
//   BM_PayEntryInCore        - a paid "online_match3_pay_entry" run by the local server's core
//                              without sockets, storage and wallet writes included (target <= 2 ms)
//   BM_PayEntryOverLoopback  - the same call from the client over loopback HTTP (target <= 10 ms)
//   BM_ApplyWalletFromRpc    - mirroring a paid reply into the wallet (target <= 50 µs)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "online/economy/online_match3_entry_fee.h"
#include "online/online_statics.h"
#include "platform/app/headless_host.h"
#include "platform/nakama/client.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "support/fake_nakama_server.h"

namespace Quillmoor::Online {
namespace {

namespace Nk = Platform::Nakama;
namespace G = GlimmarkServer;

// Both entry benches pay thousands of times at most from a single account, so the per-window
// setting is put far above their 2000 and 300 iterations.
G::ServerOptions Options() {
    G::ServerOptions o;
    o.runtimeEnv["online_match3_entries_per_window"] = "100000000";
    return o;
}

// Building it loads the runtime and writes the entry price but opens no port: the in-core bench
// calls Core() directly, and only the loopback bench calls Start().
struct Bench {
    Quillmoor::Testing::FakeNakamaServer server{{}, Options()};
    Bench() {
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        G::StorageWrite w;
        w.collection = "online_match3";
        w.key = "rewards";
        w.userId = "00000000-0000-0000-0000-000000000000";
        // A price of one coin and one gem against the billion of each that Fund grants: 2000 paid
        // entries take 2000 of each, so the balance never decides the outcome.
        w.value = {{"entryCoinCost", 1}, {"entryGemCost", 1}};
        w.permissionRead = 2;
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    // The fee draws on two places: coins sit in the server's wallet, gems in the stored profile.
    // Both are keyed by the user id, so the account has to exist first; the benches seed it or log
    // in before calling this.
    void Fund(const std::string& user) {
        server.Core().Data().UpdateWallet(user, {{"coins", 1000000000}, {"coin_seq", 1}});
        G::StorageWrite w;
        w.collection = "PlayerData";
        w.key = "json_profile_v3";
        w.userId = user;
        // The doubled braces matter: nlohmann turns a list of string-led pairs into an object, so
        // this becomes Wallet._currencies.Gem.Amount. With a brace pair missing, a level could
        // turn into an array.
        w.value = {{"Wallet", {{"_currencies", {{"Gem", {{"Amount", 1000000000}}}}}}}};
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
};

// Match "m7" and user "u1" give the settlement id "m7:u1:entry". The callers count the match up,
// so no iteration repeats an earlier settlement. The gem limit of 5 stays above the price of 1.
std::string PayBody(const std::string& match, const std::string& user) {
    return nlohmann::json{{"settlementId", match + ":" + user + ":entry"}, {"matchId", match}, {"maxGemCost", 5}}.dump();
}

void BM_PayEntryInCore(benchmark::State& state) {
    Bench bench;
    const std::string user = "b0000000-0000-4000-8000-000000000001";
    bench.server.Core().SeedAccount("bench-economy-core", user);
    bench.Fund(user);
    G::RpcContext context;
    context.userId = user;
    int n = 0;
    for (auto _ : state) {
        const auto out = bench.server.Core().CallRpc("online_match3_pay_entry", context, PayBody("m" + std::to_string(++n), user));
        // The search wants the compact form without a space after the colon. SkipWithError does
        // not leave the loop by itself, hence the break.
        if (out.failure || out.payload.find("\"success\":true") == std::string::npos) {
            state.SkipWithError(out.payload.c_str());
            break;
        }
    }
}
BENCHMARK(BM_PayEntryInCore)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_PayEntryOverLoopback(benchmark::State& state) {
    Platform::HeadlessHost host;
    Bench bench;
    bench.server.Start();
    auto api = std::make_shared<Nk::Client>(bench.server.NetOptions());
    // Runs the host in small steps until the condition holds. The limit is ten seconds of wall
    // clock, whatever time the steps hand to the host, and false means it ran out.
    auto pump = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    };
    auto login = api->AuthenticateDeviceAsync("bench-economy-loopback");
    pump([&] { return login.IsCompleted(); });
    const Nk::Session session = login.Result();
    // The server picks the user id at login, so funding has to wait for the session.
    bench.Fund(session.UserId());
    int n = 0;
    for (auto _ : state) {
        auto call = api->RpcAsync(session, "online_match3_pay_entry", PayBody("m" + std::to_string(++n), session.UserId()));
        // The order of the tests counts: Result() is read only once the call is known to have
        // completed successfully.
        if (!pump([&] { return call.IsCompleted(); }) || !call.IsCompletedSuccessfully() ||
            call.Result().payload.find("\"success\":true") == std::string::npos) {
            state.SkipWithError("the call failed");
            break;
        }
    }
}
// The waiting thread sleeps between steps, which CPU time would leave out, so real time is used.
BENCHMARK(BM_PayEntryOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

void BM_ApplyWalletFromRpc(benchmark::State& state) {
    ResetOnlineStatics();
    // Preferences held in memory keep the bench away from saved ones on disk.
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    auto wallet = std::make_shared<Economy::Wallet>();
    wallet->RepairAfterJsonLoad();
    wallet->Earn(Economy::CurrencyName::Gem, 1000000, "bench");
    Economy::EconomyService::SetProfileWalletSource([wallet] { return wallet; });
    std::int64_t seq = 1;
    int gems = 1000000;
    for (auto _ : state) {
        // Braced lists are evaluated left to right, so the revision sees the raised sequence: the
        // first reply carries coinSeq 2, gemBalance 999999 and revision 2, for settlement
        // "m2:u:entry". Building this JSON is part of the measured time.
        Json reply = {{"success", true},   {"coinDelta", -1},          {"gemDelta", -1},           {"coinBalance", 5000},
                      {"coinSeq", ++seq},  {"gemBalance", --gems},     {"onlineEntryRevision", seq}};
        OnlineMatch3EntryFee::ApplyWalletFromRpc(reply, "m" + std::to_string(seq) + ":u:entry", "u");
    }
    // The source lambda shares ownership of the wallet; clearing it keeps static state from
    // holding the wallet after the bench.
    Economy::EconomyService::SetProfileWalletSource(nullptr);
    Economy::EconomyService::ResetForTests();
}
BENCHMARK(BM_ApplyWalletFromRpc)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
