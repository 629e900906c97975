// The hub's routing around a level with the real level windows: the play icon, the start window,
// the cover's hand-over to the head-up display over the gameplay background, pause, leave,
// out-of-moves, power-ups, the win and the stage selection.

#include "home_ui/hub_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "core/app/game_time.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/routers/level_router.h"
#include "match3/level/level_loader.h"
#include "platform/render/camera.h"
#include "platform/time/clock.h"
#include "platform/ui/ui_renderer.h"
#include "profile/game_data.h"

namespace Quillmoor::HomeUiTests {
namespace {

using Economy::CurrencyName;
using Match3::View::EAdZone;
using Platform::Camera;

// Walks the hub through a level by raising the events its real windows raise, then checks which
// windows show, which one is on top and what the hub passes on. SetUp subscribes to the hub's
// outgoing events and writes their names into one shared log, which Logged searches. EnterLevel
// takes the usual path from start window to head-up display for the tests that begin inside a
// level. The gameplay camera and the clock are state shared beyond one test, so TearDown clears
// both.
class LevelRoutingTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        profile = MakeProfile();
        hub = &MakeHub();
        hub->SetData(&gameData, {}, nullptr, nullptr);
        hub->SetProfile(profile.get());
        hub->PushTopMostWindow(*hub);  // the screen's own window, never popped
        wallet = profile->Wallet.get();
        // The handlers hold the log by shared pointer and not through the fixture, so the list
        // lives for as long as any of them is still connected.
        auto log = events;
        auto& c = connections;
        c += hub->StartMatch3ButtonPressed.Subscribe([log] { log->push_back("StartMatch3ButtonPressed"); });
        c += hub->Match3StartMenuPlayBtnClicked.Subscribe([log] { log->push_back("PlayBtnClicked"); });
        c += hub->Match3WinNextButtonClicked.Subscribe([log] { log->push_back("WinNext"); });
        c += hub->PauseMenuExitBtnClicked.Subscribe([log] { log->push_back("PauseExit"); });
        c += hub->Match3OutOfMovesConfirmed.Subscribe([log] { log->push_back("OutOfMovesConfirmed"); });
        c += hub->PurchaseExtraMovesByGem.Subscribe([log] { log->push_back("PurchaseExtraMoves"); });
        c += hub->CurrentLevelCompleted.Subscribe([log] { log->push_back("CurrentLevelCompleted"); });
        c += hub->LevelCompletedUpdatedUI.Subscribe([log] { log->push_back("LevelCompletedUpdatedUI"); });
        // The zone number is part of the entry, so a test can tell which ad was asked for: the
        // start window, the lost level and the win each have their own zone.
        c += hub->PreloadVideoAdZone.Subscribe(
            [log](EAdZone z) { log->push_back("Preload " + std::to_string(static_cast<int>(z))); });
        c += hub->PowerUpSelected.Subscribe([log](const Profile::PowerUpData&) { log->push_back("PowerUpSelected"); });
        auto loaded = Match3::Level::LevelLibrary::Load("1");
        // The check has to come before release, which hands the loaded board over to the shared
        // pointer; after a failed load there is no level to take.
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        level = std::shared_ptr<Match3::BoardData>(loaded.level.release());
    }
    void TearDown() override {
        // The subscriptions go first, so nothing the hub raises while it is being taken down
        // reaches the log.
        connections.DisconnectAll();
        // The slot holds a plain pointer to a camera made by the test. It is emptied before the
        // base class removes the test's objects, so the next test doesn't start with a pointer to
        // a destroyed camera.
        Match3::View::Drawn::Match3GameUi::match3Camera() = nullptr;
        Platform::Clock::SetCurrent(nullptr);
        HubFixture::TearDown();
    }
    Camera& MakeCamera(float nearPlane = 0.3f, float farPlane = 1000) {
        auto& cam = MakeObject("Match3Camera").AddComponent<Camera>();
        cam.nearClipPlane = nearPlane;
        cam.farClipPlane = farPlane;
        return cam;
    }
    // Finds an event anywhere in the log and tells neither how often it came nor in what order.
    // Entries pile up over a test, so a second check for the same name proves something only after
    // the log has been cleared.
    bool Logged(const std::string& e) const {
        for (const auto& x : *events)
            if (x == e) return true;
        return false;
    }
    // Raises the signal sent before canvases are drawn by hand, so a test decides exactly how many
    // passes the hub has seen.
    static void CanvasPass() { Platform::UI::UiRenderer::WillRenderCanvases().Raise(); }
    // Start window, Play, cover, head-up display.
    void EnterLevel() {
        hub->OpenMach3StartMenu(*level, false);
        // The start window is closed by hand and given a frame before the level starts. No canvas
        // pass is raised in this helper, so a test that needs the cover gone has to raise its own.
        hub->Match3StartMenu->Close();
        Step();
        hub->StartMatch3Game(Match3::PuzzleQuestData{});
        hub->OpenMatch3Game(*level, false, 0);
    }

