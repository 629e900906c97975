// Stage 1 decorated from start to end, headless and by injected touches only: `--room Stage_1`
// on a developer profile with enough coins boots through the loading screen to the home screen,
// the dialogues are tapped through, the blueprint rolls away, every marker is tapped, a thumbnail
// and OK are tapped on each strip, the prize windows are closed, the room's photo is closed, and
// the stage-won window opens. A second boot on the same data folder loads every spot as decorated.
// `--dev-profile level=N` gates the home screen's icons by that level, offline and online.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "economy/shop/purchase_success_screen.h"
#include "economy/wallet.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/stage/stage.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/photo/photo_container.h"
#include "home_ui/photo/room_photo_prototype.h"
#include "main/app_bootstrap.h"
#include "main/home_stage_entry.h"
#include "main/startup_wiring.h"
#include "platform/app/headless_host.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "home_design/meta/meta_controller.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "support/fake_nakama_server.h"
#include "support/main/game_run_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::HomeEditorCanvas;
using HomeDesign::Ui_Menus::GameUiManager;

class WholeRoom : public TestBoot::GameRunTest {
protected:
    WholeRoom() : GameRunTest("glimmark-room") {}
    void ResetStatics() override { Quillmoor::Testing::ResetAllStatics(); }
    // `server`: the local game server's address for an online run; empty runs offline.
    void Boot(const std::string& devProfile = "coins=20000", const std::string& server = "") {
        CommandLineOptions options = NewRun();
        options.developer["--room"] = "Stage_1";
        options.developer["--dev-profile"] = devProfile;
        options.server = server;
        if (!server.empty()) InstallCoreHooks();  // as the program does: the launch mode makes the hub
        BootGame(host->engine(), options);
        HomeDesign::Ui_Menus::RegisterRoomPhotoPrototype();  // as the executable's start does
    }
    // The entered stage, once the meta controller plays it.
    static HomeDesign::Stage* Entered() {
        auto* meta = HomeDesign::MetaController::Instance();
        if (!meta || meta->CurrentStateName() != HomeDesign::MetaController::PlayingName) return nullptr;
        return meta->_currentStage.Get();
    }
    GameUiManager* Hub() const { return dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed()); }
    static bool Shown(const Component* c) { return c && c->sceneObject().activeInHierarchy(); }
    void TapAt(const Component& c) {
        const Rect r = UI::ScreenRectOf(*c.GetComponent<UI::RectTransform>());
        host->Tap({r.x + r.width / 2, static_cast<float>(Screen::height()) - (r.y + r.height / 2)});
        host->Step();
        host->Step();
    }
    std::shared_ptr<Profile::PlayerProfileV3> Profile() const {
        auto context = Core::Controllers::Controller::Context;
        auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
        return profiles ? profiles->GetLatestActiveProfile() : nullptr;
    }

    // One player's move for what the screen shows now; false when nothing could be done.
    bool Act(GameUiManager& hub, int& confirmed) {
        if (Shown(hub.PurchaseSuccessScreen.Get()) && hub.PurchaseSuccessScreen->closeButton) {
            TapAt(*hub.PurchaseSuccessScreen->closeButton);
            return true;
        }
        if (auto* photo = SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::PhotoContainer>();
            photo && Shown(photo->_closeBtn.Get()) && photo->_closeBtn->interactable()) {
            TapAt(*photo->_closeBtn);
            return true;
        }
        if (Shown(hub.DlgUiController.Get())) {
            host->Tap({360, 640});  // a tap ends a line or goes on
            host->RunFrames(6);
            return true;
        }
        HomeEditorCanvas* editor = hub.HomeEditorCanvas.Get();
        if (!Shown(editor)) return false;
        if (auto* strip = editor->ActiveSetView(); strip && Shown(strip) && !strip->HighlightPending()) {
            // The second visible thumbnail, then OK.
            if (strip->_items.size() > 1 && strip->_items[1]->Data()) TapAt(*strip->_items[1]->_button);
            TapAt(*strip->_okButton);
            ++confirmed;
            host->RunFrames(90);  // the bar fills, then the stage applies the spot
            return true;
        }
        for (auto& marker : editor->UiElements()) {
            auto* m = marker.Get();
            if (m && m->_selector && m->_selector->sceneObject().localScale().x > 0.99f) {
                TapAt(*m->_selector);
                host->RunFrames(3);
                return true;
            }
        }
        return false;
    }

    // Taps through a first visit's dialogues (and back from the challenge they may announce)
    // until the icon layer is open.
    HomeDesign::Ui_Menus::SceneUiController* OpenIcons(GameUiManager& hub) {
        for (int frame = 0; frame < 4000 && !Shown(hub.SceneUiController.Get()); ++frame) {
            if (Shown(hub.DlgUiController.Get())) {
                host->Tap({360, 640});
                host->RunFrames(6);
            } else if (Shown(hub.LevelSelection.Get())) {
                host->BackKey();
                host->RunFrames(6);
            }
            host->Step();
            if (online) std::this_thread::sleep_for(std::chrono::microseconds(500));  // loopback replies
        }
        host->RunFrames(30);
        return Shown(hub.SceneUiController.Get()) ? hub.SceneUiController.Get() : nullptr;
    }

    bool online = false;
};

