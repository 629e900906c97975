// The home scene on its own: the hub opens through the window module, a missing starting room
// leaves it up and is logged, and --open-window opens hub windows by type name.

#include "main/home_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "core/startup/startup_scenes.h"
#include "core/ui/ui_module.h"
#include "core/ui/ui_prototypes.h"
#include "home_ui/game_ui_manager.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;

class HomeSceneTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Core::Modules::GUI::UiPrototypes::ResetForTests();
        GameUiManager::ResetStatics();
        Diag::SetSink([this](Diag::Level level, std::string_view category, std::string_view message) {
            if (level == Diag::Level::Error && category == "HomeScene") errors.emplace_back(message);
        });
    }
    void TearDown() override {
        Core::Controllers::Controller::Context.reset();
        Diag::SetSink(nullptr);
        Core::Modules::GUI::UiPrototypes::ResetForTests();
        HeadlessFixture::TearDown();
    }
    // The home scene with the window module loaded, as the loading scene leaves it.
    GameUiManager* Boot(const std::string& openWindow,
                        const std::string& room = std::string(kStartingStageScene)) {
        RegisterHomeScene(scenes(), openWindow, room);
        auto context = std::make_shared<Core::DI::Context>(
            std::make_shared<Core::DI::ImplicitModuleFactory>(nullptr, true));
        auto ui = context->Register<Core::Modules::GUI::UiModule>();
        ui->Load(nullptr);
        ui->Init();
        Core::Controllers::Controller::Context = context;
        scenes().LoadScene(HomeDesign::Controllers::StartupScenes::MainMenu);
        RunFrames(4);
        return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
    }
    std::vector<std::string> errors;
};

TEST_F(HomeSceneTest, MissingRoomLeavesTheHubUpAndIsLogged) {
    GameUiManager* hub = Boot("", "Level_404");
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->sceneObject().activeInHierarchy());
    EXPECT_TRUE(hub->SceneUiController->sceneObject().activeInHierarchy());
    Scene* active = SceneManager::GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name(), HomeDesign::Controllers::StartupScenes::MainMenu);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Level_404"), std::string::npos) << errors[0];
}

TEST_F(HomeSceneTest, OpenWindowFlagOpensHubWindowsByTypeName) {
    struct Row {
        const char* type;
        const char* property;
    };
    GameUiManager* hub = Boot("AlertBox");
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->AlertBox->sceneObject().activeInHierarchy());
    EXPECT_FALSE(hub->AlertBox->shownText().empty());
    EXPECT_EQ(hub->AlertBox->senderName(), "DeveloperSample");
    for (Row row : {Row{"ExitGame", "ExitGame"}, Row{"BlueprintController", "BlueprintController"},
                    Row{"SettingMenu", "SettingMenu"}, Row{"DailyRewardUI", "DailyReward"}}) {
        EXPECT_TRUE(OpenHubWindowByType(row.type)) << row.type;
        EXPECT_TRUE(hub->FindWindow(row.property)->sceneObject().activeInHierarchy()) << row.type;
    }
    EXPECT_FALSE(OpenHubWindowByType("NoSuchWindow"));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), kStartingStageScene);
}

}  // namespace
}  // namespace Quillmoor::Main