    Profile::GameData gameData;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    // Borrowed from the profile, so it is valid only while that profile lives.
    Economy::Wallet* wallet = nullptr;
    GameUiManager* hub = nullptr;
    std::shared_ptr<Match3::BoardData> level;
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    Platform::ConnectionBag connections;
};

// The tutorial segment gates its own steps: a segment at step 5 passes 5 and starts 6, one at
// step 13 passes 13 and starts 14; either way the hub asked for all four.
TEST_F(LevelRoutingTest, PlayIconMovesTheTutorialClosesTheEditorAndAsksForALevel) {
    struct Row {
        int started, finished, passed, next;
    };
    for (Row row : {Row{5, 4, 5, 6}, Row{13, 12, 13, 14}}) {
        auto& segment = MakeObject("Tutorial").AddComponent<Tutorial::TutorialSegment>();
        // Each round gives the hub its own new segment, so the step reached in the first round
        // can't influence the second.
        hub->SetState(profile.get(), nullptr, nullptr, &segment, nullptr, false);
        segment.SetStep(row.started, row.finished);
        std::vector<int> passed, started;
        // The subscriptions are made after SetStep, so the lists hold only what the press on the
        // play icon causes.
        auto p = segment.StepPassed.Subscribe([&](int s) { passed.push_back(s); });
        auto s = segment.StepStarted.Subscribe([&](int s) { started.push_back(s); });
        // Opened so that the later check shows the press closing it; a canvas that was never open
        // would pass without the hub doing anything.
        hub->HomeEditorCanvas->Open();
        events->clear();
        hub->SceneUiController->Mach3BtnPressed.Raise();
        EXPECT_EQ(passed, std::vector<int>{row.passed});
        EXPECT_EQ(started, std::vector<int>{row.next});
        EXPECT_FALSE(Showing(hub->HomeEditorCanvas.Get()));
        EXPECT_EQ(*events, std::vector<std::string>{"StartMatch3ButtonPressed"});
    }
}

TEST_F(LevelRoutingTest, PhotoModeKeepsPlayAndTheStartWindowShut) {
    FinalPhotoSequence::SetPhotoModeActive(true);
    hub->SceneUiController->Mach3BtnPressed.Raise();
    hub->OpenMach3StartMenu(*level, false);
    // The empty log also rules out the start window's ad preload, so the refusal comes before any
    // of the opening's side effects. The level must not count as open either, or the hub would go
    // on treating the home as covered.
    EXPECT_TRUE(events->empty());
    EXPECT_FALSE(Showing(hub->Match3StartMenu.Get()));
    EXPECT_FALSE(hub->isMatch3Open());
}

