// The puzzle controller: one level from its start window to a win, a loss or a leave.

#include "puzzle_fixture.h"

#include "core/app/game_time.h"
#include "match3/modules/base_module.h"
#include "platform/time/time_span.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using Economy::CurrencyName;

// Plays levels through the controller by raising the events the windows would raise and calling
// Tick where a state change is pending. The states seen are Init, Enter, Play and Exit; confirming
// a win ends the machine, while an accepted loss or a free leave from the pause menu goes back to
// Enter with the start window open. Report stands for a match report from the board and Finish for
// its end result. The wallet and the profile's counters outlive a level, so loops set the values
// they depend on at the start of each case.
TEST_F(PuzzleTest, RewardForMovesLeft) {
    // For 100 coins, 20 moves in total and 10 left, the base is 100 * 10 / 20 = 50 and half of it,
    // 25, is the bonus. With all 20 left, half of 100 would be 50, so the cap of 30 applies.
    struct Case {
        std::uint32_t reward;
        std::int32_t total, left;
        std::uint32_t coins;
    } cases[] = {
        {100, 20, 10, 125},  // base 50, bonus 25, cap 30
        {100, 20, 20, 130},  // capped at 30
        {100, 20, 0, 100},
        {100, 20, -4, 100},  // negative moves give no bonus
        {100, 0, 10, 100},   // no budget: no bonus, no division by zero
        {100, -3, 10, 100},
        {0, 20, 10, 0},
    };
    for (const auto& c : cases) {
        auto level = Level();
        level->reward = c.reward;
        level->questData.totalMoves = c.total;
        EnterLevel(false, level);
        EXPECT_EQ(controller.CalcReward(c.left), c.coins) << c.reward << " " << c.total << " " << c.left;
    }
}

TEST_F(PuzzleTest, WinPaysOnceAsTheWinWindowOpensAndRaisesWinBeforeExit) {
    for (bool random : {false, true}) {
        wallet().SetValue(CurrencyName::Coin, 0);
        wallet().SetValue(CurrencyName::Coupon, 0);
        std::vector<std::string> events;
        std::vector<std::uint32_t> coins;
        Platform::ConnectionBag bag;
        bag += controller.WinMatch3Level.Subscribe([&](const BoardData&, std::uint32_t c, std::uint32_t) {
            events.push_back("Win");
            coins.push_back(c);
        });
        bag += controller.Exit.Subscribe([&] { events.push_back("Exit"); });

        EnterLevel(random);
        Play();
        ASSERT_EQ(State(), "Puzzle Play");
        Report();
        // 10 of 20 moves are left, which makes 125 coins as in the reward table, and 4 is the
        // number of coupons. A random level pays the coupons but no coins, in the wallet and in
        // the event alike.
        Finish(WinStatus::Win, 10, 4);
        controller.Tick(0.016f);
        ASSERT_EQ(State(), "Puzzle Exit");
        EXPECT_EQ(ui.winCoins.back(), 125u);
        // Paid as the win window opens: a game closed on that window keeps the win.
        EXPECT_EQ(events, (std::vector<std::string>{"Win"}));
        EXPECT_EQ(Amount(CurrencyName::Coin), random ? 0u : 125u);
        EXPECT_EQ(Amount(CurrencyName::Coupon), 4u);

        // Clicks repeated before the tick, and once more after the exit, must neither pay again
        // nor raise a second Exit.
        ui.Match3WinNextButtonClicked.Raise();
        ui.Match3WinNextButtonClicked.Raise();
        controller.Tick(0.016f);
        controller.Tick(0.016f);
        ui.Match3WinNextButtonClicked.Raise();
        controller.Tick(0.016f);

        EXPECT_EQ(events, (std::vector<std::string>{"Win", "Exit"})) << "random " << random;
        EXPECT_EQ(coins, (std::vector<std::uint32_t>{random ? 0u : 125u}));
        EXPECT_EQ(Amount(CurrencyName::Coin), random ? 0u : 125u);
        EXPECT_EQ(Amount(CurrencyName::Coupon), 4u);
        EXPECT_EQ(State(), "");
    }
}

