// The preload scene's developer chooser: shown only for the launch mode None; its button starts
// the preload machine in the chosen mode, RemoteHost when nothing was chosen.

#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_scenes.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_object.h"
#include "support/core/startup_fixture.h"

namespace Quillmoor::HomeDesign::Controllers {
namespace {

using namespace Platform;

class LaunchModeChooserTest : public Testing::StartupFixture {
protected:
    PreloadController& Boot(GameMode mode) {
        StartupSceneOptions options;
        options.gameMode = mode;
        StartupScenes::Register(scenes(), options);
        scenes().LoadScene(StartupScenes::Preload);
        Step();
        auto* controller = SceneObject::FindObjectOfType<PreloadController>(true);
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
};

TEST_F(LaunchModeChooserTest, NoneShowsTheChooserAndTheButtonStartsInTheChosenMode) {
    const struct {
        int choice;  // -1: nothing chosen
        GameMode expected;
    } cases[] = {{-1, GameMode::RemoteHost}, {2, GameMode::Offline}, {1, GameMode::LocalHost}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        TearDown();
        SetUp();
        PreloadController& controller = Boot(GameMode::None);
        UI::Dropdown* dropdown = controller.dropdown.Get();
        UI::Button* button = controller.selectButton.Get();
        ASSERT_TRUE(dropdown && button);
        EXPECT_TRUE(dropdown->sceneObject().activeInHierarchy());
        EXPECT_TRUE(button->sceneObject().activeInHierarchy());
        std::vector<std::string> names;
        for (auto& o : dropdown->options) names.push_back(o.text);
        EXPECT_EQ(names, (std::vector<std::string>{"RemoteHost", "LocalHost", "Offline", "Match3"}));
        RunFrames(5);
        EXPECT_FALSE(controller.fsm()->IsStarted()) << "the machine waits for the chooser";

        if (c.choice >= 0) dropdown->SetValue(c.choice);
        button->Press();
        EXPECT_EQ(AppLifeCycle::App::CurrentLaunchMode(), c.expected);
        EXPECT_TRUE(controller.fsm()->IsStarted());
        EXPECT_FALSE(dropdown->sceneObject().activeSelf());
        EXPECT_FALSE(button->sceneObject().activeSelf());
    }
}

TEST_F(LaunchModeChooserTest, AGivenModeHidesTheChooserAndStartsAtOnce) {
    PreloadController& controller = Boot(GameMode::Offline);
    ASSERT_TRUE(controller.dropdown && controller.selectButton);
    EXPECT_FALSE(controller.dropdown->sceneObject().activeSelf());
    EXPECT_FALSE(controller.selectButton->sceneObject().activeSelf());
    EXPECT_TRUE(controller.fsm()->IsStarted());
    EXPECT_EQ(AppLifeCycle::App::CurrentLaunchMode(), GameMode::Offline);
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Controllers
