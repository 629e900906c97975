// The level-window hub with the real windows and the real puzzle controller: a level from the
// start window through the cover to the head-up display, the power-up routing, the no-energy
// path, rewarded videos, the back key, and energy in the level selector.

#include "support/match3_view/level_windows_fixture.h"

#include "core/app/game_time.h"
#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/logging/log.h"
#include "core/di/module_factory.h"
#include "economy/energy/energy_windows.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/null_board_view.h"
#include "match3/editor/level_selector.h"
#include "match3_view/level_selector_energy.h"
#include "match3_view/level_windows_hub.h"
#include "platform/resources/resources.h"
#include "platform/time/clock.h"
#include "platform/ui/ui_renderer.h"
#include "platform/scene/scene_object.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Economy::CurrencyName;

// Drives the level windows with a real puzzle controller over a null board view, then the level
// selector's energy gate and the loading of power-up records. Tests press buttons, raise the
// signals a board would raise, or use the back key, and read the outcome from the windows, the
// wallet, the hub's list of calls and its window stack. Opening, closing and level entry take
// time, so frames must run between an action and its check. The controller context, the clock, the
// log observer and the asset root are shared by the whole process, so whatever a test changes must
// be put back.
class HubTest : public LevelWindowsTest {
protected:
    void SetUp() override {
        LevelWindowsTest::SetUp();
        auto context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        context->AddInstance(profiles);
        context->AddInstance(std::make_shared<Core::AssetStreaming::AssetLoader>(nullptr));
        // The context is a static and is set before the hub is added, so the hub and the
        // controller find the test's profiles from the start. TearDown clears it again.
        Core::Controllers::Controller::Context = context;
        hub = &MakeObject("GameUiManager").AddComponent<LevelWindowsHub>();
        hub->profiles = profiles;
        // Three of five units: enough to play, with room to see a single unit go, so a started
        // level leaves 2.
        wallet->SetValue(CurrencyName::Energy, 3);
        wallet->SetCapacity(CurrencyName::Energy, 5);
        // The controller gets plain pointers to the hub and the view, so both have to stay alive
        // while it uses them.
        controller.SetGameUi(hub);
        controller.SetBoardView(&view);
        order = std::make_shared<std::vector<std::string>>();
        // The lambdas copy the shared pointer, so the list they write to lives as long as they do.
        auto log = order;
        auto& c = connections;
        c += hub->StartMenu()->PlayClicked.Subscribe([log] { log->push_back("PlayClicked"); });
        c += hub->StartMenu()->PlayConfirmed.Subscribe([log] { log->push_back("PlayConfirmed"); });
        c += hub->PreMatch3Started.Subscribe([log] { log->push_back("PreMatch3Started"); });
        c += hub->PreMatch3Finished.Subscribe([log] { log->push_back("PreMatch3Finished"); });
    }
    void TearDown() override {
        // The handlers are dropped first, so nothing raised while the windows come down can reach
        // them.
        connections.DisconnectAll();
        Core::Controllers::Controller::ResetStatics();
        LevelWindowsTest::TearDown();
    }
    void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.7 seconds gives 42 frames even
        // if the product comes out just under 42. The controller is a plain member here, so it is
        // ticked by hand after each scene step with the same time.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) {
            Step();
            controller.Tick(static_cast<float>(kStep));
        }
    }
    void EnterLevelOne() {
        auto loaded = Level::LevelLibrary::Load("1");
        // A failed assertion returns from this helper but not from the test that called it.
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        // release() gives up the loader's sole ownership, and the shared pointer takes over the
        // deletion.
        controller.Enter(std::shared_ptr<BoardData>(loaded.level.release()), &gameData, false, false);
        Run(1);
    }
    // A touch at the button's centre, as a player's finger.
    void TapCentre(Platform::UI::Button& button) {
        // The rect's y runs upwards and the tap's downwards, hence the mirroring about 1280. No
        // frame is stepped here; the caller has to run some before the press shows an effect.
        const Platform::Rect r = Platform::UI::ScreenRectOf(*button.sceneObject().GetComponent<Platform::UI::RectTransform>());
        host().Tap({r.x + r.width / 2, 1280 - (r.y + r.height / 2)});
    }
    // Compares whole entries, argument included: "PlayClip Match3Music" does not count other
    // clips.
    std::size_t Count(const std::string& call) const { return static_cast<std::size_t>(std::count(hub->calls.begin(), hub->calls.end(), call)); }

    LevelWindowsHub* hub = nullptr;
    // The view outlives the controller, whose board calls it while disposing.
    NullBoardView view;
    // Has to stay declared below the view: members are destroyed in reverse order, so the
    // controller goes first.
    PuzzleController controller;
    Profile::GameData gameData;
    std::shared_ptr<std::vector<std::string>> order;
    Platform::ConnectionBag connections;
};

