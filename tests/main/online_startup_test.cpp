// The online start-up walked through headless against the local game server on loopback: login by
// device, two server messages confirmed in turn, the profile's cloud copy, the server killed
// mid-play and started again, a temporary restriction, a blocking message, and the optional and
// the forced update of the release file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/app/app.h"
#include "core/logging/log_buffer.h"
#include "economy/currency_name.h"
#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "main/app_bootstrap.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/files/file_io.h"
#include "platform/prefs/credential_store.h"
#include "platform/render/image.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "profile/nakama_player_storage_merge.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "server/app_update/app_update.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/gates/game_access_service.h"
#include "server/hub/game_server_config.h"
#include "server/gates/gate_popups.h"
#include "server/hub/nakama_controller.h"
#include "server/gates/player_message_service.h"
#include "support/fake_nakama_server.h"
#include "support/server_process.h"
#include "tokens.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using Json = nlohmann::json;
using Access = ::Quillmoor::Nakama::GameAccessService;
using Messages = ::Quillmoor::Nakama::PlayerMessageService;
using Check = ::Quillmoor::AppUpdate::AppUpdate;

// Broadcast stores its messages under this owner rather than under a player, so one record serves
// whichever player logs in.
constexpr const char* SystemUser = "00000000-0000-0000-0000-000000000000";

void ResetAll() {
    Quillmoor::Testing::ResetAllStatics();
}

