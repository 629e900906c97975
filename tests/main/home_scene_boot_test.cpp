// Boots the game headless past the loading screen into the home scene: the hub opens over the
// starting stage's room, the screen never sleeps from the preload scene on, and Escape on the
// bare home screen offers to quit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "home_design/meta/meta_states.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/game_ui_manager.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_manager.h"
#include "server/gates/game_access_service.h"
#include "server/gates/player_message_service.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::ExitGame;
using HomeDesign::Ui_Menus::GameUiManager;

void ResetStatics() {
    Quillmoor::Testing::ResetAllStatics();
}

class HomeSceneBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name joins the process id, so each case has a folder of its own, also when
        // cases run in parallel.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("glimmark-home-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        ResetStatics();
    }
    // The hosts are locals of the tests or of RunToHome, so they are already destroyed here, even
    // after an ASSERT that returned early.
    void TearDown() override {
        ResetStatics();
        std::filesystem::remove_all(dataDir_);
    }
    std::filesystem::path dataDir_;
};

TEST_F(HomeSceneBootTest, HomeScreenOpensOverTheStartingRoomAndEscapeOffersToQuit) {
    auto device = std::make_shared<RecordingDevice>();
    // Installed before the boot, so that calls made as early as the preload scene are recorded.
    Device::Use(device);
    std::ostringstream printed;
    // The stream is declared outside the block that holds the host, so it outlives the game that
    // prints to it.
    SetSceneOutput(&printed);
    bool sleepOffAtPreload = false;
    {
        auto host = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir_.string();
        options.developer["--auto-start"] = "1";
        options.developer["--print-scenes"] = "1";
        BootGame(host->engine(), options);
        bool reached = false;
        // Steps one frame at a time because the sleep setting has to be sampled while Preload is
        // the active scene. One such frame is enough, as the flag is not cleared again.
        for (int frame = 0; frame < 3000 && !reached; ++frame) {
            host->Step();
            Scene* active = SceneManager::GetActiveScene();
            if (active && active->name() == "Preload" && device->ScreenNeverSleeps())
                sleepOffAtPreload = true;
            reached = active && active->name() == kStartingStageScene;
        }
        ASSERT_TRUE(reached) << printed.str();
        // The hub shows once the stage is entered, after the loading window's intro.
        for (int frame = 0; frame < 3000; ++frame) {
            auto* meta = HomeDesign::MetaController::Instance();
            if (meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName) break;
            host->Step();
        }
        host->RunFrames(3);
        auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        ASSERT_NE(hub, nullptr);
        EXPECT_TRUE(hub->sceneObject().activeInHierarchy());
        // A first visit opens with its dialogues and the blueprint: tapped through as a player would.
        auto shown = [](const Component* c) { return c && c->sceneObject().activeInHierarchy(); };
        // Stops as soon as the home icons show. Each pass taps only if a dialogue is up, and steps
        // a frame either way, so pauses between dialogues are waited out.
        for (int frame = 0; frame < 4000 && !shown(hub->SceneUiController.Get()); ++frame) {
            if (shown(hub->DlgUiController.Get())) {
                host->Tap({360, 640});
                host->RunFrames(6);
            }
            host->Step();
        }
        host->RunFrames(30);
        EXPECT_TRUE(hub->SceneUiController->sceneObject().activeInHierarchy());
        // A new player: the play button on level 1 and the header, no daily reward or video yet.
        auto& icons = *hub->SceneUiController;
        EXPECT_TRUE(icons._mach3Btn->sceneObject().activeInHierarchy());
        EXPECT_EQ(icons._mach3Btn->_levelText->text(), "1");
        EXPECT_TRUE(icons._topPanel->sceneObject().activeInHierarchy());
        EXPECT_FALSE(icons._dailyRewardBtn->sceneObject().activeInHierarchy());
        EXPECT_FALSE(icons._seeAdsBtn->sceneObject().activeInHierarchy());

        host->BackKey();
        host->RunFrames(2);
        ASSERT_TRUE(hub->ExitGame->sceneObject().activeInHierarchy());
        host->BackKey();  // back on the confirmation resumes
        host->RunFrames(2);
        EXPECT_FALSE(hub->ExitGame->sceneObject().activeInHierarchy());
        // Opens the confirmation again after it was closed once, so the exit is confirmed on a
        // reopened window.
        host->BackKey();
        host->RunFrames(2);
        ASSERT_TRUE(hub->ExitGame->sceneObject().activeInHierarchy());
        hub->ExitGame->OnConfirmExit();
        // Confirming only raises the engine's quit request; the process goes on, and the test can
        // still check what was recorded.
        EXPECT_TRUE(host->engine().IsQuitRequested());
        // The context is static and would otherwise outlive this block and its host.
        Core::Controllers::Controller::Context.reset();
    }
    SetSceneOutput(nullptr);
    std::vector<std::string> scenes;
    std::istringstream lines(printed.str());
    for (std::string line; std::getline(lines, line);) scenes.push_back(line);
    // Compares the whole list, so a scene that is skipped, repeated or out of order fails.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "Preload", "LoadingScene", "MainMenu", "Level_1"}));
    EXPECT_TRUE(sleepOffAtPreload);
    // Exactly one call, with true: a repeated call or a later false would fail, even if the final
    // setting were right.
    EXPECT_EQ(device->ScreenSleepCalls(), std::vector<bool>{true});
}