TEST_F(PuzzleTest, EnergyIsTakenOnTheFirstReportOnly) {
    EnterLevel();
    Play();
    EXPECT_EQ(Amount(CurrencyName::Energy), 3u);
    Report();
    Report();
    EXPECT_EQ(Amount(CurrencyName::Energy), 2u);
    // Both reports count as moves, though only the first one costs energy: 3 to 2.
    EXPECT_EQ(controller.PlayingStateRef().MoveCount(), 2);
    EXPECT_EQ(CountOf(ui.log, "UpdateOnMatches"), 2u);
}

TEST_F(PuzzleTest, LeavingFromThePauseMenu) {
    struct Case {
        const char* name;
        std::uint32_t energy;
        bool report;
        bool infinite;
        bool confirmation;
        std::uint32_t energyAfter;
    } cases[] = {
        {"before any report", 3, false, false, false, 3},
        {"after a report", 3, true, false, true, 2},
        {"after a report, infinite energy", 3, true, true, false, 3},
        {"energy that was never taken is not refunded", 0, true, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.log.clear();
        wallet().SetValue(CurrencyName::Energy, c.energy);
        // An end time 30 minutes ahead turns infinite energy on for the case; one 30 minutes back
        // turns it off.
        profile->State->InfiniteEnergyEndTime =
            Timers::GameTime::Now() + Platform::TimeSpan::FromMinutes(c.infinite ? 30 : -30);
        std::size_t exits = 0;
        Platform::ScopedConnection exitCount = controller.Exit.Subscribe([&] { ++exits; });
        EnterLevel();
        Play();
        if (c.report) Report();
        ui.PauseMenuExitBtnClicked.Raise();
        controller.Tick(0.016f);
        controller.Tick(0.016f);
        // Confirmation is asked for when the level has cost energy, so it stays shut before a
        // report and under infinite energy. Until it is answered the level stays in play.
        EXPECT_EQ(CountOf(ui.log, "OpenExitConfirmation"), c.confirmation ? 1u : 0u);
        // In the last case a refund would show as 1 instead of 0.
        EXPECT_EQ(Amount(CurrencyName::Energy), c.energyAfter);
        EXPECT_EQ(exits, 0u);
        // Leaving restarts the level at its start window.
        EXPECT_EQ(State(), c.confirmation ? "Puzzle Play" : "Puzzle Enter");
        EXPECT_EQ(CountOf(ui.log, "OpenStartMenu"), c.confirmation ? 1u : 2u);
    }
}

TEST_F(PuzzleTest, PlayWithoutEnergyOpensTheNoEnergyWindowAndBack) {
    wallet().SetValue(CurrencyName::Energy, 0);
    EnterLevel();
    ui.Match3StartMenuPlayBtnClicked.Raise();
    // The full log is compared, so the order matters: the window gets its data and the body is
    // hidden before it opens.
    EXPECT_EQ(ui.log, (CallLog{"CloseHomeLayers", "OpenStartMenu", "NoEnergy.SetData", "HideBody", "OpenNoEnergy"}));
    ui.noEnergyWindow.Closed.Raise();
    EXPECT_EQ(ui.log.back(), "ShowBody");
    controller.Tick(0.016f);
    EXPECT_EQ(State(), "Puzzle Enter");
    EXPECT_EQ(CountOf(ui.log, "ConfirmPlay"), 0u);
}

TEST_F(PuzzleTest, ClosingTheStartWindowRaisesOnlyExit) {
    std::size_t exits = 0;
    Platform::ScopedConnection exitCount = controller.Exit.Subscribe([&] { ++exits; });
    EnterLevel();
    // Unlike leaving from the pause menu, this ends the machine instead of restarting the level.
    ui.start.CloseBtnClicked.Raise();
    controller.Tick(0.016f);
    controller.Tick(0.016f);
    EXPECT_EQ(exits, 1u);
    EXPECT_EQ(Amount(CurrencyName::Energy), 3u);
    EXPECT_EQ(State(), "");
}

TEST_F(PuzzleTest, AcceptedLossCountsRetriesAndRestartsTheLevel) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> lastPlayed, current;
        std::int32_t expectedCurrent, expectedLastPlayed;
    } cases[] = {
        {"first loss", std::nullopt, std::nullopt, 1, 8},
        {"same level again", 8, 2, 3, 8},
        {"same level, no count yet", 8, std::nullopt, 1, 8},
        {"another level", 6, 5, 1, 8},
    };
    // The level being played is the one after the last won, 7 + 1 = 8, so a last-played value of 8
    // means the same level again.
    profile->State->LastMatch3LevelWon = 7;
    // The total is not reset between cases and grows by one with each. The current count goes up
    // only when the same level already has a count, and is 1 otherwise.
    std::int32_t retries = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& vars = *profile->IntVariables;
        vars.erase("LastMatch3LevelPlayed");
        vars.erase("CurrentMatch3Retries");
        if (c.lastPlayed) vars["LastMatch3LevelPlayed"] = *c.lastPlayed;
        if (c.current) vars["CurrentMatch3Retries"] = *c.current;
        ui.log.clear();

        EnterLevel();
        Play();
        Report();
        Finish(WinStatus::Lose, 0);
        EXPECT_EQ(CountOf(ui.log, "OpenOutOfMoves"), 1u);
        ui.Match3OutOfMovesConfirmed.Raise();
        EXPECT_EQ(vars["NumberOfMatch3Retries"], ++retries);
        EXPECT_EQ(vars["CurrentMatch3Retries"], c.expectedCurrent);
        EXPECT_EQ(vars["LastMatch3LevelPlayed"], c.expectedLastPlayed);
        EXPECT_EQ(ui.log.back(), "EnergyReduction.Open");

        // The level restarts after the energy reduction window is closed; the loss itself was
        // already counted when it was accepted.
        ui.reduction.CloseBtnClicked.Raise();
        controller.Tick(0.016f);
        controller.Tick(0.016f);
        // The same level again, with a fresh board and fresh goals.
        EXPECT_EQ(State(), "Puzzle Enter");
        EXPECT_EQ(CountOf(ui.log, "OpenStartMenu"), 2u);
        EXPECT_EQ(QuestGiver::CurrentMoves(), 20);
        EXPECT_EQ(Board::Current(), controller.CurrentBoard());
        EXPECT_TRUE(Board::IsActive());
    }
}