// Each test gets a folder, a server inside the test process and its port. A test prepares the
// server's data first, then calls Start with a player name and steps frames with RunUntil. Tests
// that run the separate server program put its port in `port_` before Start, and the in-process
// server then stands idle.
class OnlineStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("glimmark-online-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        // std::ofstream creates no folders, so both market folders must exist before Release
        // writes into them.
        std::filesystem::create_directories(root_ / "web/app-update/cafebazaar");
        std::filesystem::create_directories(root_ / "web/app-update/myket");
        ResetAll();
        GlimmarkServer::ServerOptions o;
        o.webRoot = root_ / "web";
        server_ = std::make_unique<Testing::FakeNakamaServer>(std::vector<std::pair<std::string, std::string>>{}, o);
        // The runtime is loaded before the server starts, so that it is in place for the first
        // request.
        server_->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        port_ = server_->Start();
    }
    void TearDown() override {
        // The game goes first, then the statics it left, and last the server they talked to.
        host_.reset();
        ResetAll();
        server_.reset();
        // The fixed offset holds for the whole process and would shift the dates of later tests,
        // so the override is cleared even though only the two restriction tests set it.
        LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        std::filesystem::remove_all(root_);
    }

    // Takes the text of a JSON array and wraps it in an object under "messages". Malformed text
    // makes the parse throw, so a typing mistake in a test shows at once. It writes to the
    // in-process server only; a test on the server program passes a seed file instead.
    void Broadcast(const std::string& messages) {
        GlimmarkServer::StorageWrite w;
        w.collection = "player_messages";
        w.key = "broadcast";
        w.userId = SystemUser;
        w.value = Json::parse("{\"messages\":" + messages + "}");
        // In Nakama 0 means that no client may read or write the record itself, so the messages
        // reach the game only through the server's own code.
        w.permissionRead = 0;
        w.permissionWrite = 0;
        server_->Core().Data().WriteObjects(std::nullopt, {w});
    }
    // Takes the text of one release object and writes it as a list of one for both markets, so a
    // test need not care which market the game asks for. Call it before Start, so that the file is
    // there when the check runs.
    void Release(const std::string& release) {
        for (const char* market : {"cafebazaar", "myket"})
            std::ofstream(root_ / "web/app-update" / market / "app-update.json") << "{\"releases\":[" << release << "]}";
    }

    // Starts a run of the game on this player's data folder.
    void Start(const std::string& player) {
        // Destroying the old host and resetting the statics makes a second call in one test act
        // like closing and reopening the program. What carries over is the player's data folder
        // and whatever the server keeps.
        host_.reset();
        ResetAll();
        scenes_.clear();
        printed_.str({});
        SetSceneOutput(&printed_);
        host_ = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        // The player name is just a folder name. Using it again brings back the stored session and
        // profile, and a new name makes a new player.
        options.dataDir = (root_ / player).string();
        // The port is read at each start, so a test with its own server program must set it
        // beforehand.
        options.server = "http://127.0.0.1:" + std::to_string(port_);
        options.developer["--auto-start"] = "1";
        options.developer["--print-scenes"] = "1";
        InstallCoreHooks();  // as the program does: the launch mode makes the hub
        BootGame(host_->engine(), options);
    }
    // Frames, with real time for the loopback replies, until `done` or the limit.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 60, int maxFrames = 20000) {
        // Two limits hold at once. Each frame sleeps 1.5 ms, so the default 20000 frames take at
        // least 30 s, and the limit of 60 s ends the loop first only when frames average more than
        // 3 ms.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        for (int f = 0; f < maxFrames && std::chrono::steady_clock::now() < end; ++f) {
            // Asked before the step, so a condition that already holds costs no frame.
            if (done()) return true;
            host_->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(1500));
        }
        // Asked once more, because the last step may have met the condition just as a limit was
        // reached.
        return done();
    }
    // The condition never holds, so the frame count ends the loop. With the sleep in each frame,
    // 300 frames also give the server at least 0.45 s of real time. The limit of 60 s still
    // applies.
    void Frames(int n) {
        RunUntil([] { return false; }, 60, n);
    }
    static std::string ActiveScene() {
        Scene* s = SceneManager::GetActiveScene();
        // With no active scene the name is empty, so polling in the first frames compares unequal
        // instead of reading through null.
        return s ? s->name() : "";
    }
    static bool AtMainMenu() { return ActiveScene() == "MainMenu"; }
    static std::vector<std::string> LogLines() {
        std::vector<Tolme::Logging::LogEntry> entries;
        Tolme::Logging::LogBuffer::CopyTo(entries, false);
        std::vector<std::string> lines;
        for (auto& e : entries) lines.push_back(e.Message);
        return lines;
    }
    // Polled from the first frame on, when the popup or its title may not exist yet, so both are
    // checked before the text is read.
    static bool MessageShowing(const std::string& title) {
        auto* p = Messages::Popup();
        return p && p->IsShowing() && p->titleText && p->titleText->text() == title;
    }
    // Counts over the whole life of the in-process server and not per run, so a count that stays
    // at 1 after a second Start shows that the second run made no login. Requests to the separate
    // server program do not appear here.
    std::size_t Logins() const {
        std::size_t n = 0;
        for (auto& r : server_->Requests("http", "POST")) n += r.path == "/v2/account/authenticate/device";
        return n;
    }
    // Ends the run but leaves the statics as they are until the next Start or TearDown resets
    // them.
    void Stop() {
        host_.reset();
        SetSceneOutput(nullptr);
    }

    // The cloud copy of the running game's profile, read through its hub (null: none or unread).
    std::shared_ptr<Profile::PlayerProfileV3> CloudProfile() {
        // Reading the cloud copy moves the game on: the reply arrives only while frames run, so
        // this helper steps the host for up to 10 s. A test must not count on the game standing
        // still across the call.
        auto* hub = ::Quillmoor::Nakama::NakamaController::Instance();
        if (!hub) return nullptr;
        auto read = hub->Storage().TryReadStorageValueAsync("PlayerData", "json_profile_v3");
        // The result is touched only after the read has completed and succeeded. A time-out, a
        // failed read and a missing value all come back as null.
        if (!RunUntil([&] { return read.IsCompleted(); }, 10) || !read.IsCompletedSuccessfully() || !read.Result()) return nullptr;
        return Profile::NakamaPlayerStorageMerge::ParseProfile(*read.Result());
    }
    static Profile::ProfileModule* Profiles() { return ::Quillmoor::Nakama::CloudSyncCoordinator::ResolveProfileModule(); }
    static std::string LocalJson() {
        auto* module = Profiles();
        auto profile = module ? module->GetLatestActiveProfile() : nullptr;
        return profile ? Profile::ProfileSerializer::ToJson(*profile) : std::string();
    }
    // What the login's cloud step must carry over: the identity, the currencies, the progress and
    // the counters (times and lazily added room states follow with the next push).
    static Json Synced(const Profile::PlayerProfileV3& profile) {
        // `all` is const, and reading an absent key from a const json object is undefined, so a
        // key renamed in the serializer must be renamed here as well.
        const Json all = Json::parse(Profile::ProfileSerializer::ToJson(profile));
        Json amounts = Json::object();
        // Each currency is cut down to its amount, so an entry Gem with Amount 25 becomes just
        // Gem: 25 and the other fields of the wallet cannot make the comparison fail.
        for (const auto& [name, currency] : all["Wallet"]["_currencies"].items()) amounts[name] = currency["Amount"];
        return {{"Id", all["Id"]}, {"amounts", amounts}, {"LastMatch3LevelWon", all["State"]["LastMatch3LevelWon"]},
                {"launchCount", all["launchCount"]}, {"StringVariables", all["StringVariables"]}};
    }
    // Both sides go through Synced, and the json object keeps its keys sorted, so equal content
    // gives equal text. The text for a missing profile differs from the "(none)" of CloudMatches,
    // so two missing profiles do not count as a match.
    static std::string SyncedLocal() {
        auto* module = Profiles();
        auto profile = module ? module->GetLatestActiveProfile() : nullptr;
        return profile ? Synced(*profile).dump() : std::string("(no profile)");
    }
    // Reads the cloud copy until it (whole, or its synced part) equals `expected()`.
    ::testing::AssertionResult CloudMatches(const std::function<std::string()>& expected, bool whole = true,
                                            double realSeconds = 20) {
        // The loop tests the time at its end, so the cloud is read at least once whatever the
        // limit.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        std::string cloudJson = "(none)";
        do {
            auto cloud = CloudProfile();
            cloudJson = !cloud ? "(none)" : whole ? Profile::ProfileSerializer::ToJson(*cloud) : Synced(*cloud).dump();
            // `expected` is called anew on each pass, because the frames run by the read and by
            // the wait can change the local profile. Comparing with a text taken before the loop
            // could miss a match for good.
            if (cloudJson == expected()) return ::testing::AssertionSuccess();
            // Gives a push that is still under way at least 45 ms before the next read.
            Frames(30);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << "cloud " << cloudJson << "\nexpected " << expected();
    }

    std::filesystem::path root_;
    std::unique_ptr<Testing::FakeNakamaServer> server_;
    // The port the next Start connects to: SetUp takes it from the in-process server, and a test
    // with a server program overwrites it.
    std::uint16_t port_ = 0;
    std::unique_ptr<HeadlessHost> host_;
    std::ostringstream printed_;
    std::vector<std::string> scenes_;
};

