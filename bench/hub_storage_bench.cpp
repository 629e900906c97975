// After connect: NakamaServerTime::UtcNow per read once synced (timed rules read it often;
// target < 100 ns), and one own storage read round trip against the local server program on
// loopback (target < 5 ms). Best of three turns, printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_server_time.h"
#include "support/server_process.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;
using Clock = std::chrono::steady_clock;

// Runs the main thread's queue on the calling thread until the task completes. It answers only
// whether the task succeeded; the result stays with the caller's task, to be read after a true
// answer.
template <typename T>
bool Wait(const Platform::Task<T>& t) {
    while (!t.IsCompleted()) {
        // Gives up the time slice only when the queue had nothing to run, so queued work is
        // followed by another drain at once.
        if (Platform::MainThreadQueue::Instance().Drain() == 0) std::this_thread::yield();
    }
    return t.IsCompletedSuccessfully();
}

// Syncs the server time from the local clock first, so the timed reads take the synced path
// without a connection.
double UtcNowNanoseconds() {
    Nakama::NakamaServerTime::SyncFromServerUtc(Platform::DateTime::UtcNow());
    constexpr int reads = 5'000'000;
    std::int64_t sink = 0;
    const auto begin = Clock::now();
    // Each read adds 0 or 1, so the sum stays between 0 and 5,000,000 and cannot overflow.
    for (int i = 0; i < reads; ++i) sink += Nakama::NakamaServerTime::UtcNow().Ticks() & 1;
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / reads;
    // Never true for such a sum; the test gives the loop's result a use.
    if (sink < 0) std::puts("");
    return ns;
}

}  // namespace

int main() {
    ServerProcess server;
    if (server.Port() == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return 1;
    }
    Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
    Nakama::NakamaEnvironment::UseRecord(std::nullopt);
    Nakama::NakamaEnvironment::SetServerOverride(
        Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(server.Port())));
    // In-memory stores go in before the hub is made, so the connect starts without a stored token
    // or settings from an earlier run.
    Platform::PlayerPrefs::Use(
        std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    Platform::CredentialStore::Use(
        std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));

    // Start values far above any expected figure, so the first turn replaces them.
    double bestUtcNow = 1e9, bestRead = 1e9;
    for (int turn = 0; turn < 3; ++turn) bestUtcNow = std::min(bestUtcNow, UtcNowNanoseconds());

    Nakama::NakamaController hub;
    hub.serverKey = GLIMMARK_SERVER_KEY;
    hub.fetchAppUpdateAfterConnect = false;
    auto connect = hub.ConnectLocalAsync();
    // Result is read only once the task has succeeded; a connect that completes with false also
    // ends the run.
    if (!Wait(connect) || !connect.Result()) {
        std::fprintf(stderr, "the connect failed\n");
        return 1;
    }
    // Seeds the object that the timed reads ask for. It needs the client and the session, so it
    // comes after the connect; without it a read would find no value and end the run.
    auto write = hub.Client()->WriteStorageObjectsAsync(
        *hub.Session(), {{"PlayerData", "bench", R"({"level":12})", "", 1, 1}});
    if (!Wait(write)) {
        std::fprintf(stderr, "the seed write failed\n");
        return 1;
    }
    for (int turn = 0; turn < 3; ++turn) {
        constexpr int reads = 200;
        const auto begin = Clock::now();
        for (int i = 0; i < reads; ++i) {
            auto read = hub.Storage().TryReadStorageValueAsync("PlayerData", "bench");
            if (!Wait(read) || !read.Result()) {
                std::fprintf(stderr, "a read failed\n");
                return 1;
            }
        }
        // The clock spans the whole batch of 200 reads: 300 ms would count as 1.5 ms a read. The
        // lowest of the three averages is kept.
        bestRead = std::min(bestRead,
                            std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / reads);
    }
    std::printf("NakamaServerTime::UtcNow per read: %.1f ns (target < 100 ns)\n", bestUtcNow);
    std::printf("Own storage read round trip: %.3f ms (target < 5 ms)\n", bestRead);
    return 0;
}
