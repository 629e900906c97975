/*
 * Lets home UI tests run against a real server controller whose HTTP and WebSocket transports end
 * in a server inside the process. SetUp puts in-memory stores, a recording device and quiet
 * logging in place of the process-wide ones, and TearDown takes the hub down before the controller
 * it may use. A test builds its hub, calls Connect to log in, seeds players and records straight
 * into the server's data, and steps frames with Settle until answers have arrived. Error
 * diagnostics gather in `errors`, which tests can compare or clear.
 */
#pragma once
// The home UI hub beside a game-server hub connected to the in-memory game server (the game's
// own server modules loaded), seeded with players and leaderboard records.

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "economy/economy_service.h"
#include "home_ui/routers/online_router.h"
#include "hub_fixture.h"
#include "platform/device/device.h"
#include "platform/nakama/timer_clock.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/util/diag.h"
#include "server/cloud/connectivity_service.h"
#include "server/gates/game_access_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/standin_hub_log.h"
#include "server/leaderboards/leaderboard_constants.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_notify.h"
#include "server/hub/nakama_controller_settings.h"
#include "server/hub/nakama_server_time.h"
#include "server/gates/player_message_service.h"
#include "server/player_profiles/player_avatars.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::HomeUiTests {

using Json = nlohmann::json;
using HomeDesign::Controllers::GameMode;
using Quillmoor::Nakama::NakamaController;
using Networking::ConnectivityService;