// Two runs of the same player. The first walks through both messages, and the second shows which
// of them the game remembers and that it needs no new login.
TEST_F(OnlineStartupTest, MessagesInTurnThenMainMenu) {
    // Only the first message carries showOnce, so the second is expected again in the next run.
    Broadcast(R"([{"title":"Welcome","message":"first","showOnce":true,"createdAt":"2026-03-01"},
                 {"title":"News","message":"second"}])");
    Start("player-a");
    ASSERT_TRUE(RunUntil([] { return MessageShowing("Welcome"); }))
        << "at " << ActiveScene() << " access " << static_cast<int>(Access::State()) << " " << Access::UnavailableReason()
        << " messages " << static_cast<int>(Messages::State()) << " " << Messages::UnavailableReason() << " logins " << Logins();
    EXPECT_EQ(Logins(), 1u);
    EXPECT_EQ(Access::State(), Access::CheckState::Allowed);
    EXPECT_EQ(ActiveScene(), "Preload");
    Frames(60);
    EXPECT_EQ(ActiveScene(), "Preload") << "start-up waits for the OK";
    // The press brings up the next message within the call, so the check that follows needs no
    // frame in between.
    Messages::Popup()->okButton->Press();
    EXPECT_TRUE(MessageShowing("News"));
    Frames(30);
    EXPECT_EQ(ActiveScene(), "Preload");
    Messages::Popup()->okButton->Press();
    ASSERT_TRUE(RunUntil(AtMainMenu)) << "at " << ActiveScene();
    Stop();

    // The next run: the shown-once message is not offered again, the other one is.
    Start("player-a");
    ASSERT_TRUE(RunUntil([] { return MessageShowing("News"); })) << "at " << ActiveScene();
    // Counts the message on the screen too: News is showing, and it is the only one.
    EXPECT_EQ(Messages::QueuedCount(), 1u);
    Messages::Popup()->okButton->Press();
    ASSERT_TRUE(RunUntil(AtMainMenu));
    EXPECT_EQ(Logins(), 1u) << "the stored session is restored";
}

