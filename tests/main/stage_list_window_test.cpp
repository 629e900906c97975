// --open-window LevelSelectionCanvas: the home scene's stage list holds the shipped rooms, the
// career ones under their chapter dividers and the challenge room on its own strip.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "core/startup/startup_scenes.h"
#include "core/ui/ui_module.h"
#include "core/ui/ui_prototypes.h"
#include "home_design/stage_selection/level_selection_canvas.h"
#include "home_design/meta/meta_controller.h"
#include "home_ui/game_ui_manager.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "main/home_scene.h"
#include "platform/scene/scene.h"
#include "support/headless_fixture.h"
#include "support/main/enter_first_stage.h"

namespace Quillmoor::Main {
namespace {

using HomeDesign::Ui_Menus::GameUiManager;

// Puts a UI module and a profile module into a context by hand, loads the home scene on the
// fixture's host, enters the first stage and reads the stage list's widgets. The scene's code
// finds the modules through the static Controller::Context, so that is set before the scene loads
// and dropped again in TearDown.
class StageListWindowTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Core::Modules::GUI::UiPrototypes::ResetForTests();
        GameUiManager::ResetStatics();
    }
    void TearDown() override {
        // The scene object is destroyed while the base fixture is still up and before
        // ResetStatics, since Instance() is what leads to it.
        if (auto* meta = HomeDesign::MetaController::Instance()) Platform::DestroyImmediate(meta->sceneObject());
        HomeDesign::MetaController::ResetStatics();
        Core::Controllers::Controller::Context.reset();
        Core::Modules::GUI::UiPrototypes::ResetForTests();
        HeadlessFixture::TearDown();
        std::filesystem::remove_all(dataDir);
    }
    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path dataDir = std::filesystem::temp_directory_path() /
                                    ("glimmark-stage-list-" + std::to_string(::getpid()));
};

TEST_F(StageListWindowTest, OpensWithTheCareerRoomsAndTheChallengeRoom) {
    RegisterHomeScene(scenes(), "LevelSelectionCanvas", std::string(kStartingStageScene));
    auto context =
        std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ImplicitModuleFactory>(nullptr, true));
    auto ui = context->Register<Core::Modules::GUI::UiModule>();
    ui->Load(nullptr);
    ui->Init();
    // A folder left by an earlier process with the same id would otherwise bring an old profile
    // into the test.
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    Profile::ProfileEnvironment env;
    env.dataDir = dataDir;
    // In-memory preferences and a fixed device id keep the profile independent of the machine the
    // test runs on.
    env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    env.deviceUid = [] { return std::string("stage-list-device"); };
    auto profiles = std::make_shared<Profile::ProfileModule>(env);
    profiles->Create()->BindWallet();
    // The module is added ready-made because it was built with its own environment and already
    // holds a created profile.
    context->AddInstance(profiles);
    Core::Controllers::Controller::Context = context;
    scenes().LoadScene(HomeDesign::Controllers::StartupScenes::MainMenu);
    TestBoot::EnterFirstStage(host());
    // The cast gives null both when no hub is installed and when the installed one has another
    // type, so the one check below covers both.
    auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
    ASSERT_NE(hub, nullptr);
    HomeDesign::LevelSelectionCanvas* list = hub->GetLevelSelection();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->sceneObject().activeInHierarchy());
    EXPECT_TRUE(list->CareerOn());

    auto& career = *list->_careerSelector.Get();
    // The sizes are asserted, not just expected, because the lines after them index into the
    // lists.
    ASSERT_EQ(career.Widgets().size(), 2u);
    EXPECT_EQ(career.Widgets()[0].Get()->Data.Title, "Stage_1");
    EXPECT_EQ(career.Widgets()[1].Get()->Data.Title, "Stage_2");
    EXPECT_EQ(career.Dividers().size(), 2u);
    auto& challenge = *list->_challengeSelector.Get();
    ASSERT_EQ(challenge.Widgets().size(), 1u);
    EXPECT_EQ(challenge.Widgets()[0].Get()->Data.Address, "Challenge_1");
}

}  // namespace
}  // namespace Quillmoor::Main
