// The cloud copy against the local server program on loopback, with the real hub, data sender,
// coordinator and profile module over a data folder: a first start uploads the local profile, a
// device that lost its save files gets it back, and a server killed mid-play costs nothing once
// it is back (restarted on the same port with the same state file).
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/logging/game_log.h"
#include "economy/currency_name.h"
#include "economy/economy_service.h"
#include "platform/device/device.h"
#include "platform/files/file_io.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/tasks/main_thread_queue.h"
#include "profile/nakama_player_storage_merge.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_controller.h"
#include "server/hub/nakama_controller_settings.h"
#include "server/hub/nakama_server_time.h"
#include "server/cloud/server_data_sender.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using namespace std::chrono_literals;
using Economy::CurrencyName;
using Economy::EconomyService;
using HomeDesign::Controllers::GameMode;
using Nakama::CloudSyncCoordinator;
using Nakama::NakamaController;
using Networking::ConnectivityService;
using Profile::PlayerProfileV3;
using Server::ServerDataSender;

using TestSupport::ServerProcess;

// The server, the data folder and the preference copies last for the whole test, while the hub,
// sender and module are made by StartGame and dropped by StopGame. A test can therefore start the
// game twice against the same server and the same saves, as a player does who closes it and comes
// back.
class CloudSyncEndToEnd : public ::testing::Test {
protected:
    // The server is started with port 0 and the address is built from the port it reports, so the
    // override can only be set after the start. When the start fails, the assertion ends SetUp,
    // the test body is skipped and TearDown still runs with no hub, sender or module made.
    void SetUp() override {
        Tolme::Logging::GameLog::SetSettingsSource(
            [] { return std::optional<Tolme::Logging::GameLogSettings>(Tolme::Logging::GameLogSettings{}); });
        Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
        Platform::Device::Use(std::make_shared<Platform::RecordingDevice>("5c1f7a2e-0d4b-4e8a-9b3c-6f2e1d0a7b94"));
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::RemoteHost);
        Nakama::NakamaEnvironment::ResetForTests();
        Nakama::NakamaEnvironment::UseRecord(std::nullopt);
        Nakama::NakamaControllerSettings::UseRecord(std::nullopt);
        Quillmoor::Testing::ResetAllStatics();
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR}, 0,
                                                 folder.Path() / "server-state.json");
        ASSERT_NE(server->Port(), 0) << "glimmark-server did not start";
        Nakama::NakamaEnvironment::SetServerOverride(
            Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(server->Port())));
    }
    void TearDown() override {
        StopGame();
        server.reset();
        AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::None);
        Quillmoor::Testing::ResetAllStatics();
    }

    // Waits on the real clock, since the server is a separate process, and runs the queued
    // main-thread work on the test's own thread. It sleeps only when a drain found nothing to do.
    // The predicate is asked once more after the deadline, so a result that came in the last pass
    // still counts. A predicate may itself call Until, as those using ServerCopy do, and the outer
    // limit is then checked only between the inner waits.
    static bool Until(const std::function<bool()>& done, std::chrono::seconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            if (Platform::MainThreadQueue::Instance().Drain() == 0) std::this_thread::sleep_for(200us);
        }
        return done();
    }

    // One run of the game: a new hub, data sender and profile module, the profile loaded through
    // the login pull, the first wallet sync and the deferred push.
    bool StartGame() {
        hub = std::make_unique<NakamaController>();
        hub->serverKey = GLIMMARK_SERVER_KEY;
        sender = std::make_unique<ServerDataSender>();
        module = std::make_unique<Profile::ProfileModule>(Environment());
        // The source looks at the module member on each call, so it follows the module of the
        // present run and gives null once StopGame has dropped it.
        EconomyService::SetProfileWalletSource([this]() -> std::shared_ptr<Economy::Wallet> {
            auto p = module ? module->GetLatestActiveProfile() : nullptr;
            return p ? p->Wallet : nullptr;
        });
        bool loaded = false;
        module->Load([&](Core::DI::IModule&) { loaded = true; });
        return Until([&] { return loaded; });
    }
    // Waits up to 5 seconds for a run to end but goes on in either case. The coordinator is
    // destroyed before the module, sender and hub its runs work with, and the final drain runs
    // what was still queued so that it does not reach into the next StartGame.
    void StopGame() {
        Until([] { return !CloudSyncCoordinator::Instance() || !CloudSyncCoordinator::Instance()->IsSyncing(); }, 5s);
        CloudSyncCoordinator::DestroyInstance();
        module.reset();
        sender.reset();
        hub.reset();
        ConnectivityService::DestroyInstance();
        Platform::MainThreadQueue::Instance().Drain();
        EconomyService::ResetForTests();
    }
    Profile::ProfileEnvironment Environment() {
        Profile::ProfileEnvironment env;
        env.dataDir = folder.Path();
        env.preferences = copies;
        env.deviceUid = [] { return std::string("device-1"); };
        env.cloudBridge = ServerDataSender::SharedBridge();
        return env;
    }
    // A profile from earlier play on this device, saved before the server was ever reached.
    void SaveOfflineProfile(int level, std::uint32_t gems) {
        Profile::ProfileModule offline(Environment());
        auto p = offline.Create();
        p->CheckForNull();
        p->State->LastMatch3LevelWon = level;
        p->Wallet->SetValue(CurrencyName::Gem, gems);
        // This reason writes the save without a push. The tests use LoadingStep where they want
        // the save to go to the server.
        offline.Save(Profile::SaveReason::LoadingLocalStep);
    }
    // The canonical document on the server, as a profile.
    std::shared_ptr<PlayerProfileV3> ServerCopy() {
        // Reads through the game's own hub, so it needs a started game. Null stands for a missing
        // document, a failed read and a timeout alike, and callers that poll simply ask again.
        auto read = hub->Storage().TryReadStorageValueAsync("PlayerData", "json_profile_v3");
        if (!Until([&] { return read.IsCompleted(); }) || !read.IsCompletedSuccessfully() || !read.Result()) return nullptr;
        return Profile::NakamaPlayerStorageMerge::ParseProfile(*read.Result());
    }
    std::string LocalJson() const { return Profile::ProfileSerializer::ToJson(*module->GetLatestActiveProfile()); }

    // The server's state file lies in here next to the saves, so a test that loses the saves has
    // to remove them by name; clearing the folder would take the cloud copy too.
    TestSupport::TempDir folder{"cloud-sync-e2e"};
    std::shared_ptr<Platform::Preferences> copies{Platform::Preferences::CreateInMemory()};
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<NakamaController> hub;
    std::unique_ptr<ServerDataSender> sender;
    std::unique_ptr<Profile::ProfileModule> module;
};