// The walk-through on the server program itself: the README's kind of seed, login, the messages,
// the cloud profile, then the server killed mid-play and started again on its port and state.
TEST_F(OnlineStartupTest, CloudProfileThenTheServerKilledAndBack) {
    // The unnamed stream closes at the end of the statement, so the seed is complete on disk
    // before the program is started.
    std::ofstream(root_ / "seed.json") << R"({"storage":[{"collection":"player_messages","key":"broadcast",
        "user_id":"00000000-0000-0000-0000-000000000000","permission_read":0,"permission_write":0,
        "value":{"messages":[{"title":"Welcome back","message":"first","showOnce":true,"createdAt":"2026-03-01T09:00:00Z"},
                             {"title":"Server news","message":"second"}]}}]})";
    // Port 0 asks for a free one, which Port() then reports; a value of 0 there means that the
    // program did not start. The state file is what lets a killed program come back with its data.
    TestSupport::ServerProcess program({"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (root_ / "seed.json").string()},
                                       0, root_ / "server-state.json");
    ASSERT_NE(program.Port(), 0) << "glimmark-server did not start";
    port_ = program.Port();

    Start("player-f");
    ASSERT_TRUE(RunUntil([] { return MessageShowing("Welcome back"); })) << "at " << ActiveScene();
    Messages::Popup()->okButton->Press();
    ASSERT_TRUE(MessageShowing("Server news"));
    Messages::Popup()->okButton->Press();
    ASSERT_TRUE(RunUntil(AtMainMenu)) << "at " << ActiveScene();
    // This hub belongs to the current run. It is used until Stop, and after the next Start the hub
    // has to be fetched again.
    auto* hub = ::Quillmoor::Nakama::NakamaController::Instance();
    ASSERT_TRUE(hub && hub->Session());
    // A copy, since it is compared again in the next run, when this session is gone.
    const std::string userId = hub->Session()->UserId();

    // The profile went to the cloud documents after the login; a save with push sends it whole.
    ASSERT_TRUE(CloudMatches(SyncedLocal, false));
    Profiles()->Save(Profile::SaveReason::LoadingStep);
    ASSERT_TRUE(CloudMatches(LocalJson));
    const auto data = root_ / "player-f";

    // Killed mid-play: the game goes on offline, and a change is kept on the device.
    program.Kill();
    auto profile = Profiles()->GetLatestActiveProfile();
    // With 100 gems here, the device must hold 125 after the earning below, while the cloud copy
    // still reads 100 until the server is back and the sync has run.
    const std::uint32_t gems = profile->Wallet->GetAmount(Economy::CurrencyName::Gem);
    profile->Wallet->Earn(Economy::CurrencyName::Gem, 25, "Direct");
    Profiles()->Save(Profile::SaveReason::LoadingStep);
    // The save does not report the failed push itself. The pending flag appears only once the
    // request has failed, so it is waited for.
    ASSERT_TRUE(RunUntil([] { return Economy::EconomyService::GetNeedsCloudSync(); }, 20))
        << "a push that could not reach the server marks the sync as pending";
    // Play goes on (the auto-start walks into the first level).
    Frames(120);
    // rfind from position 0 can match only at the start, which makes it a prefix test. Both scenes
    // are accepted because auto-start may or may not have entered the level by now.
    EXPECT_TRUE(ActiveScene() == "MainMenu" || ActiveScene().rfind("Level_", 0) == 0) << ActiveScene();
    // Reads the file itself, because the profile in memory would show the 25 gems even if they had
    // never reached the disk.
    auto bytes = Platform::Files::ReadBytes(data / "wexor.users.profile");
    auto saved = bytes ? Profile::ProfileModule::DeserializeProfile(*bytes) : nullptr;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Wallet->GetAmount(Economy::CurrencyName::Gem), gems + 25);

    // Back on the same port and state: nothing was lost, and the next focus syncs the change.
    ASSERT_TRUE(program.Start()) << "glimmark-server did not start again";
    // The running game keeps the address it was started with, so a server on another port would be
    // out of its reach.
    ASSERT_EQ(program.Port(), port_);
    // Read before the focus event, so it shows what the server kept through the kill: the gems
    // without the 25 earned offline.
    auto before = CloudProfile();
    ASSERT_TRUE(before) << "the cloud copy survived the kill";
    EXPECT_EQ(before->Wallet->GetAmount(Economy::CurrencyName::Gem), gems);
    AppLifeCycle::App::Focus().Raise();
    // Both conditions are needed. Not syncing can also be true before the sync has begun, and the
    // pending flag, set while the server was down, goes only when the change is delivered.
    ASSERT_TRUE(RunUntil([] {
        auto* c = ::Quillmoor::Nakama::CloudSyncCoordinator::Instance();
        return c && !c->IsSyncing() && !Economy::EconomyService::GetNeedsCloudSync();
    })) << "connectivity " << Networking::ToString(Networking::ConnectivityService::EnsureExists().State());
    // The coordinator pushed the profile the game holds.
    ASSERT_TRUE(CloudMatches(LocalJson));
    EXPECT_EQ(CloudProfile()->Wallet->GetAmount(Economy::CurrencyName::Gem), gems + 25);
    EXPECT_EQ(hub->Session()->UserId(), userId) << "the same account";
    Stop();

    // And the next run finds its way to the main menu on the restarted server.
    Start("player-f");
    ASSERT_TRUE(RunUntil([] { return MessageShowing("Server news"); })) << "at " << ActiveScene();
    Messages::Popup()->okButton->Press();
    ASSERT_TRUE(RunUntil(AtMainMenu)) << "at " << ActiveScene();
    EXPECT_EQ(::Quillmoor::Nakama::NakamaController::Instance()->Session()->UserId(), userId);
    EXPECT_TRUE(CloudMatches(SyncedLocal, false));
    Stop();
}

