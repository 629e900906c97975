// The developer level selector: choosing a level by number, playing and restarting it.

#include "match3/editor/level_selector.h"
#include "match3/board/board.h"
#include "match3/puzzle/quest_giver.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using View::LevelSelector;

// Counts calls instead of logging them, since these tests ask how often the HUD was called and not
// in what order.
struct CountingHud : View::IMatch3GameUi {
    int inits = 0, debug = 0, selected = 0, released = 0, updates = 0;
    void Init(const BoardData&, Profile::PlayerProfileV3*, bool, std::int32_t) override { ++inits; }
    void EnableDebugPowerUps() override { ++debug; }
    void SelectPowerUp(const Profile::PowerUpData&) override { ++selected; }
    void UnSelectPowerUp(const Profile::PowerUpData&) override { ++released; }
    void UpdateOnMatches(const MoveData&) override { ++updates; }
};

class Selector : public Match3Test {
protected:
    void SetUp() override {
        Match3Test::SetUp();
        std::vector<std::shared_ptr<BoardData>> levels;
        // The gap after 2 gives the tests numbers without a level, such as 9 and 12.
        for (std::int32_t index : {1, 2, 5}) {
            auto level = std::shared_ptr<BoardData>(LevelBuilder::FromRows({"RGC", "GCR", "CRG"}).Build().release());
            level->index = index;
            // Gives each level its own budget, 11, 12 and 15 moves, so the move count shows which
            // level is being played.
            level->questData.totalMoves = 10 + index;
            auto goal = std::make_shared<View::CellQuestView>();
            goal->tileName = "glass";
            goal->count = 50;
            level->questData.questDatas.push_back(goal);
            level->Serialize();
            levels.push_back(level);
        }
        selector.SetLevels(levels);
        selector.SetBoardView(&view);
        selector.SetGameUi(&hud);
        // The levels, view and HUD are handed over before Begin.
        selector.Begin();
    }
    RecordingBoardView view;
    RecordingBoardServices services;
    CountingHud hud;
    LevelSelector selector;
};

// The colour lags one character behind. After '2' the field reads "12", which is no level, but it
// was judged on "1" and is not red. The 'x' is refused, yet it turns the field red because "12" is
// judged then.
TEST_F(Selector, TypingColoursTheFieldForTheTextBeforeTheCharacter) {
    selector.inputText.clear();
    struct Step {
        char typed;
        std::string text;
        bool red;
    } steps[] = {{'1', "1", false}, {'2', "12", false}, {'x', "12", true}, {'3', "123", true}};
    for (const auto& s : steps) {
        selector.Type(s.typed);
        EXPECT_EQ(selector.inputText, s.text);
        EXPECT_EQ(selector.inputColor == LevelSelector::Red, s.red) << s.text;
    }
}

// Previous stops at 0, and text that is not a number becomes "0" in either direction. The step
// goes by number and not by the list: "4" becomes "3", though no level 3 exists. Each step also
// hides the last result.
TEST_F(Selector, NextAndPrevious) {
    struct Case {
        std::string before;
        bool next;
        std::string after;
    } cases[] = {{"0", false, "0"}, {"", true, "0"}, {"abc", false, "0"}, {"4", true, "5"}, {"4", false, "3"}};
    for (const auto& c : cases) {
        selector.inputText = c.before;
        selector.resultShown = true;
        c.next ? selector.NextLevel() : selector.PreviousLevel();
        EXPECT_EQ(selector.inputText, c.after) << "'" << c.before << "'";
        EXPECT_FALSE(selector.resultShown);
    }
}

// An unknown number such as 9 turns the field red and builds no board.
TEST_F(Selector, PlaysTheChosenLevelAndRestartsItFresh) {
    selector.inputText = "9";
    selector.InitGame();
    EXPECT_EQ(selector.inputColor, LevelSelector::Red);
    EXPECT_EQ(selector.CurrentBoard(), nullptr);

    selector.inputText = "2";
    selector.InitGame();
    ASSERT_NE(selector.CurrentBoard(), nullptr);
    // The budget of level 2: 10 plus its index.
    EXPECT_EQ(QuestGiver::CurrentMoves(), 12);
    EXPECT_EQ(hud.inits, 1);
    EXPECT_EQ(hud.debug, 1);

    // A default result is shown as a win, so no status is set here.
    Match3Result win;
    QuestGiver::OnFinished().Raise(win);
    EXPECT_TRUE(selector.resultShown);
    EXPECT_EQ(selector.resultText, "[ WIN ]");

    // Restart: not a number now, so the level chosen before is played again.
    QuestGiver::SetCurrentMoves(3);
    // The count was lowered to 3 just before, so getting 12 back shows that the level was rebuilt
    // and not resumed.
    selector.inputText = "";
    selector.InitGame();
    EXPECT_FALSE(selector.resultShown);
    EXPECT_EQ(QuestGiver::CurrentMoves(), 12);
    EXPECT_EQ(Board::Current(), selector.CurrentBoard());
    // One listener after two starts: the first game's listener must be gone, or each result would
    // be handled twice.
    EXPECT_EQ(QuestGiver::OnFinished().Count(), 1u);

    // Power-ups are free: selecting arms the booster, releasing disarms it; handlers never twice.
    Profile::PowerUpData hammer;
    // Raised through the HUD's events, so the test covers the selector's handlers as well as the
    // booster on the board. One HUD call for one event shows the restart added no second handler.
    hammer.BoosterType = Cells::Modules::BoosterType::Hammer;
    hud.PowerUpSelected.Raise(hammer);
    EXPECT_EQ(hud.selected, 1);
    EXPECT_EQ(selector.CurrentBoard()->fingerBooster, Cells::Modules::BoosterType::Hammer);
    hud.PowerUpReleased.Raise(hammer);
    EXPECT_EQ(selector.CurrentBoard()->fingerBooster, Cells::Modules::BoosterType::None);

    Match3Result lose;
    lose.winStatus = WinStatus::Lose;
    QuestGiver::OnFinished().Raise(lose);
    EXPECT_EQ(selector.resultText, "[ LOSE ]");
}

// The slide takes more than one tick: after 0.5 seconds the panel still counts as shown, and Shown
// turns false only when the full second is over.
TEST_F(Selector, PanelSlidesAndFlips) {
    selector.panelHeight = 300;
    selector.toggleButtonHeight = 50;
    selector.TogglePanel();
    selector.Tick(0.5f);
    EXPECT_TRUE(selector.Shown());
    selector.Tick(0.5f);
    // The resting place of -400 lies beyond the panel's height of 300 plus the button's 50.
    EXPECT_FLOAT_EQ(selector.panelY, -400.0f);
    EXPECT_FALSE(selector.Shown());
}

}  // namespace
}  // namespace Quillmoor::Match3
