// Boots the game headless from the splash into "MainMenu", twice on one data folder: the first run
// plays the intro path (auto-start), the second one is a returning player.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "core/util/type_name.h"
#include "economy/currency_name.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/net/http_client.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene.h"
#include "platform/video/video_player.h"
#include "profile/game_data.h"
#include "profile/profile_module.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;

void ResetBootStatics() {
    Quillmoor::Testing::ResetAllStatics();
}

// Holds copies of what a run left behind, so the tests can compare two runs after the host,
// context and profile of each are gone.
struct RunResult {
    std::vector<std::string> scenes;
    int frames = 0;
    bool reachedMainMenu = false;
    std::vector<std::string> modules;
    std::uint32_t coins = 0, energy = 0;
    std::string displayName;
    // Starts at a value the test doesn't expect: a finished step of 0 can only come from a profile
    // that was really read.
    int tutorialStepFinished = -2;
    int totalSessions = 0;
    std::uint32_t launchCount = 0;
    std::map<std::string, int> markers;
    std::map<std::string, std::set<long>> videoFrames;  // the frames each scene's player showed
    std::vector<std::string> httpRequests;               // every URL any HTTP client was asked for
};

// Each test has its own data folder, named by process id and test name. Statics are cleared around
// the runs, which leaves that folder as the link between two boots of the same test.
class StartupBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("glimmark-boot-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        ResetBootStatics();
    }
    void TearDown() override {
        ResetBootStatics();
        std::filesystem::remove_all(dataDir_);
    }

    // Steps the game until MainMenu is the active scene or maxFrames is used up, then reads
    // modules, profile and markers while the context is still alive. The statics are reset at the
    // end and not at the start, so a state that a test sets beforehand still applies to the run.
    RunResult Boot(int maxFrames = 3000) {
        RunResult r;
        std::ostringstream printed;
        SetSceneOutput(&printed);
        // The lock lets requests be recorded correctly from whichever thread sends them.
        std::mutex requestsLock;
        Net::HttpClient::SetSendObserverForTests([&](const Net::HttpRequest& request) {
            std::lock_guard lock(requestsLock);
            r.httpRequests.push_back(request.url);
        });
        {
            // The host lives only in this inner block. It is destroyed before the scene output and
            // the request observer are cleared, so both still have their targets in this function
            // while it shuts down.
            auto host = std::make_unique<HeadlessHost>();
            CommandLineOptions options;
            options.headless = true;
            options.dataDir = dataDir_.string();
            options.developer["--auto-start"] = "1";
            options.developer["--print-scenes"] = "1";
            BootGame(host->engine(), options);
            // The break skips the increment, so reaching MainMenu on the very first step gives 0
            // frames. Only a run that never gets there ends with frames equal to maxFrames.
            for (r.frames = 0; r.frames < maxFrames; ++r.frames) {
                host->Step();
                // Negative frame numbers are left out. The set keeps distinct frames, so a player
                // stuck on one picture counts 1 however long it is shown. The key is the scene the
                // player's object belongs to, which need not be the active one.
                for (VideoPlayer* p : SceneObject::FindObjectsOfType<VideoPlayer>(false))
                    if (p->frame() >= 0) r.videoFrames[p->sceneObject().scene().name()].insert(p->frame());
                Scene* active = SceneManager::GetActiveScene();
                if (active && active->name() == "MainMenu") {
                    r.reachedMainMenu = true;
                    break;
                }
            }
            // Without a context, or without a profile further down, the result keeps its defaults
            // and the test's comparisons show it.
            if (auto ctx = Core::Controllers::Controller::Context) {
                for (const auto& m : ctx->AllModules()) {
                    // Binding a reference first gives typeid a plain object expression, and for a
                    // polymorphic module that yields its actual class.
                    const auto& module = *m;
                    r.modules.push_back(Core::Util::TypeName::Short(typeid(module)));
                }
                if (auto pm = ctx->Get<Profile::ProfileModule>()) {
                    if (auto p = pm->GetLatestActiveProfile()) {
                        r.coins = p->Wallet->GetAmount(Economy::CurrencyName::Coin);
                        r.energy = p->Wallet->GetAmount(Economy::CurrencyName::Energy);
                        if (p->StringVariables && p->StringVariables->count("PlayerDisplayName"))
                            r.displayName = p->StringVariables->at("PlayerDisplayName").value_or("");
                        r.tutorialStepFinished = p->TutorialStepFinished;
                        r.totalSessions = p->EnsureIntVariable("TotalSessionCount");
                        r.launchCount = p->launchCount;
                    }
                }
            }
            // A missing key is recorded as 0, so the test's loop over the markers reports it by
            // name instead of passing over it.
            for (const char* key : {"Technical:Launch:FirstTime:PreloadLoadingStart", "Technical:Launch:FirstTime:PreloadLoadingFinished",
                                    "Technical:Launch:FirstTime:LoadingStartButtonShow",
                                    "Technical:Launch:FirstTime:LoadingStartButtonPressed"})
                r.markers[key] = PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) : 0;
            // The static would otherwise keep the modules alive after the host they ran on is
            // destroyed at the end of this block.
            Core::Controllers::Controller::Context.reset();
        }
        SetSceneOutput(nullptr);
        Net::HttpClient::SetSendObserverForTests(nullptr);
        std::istringstream lines(printed.str());
        for (std::string line; std::getline(lines, line);) r.scenes.push_back(line);
        // Clears what the run left in memory, so that the next Boot starts like a new process and
        // knows the player only from the data folder.
        ResetBootStatics();
        return r;
    }

    std::filesystem::path dataDir_;
};