TEST_F(OnlineStartupTest, TemporaryRestrictionStopsAtPreload) {
    // 210 minutes are 3 h 30 min, so the end at 20:30 UTC on 20 March is shown as 00:00 on 21
    // March. Crossing midnight proves that the day is converted along with the hour.
    LocalTimeZone::SetFixedOffsetForTests(TimeSpan::FromMinutes(210));
    // The restriction names no user, because the account does not exist until the game logs in; it
    // is seeded as storage for new accounts instead.
    std::ofstream(root_ / "seed.json") << R"({"new_account_storage":[{"collection":"player_access","key":"restriction",
        "permission_read":0,"permission_write":0,
        "value":{"blocked":true,"blockedUntil":"2030-03-20T20:30:00Z","reason":"test"}}]})";
    // Applied before Start, since the login of that run creates the account.
    server_->Core().ApplySeed(root_ / "seed.json");
    Start("player-b");
    ASSERT_TRUE(RunUntil([] { return Access::Popup() && Access::Popup()->IsShowing(); })) << "at " << ActiveScene();
    EXPECT_EQ(Access::Popup()->titleText->text(), "Access Restricted");
    EXPECT_EQ(Access::Popup()->messageText->text(),
              "You are temporarily not allowed to play.\n\nYou can play again after:\n21 March 2030 - 00:00");
    // Closing the popup does not let the player through: 300 frames later the game is still at
    // Preload and the popup has not come back.
    Access::Popup()->closeButton->Press();
    Frames(300);
    EXPECT_EQ(ActiveScene(), "Preload");
    EXPECT_FALSE(Access::Popup()->IsShowing()) << "shown once while waiting";
}