TEST_F(PuzzleTest, EnergyDepletedIsCountedWhenGivingUpWithMovesLeft) {
    wallet().SetValue(CurrencyName::Energy, 1);
    EnterLevel();
    Play();
    Report();  // takes the last energy
    Finish(WinStatus::Lose, 3);
    // The static move counter is set as well, so moves are left when the loss is accepted with no
    // energy in the wallet.
    QuestGiver::SetCurrentMoves(3);
    ui.Match3OutOfMovesConfirmed.Raise();
    ui.reduction.CloseBtnClicked.Raise();
    EXPECT_EQ((*profile->IntVariables)["NumberOfTimesEnergyDepleted"], 1);
}

TEST_F(PuzzleTest, RepeatedFailureHelp) {
    // Help needs a stored session count, a critical value above 0 and more retries than that
    // value: 4 over 3 helps, 3 does not. It raises the 20 moves to criticalFinalMoves, so 25
    // grants 5 and 20 grants nothing.
    struct Case {
        bool sessions;
        std::int32_t critical, finalMoves, retries, granted;
    } cases[] = {
        {true, 3, 25, 4, 5},
        {true, 3, 25, 3, 0},
        {true, 0, 25, 9, 0},
        {false, 3, 25, 4, 0},
        {true, 3, 20, 4, 0},
    };
    for (const auto& c : cases) {
        auto& vars = *profile->IntVariables;
        vars.erase("TotalSessionCount");
        if (c.sessions) vars["TotalSessionCount"] = 2;
        vars["CurrentMatch3Retries"] = c.retries;
        auto level = Level();
        level->criticalSessionCount = c.critical;
        level->criticalFinalMoves = c.finalMoves;
        ui.hudExtraMoves.clear();
        EnterLevel(false, level);
        Play();
        EXPECT_EQ(QuestGiver::CurrentMoves(), 20 + c.granted) << c.critical << "/" << c.retries;
        // The HUD is told once even when nothing is granted. Afterwards ExtraMoves is back at 0,
        // so the same moves are not handed out again.
        ASSERT_EQ(ui.hudExtraMoves.size(), 1u);
        EXPECT_EQ(ui.hudExtraMoves[0], c.granted);
        EXPECT_EQ(controller.ExtraMoves(), 0);
    }
}

