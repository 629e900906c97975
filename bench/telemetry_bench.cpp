// Activity telemetry: PlayerActivityTelemetry::Record as gameplay calls it (target < 200 ns per
// event), building one 24-event batch (target < 50 us), and one "player_analytics_batch_v1" round
// trip against the local server program on loopback (target < 20 ms). Best of three turns, printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "platform/app/headless_host.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "server/analytics/player_activity_telemetry.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "support/server_process.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;
using Analytics::PlayerActivityTelemetry;
using Clock = std::chrono::steady_clock;

template <typename T>
bool Wait(const Platform::Task<T>& t) {
    while (!t.IsCompleted()) {
        if (Platform::MainThreadQueue::Instance().Drain() == 0) std::this_thread::yield();
    }
    return t.IsCompletedSuccessfully();
}

// A full queue drops, so each round refills an emptied one: 96 records per round.
double RecordNanoseconds(PlayerActivityTelemetry& telemetry) {
    constexpr int rounds = 20'000;
    double total = 0;
    const std::string level = "12";
    for (int r = 0; r < rounds; ++r) {
        const auto begin = Clock::now();
        for (int i = 0; i < 96; ++i) PlayerActivityTelemetry::Record(i % 2 ? "level_started" : "first_playable", level);
        total += std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
        telemetry.ClearQueue();
    }
    return total / (rounds * 96.0);
}

double BatchMicroseconds() {
    std::deque<PlayerActivityTelemetry::Event> events;
    for (int i = 0; i < 24; ++i) events.push_back({i % 3 ? "level_completed" : "tutorial_started", std::to_string(100 + i)});
    constexpr int batches = 20'000;
    std::size_t sink = 0;
    const auto begin = Clock::now();
    for (int i = 0; i < batches; ++i) sink += PlayerActivityTelemetry::BatchJson("0123456789abcdef0123456789abcdef", i + 1, events).size();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / batches;
    if (sink == 0) std::puts("");
    return us;
}

}  // namespace

int main() {
    Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
    double bestRecord = 1e9, bestBatch = 1e9, bestRoundTrip = 1e9;
    {
        Platform::HeadlessHost host;
        PlayerActivityTelemetry::Install();
        auto& telemetry = *PlayerActivityTelemetry::Instance();
        for (int turn = 0; turn < 3; ++turn) bestRecord = std::min(bestRecord, RecordNanoseconds(telemetry));
    }
    for (int turn = 0; turn < 3; ++turn) bestBatch = std::min(bestBatch, BatchMicroseconds());

    ServerProcess server;
    if (server.Port() == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return 1;
    }
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
    Nakama::NakamaEnvironment::UseRecord(std::nullopt);
    Nakama::NakamaEnvironment::SetServerOverride(
        Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(server.Port())));
    Nakama::NakamaController hub;
    hub.serverKey = GLIMMARK_SERVER_KEY;
    hub.fetchAppUpdateAfterConnect = false;
    auto connect = hub.ConnectLocalAsync();
    if (!Wait(connect) || !connect.Result()) {
        std::fprintf(stderr, "the connect failed\n");
        return 1;
    }
    std::deque<PlayerActivityTelemetry::Event> events;
    for (int i = 0; i < 24; ++i) events.push_back({"level_completed", std::to_string(i)});
    int sequence = 0;
    for (int turn = 0; turn < 3; ++turn) {
        constexpr int calls = 100;
        const auto begin = Clock::now();
        for (int i = 0; i < calls; ++i) {
            auto rpc = hub.Client()->RpcAsync(*hub.Session(), PlayerActivityTelemetry::RpcId,
                                              PlayerActivityTelemetry::BatchJson(PlayerActivityTelemetry::NewStreamId(), ++sequence, events));
            if (!Wait(rpc) || rpc.Result().payload.find("\"success\":true") == std::string::npos) {
                std::fprintf(stderr, "a batch was not acknowledged\n");
                return 1;
            }
        }
        bestRoundTrip = std::min(bestRoundTrip, std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / calls);
    }
    std::printf("PlayerActivityTelemetry::Record per event: %.1f ns (target < 200 ns)\n", bestRecord);
    std::printf("One 24-event batch built: %.2f us (target < 50 us)\n", bestBatch);
    std::printf("player_analytics_batch_v1 round trip: %.3f ms (target < 20 ms)\n", bestRoundTrip);
    return 0;
}