// The restricted seed on the server program, a new player: the popup is drawn over the preload
// screen's cover, with its text, and the log says why.
TEST_F(OnlineStartupTest, RestrictedSeedDrawsThePopupOverThePreloadScreen) {
    LocalTimeZone::SetFixedOffsetForTests(TimeSpan::FromMinutes(210));
    // The seed is looked up beside the runtime folder. This needs the runtime path to have no
    // trailing slash, because parent_path would then only drop the slash and stay in the same
    // folder.
    TestSupport::ServerProcess program({"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed",
                                        (std::filesystem::path(GLIMMARK_SERVER_RUNTIME_DIR).parent_path() /
                                         "tools/glimmark_server/seeds/start_restricted.json").string()},
                                       0, root_ / "server-state.json");
    ASSERT_NE(program.Port(), 0) << "glimmark-server did not start";
    port_ = program.Port();
    // Cleared before the run, so the lines counted at the end do not include those of an earlier
    // test.
    Tolme::Logging::LogBuffer::Clear();
    Start("player-r");
    ASSERT_TRUE(RunUntil([] { return Access::Popup() && Access::Popup()->IsShowing(); })) << "at " << ActiveScene();
    Frames(120);  // the preload screen's cover is opaque by now
    EXPECT_EQ(ActiveScene(), "Preload");
    EXPECT_EQ(Access::Popup()->messageText->text(),
              "You are temporarily not allowed to play.\n\nYou can play again after:\n21 March 2030 - 00:00");
    const Image frame = host_->CaptureFrame();
    // The pixel positions below are meant for a frame 720 wide, so with another width the test
    // stops here.
    ASSERT_EQ(frame.width(), 720);
    // The box (0.12, 0.12, 0.14) and the close button (0.25, 0.4, 0.7) as laid out.
    EXPECT_NEAR(frame.GetPixel(60, 640).R8(), 31, 2);
    // The colours are fractions of 255: 0.12 gives 30.6, so 31, and 0.14 gives 35.7, so 36. The
    // button's blue of 0.7 gives 178.5, so 179. The tolerance takes up rounding.
    EXPECT_NEAR(frame.GetPixel(60, 640).B8(), 36, 2);
    EXPECT_NEAR(frame.GetPixel(260, 774).B8(), 179, 3);
    // White title letters and light message letters in their rows, none in the box's empty margin.
    auto lightPixels = [&](int y0, int y1) {
        // Counts in rows y0 up to but not including y1. The box's red is about 31 and the button's
        // about 64, both far below 160, so only the light letters count.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 40; x < 680; ++x) n += frame.GetPixel(x, y).R8() > 160;
        return n;
    };
    // Lower bounds instead of exact counts, so small changes in how the letters are drawn do not
    // break the test.
    EXPECT_GT(lightPixels(480, 516), 200) << "the title";
    EXPECT_GT(lightPixels(550, 715), 400) << "the message";
    // The empty margin must give none, which shows that the counts above come from letters and not
    // from a light background.
    EXPECT_EQ(lightPixels(460, 470), 0);
    int blocked = 0;
    // The log line gives the end in UTC, while the popup shows the same moment in local time.
    // Exactly one match means that waiting at Preload does not repeat the line.
    for (const auto& line : LogLines()) blocked += line.rfind("GameAccess: user blocked. until=2030-03-20T20:30:00Z", 0) == 0;
    EXPECT_EQ(blocked, 1);
}