TEST_F(LevelRoutingTest, StartWindowOpensPushedAndItsPlayAndCloseRoute) {
    hub->OpenMach3StartMenu(*level, false);
    EXPECT_TRUE(Showing(hub->Match3StartMenu.Get()));
    EXPECT_EQ(hub->TopMostWindow(), hub->Match3StartMenu.Get());
    EXPECT_TRUE(hub->isMatch3Open());
    // While a window is pushed, the dark backdrop takes pointer hits so that taps don't reach the
    // home behind it. It has to let go again when the window closes, or the home would stay dead
    // to touch.
    EXPECT_TRUE(hub->_darkBackground[0]->raycastTarget);
    EXPECT_TRUE(Logged("Preload " + std::to_string(static_cast<int>(EAdZone::Match3Start))));
    hub->Match3StartMenu->PlayClicked.Raise();
    EXPECT_TRUE(Logged("PlayBtnClicked"));

    // Closing it instead returns home.
    hub->SceneUiController->Close();
    hub->Match3StartMenu->CloseBtnClicked.Raise();
    EXPECT_FALSE(hub->isMatch3Open());
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));
    EXPECT_FALSE(hub->_darkBackground[0]->raycastTarget);
}

TEST_F(LevelRoutingTest, CoverHandsOverToTheDisplayOnTheSecondCanvasPass) {
    Camera& cam = MakeCamera();
    Match3::View::Drawn::Match3GameUi::match3Camera() = &cam;
    hub->OpenMach3StartMenu(*level, false);
    hub->StartMatch3Game(Match3::PuzzleQuestData{});
    EXPECT_TRUE(Showing(hub->PreMatch3.Get()));
    // Starting the game takes the start window off the top of the stack, while the level still
    // counts as open under the cover.
    EXPECT_NE(hub->TopMostWindow(), hub->Match3StartMenu.Get());
    EXPECT_TRUE(hub->isMatch3Open());

    // The home layer and the editor are opened again on purpose, so the next checks show that
    // opening the level closes them.
    hub->SceneUiController->Open(0, 0);
    hub->HomeEditorCanvas->Open();
    hub->OpenMatch3Game(*level, false, 0);
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    EXPECT_FALSE(Showing(hub->HomeEditorCanvas.Get()));
    EXPECT_TRUE(Showing(hub->Match3GameUi.Get()));
    EXPECT_EQ(hub->TopMostWindow(), hub->Match3GameUi.Get());
    GameUiBackground& bg = *hub->UiBackground;
    EXPECT_TRUE(Showing(&bg));
    EXPECT_TRUE(bg.IsMatch3PresentationActive());
    EXPECT_EQ(bg.gameplayCamera(), &cam);
    // The cover isn't closed together with the opening of the display. The router notes the close
    // as pending and carries it out on a later canvas pass.
    EXPECT_TRUE(hub->Router<LevelRouter>().isPreMatch3CloseDeferred());

    CanvasPass();
    EXPECT_TRUE(Showing(hub->PreMatch3.Get())) << "the first pass draws the level under the cover";
    CanvasPass();
    EXPECT_FALSE(Showing(hub->PreMatch3.Get()));
    // The pending mark has to clear with the close, or later passes would still find a close to
    // carry out.
    EXPECT_FALSE(hub->Router<LevelRouter>().isPreMatch3CloseDeferred());
}

TEST_F(LevelRoutingTest, WithoutACameraTheCoverStillClosesOnCanvasPasses) {
    hub->OpenMach3StartMenu(*level, false);
    hub->StartMatch3Game(Match3::PuzzleQuestData{});
    hub->OpenMatch3Game(*level, false, 0);
    // No test camera is set here, so the background has none to show. The cover's close counts
    // canvas passes only; if it waited for a camera, the player would be stuck behind the cover.
    EXPECT_EQ(hub->UiBackground->gameplayCamera(), nullptr);
    CanvasPass();
    CanvasPass();
    EXPECT_FALSE(Showing(hub->PreMatch3.Get()));
}