TEST_F(HubTest, PlayRunsTheCoverThenTheDisplayAndTheFirstMoveTakesEnergy) {
    EnterLevelOne();
    auto* start = hub->StartMenu();
    ASSERT_TRUE(start->sceneObject().activeSelf());
    EXPECT_EQ(start->_levelNo->text(), "مرحله 1");
    // The back of the stack is the topmost window, the one the back key reaches first.
    EXPECT_EQ(hub->Stack().back().Get(), start);
    TapCentre(*start->_playButton);
    // One second falls in the middle of the change: the start window is gone and the cover is
    // still up. Three more seconds take the cover away and bring the display.
    Run(1);
    EXPECT_FALSE(start->sceneObject().activeSelf());
    EXPECT_TRUE(hub->Cover()->sceneObject().activeSelf());
    Run(3);
    // Comparing the whole list checks the order and also that no signal came twice.
    EXPECT_EQ(*order, (std::vector<std::string>{"PlayClicked", "PlayConfirmed", "PreMatch3Started", "PreMatch3Finished"}));
    EXPECT_EQ(controller.CurrentStateName(), "Puzzle Play");
    auto* hud = hub->Hud();
    ASSERT_TRUE(hud->sceneObject().activeSelf());
    EXPECT_EQ(hud->_levelNo->text(), "1");
    EXPECT_EQ(hud->_remainingMoves->text(), std::to_string(controller.Level()->questData.totalMoves));
    EXPECT_FALSE(hub->Cover()->sceneObject().activeSelf());
    EXPECT_EQ(Count("CoverClosed"), 1u);
    EXPECT_EQ(Count("PlayClip PreMatch3Theme"), 1u);
    EXPECT_EQ(Count("PlayClip Match3Music"), 1u);

    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 3u);
    // The null view has no pieces to drag, so a match is raised by hand. Energy is still 3 when
    // play begins and drops to 2 with this signal, so starting a level is free until the first
    // match.
    QuestGiver::OnBlocksMatched().Raise(MoveData{});
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 2u);
}

TEST_F(HubTest, PlayWithoutEnergyShrinksTheBodyOpensNoEnergyAndRestoresOnClose) {
    wallet->SetValue(CurrencyName::Energy, 0);
    EnterLevelOne();
    auto* start = hub->StartMenu();
    // Calls the handler directly, without a tap, as the energy check behind it is what matters
    // here.
    start->OnPlayClicked();
    Run(0.5);
    auto* noEnergy = hub->NoEnergyWindow();
    ASSERT_TRUE(noEnergy->sceneObject().activeSelf());
    // The start window is shrunk, not closed: its body goes to scale 0 and it stays beneath the
    // no-energy window on the stack, ready to grow back.
    EXPECT_NEAR(start->_mainBody->localScale().x, 0.0f, 1e-4);
    EXPECT_EQ(hub->Stack().back().Get(), noEnergy);
    host().BackKey();
    // The body needs time to grow back; checked straight after the back key, the scale would still
    // be below 1.
    Run(0.7);
    EXPECT_FALSE(noEnergy->sceneObject().activeSelf());
    EXPECT_NEAR(start->_mainBody->localScale().x, 1.0f, 1e-4);
    EXPECT_NEAR(start->_mainBody->localScale().y, 1.0f, 1e-4);
    EXPECT_EQ(hub->Stack().back().Get(), start);
    // The controller is still waiting at the start window, so the refused play did not begin the
    // level.
    EXPECT_EQ(controller.CurrentStateName(), "Puzzle Enter");
}

