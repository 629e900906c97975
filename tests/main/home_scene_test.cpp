// The home scene on its own: the meta controller opens the hub through the window module and
// enters the room, a profile naming a stage that no longer exists enters the starting stage, and
// --open-window opens hub windows by type name.

#include "main/home_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "core/startup/startup_scenes.h"
#include "core/ui/ui_module.h"
#include "core/ui/ui_prototypes.h"
#include "home_design/meta/meta_controller.h"
#include "chat_ui/conversation/group_chat_window.h"
#include "chat_ui/groups/group_create_window.h"
#include "chat_ui/groups/group_details_window.h"
#include "chat_ui/groups/group_list_window.h"
#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/extra_modal_windows.h"
#include "home_ui/routers/chat_router.h"
#include "main/chat_ui_wiring.h"
#include "platform/prefs/preferences.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"
#include "support/main/enter_first_stage.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;

// Builds a new profile in a data folder of its own for each test. A test edits that profile first
// and calls Boot afterwards, because entering the room reads the stage the profile names.
class HomeSceneTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // Static state lasts as long as the process, so what an earlier test left is cleared
        // before this one builds its hub.
        Core::Modules::GUI::UiPrototypes::ResetForTests();
        GameUiManager::ResetStatics();
        // The sink captures this fixture, so it may not outlive it. Errors of the two categories
        // are collected instead of failing at once, and a test checks them after its own steps.
        Diag::SetSink([this](Diag::Level level, std::string_view category, std::string_view message) {
            if (level == Diag::Level::Error && (category == "HomeScene" || category == "MetaController"))
                errors.emplace_back(message);
        });
        // The process id keeps parallel runs apart, and the test name keeps the tests of one run
        // apart.
        dataDir = std::filesystem::temp_directory_path() /
                  ("glimmark-home-scene-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a run that stopped early is emptied
        // before use.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        // Preferences in memory and a fixed device id keep the profile independent of the machine
        // the test runs on.
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("home-scene-device"); };
        profiles = std::make_shared<Profile::ProfileModule>(env);
        profile = profiles->Create();
        profile->BindWallet();
    }
    void TearDown() override {
        // The controller is reached through its static accessor, so it is destroyed before the
        // statics are reset and the shared context is released. The check covers a test that ended
        // before the home scene was loaded.
        if (auto* meta = HomeDesign::MetaController::Instance()) DestroyImmediate(meta->sceneObject());
        HomeDesign::MetaController::ResetStatics();
        Core::Controllers::Controller::Context.reset();
        // A log line written after the fixture is gone would otherwise land in a dead `errors`.
        Diag::SetSink(nullptr);
        Core::Modules::GUI::UiPrototypes::ResetForTests();
        HeadlessFixture::TearDown();
        std::filesystem::remove_all(dataDir);
    }
    // The home scene with the window module loaded, as the loading scene leaves it.
    GameUiManager* Boot(const std::string& openWindow,
                        const std::string& room = std::string(kStartingStageScene)) {
        // The scene, the window module and the shared context must all be in place before
        // LoadScene, since the home scene opens its hub through that module while it starts.
        RegisterHomeScene(scenes(), openWindow, room);
        auto context = std::make_shared<Core::DI::Context>(
            std::make_shared<Core::DI::ImplicitModuleFactory>(nullptr, true));
        auto ui = context->Register<Core::Modules::GUI::UiModule>();
        ui->Load(nullptr);
        ui->Init();
        // The fixture's own module goes into the context, so edits a test made to `profile` before
        // the call are what the scene sees.
        context->AddInstance(profiles);
        Core::Controllers::Controller::Context = context;
        scenes().LoadScene(HomeDesign::Controllers::StartupScenes::MainMenu);
        TestBoot::EnterFirstStage(host());
        auto* meta = HomeDesign::MetaController::Instance();
        // An ASSERT cannot stand in a function that returns a value, so a failure here is recorded
        // and the boot goes on. Callers check the returned hub for null before they use it.
        EXPECT_TRUE(meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName);
        return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
    }
    std::vector<std::string> errors;
    std::filesystem::path dataDir;
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
};

