// The matchmaking round trips against the local server on loopback, with the deployed modules:
//   BM_MatchmakerAddRoundTrip     - a search's `matchmaker_add` until its ticket is back
//                                   (target <= 10 ms)
//   BM_BotFallbackRemovalToJoined - the bot fallback: the ticket's removal, "match3_create", the
//                                   entry and the join, until the match is joined (target <= 200 ms)
// Both are timed by hand around the round trip; placing the ticket and leaving the match are not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "online/network/online_match3_network_client.h"
#include "online/online_statics.h"
#include "online_ui/matchmaking/online_match3_matchmaking_service.h"
#include "platform/app/headless_host.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "support/fake_nakama_server.h"

namespace Quillmoor::OnlineUi {
namespace {

namespace Nk = Platform::Nakama;
using BenchClock = std::chrono::steady_clock;

// Holds one benchmark's whole setup: a local server, a logged-in API client and a connected
// network client, all moved forward by stepping `host`. The hub and the error subscription capture
// `this`, so the object must stay where it was built.
struct MatchmakingBench {
    Platform::HeadlessHost host;
    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Nk::Client> api;
    // The constructor overwrites this session with the one from the login, before the hub's
    // callbacks are set up.
    Nk::Session session = *Nk::Session::Restore(
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1aWQiOiJtZSIsInVzbiI6Im1lIiwiZXhwIjo0MTAyNDQ0ODAwfQ.c2ln", "");
    std::unique_ptr<Online::OnlineMatch3NetworkClient> network;
    std::string lastError;
    Platform::ScopedConnection errors;

    MatchmakingBench() {
        Online::ResetOnlineStatics();
        GlimmarkServer::ServerOptions options;
        options.matchmakerIntervalSec = 1;
        // Every iteration enters a match.
        options.runtimeEnv = {{"online_match3_entries_per_window", "100000"}};
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(std::vector<std::pair<std::string, std::string>>{},
                                                                        options);
        // The modules are loaded before the server starts, so the first request already finds
        // them.
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server->Start();
        api = std::make_shared<Nk::Client>(server->NetOptions());
        auto login = api->AuthenticateDeviceAsync("bench-matchmaking-0001");
        Pump([&] { return login.IsCompleted(); });
        session = login.Result();
        Online::OnlineMatch3Hub hub;
        hub.isConnected = [] { return true; };
        // The callbacks read the members at the time of each call, so they return the current
        // session and client, not copies taken here.
        hub.localUserId = [this] { return session.UserId(); };
        hub.client = [this] { return api; };
        hub.session = [this]() -> std::optional<Nk::Session> { return session; };
        network = std::make_unique<Online::OnlineMatch3NetworkClient>(hub);
        // Keeps the latest error text, which the bot benchmark adds to its skip message.
        errors = network->ConnectionError.Subscribe([this](const std::string& e) { lastError = e; });
        auto connect = network->EnsureSocketConnectedAsync(api, session);
        Pump([&] { return connect.IsCompleted(); });
    }
    // The network client goes first, while the server it talks to still exists. The statics are
    // reset once both are gone.
    ~MatchmakingBench() {
        network.reset();
        server.reset();
        Online::ResetOnlineStatics();
    }

    // Steps the host until `done` holds, or gives up after 10 s of real time and returns false.
    // The condition is tested first, so one that already holds returns without a step.
    bool Pump(const std::function<bool()>& done) {
        const auto end = BenchClock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (BenchClock::now() > end) return false;
            // Host time advances by a fixed 0.005 a round, however long the round really took. The
            // short sleep below yields the processor to other threads, and it is part of any time
            // measured around a wait.
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return true;
    }
    // Returns the ticket, or an empty string when the wait timed out or the request failed.
    std::string PlaceTicket() {
        auto add = network->Socket()->AddMatchmakerAsync(OnlineMatch3MatchmakingService::BuildTicket(2, std::nullopt));
        if (!Pump([&] { return add.IsCompleted(); }) || !add.IsCompletedSuccessfully()) return {};
        return add.Result().ticket;
    }
};

void BM_MatchmakerAddRoundTrip(benchmark::State& state) {
    MatchmakingBench bench;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        const std::string ticket = bench.PlaceTicket();
        state.SetIterationTime(std::chrono::duration<double>(BenchClock::now() - start).count());
        if (ticket.empty()) {
            state.SkipWithError("no ticket");
            break;
        }
        // Taking the ticket back keeps open searches from piling up over the 200 iterations. It
        // runs after the time was recorded, so it does not count.
        auto remove = bench.network->Socket()->RemoveMatchmakerAsync(ticket);
        bench.Pump([&] { return remove.IsCompleted(); });
    }
}
// With manual time, only what SetIterationTime receives is reported. The fixed count stops the
// library from choosing its own number of round trips.
BENCHMARK(BM_MatchmakerAddRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_BotFallbackRemovalToJoined(benchmark::State& state) {
    MatchmakingBench bench;
    for (auto _ : state) {
        const std::string ticket = bench.PlaceTicket();
        // The clock starts with the ticket already placed, so the span covers its removal and the
        // creation and joining of the match.
        const auto start = BenchClock::now();
        auto remove = bench.network->Socket()->RemoveMatchmakerAsync(ticket);
        bench.Pump([&] { return remove.IsCompleted(); });
        auto create = bench.network->CreateMatchWithBotsAsync(bench.api, bench.session, 2, true);
        const bool done = bench.Pump([&] { return create.IsCompleted(); });
        state.SetIterationTime(std::chrono::duration<double>(BenchClock::now() - start).count());
        // The order matters: Result() is read only after the task is known to have completed
        // successfully. A timeout, a failed task and a false result all end the run.
        if (!done || !create.IsCompletedSuccessfully() || !create.Result()) {
            state.SkipWithError(("the bot match was not joined: " + bench.lastError).c_str());
            break;
        }
        // Leaving, and waiting for it, lets the next iteration start outside a match. This too
        // comes after the time was recorded.
        auto leave = bench.network->LeaveCurrentMatchIfAnyAsync();
        bench.Pump([&] { return leave.IsCompleted(); });
    }
}
BENCHMARK(BM_BotFallbackRemovalToJoined)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace Quillmoor::OnlineUi

BENCHMARK_MAIN();