TEST_F(HubTest, PowerUpWithoutStockOpensThePurchaseWindowElseSelects) {
    auto blaster = hub->StartMenu()->_powerUpButtons.front()->_data;
    std::vector<std::string> raised;
    auto s = hub->PowerUpSelected.Subscribe([&](const Profile::PowerUpData&) { raised.push_back("selected"); });
    EnterLevelOne();
    // The hub decides by the wallet. With none in stock it opens the purchase window and does not
    // pass the signal on; with 2 in stock, further down, it raises its own PowerUpSelected and the
    // start window remembers the choice.
    hub->StartMenu()->PowerUpSelected.Raise(blaster);
    EXPECT_TRUE(hub->Purchase()->sceneObject().activeSelf());
    EXPECT_FALSE(hub->Purchase()->InGame());
    EXPECT_TRUE(raised.empty());
    hub->OnBackKey();
    EXPECT_FALSE(hub->Purchase()->sceneObject().activeSelf());
    EXPECT_EQ(hub->Stack().back().Get(), hub->StartMenu());

    wallet->SetValue(blaster.CurrencyName, 2);
    hub->StartMenu()->PowerUpSelected.Raise(blaster);
    EXPECT_EQ(raised, std::vector<std::string>{"selected"});
    EXPECT_EQ(hub->StartMenu()->SelectedPowerUp()->CurrencyName, blaster.CurrencyName);
    EXPECT_EQ(Count("PlayClip CloseMiniWindow"), 2u);
}

TEST_F(HubTest, BuyingAPreGamePowerUpPaysGemsAndSelectsIt) {
    EnterLevelOne();
    auto* start = hub->StartMenu();
    const auto pack = start->_powerUpButtons.front()->_data;
    wallet->SetValue(CurrencyName::Gem, 100);
    start->PowerUpSelected.Raise(pack);
    ASSERT_TRUE(hub->Purchase()->sceneObject().activeSelf());
    hub->Purchase()->_purchaseButton->Press();
    // Exact amounts on both sides: the gems drop by one price and the stock grows by one pack. The
    // power-up is then selected without a second press.
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 100 - pack.PriceByGem);
    EXPECT_EQ(wallet->GetAmount(pack.CurrencyName), static_cast<std::uint32_t>(pack.NumberOfPacks));
    EXPECT_FALSE(hub->Purchase()->sceneObject().activeSelf());
    ASSERT_TRUE(start->SelectedPowerUp());
    EXPECT_EQ(start->SelectedPowerUp()->CurrencyName, pack.CurrencyName);
}

TEST_F(HubTest, RewardedVideoReachesTheStartWindowAndPaysOnce) {
    profile->State->LastMatch3LevelWon = 3;
    EnterLevelOne();
    auto* start = hub->StartMenu();
    hub->videos.SetReady(EAdZone::Match3Start, true);
    ASSERT_TRUE(start->SeeAdsShown());
    int extra = 0;
    auto e = start->ExtraMovesByAdsConfirmed.Subscribe([&] { ++extra; });
    struct Row {
        RewardedVideoStandIn::Outcome outcome;
        int paid;
    };
    // The paying outcome comes last because it uses the video up. Failing and skipping must pay
    // nothing, and the video is made ready again on each pass so that the rows do not depend on
    // one another.
    for (const Row& row : {Row{RewardedVideoStandIn::Outcome::Fail, 0}, Row{RewardedVideoStandIn::Outcome::Skip, 0},
                           Row{RewardedVideoStandIn::Outcome::Pay, 1}}) {
        extra = 0;
        hub->videos.SetReady(EAdZone::Match3Start, true);
        hub->videos.SetOutcome(EAdZone::Match3Start, row.outcome);
        start->_seeAdsBtn->Press();
        EXPECT_EQ(extra, row.paid);
    }
    EXPECT_FALSE(start->SeeAdsShown());  // the paid video was used up
}