// One run to the home screen on the test's data folder: the meta controller's entry of the stage.
struct EntryRun {
    // Stays -1 if the run does not reach the playing state, so a 0 proves that the stage was
    // entered and nothing was saved.
    int entrySaves = -1;
    bool sofaPointerShown = false;
    std::vector<std::string> states;
    std::string latest;
};

// Returns early with the defaults when the playing state is not reached, and the caller's
// expectations then fail. Otherwise it saves the profile before closing, which is what a later run
// on the same folder reads.
EntryRun RunToHome(const std::filesystem::path& dataDir, bool tapThroughDialogues) {
    EntryRun run;
    auto host = std::make_unique<HeadlessHost>();
    CommandLineOptions options;
    options.headless = true;
    options.dataDir = dataDir.string();
    options.developer["--auto-start"] = "1";
    BootGame(host->engine(), options);
    // The log shows the machine's states as it enters them.
    Diag::SetSink([&run](Diag::Level, std::string_view category, std::string_view message) {
        // Keeps messages that start with "entering " and cuts off those nine characters: "entering
        // Meta Init" is stored as "Meta Init".
        if (category == HomeDesign::MetaController::LogCategory && message.rfind("entering ", 0) == 0)
            run.states.emplace_back(message.substr(9));
    });
    HomeDesign::MetaController* meta = nullptr;
    for (int frame = 0; frame < 3000; ++frame) {
        host->Step();
        meta = HomeDesign::MetaController::Instance();
        if (meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName) break;
    }
    // The sink refers to the local run, so it is removed before either return.
    Diag::SetSink(nullptr);
    if (!meta || meta->CurrentStateName() != HomeDesign::MetaController::PlayingName) return run;
    // Read as soon as the playing state is reached, before any dialogue is tapped, so that later
    // saves are not counted.
    run.entrySaves = meta->Entering().saves();
    auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
    auto shown = [](const Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    if (tapThroughDialogues && hub) {
        SceneObject* arrow = nullptr;
        if (auto* tutorial = meta->_tutorialSegment.Get()) arrow = tutorial->sceneObject().FindChild("Canvas/ArrowSofa");
        // If the tutorial or its arrow is not found, the pointer stays null, the loop uses up its
        // frames and the run reports no pointer shown.
        for (int frame = 0; frame < 4000 && !(arrow && arrow->activeInHierarchy()); ++frame) {
            if (shown(hub->DlgUiController.Get())) {
                host->Tap({360, 640});
                host->RunFrames(6);
            }
            host->Step();
        }
        run.sofaPointerShown = arrow && arrow->activeInHierarchy();
    }
    auto profiles = Core::Controllers::Controller::Context->Get<Profile::ProfileModule>();
    run.latest = profiles->GetLatestActiveProfile()->State->LatestLoadedLevel.value_or("");
    profiles->Save(Profile::SaveReason::LoadingLocalStep);
    // The game is destroyed before the static context is dropped, so its objects can still reach
    // the context while they go.
    host.reset();
    Core::Controllers::Controller::Context.reset();
    return run;
}

TEST_F(HomeSceneBootTest, SecondRunEntersTheRememberedStageWithItsSavedState) {
    EntryRun first = RunToHome(dataDir_, true);
    EXPECT_EQ(first.states, (std::vector<std::string>{"Meta Init", "Meta Loading Stage State",
                                                      "Meta Enter Stage State", "Meta PlayStage State"}));
    EXPECT_EQ(first.entrySaves, 1) << "a first visit stores and saves a new state";
    EXPECT_TRUE(first.sofaPointerShown) << "the tutorial's first pointer after the opening dialogues";
    EXPECT_EQ(first.latest, "Stage_1");
    // Stands in for a new process: the statics go, while the data folder stays with the first
    // run's saved profile.
    ResetStatics();
    EntryRun second = RunToHome(dataDir_, false);
    EXPECT_EQ(second.entrySaves, 0) << "entering with the saved state saves nothing";
    EXPECT_EQ(second.latest, "Stage_1");
}

}  // namespace
}  // namespace Quillmoor::Main
