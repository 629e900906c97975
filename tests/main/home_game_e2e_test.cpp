// The home game end to end, headless at the fixed step and by injected touches only: the game's own
// set-up boots it, videos are skipped by holding a finger on them, and each screen gets the touch a
// player would give it (tests/support/main/home_player.h).
// A fresh player follows stage 1's tutorial: the sofa, the play button, level 1 won by the
// predictor's moves dragged on the board, the wall. The saved profile file then holds the level,
// the wallet, both spots, the furniture count and the tutorial's steps, and a second start
// restores them. A player with coins to spare finishes stage 1 (the photo, "Final", the stage-won
// window), enters stage 2 from the stage list after its starting video, and a restart resumes there.
// GLIMMARK_UPDATE_DOCS=1 writes the playthrough's screenshots to docs/ (half size).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/controllers/controller.h"
#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "home_design/stage/stage.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "main/app_bootstrap.h"
#include "main/home_scene.h"
#include "main/home_stage_entry.h"
#include "main/startup_wiring.h"
#include "match3_view/windows/match3_win.h"
#include "platform/render/image.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "support/main/home_player.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::MetaController;
using HomeDesign::Ui_Menus::GameUiManager;
using Profile::PlayerProfileV3;

const std::filesystem::path kDocs = std::filesystem::path(QUILLMOOR_ASSETS_DIR).parent_path() / "docs";

class HomeGameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("glimmark-e2e-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        ResetStatics();
        SetSceneOutput(&printed);
        docs = std::getenv("GLIMMARK_UPDATE_DOCS") != nullptr;
    }
    void TearDown() override {
        Stop();
        SetSceneOutput(nullptr);
        std::filesystem::remove_all(dataDir);
    }
    static void ResetStatics() {
        Quillmoor::Testing::ResetAllStatics();
    }
    // The process ends: the host and everything the run left in statics go.
    void Stop() {
        blockStarted.Disconnect();
        host.reset();
        Core::Controllers::Controller::Context.reset();
        ResetStatics();
    }
    // The game's own start-up on the data folder; a developer profile enters stage 1 through --room with it.
    void Boot(const std::string& devProfile = "") {
        host = std::make_unique<HeadlessHost>();
        player.host = host.get();
        CommandLineOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        if (!devProfile.empty()) {
            options.developer["--room"] = "Stage_1";
            options.developer["--dev-profile"] = devProfile;
        }
        InstallCoreHooks();
        DefaultGameSetup(host->engine(), options);
    }
    // Touches through the start-up until the meta controller plays a stage with the hub up.
    GameUiManager* ReachHome(int maxFrames = 6000) {
        for (int frame = 0; frame < maxFrames && !Entered(); ++frame)
            if (!player.StartUpTouch()) host->Step();
        GameUiManager* hub = TestBoot::HomePlayer::HubNow();
        if (!Entered() || !hub) return nullptr;
        if (hub->DlgUiController)
            blockStarted = hub->DlgUiController->DialogueBlockStarted.Subscribe(
                [this](const std::string& block) { blocks.push_back(block); });
        return hub;
    }
    static HomeDesign::Stage* Entered() {
        auto* meta = MetaController::Instance();
        if (!meta || meta->CurrentStateName() != MetaController::PlayingName) return nullptr;
        return meta->_currentStage.Get();
    }
    static std::shared_ptr<PlayerProfileV3> LiveProfile() {
        auto context = Core::Controllers::Controller::Context;
        auto profiles = context ? context->Get<Profile::ProfileModule>() : nullptr;
        return profiles ? profiles->GetLatestActiveProfile() : nullptr;
    }
    // The profile as the save file holds it.
    std::shared_ptr<PlayerProfileV3> SavedProfile() const {
        std::ifstream in(Profile::ChatTestProfileIsolation::ProfilePath(dataDir), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes.empty() ? nullptr : Profile::ProfileModule::DeserializeProfile(bytes);
    }
    // Frames until `done`, each frame's touch chosen by `touch` (a step when it gives none).
    // Past `maxFrames` a loaded machine gets as many again, with real time for the loading threads.
    bool Play(const std::function<bool()>& done, const std::function<bool()>& touch, int maxFrames = 20000) {
        for (int frame = 0; frame < 2 * maxFrames; ++frame) {
            if (done()) return true;
            if (!touch()) host->Step();
            if (frame >= maxFrames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool Seen(const std::string& block) const { return std::find(blocks.begin(), blocks.end(), block) != blocks.end(); }
    // The frame on screen, at half size, into docs/ when asked for.
    void Shot(const std::string& name) {
        const Image frame = host->CaptureFrame();
        ASSERT_FALSE(frame.empty()) << name;
        if (!docs) return;
        Image half(frame.width() / 2, frame.height() / 2);
        for (int y = 0; y < half.height(); ++y)
            for (int x = 0; x < half.width(); ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += frame.pixels()[((static_cast<std::size_t>(y) * 2 + dy) * frame.width() + x * 2 + dx) * 4 + c];
                    half.pixels()[(static_cast<std::size_t>(y) * half.width() + x) * 4 + c] = static_cast<std::uint8_t>(sum / 4);
                }
        ASSERT_TRUE(half.SavePng((kDocs / ("home-game-" + name + ".png")).string())) << name;
    }
    std::string Describe(GameUiManager& hub) const {
        std::ostringstream o;
        auto* meta = MetaController::Instance();
        auto* videos = SceneObject::FindObjectOfType<HomeDesign::Controllers::VideoManager>(false);
        o << " scene=" << (SceneManager::GetActiveScene() ? SceneManager::GetActiveScene()->name() : "-")
          << " state=" << (meta ? meta->CurrentStateName() : "-") << " video=" << (videos && videos->IsPlaying())
          << " blueprint=" << TestBoot::HomePlayer::Shown(hub.BlueprintController.Get())
          << " list=" << TestBoot::HomePlayer::Shown(hub.LevelSelection.Get())
          << " alert=" << TestBoot::HomePlayer::Shown(hub.AlertBox.Get()) << " blocks=";
        for (const auto& b : blocks) o << b << ",";
        auto* editor = hub.HomeEditorCanvas.Get();
        o << " editor=" << TestBoot::HomePlayer::Shown(editor) << " icons=" << TestBoot::HomePlayer::Shown(hub.SceneUiController.Get())
          << " iconsOpen=" << (hub.SceneUiController && hub.SceneUiController->IsUiOpen())
          << " dlg=" << TestBoot::HomePlayer::Shown(hub.DlgUiController.Get()) << " coinsAnim=" << TestBoot::HomePlayer::Shown(hub.CoinsAnimator.Get())
          << " match3open=" << hub.isMatch3Open();
        if (editor)
            for (auto& m : editor->UiElements())
                if (m.Get())
                    o << " [" << (m->Data() ? m->Data()->Info : "?") << " scale=" << (m->_selector ? m->_selector->sceneObject().localScale().x : -1)
                      << " shown=" << TestBoot::HomePlayer::Shown(m->_selector.Get()) << "]";
        return o.str();
    }
    static void ExpectSpot(const Profile::StageState& state, const std::string& spot, int index) {
        ASSERT_TRUE(state.ActionStates) << spot;
        auto it = state.ActionStates->find(spot);
        ASSERT_NE(it, state.ActionStates->end()) << spot;
        ASSERT_TRUE(it->second) << spot;
        EXPECT_TRUE(it->second->IsPurchased) << spot;
        EXPECT_EQ(it->second->AppliedIndex, index) << spot;
    }

    std::filesystem::path dataDir;
    std::ostringstream printed;
    std::unique_ptr<HeadlessHost> host;
    TestBoot::HomePlayer player;
    std::vector<std::string> blocks;  // the dialogue blocks started, in order
    ScopedConnection blockStarted;
    bool docs = false;
};

TEST_F(HomeGameEndToEnd, AFreshPlayerFollowsTheTutorialWinsALevelAndDecoratesTheWall) {
    const Profile::GameData tuning = Profile::GameData::Load();
    Boot();
    GameUiManager* hub = ReachHome();
    ASSERT_NE(hub, nullptr) << printed.str();
    EXPECT_GE(player.holds, 1) << "the first run's intro video";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), kStartingStageScene);
    auto profile = LiveProfile();
    ASSERT_TRUE(profile && profile->Wallet && profile->State);
    EXPECT_EQ(profile->Wallet->GetAmount(Economy::CurrencyName::Coin), tuning.InitialCoins);
    auto* tutorial = MetaController::Instance()->_tutorialSegment.Get();
    ASSERT_NE(tutorial, nullptr);
    SceneObject* sofaArrow = tutorial->sceneObject().FindChild("Canvas/ArrowSofa");
    ASSERT_NE(sofaArrow, nullptr);

    // The opening dialogues, then the tutorial points at the sofa.
    ASSERT_TRUE(Play([&] { return sofaArrow->activeInHierarchy() && !player.Shown(hub->DlgUiController.Get()); },
                     [&] {
                         if (!player.Shown(hub->DlgUiController.Get())) return false;
                         host->Tap({360, 640});
                         host->RunFrames(6);
                         return true;
                     }, 6000));
    host->RunFrames(90);  // the header's entrance plays out
    Shot("tutorial");
    // The sofa through its strip and its dialogue, until the tutorial points at the play button.
    auto* icons = hub->SceneUiController.Get();
    ASSERT_NE(icons, nullptr);
    ASSERT_TRUE(Play([&] {
        return tutorial->lastStartedStep() == 5 && player.Shown(icons) && icons->IsUiOpen() &&
               !player.Shown(hub->DlgUiController.Get()) && player.Tappable(icons->_mach3Btn->button());
    }, [&] { return player.HomeTouch(*hub, "Sofa"); })) << "tutorial step " << tutorial->lastStartedStep();
    ASSERT_EQ(player.pickedIndex.count("Sofa"), 1u);
    EXPECT_GT(player.pricePaid["Sofa"], 0);
    EXPECT_TRUE(Seen("Sofa"));
    const int afterSofa = static_cast<int>(tuning.InitialCoins) - player.pricePaid["Sofa"];
    EXPECT_EQ(static_cast<int>(profile->Wallet->GetAmount(Economy::CurrencyName::Coin)), afterSofa);

    // Play, then level 1 won by dragged moves.
    host->RunFrames(30);
    player.TapAt(*icons->_mach3Btn->button(), 10);
    int tries = 0;
    int coinsWon = -1;
    ASSERT_TRUE(player.PlayLevelToWin(*hub, tries, [&] { Shot("level"); }, [&] {
        coinsWon = std::stoi(hub->Match3Win->_winTransition->_coinsWonText->text());
        Shot("win");
    })) << "the level was never won (" << tries << " tries)";
    EXPECT_GE(tries, 1);
    EXPECT_GT(coinsWon, 0);
    EXPECT_EQ(profile->State->LastMatch3LevelWon, 1);

    // Home again: the coins fly to the header, the room's spots come back, and the tutorial points
    // at the wall, which is bought.
    ASSERT_TRUE(Play([&] { return player.Shown(hub->CoinsAnimator.Get()); }, [] { return false; }, 600));
    ASSERT_TRUE(Play([&] { return !player.Shown(hub->CoinsAnimator.Get()); }, [] { return false; }, 600));
    EXPECT_TRUE(player.Shown(hub->HomeEditorCanvas.Get())) << "a won level leaves the room's spots hidden";
    ASSERT_TRUE(Play([&] {
        return player.pickedIndex.count("Wall") && tutorial->lastStartedStep() >= 11 &&
               !player.Shown(hub->DlgUiController.Get());
    }, [&] { return player.HomeTouch(*hub, "Wall"); })) << "tutorial step " << tutorial->lastStartedStep() << Describe(*hub);
    host->RunFrames(60);
    Shot("decorated");
    const int expectedCoins = afterSofa + coinsWon - player.pricePaid["Wall"];
    EXPECT_EQ(static_cast<int>(profile->Wallet->GetAmount(Economy::CurrencyName::Coin)), expectedCoins);
    const int started = tutorial->lastStartedStep(), finished = tutorial->lastFinishedStep();
    EXPECT_GE(finished, 10) << "the wall's steps were passed";
    EXPECT_EQ(Entered()->GetCompletedActionsCount(), 2);

    // The process stops; the save file holds the run.
    Stop();
    auto saved = SavedProfile();
    ASSERT_TRUE(saved && saved->State && saved->Wallet && saved->IntVariables);
    EXPECT_EQ(saved->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(static_cast<int>(saved->Wallet->GetAmount(Economy::CurrencyName::Coin)), expectedCoins);
    ASSERT_TRUE(saved->State->StageStates && saved->State->StageStates->count("Stage_1"));
    const auto& stage1 = saved->State->StageStates->at("Stage_1");
    ASSERT_TRUE(stage1);
    ExpectSpot(*stage1, "Sofa", player.pickedIndex["Sofa"]);
    ExpectSpot(*stage1, "Wall", player.pickedIndex["Wall"]);
    EXPECT_EQ((*saved->IntVariables)["FurniturePlacedCount"], 2);
    EXPECT_EQ(saved->TutorialStepStarted, started);
    EXPECT_EQ(saved->TutorialStepFinished, finished);

    // A second start restores all of it.
    blocks.clear();
    const int holdsAtStop = player.holds;
    Boot();
    hub = ReachHome();
    ASSERT_NE(hub, nullptr) << printed.str();
    auto again = LiveProfile();
    ASSERT_TRUE(again && again->State && again->Wallet);
    EXPECT_EQ(again->State->LastMatch3LevelWon, 1);
    EXPECT_EQ(static_cast<int>(again->Wallet->GetAmount(Economy::CurrencyName::Coin)), expectedCoins);
    EXPECT_EQ(again->TutorialStepStarted, started);
    EXPECT_EQ(again->TutorialStepFinished, finished);
    EXPECT_EQ(again->EnsureIntVariable("FurniturePlacedCount"), 2);
    ASSERT_TRUE(again->State->StageStates && again->State->StageStates->count("Stage_1"));
    ExpectSpot(*again->State->StageStates->at("Stage_1"), "Sofa", player.pickedIndex["Sofa"]);
    ExpectSpot(*again->State->StageStates->at("Stage_1"), "Wall", player.pickedIndex["Wall"]);
    EXPECT_EQ(Entered()->GetCompletedActionsCount(), 2);
    EXPECT_EQ(player.holds, holdsAtStop) << "a returning player sees no intro";
}

TEST_F(HomeGameEndToEnd, TheWholeRoomIsFinishedAndStageTwoIsEnteredFromTheStageList) {
    Boot("coins=20000");
    GameUiManager* hub = ReachHome();
    ASSERT_NE(hub, nullptr) << printed.str();
    HomeDesign::Stage* stage = Entered();
    ASSERT_EQ(stage->GetActionsCount(), 9);

    // Every spot, the photo and "Final", up to the stage-won window.
    bool photoShot = false;
    ASSERT_TRUE(Play([&] { return player.Shown(hub->HomeLevelWinning.Get()) && player.Tappable(hub->HomeLevelWinning->_okButton.Get()); },
                     [&] {
                         auto* photo = SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::PhotoContainer>();
                         if (!photoShot && photo && player.Tappable(photo->_closeBtn.Get())) {
                             photoShot = true;
                             host->RunFrames(30);
                             Shot("photo");
                         }
                         return player.HomeTouch(*hub);
                     }, 30000))
        << "decorated " << stage->GetCompletedActionsCount() << " of 9:" << Describe(*hub);
    EXPECT_TRUE(photoShot);
    EXPECT_TRUE(Seen("Final"));
    EXPECT_EQ(stage->GetCompletedActionsCount(), 9);
    const int holdsBefore = player.holds;

    // OK: the ending video (held), then the stage list with stage 1 completed and stage 2 open.
    host->RunFrames(60);
    player.TapAt(*hub->HomeLevelWinning->_okButton);
    HomeDesign::Ui_Menus::StageWidget* next = nullptr;
    auto* list = hub->LevelSelection.Get();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Play([&] {
        next = nullptr;
        if (!player.Shown(list) || player.Shown(hub->DlgUiController.Get())) return false;
        for (auto& widget : list->_careerSelector->Widgets())
            if (auto* w = widget.Get(); w && w->Data.Title == "Stage_2" && player.Tappable(w->_enterBtn.Get())) next = w;
        return next != nullptr;
    }, [&] { return player.HomeTouch(*hub); }, 6000)) << "stage 2 never became enterable:" << Describe(*hub);
    EXPECT_EQ(player.holds, holdsBefore + 1) << "the ending video";
    for (auto& widget : list->_careerSelector->Widgets()) {
        auto* w = widget.Get();
        if (!w || w->Data.Title != "Stage_1") continue;
        EXPECT_TRUE(w->_levelCompleteText && w->_levelCompleteText->activeInHierarchy()) << "stage 1 is marked completed";
    }
    host->RunFrames(60);
    Shot("stage-list");
    auto profile = LiveProfile();
    ASSERT_TRUE(profile && profile->State && profile->State->StageStates);
    EXPECT_TRUE(profile->State->StageStates->at("Stage_1")->IsLevelCompleted);

    // Enter: stage 2's starting video (held), then its room.
    player.TapAt(*next->_enterBtn);
    // Played as soon as it is entered: the touches would go on to decorate stage 2 as well.
    ASSERT_TRUE(Play([&] {
        // By its scene: stage 2's Stage may take the freed address of stage 1's.
        return Entered() && SceneManager::GetActiveScene()->name() == "Level_2";
    }, [&] { return player.HomeTouch(*hub); }, 8000)) << "stage 2 was never entered:" << Describe(*hub);
    EXPECT_EQ(player.holds, holdsBefore + 2) << "the starting video";
    host->RunFrames(60);
    Shot("stage2");
    EXPECT_EQ(profile->State->LatestLoadedLevel.value_or(""), "Stage_2");
    EXPECT_EQ(profile->EnsureIntVariable("HighestHomeDesignLevel"), 2);
    ASSERT_TRUE(profile->State->StageStates->count("Stage_2"));
    const auto stage2Before = profile->State->StageStates->at("Stage_2");
    ASSERT_TRUE(stage2Before);

    // A restart (an ordinary start) resumes in stage 2.
    Stop();
    blocks.clear();
    const int holdsAtStop = player.holds;
    Boot();
    hub = ReachHome();
    ASSERT_NE(hub, nullptr) << printed.str();
    EXPECT_EQ(player.holds, holdsAtStop) << "no video on the way back";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level_2");
    auto again = LiveProfile();
    ASSERT_TRUE(again && again->State && again->State->StageStates);
    EXPECT_EQ(again->State->LatestLoadedLevel.value_or(""), "Stage_2");
    EXPECT_EQ(again->EnsureIntVariable("HighestHomeDesignLevel"), 2);
    ASSERT_TRUE(again->State->StageStates->count("Stage_2"));
    const auto& stage2 = again->State->StageStates->at("Stage_2");
    ASSERT_TRUE(stage2);
    EXPECT_EQ(stage2->IsBlueprintShown, stage2Before->IsBlueprintShown);
    EXPECT_EQ(stage2->IsLevelOpen, stage2Before->IsLevelOpen);
    EXPECT_EQ(stage2->Index, 2);
    EXPECT_TRUE(again->State->StageStates->at("Stage_1")->IsLevelCompleted);
}

}  // namespace
}  // namespace Quillmoor::Main