TEST_F(HubTest, BackKeySkipsDisabledWindowsAndTheLastWindowStays) {
    EnterLevelOne();
    auto* start = hub->StartMenu();
    hub->OpenPowerUpPurchase(start->_powerUpButtons.front()->_data, false);
    // A disabled window on top must not swallow the back key: it is popped and the same press goes
    // on to the start window below.
    hub->Purchase()->SetEnabled(false);
    profile->TutorialStepFinished = 20;
    hub->OnBackKey();  // the purchase window is popped on the way; the start window closes
    Run(1);
    EXPECT_FALSE(start->sceneObject().activeSelf());
    EXPECT_TRUE(hub->Stack().empty());
    // Popping alone refuses to empty the stack, so its size stays 1. Closing the start window
    // above did leave it empty, so the two ways of removing a window follow different rules.
    hub->PushTopMostWindow(*hub->Hud());
    hub->PopTopMostWindow();
    EXPECT_EQ(hub->Stack().size(), 1u);
}

#ifdef QUILLMOOR_DEV_BUILD
TEST_F(HubTest, DeveloperWinButtonGrantsTheCheatAmounts) {
    // No level has been entered; the button's handler has to work from the display alone. The test
    // exists just in developer builds, like its guard says.
    hub->Hud()->WinGame();
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 700u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coupon), 700u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 500u);
}
#endif

TEST_F(HubTest, WinWindowPaysTheVideoGemsOnceAndNextClosesTheDisplay) {
    profile->State->LastMatch3LevelWon = 2;
    EnterLevelOne();
    hub->StartMenu()->OnPlayClicked();
    Run(4);
    ASSERT_TRUE(hub->Hud()->sceneObject().activeSelf());
    int next = 0;
    auto sub = hub->Match3WinNextButtonClicked.Subscribe([&] { ++next; });
    hub->videos.SetReady(EAdZone::Match3Finish, true);
    // The window is opened with chosen amounts, not by winning, so the test can tell them apart:
    // 140 must appear as the coins won and 30 as the gems paid by the video.
    hub->OpenMatch3Win(140, 100, 3, false, 30, profile.get());
    auto* win = hub->Win();
    ASSERT_TRUE(win->sceneObject().activeSelf());
    EXPECT_EQ(hub->Stack().back().Get(), win);
    EXPECT_EQ(Count("PreloadVideoAd Match3Finish"), 2u);  // at the entry and at the opening
    EXPECT_TRUE(win->SeeAdsShown());
    hub->OnBackKey();  // nothing on this window
    // The win text is read after its transition has had four seconds to run.
    Run(4);
    EXPECT_TRUE(win->sceneObject().activeSelf());
    EXPECT_EQ(win->_winTransition->_coinsWonText->text(), "140");
    // The balance is taken just before the video, so the difference is the video's 30 alone. It is
    // compared again after Next, which must not pay a second time.
    const auto gems = wallet->GetAmount(CurrencyName::Gem);
    win->_seeAdsBtn->Press();
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), gems + 30);
    win->_nextButton->Press();
    Run(1);
    EXPECT_EQ(next, 1);
    EXPECT_FALSE(win->sceneObject().activeSelf());
    EXPECT_FALSE(hub->Hud()->sceneObject().activeSelf());
    EXPECT_EQ(Count("PlayClip HomeEditorMusic"), 1u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), gems + 30);
}