TEST_F(LevelRoutingTest, PowerUpsOutOfStockOpenThePurchaseFlaggedByWhereTheyWerePressed) {
    Profile::PowerUpData hammer;
    hammer.CurrencyName = CurrencyName::HammerPowerUp;
    hammer.Situation = Profile::PowerUpSituation::InGame;
    // The wallet holds no hammer yet, so the press leads to the purchase window and is not passed
    // on as a selection.
    hub->Match3GameUi->PowerUpSelected.Raise(hammer);
    EXPECT_TRUE(Showing(hub->PowerUpPurchase.Get()));
    EXPECT_TRUE(hub->PowerUpPurchase->InGame());
    EXPECT_FALSE(Logged("PowerUpSelected"));
    // The purchase window is put away completely, so that finding it open after the next press can
    // only be due to that press.
    hub->PowerUpPurchase->CloseBtnClicked.Raise(hammer.Situation);
    hub->PowerUpPurchase->Close();

    Profile::PowerUpData blaster;
    blaster.CurrencyName = CurrencyName::PreGameBlasterPowerUp;
    blaster.Situation = Profile::PowerUpSituation::PreGame;
    hub->Match3StartMenu->PowerUpSelected.Raise(blaster);
    EXPECT_TRUE(Showing(hub->PowerUpPurchase.Get()));
    EXPECT_FALSE(hub->PowerUpPurchase->InGame());
    EXPECT_FALSE(Logged("PowerUpSelected"));

    // With two hammers in stock the same press is passed on to the hub's listeners. Stock is
    // looked up at the moment of the press, so an earlier refusal has no lasting effect.
    wallet->Earn(CurrencyName::HammerPowerUp, 2, "Test");
    hub->Match3GameUi->PowerUpSelected.Raise(hammer);
    EXPECT_TRUE(Logged("PowerUpSelected"));
}

TEST_F(LevelRoutingTest, PauseLeaveAndOutOfMovesFollowTheirWindows) {
    EnterLevel();
    hub->Match3GameUi->PauseBtnClicked.Raise();
    EXPECT_TRUE(Showing(hub->PauseMenu.Get()));
    EXPECT_EQ(hub->TopMostWindow(), hub->PauseMenu.Get());
    EXPECT_TRUE(hub->_darkBackground[0]->raycastTarget);
    hub->PauseMenu->CloseBtnClicked.Raise();
    EXPECT_NE(hub->TopMostWindow(), hub->PauseMenu.Get());
    EXPECT_FALSE(hub->_darkBackground[0]->raycastTarget);

    hub->Match3GameUi->PauseBtnClicked.Raise();
    // The exit button is passed on as an event, and this test's listener only logs it, so the test
    // asks for the confirmation itself on the next lines.
    hub->PauseMenu->ExitBtnClicked.Raise();
    EXPECT_TRUE(Logged("PauseExit"));
    hub->OpenExitConfirmation();
    EXPECT_EQ(hub->TopMostWindow(), hub->ExitConfirmAfterMove.Get());
    hub->ExitConfirmAfterMove->ResumeGame.Raise();
    // Resuming takes away both layers, the confirmation and the pause menu under it, so the player
    // is back in the level with one tap.
    EXPECT_FALSE(Showing(hub->PauseMenu.Get()));
    EXPECT_NE(hub->TopMostWindow(), hub->ExitConfirmAfterMove.Get());

    hub->OpenMatch3OutOfMoves();
    EXPECT_TRUE(Logged("Preload " + std::to_string(static_cast<int>(EAdZone::Match3Lose))));
    EXPECT_EQ(hub->TopMostWindow(), hub->Match3OutOfMoves.Get());
    hub->Match3OutOfMoves->PurchaseBtnClicked.Raise();
    EXPECT_TRUE(Logged("PurchaseExtraMoves"));
    // Accepting the loss ends the level for the hub as well as telling its listeners; from here on
    // the home may open again.
    hub->Match3OutOfMoves->ConfirmedLooseGame.Raise();
    EXPECT_TRUE(Logged("OutOfMovesConfirmed"));
    EXPECT_FALSE(hub->isMatch3Open());
}

