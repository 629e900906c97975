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
#include "home_ui/game_ui_manager.h"
#include "support/main/boot_statics.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_manager.h"
#include "server/game_access_service.h"
#include "server/player_message_service.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::ExitGame;
using HomeDesign::Ui_Menus::GameUiManager;

void ResetStatics() {
    TestBoot::ResetBootStatics();
    GameUiManager::ResetStatics();
}

class HomeSceneBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("glimmark-home-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        ResetStatics();
    }
    void TearDown() override {
        ResetStatics();
        std::filesystem::remove_all(dataDir_);
    }
    std::filesystem::path dataDir_;
};

TEST_F(HomeSceneBootTest, HomeScreenOpensOverTheStartingRoomAndEscapeOffersToQuit) {
    auto device = std::make_shared<RecordingDevice>();
    Device::Use(device);
    std::ostringstream printed;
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
        for (int frame = 0; frame < 3000 && !reached; ++frame) {
            host->Step();
            Scene* active = SceneManager::GetActiveScene();
            if (active && active->name() == "Preload" && device->ScreenNeverSleeps())
                sleepOffAtPreload = true;
            reached = active && active->name() == kStartingStageScene;
        }
        ASSERT_TRUE(reached) << printed.str();
        host->RunFrames(3);
        auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        ASSERT_NE(hub, nullptr);
        EXPECT_TRUE(hub->sceneObject().activeInHierarchy());
        // A first visit opens with its dialogues and the blueprint: tapped through as a player would.
        auto shown = [](const Component* c) { return c && c->sceneObject().activeInHierarchy(); };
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
        host->BackKey();
        host->RunFrames(2);
        ASSERT_TRUE(hub->ExitGame->sceneObject().activeInHierarchy());
        hub->ExitGame->OnConfirmExit();
        EXPECT_TRUE(host->engine().IsQuitRequested());
        Core::Controllers::Controller::Context.reset();
    }
    SetSceneOutput(nullptr);
    std::vector<std::string> scenes;
    std::istringstream lines(printed.str());
    for (std::string line; std::getline(lines, line);) scenes.push_back(line);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "Preload", "LoadingScene", "MainMenu", "Level_1"}));
    EXPECT_TRUE(sleepOffAtPreload);
    EXPECT_EQ(device->ScreenSleepCalls(), std::vector<bool>{true});
}

}  // namespace
}  // namespace Quillmoor::Main