TEST_F(HubTest, OutOfMovesGivingUpShowsTheEnergyLossThenTheSameLevelsStartWindow) {
    EnterLevelOne();
    hub->StartMenu()->OnPlayClicked();
    Run(4);
    QuestGiver::OnBlocksMatched().Raise(MoveData{});  // the first move takes the energy
    Match3Result lost;
    lost.winStatus = WinStatus::Lose;
    // The list of remaining quests is empty but not null, so code that walks it has something to
    // walk.
    lost.RemainingQuests = std::make_shared<std::vector<QuestData>>();
    // The loss is announced through the same signal a finished game uses, so the controller and
    // the windows react without a real game being played out.
    QuestGiver::OnFinished().Raise(lost);
    Run(0.5);
    auto* window = hub->OutOfMoves();
    ASSERT_TRUE(window->sceneObject().activeSelf());
    EXPECT_EQ(hub->Stack().back().Get(), window);
    EXPECT_EQ(Count("PreloadVideoAd Match3Lose"), 2u);  // at the entry and at the opening
    // Back on this window means giving up: the loss is confirmed and the energy window follows.
    hub->OnBackKey();
    EXPECT_FALSE(window->sceneObject().activeSelf());
    Run(0.5);
    auto* reduction = hub->EnergyReductionWindow();
    ASSERT_TRUE(reduction->sceneObject().activeSelf());
    EXPECT_EQ(Count("Match3OutOfMovesConfirmed"), 1u);
    hub->OnBackKey();
    // Time for the lost level to close and the same level to be entered again up to its start
    // window.
    Run(3);
    EXPECT_TRUE(hub->StartMenu()->sceneObject().activeSelf());
    EXPECT_EQ(hub->StartMenu()->_levelNo->text(), "مرحله 1");
    // 3 minus the unit taken by the first move. The energy window shows that loss and takes
    // nothing more.
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 2u);
}

TEST_F(HubTest, PauseExitBeforeAMoveLeavesAtOnceAfterAMoveAsksAndResumeReturnsUndimmed) {
    EnterLevelOne();
    hub->StartMenu()->OnPlayClicked();
    Run(4);
    auto* pause = hub->Pause();
    auto* confirm = hub->ExitConfirm();
    // Looks among the direct children of the canvas root for the dark background and returns the
    // state of the first one with that name. If none has been made, the screen counts as undimmed.
    auto dimmed = [&] {
        auto& root = hub->CanvasRoot()->sceneObject();
        for (std::size_t i = 0; i < root.childCount(); ++i)
            if (root.GetChild(i).name() == "DarkBg") return root.GetChild(i).activeSelf();
        return false;
    };
    // Resume, then pause again and leave before any move: no confirmation, no energy lost.
    hub->Hud()->PauseBtnClicked.Raise();
    EXPECT_TRUE(pause->sceneObject().activeSelf());
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(Count("PlayClip CloseMiniWindow"), 1u);
    pause->_resumeButton->Press();
    EXPECT_FALSE(pause->sceneObject().activeSelf());
    EXPECT_FALSE(dimmed());
    pause->Open();
    // Opening the settings also closes the pause window, which is checked half a second later.
    pause->_settingButton->Press();
    EXPECT_EQ(Count("OpenSettingMenu"), 1u);
    Run(0.5);
    EXPECT_FALSE(pause->sceneObject().activeSelf());
    // Clears the dark background by hand, so the dimming checks that follow do not see what the
    // settings step left behind.
    hub->CloseDarkBg(-1);

    // This match makes the level count as played: the exit button then leads to the confirmation,
    // where an untouched level would close at once.
    QuestGiver::OnBlocksMatched().Raise(MoveData{});
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 2u);
    hub->Hud()->PauseBtnClicked.Raise();
    pause->_exitButton->Press();
    Run(0.5);
    ASSERT_TRUE(confirm->sceneObject().activeSelf());
    EXPECT_EQ(hub->Stack().back().Get(), confirm);
    // Resuming must leave the game as it was: same controller state, display shown, background
    // clear.
    confirm->_resumeBtn->Press();
    Run(0.5);
    EXPECT_FALSE(confirm->sceneObject().activeSelf());
    EXPECT_FALSE(dimmed());
    EXPECT_EQ(controller.CurrentStateName(), "Puzzle Play");
    EXPECT_TRUE(hub->Hud()->sceneObject().activeSelf());

    // Leaving at the very instant infinite energy ends counts as ended: the loss is shown.
    auto clock = Platform::Clock::InstallFake(Platform::DateTime(2024, 3, 14, 10, 0, 0, Platform::DateTimeKind::Utc));
    profile->State->InfiniteEnergyEndTime = Timers::GameTime::Now();
    hub->OpenExitConfirmation();
    // On the confirmation window the back key leaves the level, unlike the resume button above.
    // With end time equal to now, infinite energy no longer protects the player and the loss
    // window appears.
    hub->OnBackKey();
    Run(0.5);
    EXPECT_TRUE(hub->EnergyReductionWindow()->sceneObject().activeSelf());
    // The clock is shared, so the real one must come back before another test reads the time.
    Platform::Clock::ResetForTests();
}