// A stored token the server no longer takes (signed with another key): the next run logs in by
// device once, stores the new token, keeps the account, and is online with its socket.
TEST_F(OnlineStartupTest, ARejectedStoredTokenIsReplacedByOneLogin) {
    TestSupport::ServerProcess program({"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR}, 0, root_ / "server-state.json");
    ASSERT_NE(program.Port(), 0) << "glimmark-server did not start";
    port_ = program.Port();
    // Login and socket come up separately, so both are asked for, together with a session to read
    // the user id from.
    auto connected = [] {
        auto* hub = ::Quillmoor::Nakama::NakamaController::Instance();
        return hub && hub->IsConnected() && hub->IsSocketConnected() && hub->Session();
    };
    Start("player-k");
    ASSERT_TRUE(RunUntil(connected));
    const std::string userId = ::Quillmoor::Nakama::NakamaController::Instance()->Session()->UserId();
    // The run is ended before the credentials file is rewritten, so the game cannot write its own
    // token over the foreign one.
    Stop();

    GlimmarkServer::TokenClaims claims;
    claims.userId = userId;
    // The expiry lies 72 hours ahead, in seconds since the epoch, so the token does not look
    // expired to the game. Only the signature is wrong, and the refusal has to come from the
    // server.
    claims.expiresAt = std::chrono::duration_cast<std::chrono::seconds>(
                           (std::chrono::system_clock::now() + std::chrono::hours(72)).time_since_epoch()).count();
    const std::string foreign = GlimmarkServer::SignToken(claims, "a-key-this-server-never-had");
    // Truncating replaces the whole file, so the foreign token is its only entry and no other
    // credential from it can be used instead.
    std::ofstream(root_ / "player-k" / "credentials.json", std::ios::trunc)
        << Json{{std::string(::Quillmoor::Nakama::NakamaController::SessionTokenPref), foreign}}.dump();

    Tolme::Logging::LogBuffer::Clear();
    Start("player-k");
    ASSERT_TRUE(RunUntil(connected)) << "connectivity " << Networking::ToString(Networking::ConnectivityService::EnsureExists().State());
    ASSERT_TRUE(RunUntil(AtMainMenu)) << "at " << ActiveScene();
    auto* hub = ::Quillmoor::Nakama::NakamaController::Instance();
    EXPECT_EQ(hub->Session()->UserId(), userId);
    // The session must carry a new token, and the next check sees that the same token was stored.
    // Otherwise the following run would start from the refused one again.
    EXPECT_NE(hub->Session()->AuthToken(), foreign);
    EXPECT_EQ(CredentialStore::Instance().Get(::Quillmoor::Nakama::NakamaController::SessionTokenPref).value_or(""),
              hub->Session()->AuthToken());
    EXPECT_EQ(Access::State(), Access::CheckState::Allowed);
    EXPECT_EQ(Networking::ConnectivityService::EnsureExists().State(), Networking::ConnectivityState::Online);
    // Counts the lines that begin with this text. Exactly one means that the old token was tried
    // once and then given up for the device login.
    int refused = 0;
    for (const auto& line : LogLines()) refused += line.find("[Nakama] Stored session refused by the server (HTTP 401") == 0;
    EXPECT_EQ(refused, 1);
    Stop();
}

TEST_F(OnlineStartupTest, BlockingMessageNeverLetsGo) {
    // The blocking message stands second in the list, yet the test waits for it without pressing
    // OK on the first, so it must come up ahead of the ordinary one.
    Broadcast(R"([{"title":"Hello","message":"info"},{"type":"blocked","title":"Closed","message":"maintenance"}])");
    Start("player-c");
    ASSERT_TRUE(RunUntil([] { return MessageShowing("Closed"); })) << "at " << ActiveScene();
    // The same press that moves on from an ordinary message leaves this one on the screen.
    Messages::Popup()->okButton->Press();
    EXPECT_TRUE(MessageShowing("Closed"));
    Frames(300);
    EXPECT_EQ(ActiveScene(), "Preload");
    EXPECT_TRUE(Messages::IsBlockingGameplay());
}

TEST_F(OnlineStartupTest, OptionalUpdateStaysOverTheScenesUntilNextTime) {
    // The release is newer but names no minimum supported version, which is what leaves the update
    // optional.
    Release(R"({"version":"1.1.0","bundleVersion":2,"releaseNote":"new","downloadUrls":[{"url":"https://example.org/g.apk"}]})");
    Start("player-d");
    // The main menu is reached with the popup still open, so an optional update does not hold the
    // start-up.
    ASSERT_TRUE(RunUntil(AtMainMenu)) << "at " << ActiveScene();
    auto* check = SceneObject::FindObjectOfType<Check>(true);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->HasVisiblePopup());
    EXPECT_TRUE(check->popup->IsShowing());
    // Putting the update off closes the popup and also finishes the check, so both are looked at.
    check->popup->nextTimeButton->Press();
    EXPECT_FALSE(check->popup->IsShowing());
    EXPECT_TRUE(check->IsFinished());
}

TEST_F(OnlineStartupTest, ForcedUpdateHoldsTheSplash) {
    // Here a minimum supported version is given as well, and that makes the update forced; the
    // newer bundle number alone would not, as the optional case shows.
    Release(R"({"version":"2.0.0","bundleVersion":3,"minimumSupportedBundleVersion":2})");
    Start("player-e");
    // Polled from the first frame, so the check object may still be missing and is tested for null
    // first.
    ASSERT_TRUE(RunUntil([] {
        auto* c = SceneObject::FindObjectOfType<Check>(true);
        return c && c->HasVisiblePopup();
    })) << "at " << ActiveScene();
    // At least 0.9 s of real time, so a start-up that merely lagged behind the popup would have
    // left the splash by then.
    Frames(600);
    EXPECT_EQ(ActiveScene(), "Splash");
    EXPECT_TRUE(SceneObject::FindObjectOfType<Check>(true)->IsBlockingForceUpdate());
    // The button that puts off an optional update is hidden, so the popup offers no such way past
    // it.
    EXPECT_FALSE(SceneObject::FindObjectOfType<Check>(true)->popup->nextTimeButton->sceneObject().activeSelf());
}

}  // namespace
}  // namespace Quillmoor::Main