TEST_F(StartupBootTest, FirstRunAndReturningPlayerBothReachTheMainScene) {
    // The expected coins and energy come from the loaded tuning, so changing those numbers in the
    // data doesn't break the test.
    const Profile::GameData tuning = Profile::GameData::Load();
    const std::vector<std::string> expectedScenes = {"Splash", "Preload", "LoadingScene", "MainMenu"};
    // Start-up's modules in their order; the home game's init then registers the shop module.
    const std::vector<std::string> expectedModules = {"App",          "ProfileModule",   "AssetLoader", "AudioModule",
                                                      "UiModule",     "EnergyModule",    "ChallengeModule",
                                                      "OnlineShop"};

    RunResult first = Boot();
    ASSERT_TRUE(first.reachedMainMenu) << "stopped after " << first.frames << " frames";
    RecordProperty("FramesToMainMenuFirstRun", first.frames);
    EXPECT_LT(first.frames, 3000);
    EXPECT_EQ(first.scenes, expectedScenes);
    EXPECT_EQ(first.modules, expectedModules);
    EXPECT_EQ(first.coins, tuning.InitialCoins);
    // The grant is capped: with an initial energy of 120 and a maximum of 100 the test would
    // expect 100.
    EXPECT_EQ(first.energy, std::min(tuning.InitialEnergy, tuning.MaximumEnergy));
    EXPECT_EQ(first.displayName, "Glimmark");  // the name field was left blank
    EXPECT_EQ(first.tutorialStepFinished, 0);
    EXPECT_EQ(first.totalSessions, 1);
    for (const auto& [key, value] : first.markers) EXPECT_EQ(value, 1) << key;
    // Offline the game talks to no server: not even the splash's release file is fetched.
    EXPECT_EQ(first.httpRequests, std::vector<std::string>{});
    // The splash and the intro are moving pictures, not a still poster.
    EXPECT_GT(first.videoFrames["Splash"].size(), 1u);
    // The intro is looked up by its own scene name, although the printed scene list has no such
    // entry.
    EXPECT_GT(first.videoFrames["IntroVideo"].size(), 1u);

    RunResult second = Boot();
    ASSERT_TRUE(second.reachedMainMenu) << "stopped after " << second.frames << " frames";
    RecordProperty("FramesToMainMenuSecondRun", second.frames);
    EXPECT_EQ(second.scenes, expectedScenes);
    EXPECT_EQ(second.modules, expectedModules);
    EXPECT_EQ(second.coins, first.coins) << "a returning player gets no initial coins";
    EXPECT_EQ(second.energy, first.energy);
    EXPECT_EQ(second.displayName, "Glimmark");
    EXPECT_EQ(second.httpRequests, std::vector<std::string>{});
    // One session per run: the stored count was 1 after the first boot. A 1 here would mean that
    // the profile wasn't saved or wasn't loaded again.
    EXPECT_EQ(second.totalSessions, 2);
    EXPECT_EQ(second.launchCount, 2u);
    // Still 1 after two runs, so these first-time markers are not counted up by a returning
    // player's start.
    for (const auto& [key, value] : second.markers) EXPECT_EQ(value, 1) << key;
}

// A profile tuned by another game-data record skips the built-in tuning (and its first-run grant)
// but is still prepared for the run, so the start-up goes on.
TEST_F(StartupBootTest, ProfileWithOtherGameDataIsStillPreparedForTheRun) {
    Profile::ProfileEnvironment env;
    env.dataDir = dataDir_;
    env.preferences = std::shared_ptr<Preferences>(Preferences::CreateInMemory());
    env.deviceUid = [] { return std::string("device-1"); };
    auto context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
    auto pm = context->Register<Profile::ProfileModule>();
    // The environment has to be in place before Create, so that the profile is made with this
    // test's folder, preferences and device id.
    pm->SetEnvironment(env);
    auto profile = pm->Create();
    profile->UserConfig = Profile::UserConfig{};
    // Any name other than the built-in record's would do; it is what sends the preparation down
    // the path without the grant.
    profile->UserConfig->GameDataName = "Spring";

    GameProfileServices services;
    services.PrepareProfileForRun(*context, 150.0);
    // Zero coins show that the grant was skipped, while the counters below show that the rest of
    // the preparation still ran.
    EXPECT_EQ(profile->Wallet->GetAmount(Economy::CurrencyName::Coin), 0u);
    EXPECT_EQ(profile->EnsureIntVariable("TotalSessionCount"), 1);
    // The 150.0 passed to the preparation has to arrive in this variable as the whole number 2.
    EXPECT_EQ(profile->EnsureIntVariable("ThisSessionTimePassedSync"), 2);
    EXPECT_EQ(profile->launchCount, 1u);
    ASSERT_TRUE(profile->StringVariables);
    EXPECT_EQ(profile->StringVariables->at("MarketName").value_or(""), GameProfileServices::ActiveMarketName());
}

// The state is set after SetUp has cleared the statics and before Boot, which doesn't clear them
// until it ends.
TEST_F(StartupBootTest, RestrictedAccountHoldsThePreloadScene) {
    ::Quillmoor::Nakama::GameAccessService::SetStateForTests(::Quillmoor::Nakama::GameAccessService::CheckState::Restricted);
    // The run is meant to use up its whole limit, so the limit is kept well below the default of
    // 3000 frames.
    RunResult r = Boot(500);
    EXPECT_FALSE(r.reachedMainMenu);
    // Calling back() needs a non-empty list, and two entries also show that the run got past its
    // first scene before it was held.
    ASSERT_GE(r.scenes.size(), 2u);
    EXPECT_EQ(r.scenes.back(), "Preload");
}

}  // namespace
}  // namespace Quillmoor::Main