TEST_F(WholeRoom, StageOneIsDecoratedByTouchesAndStaysDecoratedAfterARestart) {
    Boot();
    ASSERT_TRUE(host->RunUntil([&] { return Entered() != nullptr; }, 4000)) << printed.str();
    GameUiManager* hub = Hub();
    ASSERT_NE(hub, nullptr);
    auto profile = Profile();
    ASSERT_TRUE(profile && profile->Wallet);
    EXPECT_EQ(profile->Wallet->GetAmount(Economy::CurrencyName::Coin), 20000u);
    HomeDesign::Stage* stage = Entered();
    ASSERT_EQ(stage->GetActionsCount(), 9);

    bool blueprintSeen = false;
    int confirmed = 0;
    bool won = false;
    for (int frame = 0; frame < 20000 && !won; ++frame) {
        if (Shown(hub->BlueprintController.Get())) blueprintSeen = true;
        won = Shown(hub->HomeLevelWinning.Get());
        if (won || Act(*hub, confirmed)) continue;
        host->Step();
    }
    ASSERT_TRUE(won) << "decorated " << stage->GetCompletedActionsCount() << " of 9 after " << confirmed
                     << " confirmations";
    EXPECT_TRUE(blueprintSeen);
    EXPECT_EQ(stage->GetCompletedActionsCount(), 9);
    EXPECT_GE(confirmed, 8) << "every spot but the cleaner goes through a strip";
    EXPECT_LT(profile->Wallet->GetAmount(Economy::CurrencyName::Coin), 20000u);
    const auto saved = profile->State->StageStates->at("Stage_1");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->IsBlueprintShown);

    // A restart on the same data folder.
    host.reset();
    ResetStatics();
    Boot();
    ASSERT_TRUE(host->RunUntil([&] { return Entered() != nullptr; }, 4000)) << printed.str();
    auto reloaded = Profile();
    ASSERT_TRUE(reloaded && reloaded->State && reloaded->State->StageStates);
    const auto& state = reloaded->State->StageStates->at("Stage_1");
    ASSERT_TRUE(state && state->ActionStates);
    EXPECT_EQ(state->ActionStates->size(), 9u);
    for (const auto& [name, spot] : *state->ActionStates) {
        ASSERT_TRUE(spot) << name;
        EXPECT_TRUE(spot->IsPurchased) << name;
        EXPECT_EQ(spot->AppliedIndex, name == "Boxes" ? 1 : 2) << name;
    }
}

TEST_F(WholeRoom, TheDeveloperProfilesLevelGatesTheIcons) {
    Testing::FakeNakamaServer server;
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Start());
    struct Row {
        int level;
        bool online;
        bool daily, gift, leaderboardAndProfile, chatAndOnline;
    };
    const Row rows[] = {
        {1, false, false, false, false, false},
        {4, true, true, false, false, false},
        {5, true, true, false, true, false},
        {7, true, true, false, true, true},
        {10, false, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "level=" << row.level << (row.online ? " online" : " offline"));
        host.reset();
        ResetStatics();
        std::filesystem::remove_all(dataDir);
        online = row.online;
        Boot("level=" + std::to_string(row.level), row.online ? address : "");
        auto entered = [&] {
            if (online) std::this_thread::sleep_for(std::chrono::microseconds(500));
            return Entered() != nullptr;
        };
        ASSERT_TRUE(host->RunUntil(entered, 20000)) << printed.str();
        ASSERT_NE(Hub(), nullptr);
        auto* layer = OpenIcons(*Hub());
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(Shown(layer->_mach3Btn.Get()));
        EXPECT_EQ(layer->_mach3Btn->_levelText->text(), std::to_string(row.level + 1));
        EXPECT_TRUE(Shown(layer->_topPanel.Get()));
        EXPECT_EQ(Shown(layer->_dailyRewardBtn.Get()), row.daily);
        EXPECT_EQ(Shown(layer->_socialButton.Get()), row.gift);
        if (row.level == 1) { EXPECT_FALSE(Shown(layer->_seeAdsBtn.Get())); }
        EXPECT_EQ(Shown(layer->_leaderBoardBtn.Get()), row.leaderboardAndProfile);
        EXPECT_EQ(Shown(layer->_profileBtn.Get()), row.leaderboardAndProfile);
        EXPECT_EQ(Shown(layer->_chatBtn.Get()), row.chatAndOnline);
        EXPECT_EQ(Shown(layer->_onlineMultiplayerBtn.Get()), row.chatAndOnline);
        if (!row.online) continue;
        // Losing the network re-gates the open layer.
        Networking::ConnectivityService::EnsureExists().NotifyNetworkLost();
        host->RunFrames(2);
        EXPECT_TRUE(layer->IsUiOpen());
        EXPECT_FALSE(Shown(layer->_leaderBoardBtn.Get()));
        EXPECT_FALSE(Shown(layer->_profileBtn.Get()));
        EXPECT_FALSE(Shown(layer->_chatBtn.Get()));
        EXPECT_FALSE(Shown(layer->_onlineMultiplayerBtn.Get()));
    }
    host.reset();
    ResetStatics();
}

}  // namespace
}  // namespace Quillmoor::Main