TEST_F(HubTest, PauseExitBeforeTheFirstMoveCostsNothing) {
    EnterLevelOne();
    hub->StartMenu()->OnPlayClicked();
    Run(4);
    hub->Hud()->PauseBtnClicked.Raise();
    // No match has been raised since the level began, so the exit goes straight to closing the
    // game. The call list shows the confirmation was never requested, which a hidden window alone
    // would not prove.
    hub->Pause()->_exitButton->Press();
    Run(1);
    EXPECT_FALSE(hub->ExitConfirm()->sceneObject().activeSelf());
    EXPECT_EQ(Count("OpenExitConfirmation"), 0u);
    EXPECT_EQ(Count("ConfirmCloseMatch3Game"), 1u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 3u);
}

TEST_F(HubTest, StageCompleteOkPaysTheGemsOnceAndTheOnlineShellOpensAndCloses) {
    hub->SetState(false);
    auto* stage = hub->StageComplete();
    EXPECT_EQ(stage->_amountOfGems->text(), "80");
    int completed = 0;
    auto sub = hub->CurrentLevelCompleted.Subscribe([&] { ++completed; });
    stage->Open();
    Run(2);
    // Read once the window is open, so that the 80 gems are tied to pressing OK and not to the
    // opening.
    const auto gems = wallet->GetAmount(CurrencyName::Gem);
    stage->_okButton->Press();
    Run(0.5);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), gems + 80);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(stage->sceneObject().activeSelf());

    hub->TryOpenOnlineMatch3Ui(hub);
    auto* menu = hub->OnlineMenu();
    ASSERT_TRUE(menu->sceneObject().activeSelf());
    EXPECT_EQ(menu->Ui()->matchController(), hub);
    // The music must not start with the window. It is absent right after opening and present 0.55
    // seconds, or 33 frames, later.
    EXPECT_EQ(Count("PlayClip Match3StartMenu"), 0u);
    Run(0.55);
    EXPECT_EQ(Count("PlayClip Match3StartMenu"), 1u);
    menu->RequestExit();
    Run(0.5);
    EXPECT_FALSE(menu->sceneObject().activeSelf());
    EXPECT_EQ(Count("CloseOnlineMatch3Ui"), 1u);

    // A shell that lost its controller still opens, and says what is missing.
    Platform::DestroyImmediate(*menu->Ui());
    std::vector<std::string> errors;
    // The observer writes to a local list by reference, so it has to be removed before that list
    // goes out of scope. It is cleared right after the call, ahead of the expectations, which also
    // keeps later errors out of the list.
    Logger::Log::SetObserver([&](const Logger::LogCall& c) {
        if (c.level == Logger::Log::Level::Error) errors.push_back(c.message);
    });
    hub->TryOpenOnlineMatch3Ui(hub);
    Logger::Log::SetObserver(nullptr);
    EXPECT_TRUE(menu->sceneObject().activeSelf());
    EXPECT_EQ(errors, std::vector<std::string>{Drawn::OnlineMatch3Menu::MissingControllerError});
}