TEST_F(PuzzleTest, EnteringAgainDropsTheRunningBoardAndGoals) {
    EnterLevel();
    // Baseline with one board alive. A first board left subscribed would make the count after the
    // second EnterLevel higher.
    const auto listeners = Cells::Modules::BaseModule::Cleared().Count();
    Play();
    EnterLevel();
    EXPECT_EQ(Cells::Modules::BaseModule::Cleared().Count(), listeners);
    EXPECT_EQ(State(), "Puzzle Enter");
    // Only the new machine answers the windows.
    ui.log.clear();
    Play();
    EXPECT_EQ(CountOf(ui.log, "StartMatch3Game"), 1u);
    EXPECT_EQ(CountOf(ui.log, "OpenMatch3Game"), 1u);
    Report();
    EXPECT_EQ(Amount(CurrencyName::Energy), 2u);
}

TEST_F(PuzzleTest, ExitHandlerMayEnterTheNextLevel) {
    // The handler starts a new level while the controller is still raising Exit for the old one.
    // Ending the old level must not clear the new board or the static Board::Current.
    Platform::ScopedConnection next = controller.Exit.Subscribe([this] { EnterLevel(false, Level(6)); });
    EnterLevel();
    Play();
    Finish(WinStatus::Win, 5);
    controller.Tick(0.016f);
    ui.Match3WinNextButtonClicked.Raise();
    controller.Tick(0.016f);
    controller.Tick(0.016f);
    EXPECT_EQ(State(), "Puzzle Enter");
    EXPECT_EQ(controller.Level()->index, 6);
    ASSERT_NE(controller.CurrentBoard(), nullptr);
    EXPECT_EQ(Board::Current(), controller.CurrentBoard());
    EXPECT_TRUE(Board::IsActive());
}

TEST_F(PuzzleTest, WithoutContextOrWithABrokenLevelTheMachineStaysInInit) {
    Core::Controllers::Controller::Context.reset();
    EnterLevel();
    controller.Tick(0.016f);
    EXPECT_EQ(State(), "Puzzle Init");
    EXPECT_EQ(controller.CurrentBoard(), nullptr);

    // Called by hand to bring back the context that the first half removed, so that the cut-off
    // JSON below is what keeps the machine in Init.
    SetUp();
    auto broken = Level();
    broken->cellDataJson = "[{\"position\": 7";
    EnterLevel(false, broken);
    controller.Tick(0.016f);
    EXPECT_EQ(State(), "Puzzle Init");
    EXPECT_EQ(controller.CurrentBoard(), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Match3

namespace Quillmoor::Match3::Testing {

TEST_F(PuzzleTest, TheBoardCameraTakesOverWhileTheLevelPlays) {
    Platform::HeadlessHost host;
    auto& home = Platform::SceneObject::Create("Home").AddComponent<Platform::Camera>();
    home.sceneObject().SetTag("MainCamera");
    auto& board = Platform::SceneObject::Create("Board").AddComponent<Platform::Camera>();
    // The controller picks the board camera by this tag, while the home camera carries the tag of
    // the scene's main camera.
    board.sceneObject().SetTag(PuzzleController::kMatch3CameraTag);
    std::vector<Platform::Camera*> prepared;
    // The hook is static and captures a local vector by reference, so the end of the test has to
    // remove it.
    View::BoardViewFactory::InstallCameraPreparer([&](Platform::Camera& c) { prepared.push_back(&c); });

    EnterLevel();
    Play();
    ASSERT_EQ(State(), "Puzzle Play");
    EXPECT_EQ(View::IGridClickDetector::SharedCamera(), &board);
    EXPECT_FALSE(home.enabled());
    EXPECT_EQ(controller.Match3Camera(), &board);
    EXPECT_EQ(prepared, (std::vector<Platform::Camera*>{&board}));  // given its shake once

    Report();
    Finish(WinStatus::Win, 10);
    controller.Tick(0.016f);
    ASSERT_EQ(State(), "Puzzle Exit");
    EXPECT_TRUE(home.enabled());
    View::BoardViewFactory::InstallCameraPreparer(nullptr);
}

}  // namespace Quillmoor::Match3::Testing