// The profile points at Stage_404, which has an open state. After the boot the pointer reads
// Stage_1 and Stage_1 has a state too, while the Stage_404 entry is still there under its own
// name.
TEST_F(HomeSceneTest, StageThatNoLongerExistsEntersTheStartingStageAndKeepsItsState) {
    profile->State->LatestLoadedLevel = "Stage_404";
    Profile::StageState kept;
    kept.Name = "Stage_404";
    kept.IsLevelOpen = true;
    (*profile->State->StageStates)["Stage_404"] = kept;
    GameUiManager* hub = Boot("");
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->sceneObject().activeInHierarchy());
    EXPECT_EQ(HomeDesign::MetaController::Instance()->CurrentStateName(), HomeDesign::MetaController::PlayingName);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), kStartingStageScene);
    EXPECT_EQ(profile->State->LatestLoadedLevel, "Stage_1");
    ASSERT_TRUE(profile->State->StageStates->count("Stage_404"));
    EXPECT_EQ((*profile->State->StageStates)["Stage_404"]->Name, "Stage_404");
    EXPECT_TRUE(profile->State->StageStates->count("Stage_1"));
    // The message part runs only when the check fails, that is when the list has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HomeSceneTest, TheChatHubIsAHomeWindowThatStaysClosedOffline) {
    // Installed before Boot, because the hub takes in its windows while it is built.
    InstallChatHubWindow();
    GameUiManager* hub = Boot("");
    // This list outlives the test. It is cleared as soon as the hub is built and before the first
    // assertion that could end the test early, so the next hub does not inherit the entry.
    HomeDesign::Ui_Menus::ExtraModalWindows().clear();
    ASSERT_NE(hub, nullptr);
    auto* chat = dynamic_cast<Chat::Presentation::ChatHubWindow*>(
        hub->Router<HomeDesign::Ui_Menus::ChatRouter>().ChatHubWindow.Get());
    ASSERT_NE(chat, nullptr);
    // Its group windows are among its modal windows, so its groups tab reaches them.
    Chat::Presentation::GroupListWindow* list = nullptr;
    Chat::Presentation::GroupCreateWindow* create = nullptr;
    Chat::Presentation::GroupDetailsWindow* details = nullptr;
    Chat::Presentation::GroupChatWindow* groupChat = nullptr;
    // The type of the pointer passed in selects the modal, so each window needs a variable of its
    // own type.
    EXPECT_TRUE(chat->TryGetModal(list));
    EXPECT_TRUE(chat->TryGetModal(create));
    EXPECT_TRUE(chat->TryGetModal(details));
    EXPECT_TRUE(chat->TryGetModal(groupChat));
    Chat::Presentation::FriendsListWindow* friends = nullptr;
    EXPECT_TRUE(chat->TryGetModal(friends));
    // True means that the type was found, not that the window is on the screen: the next check
    // finds it still inactive.
    EXPECT_TRUE(OpenHubWindowByType("ChatHubWindow"));
    EXPECT_FALSE(chat->sceneObject().activeSelf());
}

TEST_F(HomeSceneTest, OpenWindowFlagOpensHubWindowsByTypeName) {
    // The flag takes a type name, while FindWindow takes the hub's property name. They can differ:
    // the type DailyRewardUI is found under the property DailyReward.
    struct Row {
        const char* type;
        const char* property;
    };
    // AlertBox takes the whole way through the flag's value given to the scene, while the rows
    // below call the opening function on the running hub.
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
    // An unknown name gives false and, as the next check shows, logs no error in the watched
    // categories.
    EXPECT_FALSE(OpenHubWindowByType("NoSuchWindow"));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), kStartingStageScene);
}

}  // namespace
}  // namespace Quillmoor::Main