class OnlineHubFixture : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        Tolme::Logging::GameLog::SetSettingsSource(
            [] { return std::optional<Tolme::Logging::GameLogSettings>(Tolme::Logging::GameLogSettings{}); });
        Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
        // New in-memory stores for each test, so neither preferences nor credentials saved by one
        // test reach the next.
        Platform::PlayerPrefs::Use(
            std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::CredentialStore::Use(
            std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
        device = std::make_shared<Platform::RecordingDevice>("0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f");
        Platform::Device::Use(device);
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
        Quillmoor::Nakama::NakamaEnvironment::ResetForTests();
        Quillmoor::Nakama::NakamaEnvironment::UseRecord(std::nullopt);
        Quillmoor::Nakama::NakamaControllerSettings::UseRecord(std::nullopt);
        Quillmoor::Testing::ResetAllStatics();
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        // The sink captures `this` and keeps only messages of level Error.
        Platform::Diag::SetSink(
            [this](Platform::Diag::Level level, std::string_view, std::string_view message) {
                if (level == Platform::Diag::Level::Error) errors.emplace_back(message);
            });
    }
    void TearDown() override {
        // Removed first, since the sink writes into this fixture's `errors`; messages logged
        // during the rest of the teardown are therefore not collected.
        Platform::Diag::SetSink(nullptr);
        HubFixture::TearDown();
        // The controller goes after the hub's teardown and while `server`, whose transports it
        // holds, still exists.
        nakama.reset();
        ConnectivityService::DestroyInstance();
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::None);
        Quillmoor::Testing::ResetAllStatics();
        Tolme::Logging::LogBuffer::Clear();
    }

    // Replaces the controller of an earlier call, so a reference returned before is dead
    // afterwards.
    NakamaController& MakeNakama() {
        Quillmoor::Nakama::NakamaControllerOptions o;
        o.http = server.HttpTransport();
        o.ws = server.WebSocketTransport();
        o.clock = clock;
        o.requestTimeout = std::chrono::seconds(10);
        const auto base = std::chrono::system_clock::now();
        // Calendar time is the real time of this call plus the manual clock: with the clock at 30
        // s it reads base + 30 s, however long the test really runs. The lambda shares ownership
        // of the clock.
        o.utcNow = [base, c = clock] { return base + c->Now(); };
        nakama = std::make_unique<NakamaController>(o);
        // Taken from the server so that both sides hold the same key; it has to be set before the
        // connect.
        nakama->serverKey = server.ServerKey();
        return *nakama;
    }
    // Connected, online, and the player's user id known.
    std::string Connect() {
        auto& h = MakeNakama();
        auto c = h.ConnectLocalAsync();
        // Settle can give up before the task ends, so the check below asks for completion before
        // it reads the result.
        Settle(&c);
        EXPECT_TRUE(c.IsCompleted() && c.Result());
        EXPECT_TRUE(OnlineRouter::IsOnline());
        // Drops the requests made by logging in, so a test that inspects the list sees its own.
        server.ClearRequests();
        // Empty when there is no session.
        return h.Session() ? h.Session()->UserId() : std::string();
    }
    // The mode is set before it is announced, so a listener that reads it during the notification
    // finds Offline.
    void GoOffline() {
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
        Server::NakamaLaunchMode::NotifyLaunchModeChanged(GameMode::Offline);
    }
    // Frames until the task ends (or a bound); without a task a fixed number of frames.
    template <typename T = void>
    void Settle(const Platform::Task<T>* task = nullptr, int frames = 30) {
        // With a task this runs at most 400 steps; without one, the default of 30 gives 30 steps
        // here and one more below, 31 in all. A task already complete still gets two steps.
        for (int i = 0; i < 400; ++i) {
            Step();
            if (task ? task->IsCompleted() : --frames <= 0) break;
        }
        // One more frame for work that follows the completion.
        Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // ---- seeding ----
    void Player(const std::string& userId, const std::string& username, const std::string& displayName) {
        // The account has to exist before the update that gives it a display name.
        server.Core().Data().PutAccount("device-" + userId, userId, username);
        GlimmarkServer::Store::AccountUpdate update;
        update.displayName = displayName;
        server.Core().Data().UpdateAccount(userId, update);
    }
    // Record calls this for every score, so a board is created repeatedly under one id; records
    // already on it have to survive that.
    void Board(const std::string& id) {
        GlimmarkServer::Leaderboard board;
        board.id = id;
        board.authoritative = true;
        server.Core().Data().CreateLeaderboard(board);
    }
    void Record(const std::string& boardId, const std::string& ownerId, const std::string& username,
                std::int64_t score, const std::string& metadata = "{}") {
        Board(boardId);
        GlimmarkServer::ScoreWrite write;
        write.score = score;
        write.metadata = metadata;
        // Set makes the written score replace an earlier one, even a higher one.
        write.op = GlimmarkServer::Operator::Set;
        server.Core().Data().WriteRecord(boardId, ownerId, username, write, false);
    }
    // A user id of the server's form, one group per prefix letter.
    static std::string Uuid(const std::string& prefix, int i) {
        // Only the first letter counts: prefix "p" (0x70) and 1 give
        // "00000070-0000-4000-8000-000000000001", while "p" and "pq" would collide. The 36
        // characters and the terminator fit the buffer.
        char text[40];
        std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d",
                      static_cast<unsigned>(prefix.empty() ? 0 : prefix[0]), i);
        return text;
    }
    // `count` players on a board, ranked 1.. by falling scores (score of rank r: 100000 - 1000 r),
    // with the user names "user_<prefix><i>" and the display names "Player <i>".
    void SeedBoard(const std::string& boardId, int count, const std::string& prefix = "p") {
        for (int i = 1; i <= count; ++i) {
            const std::string id = Uuid(prefix, i);
            const std::string user = "user_" + prefix + std::to_string(i);
            Player(id, user, "Player " + std::to_string(i));
            Record(boardId, id, user, ScoreOfRank(i));
        }
    }
    // Rank 1 has 99000 and rank 2 has 98000, which leaves room to place a record between two
    // ranks. Rank 100 reaches 0 and later ranks go negative.
    static std::int64_t ScoreOfRank(int rank) { return 100000 - 1000 * rank; }

    // Declared before `nakama`, so it is also destroyed after it.
    Testing::FakeNakamaServer server;
    std::shared_ptr<Platform::Nakama::ManualTimerClock> clock =
        std::make_shared<Platform::Nakama::ManualTimerClock>();
    std::shared_ptr<Platform::RecordingDevice> device;
    std::unique_ptr<NakamaController> nakama;
    std::vector<std::string> errors;
};

}  // namespace Quillmoor::HomeUiTests
