// The match socket against the local server on loopback, running the scripted match at tick
// rate 10:
//   BM_RequestStateRoundTrip  - a "request_state" sent until its "state_sync" is delivered: one
//                               tick plus the network (target <= 110 ms)
//   BM_CreateMatchRpc         - one "match3_create" call over HTTP (target <= 5 ms)
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "online/network/online_match3_network_client.h"
#include "online/online_match3_command_sender.h"
#include "online/online_statics.h"
#include "platform/app/headless_host.h"
#include "platform/nakama/client.h"
#include "support/fake_nakama_server.h"

namespace Quillmoor::Online {
namespace {

namespace Nk = Platform::Nakama;

// Reads the two Lua scripts into name and text pairs, the form the server's constructor takes them
// in.
std::vector<std::pair<std::string, std::string>> Modules() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name : {"online_match3_script.lua", "online_match3_script_api.lua"}) {
        std::ifstream in(std::string(ONLINE_TEST_MODULES) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        out.emplace_back(name, text.str());
    }
    return out;
}

// A logged-in client beside its own server, built anew by each benchmark before its timed loop.
// Members are destroyed in reverse order, so the client and the server go before the host.
struct Bench {
    Platform::HeadlessHost host;
    Quillmoor::Testing::FakeNakamaServer server{Modules()};
    std::shared_ptr<Nk::Client> api;
    Nk::Session session = *Nk::Session::Restore("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1aWQiOiJtZSIsInVzbiI6Im1lIiwiZXhwIjo0MTAyNDQ0ODAwfQ.c2ln", "");  // replaced by the login

    Bench() {
        // Online statics outlive a benchmark, so they are reset here and again in the destructor;
        // neither run sees the other's state.
        ResetOnlineStatics();
        server.Start();
        api = std::make_shared<Nk::Client>(server.NetOptions());
        auto login = api->AuthenticateDeviceAsync("bench-device-00001");
        Pump([&] { return login.IsCompleted(); });
        session = login.Result();
    }
    ~Bench() { ResetOnlineStatics(); }

    // Steps the host until `done` holds, or gives false after 10 s of wall time. The condition is
    // tested first, so work already complete costs no step. The 50 µs sleep yields the processor
    // yet stays small beside a 5 ms target.
    bool Pump(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }

    // The callbacks read this object's session and client when called, so the Bench must outlive
    // whatever holds the hub.
    OnlineMatch3Hub Hub() {
        OnlineMatch3Hub hub;
        hub.isConnected = [] { return true; };
        hub.localUserId = [this] { return session.UserId(); };
        hub.client = [this] { return api; };
        hub.session = [this]() -> std::optional<Nk::Session> { return session; };
        return hub;
    }
};

void BM_RequestStateRoundTrip(benchmark::State& state) {
    Bench bench;
    OnlineMatch3NetworkClient client(bench.Hub());
    int syncs = 0;
    auto sub = client.ServerEventReceived.Subscribe([&](const Json& e) {
        if (e.value("type", "") == "state_sync") ++syncs;
    });
    auto created = client.ConnectAndCreateMatchAsync(bench.api, bench.session);
    // The result is read only once the task has completed: a timeout ends the test before
    // `Result()`.
    if (!bench.Pump([&] { return created.IsCompleted(); }) || !created.Result()) {
        state.SkipWithError("no match");
        return;
    }
    OnlineMatch3CommandSender sender;
    for (auto _ : state) {
        // Counted before the request goes out, so the answer can't be missed: with 3 syncs seen,
        // the wait ends at the fourth.
        const int before = syncs;
        auto sent = client.RequestStateAsync(sender);
        if (!bench.Pump([&] { return syncs > before; })) {
            state.SkipWithError("no answer");
            break;
        }
    }
    // Leaving takes host steps too, so it is pumped; it stands after the loop and is not timed.
    auto bye = client.DisconnectAsync();
    bench.Pump([&] { return bye.IsCompleted(); });
}
// Real time, because the wait is mostly sleep that processor time would leave out. At ten ticks a
// second, 30 rounds take about 3 s.
BENCHMARK(BM_RequestStateRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_CreateMatchRpc(benchmark::State& state) {
    Bench bench;
    const std::string body = R"({"playerCount":2,"fillBots":false,"targetScore":1500})";
    for (auto _ : state) {
        auto call = bench.api->RpcAsync(bench.session, "match3_create", body);
        // A failed call also counts as completed, hence the second test for success.
        if (!bench.Pump([&] { return call.IsCompleted(); }) || !call.IsCompletedSuccessfully()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
}
BENCHMARK(BM_CreateMatchRpc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