TEST_F(CloudSyncEndToEnd, AFirstStartUploadsAndADeviceThatLostItsSavesGetsTheProfileBack) {
    SaveOfflineProfile(7, 42);
    ASSERT_TRUE(StartGame());
    // No cloud documents yet: the deferred push put the local profile there.
    ASSERT_TRUE(Until([&] { return ServerCopy() != nullptr; }));
    EXPECT_EQ(Profile::ProfileSerializer::ToJson(*ServerCopy()), LocalJson());
    EXPECT_FALSE(ServerDataSender::IsLoginCloudPushPending());
    EXPECT_FALSE(EconomyService::GetNeedsCloudSync());
    StopGame();

    // The four save files and the two preference copies go; the device id and the token stay.
    for (const char* name : {"wexor.users.profile", "wexor.users.profile.temp", "wexor.users.profile.backup",
                             "wexor.users.profile.backup2"})
        std::filesystem::remove(folder.Path() / name);
    // With these copies left in place, the second start would still have a local source for level
    // 7 and 42 gems, and the values below would prove nothing about the cloud.
    copies->DeleteKey(Profile::ChatTestProfileIsolation::ProfileJsonPrefKey);
    copies->DeleteKey(Profile::ChatTestProfileIsolation::ProfileJsonBackupPrefKey);

    ASSERT_TRUE(StartGame());
    auto back = module->GetLatestActiveProfile();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->State->LastMatch3LevelWon, 7);
    EXPECT_EQ(back->Wallet->GetAmount(CurrencyName::Gem), 42u);
    // And it is saved on the device again.
    auto bytes = Platform::Files::ReadBytes(folder.Path() / "wexor.users.profile");
    ASSERT_TRUE(bytes);
    auto saved = Profile::ProfileModule::DeserializeProfile(*bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->State->LastMatch3LevelWon, 7);
}

