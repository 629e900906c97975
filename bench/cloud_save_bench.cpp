// The cloud documents of a full profile (every list filled): the best-document choice over its
// three documents and the wallet repair of its canonical document (target < 5 ms each), and one
// "profile_cloud_save" round trip with the server's write against the local server program on
// loopback (target < 20 ms). Best of three turns, printed in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/logging/game_log.h"
#include "profile/canonical_wallet_json.h"
#include "profile/filled_profile.h"
#include "profile/nakama_player_storage_merge.h"
#include "profile/profile_serializer.h"
#include "server/hub/nakama_controller.h"
#include "local_server_client.h"
#include "support/server_process.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor;
using Clock = std::chrono::steady_clock;

// Gives the lowest per-run average over the turns, which keeps a single disturbed turn out of the
// result. With 3 turns of 50 runs the body is called 150 times, and a best turn of 100 ms gives 2
// ms. runs is a divisor and must not be zero; with no turns the starting 1e9 comes back.
template <class F>
double BestMs(int turns, int runs, F&& body) {
    double best = 1e9;
    for (int t = 0; t < turns; ++t) {
        const auto begin = Clock::now();
        for (int i = 0; i < runs; ++i) body();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / runs);
    }
    return best;
}

// Pumps until the task completes, since its continuations may need this thread. False means it did
// not succeed, so callers read Result() only after a true return.
template <class T>
bool Wait(const Platform::Task<T>& task) {
    PumpUntil([&] { return task.IsCompleted(); });
    return task.IsCompletedSuccessfully();
}

}  // namespace

int main() {
    // Drops console lines, so logging neither mixes with the printed figures nor adds console
    // output to the timings.
    Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
    auto profile = Profile::Testing::MakeFilledProfile();
    const std::string canonical = Nakama::NakamaControllerCloud::CloudProfileJson(*profile);
    const std::string legacy = Profile::ProfileSerializer::ToJson(*profile);
    Profile::NakamaPlayerDataBundle bundle;
    bundle.PlayerProfileV3 = profile;
    bundle.UserConfig = profile->UserConfig;
    const std::string bundleText = Profile::JsonCodec::RecordToJson(bundle).dump();
    // All three entries carry this one stamp, so none of them is newer than another.
    const std::string time = "2024-05-01T10:00:00Z";
    std::printf("canonical document: %zu bytes\n", canonical.size());

    const double best = BestMs(3, 50, [&] {
        auto b = Profile::NakamaPlayerStorageMerge::BuildBestBundle(Profile::NakamaStorageEntry(bundleText, time),
                                                                    Profile::NakamaStorageEntry(canonical, time),
                                                                    Profile::NakamaStorageEntry(legacy, time));
        // Stops the program on an empty choice, so a failed merge cannot be reported as a fast
        // one.
        if (!b) std::abort();
    });
    const double normalize = BestMs(3, 50, [&] {
        if (Profile::CanonicalWalletJson::Normalize(canonical).empty()) std::abort();
    });
    std::printf("BuildBestBundle of three documents: %.3f ms (target < 5 ms)\n", best);
    std::printf("CanonicalWalletJson.Normalize: %.3f ms (target < 5 ms)\n", normalize);

    // Started only after the two in-process measurements, so the server process does not compete
    // with them for the machine.
    ServerProcess server;
    if (server.Port() == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return 1;
    }
    UseLocalServer(server.Port());
    Nakama::NakamaController hub;
    hub.serverKey = GLIMMARK_SERVER_KEY;
    auto connect = hub.ConnectLocalAsync();
    if (!Wait(connect) || !connect.Result()) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    bool ok = true;
    const double rpc = BestMs(3, 20, [&] {
        auto save = hub.Cloud().ProfileCloudSaveRpcAsync(profile);
        // Once one save fails, ok stays false and later saves are no longer waited for. The
        // average is then meaningless, which is why ok is checked before printing.
        ok = ok && Wait(save) && save.Result();
    });
    if (!ok) {
        std::fprintf(stderr, "a save failed\n");
        return 1;
    }
    std::printf("profile_cloud_save round trip: %.3f ms (target < 20 ms)\n", rpc);
    return 0;
}