// The energy-lost notice follows the puzzle controller's rule: infinite energy has ended once its
// end is not later than now, the end instant included.
TEST_F(LevelRoutingTest, ConfirmedExitShowsTheEnergyNoticeOnlyOnceInfiniteEnergyHasEnded) {
    // A fake clock moves only when told to, so the time read on the next line stays the current
    // time for the whole test. With a running clock the row with offset 0 would already lie in the
    // past and the exact end instant would go untested.
    auto clock = Platform::Clock::InstallFake();
    const Platform::DateTime now = Timers::GameTime::Now();
    struct Row {
        double endInSeconds;
        bool notice;
    };
    for (Row row : {Row{600, false}, Row{0, true}, Row{-600, true}}) {
        EnterLevel();
        // The notice may still be open from the round before, so it is closed and given a frame;
        // otherwise the first row that shows it would decide the later ones.
        hub->EnergyReduction->Close();
        Step();
        profile->State->InfiniteEnergyEndTime = now.AddSeconds(row.endInSeconds);
        hub->OpenExitConfirmation();
        hub->ExitConfirmAfterMove->ConfirmExit.Raise();
        EXPECT_EQ(Showing(hub->EnergyReduction.Get()), row.notice) << row.endInSeconds;
        // Closes the level fully, so that the next round can enter again from the start window.
        hub->ConfirmCloseMatch3Game();
        EXPECT_FALSE(hub->isMatch3Open());
        EXPECT_FALSE(Showing(hub->Match3GameUi.Get()));
        EXPECT_FALSE(hub->UiBackground->IsMatch3PresentationActive());
    }
}

TEST_F(LevelRoutingTest, WinNextEndsTheLevelAndStageOkPaysItsGems) {
    auto& segment = MakeObject("Tutorial").AddComponent<Tutorial::TutorialSegment>();
    hub->SetState(profile.get(), nullptr, nullptr, &segment, nullptr, false);
    // Step 6 is the one running, with 5 finished, so the win must pass 6 and start 7, once each.
    segment.SetStep(6, 5);
    std::vector<int> passed, started;
    auto p = segment.StepPassed.Subscribe([&](int s) { passed.push_back(s); });
    auto s = segment.StepStarted.Subscribe([&](int s) { started.push_back(s); });
    Camera& cam = MakeCamera();
    Match3::View::Drawn::Match3GameUi::match3Camera() = &cam;
    EnterLevel();
    hub->OpenMatch3Win(120, 100, 3, false, 10, nullptr);
    EXPECT_TRUE(Showing(hub->Match3Win.Get()));
    EXPECT_TRUE(Logged("Preload " + std::to_string(static_cast<int>(EAdZone::Match3Finish))));
    hub->Match3Win->WinNextBtnClicked.Raise();
    EXPECT_EQ(passed, std::vector<int>{6});
    EXPECT_EQ(started, std::vector<int>{7});
    // "Next" on the win window takes down the display and the gameplay background too, since the
    // stage window that follows belongs to the home.
    EXPECT_FALSE(Showing(hub->Match3GameUi.Get()));
    EXPECT_FALSE(hub->UiBackground->IsMatch3PresentationActive());
    EXPECT_FALSE(hub->isMatch3Open());
    EXPECT_TRUE(Logged("WinNext"));

    // Read after the win has been handled, so the difference of 80 is what the OK button pays and
    // nothing from earlier steps is mixed in.
    const std::uint32_t gems = wallet->GetAmount(CurrencyName::Gem);
    hub->HomeLevelWinning->OkClicked.Raise();
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), gems + 80);
    EXPECT_TRUE(Logged("CurrentLevelCompleted"));
}

