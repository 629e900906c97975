// Leaderboards: mapping and naming a 100-record page (target < 2 ms), the local score of a full
// profile (target < 5 µs), and one "leaderboard_sync" round trip against glimmark-server on
// loopback (the program, started here with the game's server modules; target < 20 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/nakama/client.h"
#include "platform/tasks/main_thread_queue.h"
#include "profile/filled_profile.h"
#include "server/leaderboards/nakama_leaderboard_service.h"
#include "server/leaderboards/player_score_calculator.h"
#include "server/hub/nakama_controller.h"
#include "support/server_process.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;

// One step of waiting: runs what is queued for the main thread, or yields when there was nothing.
void Pump() {
    if (Platform::MainThreadQueue::Instance().Drain() == 0) std::this_thread::yield();
}

// Pumps until the task completes, then hands back its result. Success is not tested separately
// here, so a failed task is left to what Result does with it.
template <class T>
T Wait(Platform::Task<T> task) {
    while (!task.IsCompleted()) Pump();
    return task.Result();
}

// Builds 100 records and 100 users outside the timing. Each user carries the same id as one
// record's owner, so every entry has a user to take its name from.
void BM_MapAndNameAPage(benchmark::State& state) {
    Json records = Json::array();
    std::vector<PN::User> users;
    for (int i = 0; i < 100; ++i) {
        // The added number has twelve digits for every i, so it fills the last group of the id: i
        // = 7 ends in 100000000007.
        const std::string id = "0b1e2c3d-4e5f-4a6b-8c7d-" + std::to_string(100000000000 + i);
        // Score and rank are written as strings, and the metadata is JSON inside a string. Scores
        // fall as ranks rise: i = 0 gives 500000 at rank 1, i = 99 gives 496337 at rank 100.
        records.push_back({{"leaderboard_id", "global_leaderboard"}, {"owner_id", id}, {"username", "player" + std::to_string(i)},
                           {"score", std::to_string(500000 - i * 37)}, {"rank", std::to_string(i + 1)},
                           {"create_time", "2025-01-02T03:04:05Z"}, {"update_time", "2025-03-04T05:06:07Z"},
                           {"metadata", R"({"instagram":"page.)" + std::to_string(i) +
                                            R"(","age":25,"match3_level":120,"display_name":"نام بازیکن","avatar_id":3})"}});
        PN::User u;
        u.id = id;
        u.username = "player" + std::to_string(i);
        u.displayName = "بازیکن " + std::to_string(i);
        users.push_back(u);
    }
    for (auto _ : state) {
        // Mapped anew each iteration, because ApplyUserNames changes the entries in place; reusing
        // them would name entries that already have their names.
        auto entries = Server::NakamaLeaderboardService::MapRecords(records);
        Server::NakamaLeaderboardService::ApplyUserNames(entries, users);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_MapAndNameAPage)->Unit(benchmark::kMicrosecond);

void BM_LocalScoreOfAFullProfile(benchmark::State& state) {
    auto profile = Profile::Testing::MakeFilledProfile(3);
    // One profile serves all iterations, so after the first one the null repair goes over a
    // profile it has already seen.
    for (auto _ : state) benchmark::DoNotOptimize(Server::PlayerScoreCalculator::Calculate(profile.get()));
}
BENCHMARK(BM_LocalScoreOfAFullProfile);

// The profile's own null repair, which the score runs first: nearly all of the score's time.
void BM_ProfileRepairAlone(benchmark::State& state) {
    auto profile = Profile::Testing::MakeFilledProfile(3);
    // CheckForNull returns a reference; keeping its address uses the result without copying the
    // profile.
    for (auto _ : state) benchmark::DoNotOptimize(&profile->CheckForNull());
}
BENCHMARK(BM_ProfileRepairAlone);

// Timed by hand outside the benchmark library, because it reports a median, a 95th percentile and
// a maximum from single samples. If the server does not start it returns early, and the other
// benchmarks still run.
void SyncRoundTrip() {
    // The runtime path gives the server the modules that the two calls below rely on.
    ServerProcess server({"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR});
    if (server.Port() == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return;
    }
    PN::ClientOptions options;
    options.port = server.Port();
    options.serverKey = GLIMMARK_SERVER_KEY;
    PN::Client client(options);
    const PN::Session session = Wait(client.AuthenticateDeviceAsync("bench-leaderboard-device-01"));
    auto profile = Profile::Testing::MakeFilledProfile(2);
    const std::string save = Nakama::NakamaControllerCloud::ProfileCloudSavePayload(*profile, 0, 0);
    // Waited for before the first sync, under the same session, so the save is over before any
    // timing begins.
    Wait(client.RpcAsync(session, "profile_cloud_save", save));
    const std::string payload = R"({"leaderboard_id":"global_leaderboard"})";
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        PN::RpcResult reply = Wait(client.RpcAsync(session, "leaderboard_sync", payload));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        // Only the first reply is checked, and after its time has been taken, so neither the
        // search nor the message counts in the samples.
        if (i == 0 && reply.payload.find("\"success\":true") == std::string::npos)
            std::fprintf(stderr, "leaderboard_sync answered %s\n", reply.payload.c_str());
    }
    std::sort(ms.begin(), ms.end());
    // With 200 sorted samples these are indexes 100, 190 and 199.
    std::printf("leaderboard_sync round trip on loopback: median %.3f ms, p95 %.3f ms, max %.3f ms (target < 20 ms)\n",
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    // Pushes the line out before the benchmark library starts its own report.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before the library reads the arguments, so a benchmark filter does not leave it out.
    SyncRoundTrip();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