TEST_F(CloudSyncEndToEnd, AServerKilledMidPlayGetsWhatIsPendingAtTheNextFocus) {
    SaveOfflineProfile(4, 10);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Until([&] { return ServerCopy() != nullptr; }));
    const std::uint16_t port = server->Port();

    server->Kill();
    auto profile = module->GetLatestActiveProfile();
    profile->State->LastMatch3LevelWon = 8;
    profile->Wallet->SetValue(CurrencyName::Gem, 99);
    module->Save(Profile::SaveReason::LoadingStep);
    // The failed push sets the mark some time after Save returns. Restarting before that could let
    // the save's own push reach the new process, and the focus path would go untested.
    ASSERT_TRUE(Until([] { return EconomyService::GetNeedsCloudSync(); }));

    ASSERT_TRUE(server->Start()) << "glimmark-server did not start again";
    // The hub still calls the address set in SetUp, so a restart on another port would leave it
    // talking to nobody.
    ASSERT_EQ(server->Port(), port);
    AppLifeCycle::App::Focus().Raise();
    // Not syncing is also true before the run has begun, so the cleared mark is needed as well to
    // tell a finished run from one not yet started.
    ASSERT_TRUE(Until([] {
        auto* c = CloudSyncCoordinator::Instance();
        return c && !c->IsSyncing() && !EconomyService::GetNeedsCloudSync();
    }));
    auto copy = ServerCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->State->LastMatch3LevelWon, 8);
    EXPECT_EQ(Profile::ProfileSerializer::ToJson(*copy), LocalJson());
}

// A save with push that reached the server is what the next reconcile compares with: gems won
// after it, while the server was down, stay when it is back.
TEST_F(CloudSyncEndToEnd, GainsMadeWhileTheServerWasDownOutliveAnEarlierPush) {
    SaveOfflineProfile(3, 10);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Until([&] { return ServerCopy() != nullptr; }));
    auto profile = module->GetLatestActiveProfile();
    profile->Wallet->SetValue(CurrencyName::Gem, 30);
    module->Save(Profile::SaveReason::LoadingStep);
    ASSERT_TRUE(Until([&] {
        auto copy = ServerCopy();
        return copy && copy->Wallet->GetAmount(CurrencyName::Gem) == 30u;
    }));
    // The document can be on the server before the client has handled the reply. Waiting for the
    // mark to clear makes sure the push counts as done here, with 30 gems as the last known cloud
    // value, before the server is killed.
    ASSERT_TRUE(Until([] { return !EconomyService::GetNeedsCloudSync(); }));

    server->Kill();
    profile->Wallet->SetValue(CurrencyName::Gem, 45);
    module->Save(Profile::SaveReason::LoadingStep);
    ASSERT_TRUE(Until([] { return EconomyService::GetNeedsCloudSync(); }));

    ASSERT_TRUE(server->Start());
    AppLifeCycle::App::Focus().Raise();
    ASSERT_TRUE(Until([] {
        auto* c = CloudSyncCoordinator::Instance();
        return c && !c->IsSyncing() && !EconomyService::GetNeedsCloudSync();
    }));
    // The cloud still holds 30, the value last pushed, so it counts as unchanged and the local 45
    // stays. Against the older value of 10, the cloud's 30 would look like a newer change and
    // replace the 45.
    EXPECT_EQ(module->GetLatestActiveProfile()->Wallet->GetAmount(CurrencyName::Gem), 45u);
    auto copy = ServerCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Wallet->GetAmount(CurrencyName::Gem), 45u);
}

}  // namespace
