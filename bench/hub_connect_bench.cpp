// The hub's connect path against the local server program on loopback: ConnectLocalAsync until it
// commits, by device login (a new device each turn; target < 50 ms) and by restoring the stored
// token (no request; target < 1 ms). Best of three turns of 20 connects each, printed in ms.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "support/server_process.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;
using Clock = std::chrono::steady_clock;


// One connect on a fresh hub; its time in ms, or a negative number when it failed.
double ConnectOnce() {
    Nakama::NakamaController hub;
    hub.serverKey = GLIMMARK_SERVER_KEY;
    const auto begin = Clock::now();
    auto t = hub.ConnectLocalAsync();
    while (!t.IsCompleted()) {
        if (Platform::MainThreadQueue::Instance().Drain() == 0) std::this_thread::yield();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    return t.IsCompletedSuccessfully() && t.Result() ? ms : -1;
}

}  // namespace

int main() {
    ServerProcess server;
    if (server.Port() == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return 1;
    }
    Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});  // the traces would be measured too
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
    Nakama::NakamaEnvironment::UseRecord(std::nullopt);
    Nakama::NakamaEnvironment::SetServerOverride(
        Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(server.Port())));
    double bestLogin = 1e9, bestRestore = 1e9;
    for (int turn = 0; turn < 3; ++turn) {
        double login = 0, restore = 0;
        for (int i = 0; i < 20; ++i) {
            Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
            Platform::PlayerPrefs::SetString(Nakama::NakamaController::DeviceIdPref, Nakama::NakamaController::NewDeviceId());
            Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
            const double a = ConnectOnce();
            const double b = ConnectOnce();
            if (a < 0 || b < 0) {
                std::fprintf(stderr, "a connect failed\n");
                return 1;
            }
            login += a;
            restore += b;
            Networking::ConnectivityService::DestroyInstance();
        }
        bestLogin = std::min(bestLogin, login / 20);
        bestRestore = std::min(bestRestore, restore / 20);
    }
    std::printf("ConnectLocalAsync by device login: %.3f ms (target < 50 ms)\n", bestLogin);
    std::printf("ConnectLocalAsync by token restore: %.3f ms (target < 1 ms)\n", bestRestore);
    return 0;
}
