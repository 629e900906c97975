// The cloud sync of a full profile (every list filled) against the local server program on
// loopback: one coordinator run with pending changes (coin sync, the read of the three cloud
// documents, the reconcile, the wallet publish and "profile_cloud_save" with its leaderboard
// submission), and the login pull of the same profile. Target < 100 ms each. The server's share
// is the time of the same round trips made one by one. Best of five turns, printed in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/logging/game_log.h"
#include "economy/economy_service.h"
#include "platform/prefs/preferences.h"
#include "profile/filled_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/leaderboards/nakama_leaderboard_service.h"
#include "server/hub/nakama_controller.h"
#include "server/cloud/server_data_sender.h"
#include "local_server_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;
using Clock = std::chrono::steady_clock;

template <class T>
T Wait(const Platform::Task<T>& task) {
    PumpUntil([&] { return task.IsCompleted(); });
    return task.Result();
}

template <class F>
double BestMs(int turns, F&& body) {
    double best = 1e9;
    for (int t = 0; t < turns; ++t) {
        const auto begin = Clock::now();
        body();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    return best;
}

}  // namespace

int main() {
    Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
    ServerProcess server;
    if (server.Port() == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return 1;
    }
    UseLocalServer(server.Port());
    Nakama::NakamaController hub;
    hub.serverKey = GLIMMARK_SERVER_KEY;
    Server::ServerDataSender sender;
    TestSupport::TempDir folder("cloud-sync-bench");
    Profile::ProfileEnvironment env;
    env.dataDir = folder.Path();
    env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    env.cloudBridge = Server::ServerDataSender::SharedBridge();
    Profile::ProfileModule module(env);
    module.Create();
    auto filled = Profile::Testing::MakeFilledProfile();
    *module.GetLatestActiveProfile() = *filled;
    Economy::EconomyService::SetProfileWalletSource([&module] { return module.GetLatestActiveProfile()->Wallet; });
    sender.AttachProfileModule(&module);
    if (!Wait(hub.ConnectLocalAsync())) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    auto& coordinator = Nakama::CloudSyncCoordinator::EnsureExists();
    const auto runOnce = [&] {
        Economy::EconomyService::MarkNeedsCloudSync();
        coordinator.RequestSync("bench");
        PumpUntil([&] { return !coordinator.IsSyncing(); });
    };
    runOnce();  // the first upload makes the documents the next runs read
    if (Economy::EconomyService::GetNeedsCloudSync()) {
        std::fprintf(stderr, "the sync run did not complete\n");
        return 1;
    }
    const double run = BestMs(5, runOnce);

    const double pull = BestMs(5, [&] {
        bool called = false;
        sender.SyncProfileFromNakamaAfterLocalLoad(&module, module.GetLatestActiveProfile(), [&](auto) { called = true; });
        PumpUntil([&] { return called; });
    });

    // The same round trips one by one: the server's share (with loopback HTTP).
    const double wallet = BestMs(5, [] { Wait(Economy::EconomyService::SyncWalletFromServerAsync()); });
    const double documents = BestMs(5, [&] { Wait(hub.Cloud().LoadPlayerDataBundleAsync()); });
    const double save = BestMs(5, [&] { Wait(hub.Cloud().ProfileCloudSaveRpcAsync(module.GetLatestActiveProfile())); });
    const Server::NakamaLeaderboardService leaderboard;
    const double board = BestMs(5, [&] { Wait(leaderboard.SubmitScoreAfterProfileUploadAsync()); });

    std::printf("cloud sync run with pending changes: %.3f ms (target < 100 ms)\n", run);
    std::printf("login pull: %.3f ms (target < 100 ms)\n", pull);
    std::printf("round trips: coin sync %.3f ms, three documents %.3f ms, profile_cloud_save %.3f ms, leaderboard %.3f ms\n",
                wallet, documents, save, board);
    std::printf("server's share: run %.0f%%, pull %.0f%%\n", 100.0 * std::min(1.0, (wallet + documents + save + board) / run),
                100.0 * std::min(1.0, documents / pull));
    return 0;
}