#ifdef QUILLMOOR_DEV_BUILD
TEST_F(LevelRoutingTest, DeveloperWinButtonPaysItsAmountAndFiveHundredGems) {
    // The raised amount goes to coins and coupons alike, while the gems are a fixed sum: 700 gives
    // 700, 700 and 500. The checks compare totals, not differences, so they also count on the new
    // profile holding none of the three.
    hub->Match3GameUi->WinBtnClicked.Raise(700);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 700u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coupon), 700u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 500u);
}
#endif

TEST_F(LevelRoutingTest, WhileALevelIsOpenMessageBoxesDoNotReopenTheHome) {
    // The start window is enough for a level to count as open; no board has to be running.
    hub->OpenMach3StartMenu(*level, false);
    hub->SceneUiController->Close();
    hub->OpenAlertBox(0);
    hub->AlertBox->CloseBtnClicked.Raise("Anything");
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    // Ending the gameplay clears the open state. The same two message box steps are then repeated
    // and now bring the home back, so that state alone makes the difference.
    hub->EndMatch3GameplayUi(true);
    EXPECT_FALSE(hub->isMatch3Open());
    hub->OpenAlertBox(0);
    hub->AlertBox->CloseBtnClicked.Raise("Anything");
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
}

TEST_F(LevelRoutingTest, StageSelectionHandlers) {
    std::vector<std::string> entered, downloads;
    auto e = hub->_levelWidget_EnterButtonClicked.Subscribe(
        [&](const Profile::StageData& s) { entered.push_back(s.Title.value_or("")); });
    auto d = hub->DownloadChallenge.Subscribe([&](const std::string& n) { downloads.push_back(n); });

    hub->HomeEditorCanvas->Open();
    hub->SceneUiController->LevelsBtnPressed.Raise();
    EXPECT_FALSE(Showing(hub->HomeEditorCanvas.Get()));
    EXPECT_TRUE(Showing(hub->LevelSelection.Get()));
    EXPECT_EQ(hub->TopMostWindow(), hub->LevelSelection.Get());
    EXPECT_TRUE(hub->_darkBackground[0]->raycastTarget);

    Profile::StageData stage;
    stage.Title = "Level_2";
    // Entering a stage hands its data on to the hub's listeners and frees the dark backdrop, which
    // would otherwise keep catching taps.
    hub->LevelSelection->EnterButtonClicked.Raise(stage);
    EXPECT_EQ(entered, std::vector<std::string>{"Level_2"});
    EXPECT_FALSE(hub->_darkBackground[0]->raycastTarget);
    hub->LevelSelection->DownloadChallenge.Raise("Spring");
    EXPECT_EQ(downloads, std::vector<std::string>{"Spring"});

    hub->eventPopUpShown = true;
    hub->LevelSelection->CloseBtnClicked.Raise();
    EXPECT_NE(hub->TopMostWindow(), hub->LevelSelection.Get());
    EXPECT_TRUE(Showing(hub->SceneUiController.Get()));
    EXPECT_TRUE(Showing(hub->HomeEditorCanvas.Get()));

    // A level completed from the stage selection closes the home layer just reopened above, and
    // the hub reports that its display has been updated.
    hub->LevelSelection->CurrentLevelCompleted.Raise();
    EXPECT_FALSE(Showing(hub->SceneUiController.Get()));
    EXPECT_TRUE(Logged("LevelCompletedUpdatedUI"));
}

TEST_F(LevelRoutingTest, CollectedCoinsWithNothingWonCompleteAtOnce) {
    int done = 0;
    // No frame is stepped between the call and the check, so with nothing to show the callback has
    // to run inside the call itself, and only once. A caller that continues from the callback
    // would otherwise wait for an animation that never plays.
    hub->ShowCollectedCoins(0, 0, [&] { ++done; });
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