TEST(PowerUpRecords, TheSevenShippedRecordsLoad) {
    std::vector<std::string> failures;
    auto records = LoadPowerUpRecords(&failures);
    EXPECT_TRUE(failures.empty());
    // A hard stop, because the loop below would pass on an empty list. Every record must have a
    // price above zero and a tutorial level, so a new power-up needs both.
    ASSERT_EQ(records.size(), 7u);
    for (const auto& r : records) {
        EXPECT_GT(r.PriceByGem, 0u);
        EXPECT_GT(PowerUpTutorialLevel(r.CurrencyName), 0);
    }
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing

namespace Quillmoor::Match3::View::Testing {
namespace {

// The level selector on the hub with a profile: energy decides whether a level starts.
class SelectorEnergyTest : public LevelWindowsTest {
protected:
    // There is no puzzle controller in this fixture: the selector runs the levels itself, reports
    // to the hub's display, and the gate stands in front of it to check energy first.
    void SetUp() override {
        LevelWindowsTest::SetUp();
        auto context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        context->AddInstance(profiles);
        Core::Controllers::Controller::Context = context;
        wallet->SetValue(CurrencyName::Energy, 0);
        wallet->SetCapacity(CurrencyName::Energy, 5);
        hub = &MakeObject("GameUiManager").AddComponent<LevelWindowsHub>();
        auto& root = MakeObject("LevelSelector");
        selector = &root.AddComponent<LevelSelector>();
        auto loaded = Level::LevelLibrary::Load("1");
        ASSERT_TRUE(loaded.Ok());
        // The selector gets a single level, so playing again means the same level once more.
        selector->SetLevels({std::shared_ptr<BoardData>(loaded.level.release())});
        selector->SetBoardView(&view);
        selector->SetGameUi(hub->Hud());
        // The gate is added once the selector has its levels, view and display, as it works
        // through the pointer it is given here.
        gate = &root.AddComponent<SelectorEnergyGate>(selector, hub);
        Step();
    }
    void TearDown() override {
        // A level may have been started, so more than the controller's statics is reset, and this
        // happens while the fixture's windows still exist.
        Quillmoor::Testing::ResetAllStatics();
        LevelWindowsTest::TearDown();
    }
    std::uint32_t Energy() const { return wallet->GetAmount(CurrencyName::Energy); }

    NullBoardView view;
    LevelWindowsHub* hub = nullptr;
    LevelSelector* selector = nullptr;
    SelectorEnergyGate* gate = nullptr;
};

TEST_F(SelectorEnergyTest, NoEnergyOpensItsWindowAndLeavingAStartedLevelShowsTheLoss) {
    wallet->SetValue(CurrencyName::Energy, 0);
    gate->Play();
    EXPECT_TRUE(hub->NoEnergyWindow()->sceneObject().activeSelf());
    // The gate stops before the selector is asked to play, so no board has been built.
    EXPECT_EQ(selector->CurrentBoard(), nullptr);
    hub->OnBackKey();
    EXPECT_FALSE(hub->NoEnergyWindow()->sceneObject().activeSelf());

    wallet->SetValue(CurrencyName::Energy, 1);
    gate->Play();
    ASSERT_NE(selector->CurrentBoard(), nullptr);
    EXPECT_TRUE(hub->Hud()->sceneObject().activeSelf());
    EXPECT_EQ(hub->Hud()->_powerUpButtons.front()->_amountText->text(), "99");  // free in the selector
    // Two matches against a single unit: the level costs one unit, taken with its first match.
    QuestGiver::OnBlocksMatched().Raise(MoveData{});
    QuestGiver::OnBlocksMatched().Raise(MoveData{});
    EXPECT_EQ(Energy(), 0u);
    EXPECT_TRUE(gate->LevelStarted());

    // Playing again leaves the started level: the loss shows, then the empty energy stops the next one.
    auto* board = selector->CurrentBoard();
    gate->Play();
    EXPECT_TRUE(hub->EnergyReductionWindow()->sceneObject().activeSelf());
    EXPECT_EQ(selector->CurrentBoard(), board);
    // Nobody presses anything in this time. The loss window closes by itself and the gate then
    // carries on with the play that was asked for, finds 0 energy and opens the no-energy window.
    StepSeconds(1.5);
    EXPECT_FALSE(hub->EnergyReductionWindow()->sceneObject().activeSelf());
    EXPECT_TRUE(hub->NoEnergyWindow()->sceneObject().activeSelf());

    // A refill on the no-energy window, and the next play starts the level.
    wallet->SetValue(CurrencyName::Gem, 500);
    hub->NoEnergyWindow()->refillButton->Press();
    // The refill goes up to the capacity of 5, not by a single unit.
    EXPECT_EQ(Energy(), 5u);
    gate->Play();
    EXPECT_NE(selector->CurrentBoard(), nullptr);
    // A level counts as started from its first match and not from its opening, so leaving now
    // would cost nothing.
    EXPECT_FALSE(gate->LevelStarted());
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing

namespace Quillmoor::Match3::View::Testing {
namespace {

TEST_F(LevelWindowsTest, ABrokenPowerUpRecordIsNamedAndLeftOut) {
    // The current root is remembered and its records are copied to the test's own directory, so
    // that a record can be spoiled there and the shipped one stays untouched.
    const auto shipped = Platform::Resources::AssetRoot();
    const auto root = dataDir / "assets";
    std::filesystem::create_directories(root / "records");
    std::filesystem::copy(shipped / "records" / "PowerUps", root / "records" / "PowerUps");
    {
        // The inner block closes the stream before the records are loaded; otherwise the text
        // might still sit in its buffer and not in the file.
        std::ofstream broken(root / "records" / "PowerUps" / "HammerPowerUp.json", std::ios::trunc);
        // The closing brace is missing, so the file is not valid JSON at all.
        broken << "{\"CurrencyName\": \"six\"";
    }
    Platform::Resources::SetAssetRoot(root);
    std::vector<std::string> failures;
    auto records = LoadPowerUpRecords(&failures);
    // Reset before the checks, since a failing ASSERT would return and leave the altered root to
    // the tests that follow.
    Platform::Resources::ResetForTests();
    EXPECT_EQ(failures, std::vector<std::string>{"PowerUps/HammerPowerUp"});
    // Seven records less the broken one: a single bad file must not take the others with it, and
    // the failure names it without its extension.
    ASSERT_EQ(records.size(), 6u);
    for (const auto& r : records) EXPECT_NE(r.CurrencyName, CurrencyName::HammerPowerUp);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing

namespace Quillmoor::Match3::View::Testing {
namespace {

TEST_F(HubTest, APlayerShortOfGemsGetsTheShopWindow) {
    EnterLevelOne();
    auto* start = hub->StartMenu();
    const auto pack = start->_powerUpButtons.front()->_data;
    // With no gems at all, any price above zero is out of reach, so the purchase button must lead
    // to the shop in place of a sale.
    wallet->SetValue(CurrencyName::Gem, 0);
    start->PowerUpSelected.Raise(pack);
    ASSERT_TRUE(hub->Purchase()->sceneObject().activeSelf());
    hub->Purchase()->_purchaseButton->Press();
    ASSERT_TRUE(hub->Shop());
    EXPECT_TRUE(hub->Shop()->sceneObject().activeSelf());
    EXPECT_FALSE(hub->Shop()->ShopBtns().empty());
    // The recorded call carries the source of the request, so this also checks that the shop was
    // opened from the purchase made before a level.
    EXPECT_EQ(Count("OpenShopMenu Monetization:PreBooster:PreBoosterShopWindowShown"), 1u);
    EXPECT_EQ(hub->Stack().back().Get(), hub->Shop());
    hub->OnBackKey();
    Run(0.5);
    EXPECT_FALSE(hub->Shop()->sceneObject().activeSelf());
    // Reading the back of the stack needs a window to be left there, so closing the shop has to
    // uncover an earlier window and not empty the stack.
    EXPECT_NE(hub->Stack().back().Get(), hub->Shop());
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
