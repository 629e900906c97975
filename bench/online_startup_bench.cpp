// Start-up to the main scene for a returning player, headless with --auto-start: offline, and
// online against the local server program on loopback (login restored from the stored session,
// the access check, the server messages and the release file). Wall time per boot.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "main/app_bootstrap.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/prefs/credential_store.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "support/server_process.h"
#include "support/reset_statics.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;

void ResetAll() {
    Quillmoor::Testing::ResetAllStatics();
    Networking::ConnectivityService::DestroyInstance();
    Nakama::NakamaEnvironment::ResetForTests();
    Platform::CredentialStore::ResetForTests();
}

// One boot to "MainMenu"; false when it never got there.
bool BootToMainMenu(const std::filesystem::path& dataDir, const std::string& server) {
    ResetAll();
    bool reached = false;
    {
        auto host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
        Main::CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        options.server = server;
        options.developer["--auto-start"] = std::string("1");  // g++ 12 misreads a literal here (-Wrestrict)
        Main::InstallCoreHooks();
        Main::BootGame(host->engine(), options);
        for (int i = 0; i < 20000 && !reached; ++i) {
            host->Step();
            Platform::Scene* s = Platform::SceneManager::GetActiveScene();
            reached = s && s->name() == "MainMenu";
        }
    }
    ResetAll();
    return reached;
}

void RunBoots(benchmark::State& state, bool online) {
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("glimmark-bench-online-" + std::to_string(::getpid()) + (online ? "-on" : "-off"));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    std::unique_ptr<ServerProcess> server;
    std::string url;
    if (online) {
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR});
        if (server->Port() == 0) {
            state.SkipWithError("the local server did not start");
            return;
        }
        url = "http://127.0.0.1:" + std::to_string(server->Port());
    }
    // The first run makes the profile (and online the account and its stored session).
    if (!BootToMainMenu(dataDir, url)) {
        state.SkipWithError("the first run never reached the main scene");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!BootToMainMenu(dataDir, url)) {
            state.SkipWithError("a run never reached the main scene");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove_all(dataDir);
}

void BM_ReturningPlayerOffline(benchmark::State& state) { RunBoots(state, false); }
void BM_ReturningPlayerOnline(benchmark::State& state) { RunBoots(state, true); }
BENCHMARK(BM_ReturningPlayerOffline)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReturningPlayerOnline)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
