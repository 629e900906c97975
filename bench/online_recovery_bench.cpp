// The online session's watchdogs and recovery:
//   BM_PerFrameChecks     - one frame's checks of a running match (heartbeat, command watchdog,
//                           first snapshot's watch). Target: at most 20 us.
//   BM_DropToRejoinedSync - over loopback on the server's match handler (tick rate 10): from the
//                           server closing this player's sockets to the first "state_sync" of its
//                           rejoin, the first attempt succeeding. Target: at most 1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "online/network/online_match3_network_client.h"
#include "online/online_match3_controller.h"
#include "online/online_statics.h"
#include "platform/app/headless_host.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "platform/scene/scene_object.h"
#include "support/fake_nakama_server.h"
#include "support/online/online_test_support.h"
#include "support/online/recording_match_network_client.h"

namespace Quillmoor::Online {
namespace {

namespace Nk = Platform::Nakama;
using namespace std::chrono_literals;

// The callbacks hold their own copies of the client pointer and the session, so the hub can
// outlive the arguments. `isConnected` answers true even while the match socket is down, so the
// hub never reports the drop itself.
OnlineMatch3Hub HubOf(std::shared_ptr<Nk::Client> api, Nk::Session session) {
    OnlineMatch3Hub hub;
    hub.isConnected = [] { return true; };
    hub.localUserId = [session] { return session.UserId(); };
    hub.client = [api] { return api; };
    hub.session = [session]() -> std::optional<Nk::Session> { return session; };
    return hub;
}

// Uses a recording network client instead of a server, so no socket traffic falls into the timing.
void BM_PerFrameChecks(benchmark::State& state) {
    Platform::HeadlessHost host;
    ResetOnlineStatics();
    auto network = std::make_shared<Testing::RecordingMatchNetworkClient>();
    OnlineMatch3Hub hub;
    hub.isConnected = [] { return true; };
    hub.localUserId = [] { return std::string("me"); };
    auto& controller = Platform::SceneObject::Create("OnlineMatch3Root").AddComponent<OnlineMatch3Controller>(network, hub);
    host.Step(1);
    auto begun = controller.BeginMatchAfterJoin("match-1");
    // The snapshot is delivered before the loop, so the checks run on a match that has received
    // its state.
    controller.OnServerEvent(Testing::Snapshot(1));
    // The checks are called directly and the host is not stepped, which keeps the rest of a frame
    // out of the result.
    for (auto _ : state) controller.RunPerFrameChecks();
    // A reported loss would mean that the checks had left the path of a healthy match, so the
    // figure would not describe one.
    if (controller.State().LocalConnectionLost) state.SkipWithError("the checks saw a loss");
    ResetOnlineStatics();
}
BENCHMARK(BM_PerFrameChecks)->Unit(benchmark::kMicrosecond);

// Runs a local server with two logged-in players. A failed login leaves its session empty, and the
// benchmark tests both before it dereferences them.
struct Loopback {
    Platform::HeadlessHost host;
    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Nk::Client> api;
    std::optional<Nk::Session> me, rival;

    Loopback() {
        ResetOnlineStatics();
        GlimmarkServer::ServerOptions options;
        // A pregame of one second brings the match into play quickly. Turns of 100000 seconds,
        // more than a day, keep turn timeouts from changing the match while connections are
        // dropped.
        options.runtimeEnv = {{"online_match3_pregame_seconds", "1"}, {"online_match3_turn_seconds", "100000"}};
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(std::vector<std::pair<std::string, std::string>>{}, options);
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server->Start();
        api = std::make_shared<Nk::Client>(server->NetOptions());
        me = Login("bench-recovery-0001");
        rival = Login("bench-recovery-0002");
    }
    ~Loopback() { ResetOnlineStatics(); }

    std::optional<Nk::Session> Login(const std::string& device) {
        auto login = api->AuthenticateDeviceAsync(device);
        // Result() is reached only when the wait ended in time and the task succeeded. Otherwise
        // the caller gets an empty optional.
        if (Pump([&] { return login.IsCompleted(); }) && login.IsCompletedSuccessfully()) return login.Result();
        return std::nullopt;
    }
    // Steps the host until `done` holds and returns false once `limit` has passed in real time.
    // The network and the controller make their progress while this loop runs.
    bool Pump(const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }
};

void BM_DropToRejoinedSync(benchmark::State& state) {
    // Declared first and so destroyed last: the server and the host outlive the sockets, the
    // controller's network client and the subscription created below.
    Loopback loop;
    if (!loop.me || !loop.rival) {
        state.SkipWithError("no login");
        return;
    }
    auto network = std::make_shared<OnlineMatch3NetworkClient>(HubOf(loop.api, *loop.me));
    auto& controller =
        Platform::SceneObject::Create("OnlineMatch3Root").AddComponent<OnlineMatch3Controller>(network, HubOf(loop.api, *loop.me));
    auto started = controller.StartOnlineMatch();
    Nk::Socket rivalSocket(loop.server->NetOptions());
    auto connect = rivalSocket.ConnectAsync(*loop.rival);
    // The start can complete without a match, so the match id is checked as well as the two tasks.
    if (!loop.Pump([&] { return started.IsCompleted() && connect.IsCompleted(); }) || controller.State().MatchId.empty()) {
        state.SkipWithError("no match");
        return;
    }
    // The second player joins so that the match can begin. The join is not awaited on its own; the
    // wait below looks for its effect, the active turn.
    auto join = rivalSocket.JoinMatchAsync(controller.State().MatchId);
    if (!loop.Pump([&] { return controller.HasInitialBoardSync() && controller.State().Lifecycle == "turn_active"; })) {
        state.SkipWithError("the match did not start");
        return;
    }
    bool synced = false;
    // The handler writes to `synced` by reference. That is declared earlier, so it outlives the
    // subscription.
    auto syncs = network->ServerEventReceived.Subscribe([&](const Json& e) {
        if (e.value("type", "") == "state_sync") synced = true;
    });
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Closes the sockets of this player only. The rival stays connected, so there is still a
        // match to rejoin.
        loop.server->Core().CloseSocketsOf(loop.me->UserId());
        if (!loop.Pump([&] { return controller.State().LocalConnectionLost; })) {
            state.SkipWithError("the drop was not noticed");
            break;
        }
        // Cleared only after the loss was noticed, so neither the previous iteration's sync nor
        // one that arrived before the drop is taken for the rejoin's.
        synced = false;
        // Both are required: a new snapshot has arrived and the controller no longer considers the
        // connection lost.
        if (!loop.Pump([&] { return synced && !controller.State().LocalConnectionLost; })) {
            state.SkipWithError("no rejoin");
            break;
        }
        // The time is recorded here, so waiting for the recovery loop to finish is not part of it.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The loop ends (a second attempt may follow 2 s later) before the next drop.
        if (!loop.Pump([&] { return !controller.Recovering(); })) {
            state.SkipWithError("the recovery did not end");
            break;
        }
    }
    // Disconnects and waits while the server and the host still exist. The early exits from the
    // loop also come through here.
    auto bye = network->DisconnectAsync();
    loop.Pump([&] { return bye.IsCompleted(); });
}
// Each iteration is a real drop and rejoin over loopback, so the count is fixed at ten and only
// the span timed by hand is reported.
BENCHMARK(BM_DropToRejoinedSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
