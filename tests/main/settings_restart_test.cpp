// The sound switches and a saved profile edit survive a restart: the game booted headless against
// the local game server on loopback, the switches turned off and the profile edited through the
// home screen's windows, then booted again on the same data folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "core/controllers/controller.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/online_router.h"
#include "main/app_bootstrap.h"
#include "main/home_scene.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/prefs/credential_store.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/graphic.h"
#include "profile/player_profile.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "support/fake_nakama_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::GameUiManager;
using HomeDesign::Ui_Menus::OnlineRouter;

void ResetForRestart() {
    Quillmoor::Testing::ResetAllStatics();
}

bool Shown(const Component* c) {
    return c && c->sceneObject().activeInHierarchy();
}

class SettingsRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("glimmark-restart-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        ResetForRestart();
        server_ = std::make_unique<Testing::FakeNakamaServer>();
        server_->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        port_ = server_->Start();
    }
    void TearDown() override {
        Stop();
        ResetForRestart();
        server_.reset();
        std::filesystem::remove_all(root_);
    }

    // One run of the game on the data folder, up to its home screen with the icon layer showing
    // (a first visit's dialogues tapped through as a player would).
    GameUiManager* BootToHome() {
        Stop();
        ResetForRestart();
        SetSceneOutput(&printed_);
        host_ = std::make_unique<HeadlessHost>();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = (root_ / "player").string();
        options.server = "http://127.0.0.1:" + std::to_string(port_);
        options.developer["--auto-start"] = "1";
        InstallCoreHooks();
        BootGame(host_->engine(), options);
        GameUiManager* hub = nullptr;
        const bool home = RunUntil([&] {
            Scene* active = SceneManager::GetActiveScene();
            if (!active || active->name() != kStartingStageScene) return false;
            hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
            if (!hub) return false;
            if (Shown(hub->DlgUiController.Get())) {
                host_->Tap({360, 640});
                return false;
            }
            return Shown(hub->SceneUiController.Get());
        }, 180, 200000);  // a loaded CI machine can take well over half a minute to reach home
        if (!home) return nullptr;
        Frames(30);
        return hub;
    }
    // Frames, with real time for the loopback replies, until `done` or the limit.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 120, int maxFrames = 100000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        for (int f = 0; f < maxFrames && std::chrono::steady_clock::now() < end; ++f) {
            if (done()) return true;
            host_->Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    void Frames(int n) {
        RunUntil([] { return false; }, 60, n);
    }
    void Stop() {
        Core::Controllers::Controller::Context.reset();
        host_.reset();
        SetSceneOutput(nullptr);
    }

    std::filesystem::path root_;
    std::unique_ptr<Testing::FakeNakamaServer> server_;
    unsigned short port_ = 0;
    std::unique_ptr<HeadlessHost> host_;
    std::ostringstream printed_;
};

TEST_F(SettingsRestartTest, SoundSwitchesAndASavedProfileEditHoldAfterARestart) {
    GameUiManager* hub = BootToHome();
    ASSERT_NE(hub, nullptr) << printed_.str();
    ASSERT_NE(hub->profile(), nullptr);
    ASSERT_TRUE(OnlineRouter::IsOnline());

    // Both switches off in the settings window.
    hub->SceneUiController->SettingBtnPressed.Raise();
    Frames(10);
    auto* settings = hub->SettingMenu.Get();
    ASSERT_TRUE(Shown(settings));
    EXPECT_TRUE(settings->musicToggle->isOn());
    settings->musicToggle->SetIsOn(false);
    settings->soundToggle->SetIsOn(false);
    settings->closeBtn->onClick.Raise();
    Frames(30);

    // A new name and age, saved through the paid edit.
    ASSERT_TRUE(RunUntil([&] { return Shown(hub->SceneUiController.Get()); }));
    hub->SceneUiController->ProfileBtnPressed.Raise();
    auto* mine = hub->MyProfileMenu.Get();
    ASSERT_TRUE(RunUntil([&] { return Shown(mine); }));
    Frames(60);
    mine->displayNameInput->SetTextWithoutNotify("Restart Name");
    mine->ageInput->SetTextWithoutNotify("31");
    mine->saveBtn->onClick.Raise();
    ASSERT_TRUE(RunUntil([&] {
        auto& names = *hub->profile()->StringVariables;
        return !mine->IsSaving() && names.count("PlayerDisplayName") && names["PlayerDisplayName"] == "Restart Name";
    }));
    Frames(30);

    // The second run on the same folder.
    hub = BootToHome();
    ASSERT_NE(hub, nullptr) << printed_.str();
    Profile::PlayerProfileV3* profile = hub->profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->State->IsMusicOn);
    EXPECT_FALSE(profile->State->IsSfxOn);
    EXPECT_EQ((*profile->StringVariables)["PlayerDisplayName"].value_or(""), "Restart Name");
    EXPECT_EQ((*profile->IntVariables)["PlayerAge"], 31);
    hub->SceneUiController->SettingBtnPressed.Raise();
    Frames(10);
    settings = hub->SettingMenu.Get();
    ASSERT_TRUE(Shown(settings));
    EXPECT_FALSE(settings->musicToggle->isOn());
    EXPECT_FALSE(settings->soundToggle->isOn());
    auto sprite = [](Platform::UI::Toggle* t) {
        return static_cast<Platform::UI::Image*>(t->targetGraphic())->sprite();
    };
    EXPECT_EQ(sprite(settings->musicToggle.Get()), settings->speakerOff);
    EXPECT_EQ(sprite(settings->soundToggle.Get()), settings->speakerOff);
    // The first tap turns the music back on.
    settings->musicToggle->SetIsOn(!settings->musicToggle->isOn());
    EXPECT_TRUE(profile->State->IsMusicOn);
    EXPECT_FALSE(profile->State->IsSfxOn);
    EXPECT_EQ(sprite(settings->musicToggle.Get()), settings->speakerOn);
    settings->closeBtn->onClick.Raise();
    Frames(30);
    ASSERT_TRUE(RunUntil([&] { return Shown(hub->SceneUiController.Get()); }));
    hub->SceneUiController->ProfileBtnPressed.Raise();
    mine = hub->MyProfileMenu.Get();
    ASSERT_TRUE(RunUntil([&] { return Shown(mine); }));
    Frames(60);
    EXPECT_EQ(mine->displayNameInput->text(), "Restart Name");
    EXPECT_EQ(mine->ageInput->text(), "31");
}

}  // namespace
}  // namespace Quillmoor::Main
