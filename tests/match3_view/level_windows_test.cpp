// The level windows on their own: power-up buttons, the purchase window, the power-up tutorial,
// the start window, goal icons and character art, the cover and the head-up display.

#include "support/match3_view/level_windows_fixture.h"

#include "match3/states/swap_state.h"
#include "match3/views/view_data.h"
#include "match3_view/effects/ui_quest_element.h"
#include "match3_view/windows/match3_game_ui.h"
#include "match3_view/windows/match3_start_menu.h"
#include "match3_view/windows/power_up_widgets.h"
#include "match3_view/windows/pre_match3_animated_view.h"
#include "match3_view/windows/quest_view_generator.h"
#include "platform/scene/scene_object.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Economy::CurrencyName;
using Profile::PowerUpData;

// Returns a new object on each call, typed as the base that the goal lists hold, so two lists
// asking for the same name still get separate goals.
std::shared_ptr<QuestViewData> Goal(const std::string& name, std::int32_t count) {
    auto goal = std::make_shared<CellQuestView>();
    goal->tileName = name;
    goal->count = count;
    return goal;
}

// The default argument is evaluated anew at each call, so two levels built without goals do not
// share one. The fixed 25 moves are the base of a later sum: the head-up display shows 30 when 5
// extra moves are given.
BoardData Level(std::int32_t index, std::vector<std::shared_ptr<QuestViewData>> goals = {Goal("glass", 5)}) {
    BoardData level;
    level.index = index;
    level.questData.totalMoves = 25;
    level.questData.questDatas = std::move(goals);
    return level;
}

// A null reference counts as inactive, so EXPECT_FALSE(Active(x)) also passes when x is not set.
bool Active(const Platform::Ref<Platform::SceneObject>& o) { return o && o->activeSelf(); }

TEST_F(LevelWindowsTest, PowerUpButtonShowsStockSelectionAndAvailability) {
    auto& button = Drawn::PowerUpButton::Build(Canvas(), PowerUp(CurrencyName::HammerPowerUp), {0, 0});
    struct Row {
        std::int32_t amount;
        const char* text;
        bool available, notAvailable, activated;
    };
    // The amount picks the look: 3 is stock to use, 0 is the empty look, and -1 marks the button
    // as selected. The marker is not printed as a stock; at -1 the text reads "0".
    for (const Row& row : {Row{3, "3", true, false, false}, Row{0, "0", false, true, false}, Row{-1, "0", false, false, true}}) {
        button.SetState(row.amount);
        EXPECT_EQ(button._amountText->text(), row.text) << row.amount;
        EXPECT_EQ(Active(button._available), row.available) << row.amount;
        EXPECT_EQ(Active(button._notAvailable), row.notAvailable) << row.amount;
        EXPECT_EQ(Active(button._activated), row.activated) << row.amount;
        EXPECT_EQ(Active(button._selectionEffect), row.activated) << row.amount;
    }
    int selected = 0, released = 0;
    auto a = button.PowerUpButtonSelected.Subscribe([&](const PowerUpData&) { ++selected; });
    auto b = button.PowerUpButtonReleased.Subscribe([&](const PowerUpData&) { ++released; });
    // The last row left the button at -1, so this press releases it. SetState(2) then gives it
    // unselected stock, and the next press selects.
    button._btn->Press();
    EXPECT_EQ(released, 1);
    button.SetState(2);
    button._btn->Press();
    EXPECT_EQ(selected, 1);

    // The lock replaces the three stock looks instead of being drawn on top of one of them.
    button.SetAvailability(false);
    EXPECT_TRUE(Active(button._lock));
    EXPECT_FALSE(Active(button._available) || Active(button._notAvailable) || Active(button._activated));
    button._btn->Press();
    // Calls the handler directly, past _btn, so the refusal has to hold in the handler as well as
    // in the button widget. The sum stays 2: one selection and one release from before the lock.
    button.OnPowerUpButtonClicked();
    EXPECT_EQ(selected + released, 2);
}

TEST_F(LevelWindowsTest, PurchaseWindowShowsTheOfferFollowsGemsAndClosesWithItsSituation) {
    auto& window = Drawn::PowerUpPurchase::Build(Canvas());
    window.Init();
    wallet->Earn(CurrencyName::Gem, 12, "Test");
    // The third argument says whether the offer is made in game. It comes back in the purchase
    // event and decides the situation reported on closing: false gives PreGame here, true gives
    // InGame further down.
    window.Open(PowerUp(CurrencyName::PreGameRainbowPowerUp, 80), wallet, false);
    EXPECT_EQ(window._price->text(), "80");
    EXPECT_EQ(window._showName->text(), "name PreGameRainbowPowerUp");
    EXPECT_EQ(window._description->text(), "about PreGameRainbowPowerUp");
    EXPECT_EQ(window._gemAmountText->text(), "12");
    // Earned while the window is open, so the label has to go from 12 to 17 without another Open.
    wallet->Earn(CurrencyName::Gem, 5, "Test");
    EXPECT_EQ(window._gemAmountText->text(), "17");

    std::vector<Profile::PowerUpSituation> closes;
    auto c = window.CloseBtnClicked.Subscribe([&](Profile::PowerUpSituation s) { closes.push_back(s); });
    int purchases = 0;
    // An in-game purchase counts 10 and a pre-game one 1, so a total of 1 proves both that a
    // single event came and that its flag was false.
    auto p = window.PurchaseBtnClicked.Subscribe([&](const PowerUpData&, bool inGame) { purchases += inGame ? 10 : 1; });
    window._purchaseButton->Press();
    EXPECT_EQ(purchases, 1);
    // The back key leaves the same way as the close button: it reports the situation and
    // deactivates the window.
    window.OnBackBtnPressed();
    EXPECT_EQ(closes, std::vector{Profile::PowerUpSituation::PreGame});
    EXPECT_FALSE(window.sceneObject().activeSelf());
    // Closed: gem changes no longer reach it.
    wallet->Earn(CurrencyName::Gem, 1, "Test");
    // The wallet is now one gem ahead of the label. An 18 here would mean that closing left the
    // wallet listener in place.
    EXPECT_EQ(window._gemAmountText->text(), "17");

    // The same window must open again after a close, and must report the new situation instead of
    // the one from its first use.
    window.Open(PowerUp(CurrencyName::HammerPowerUp), wallet, true);
    window._closeBtn->Press();
    EXPECT_EQ(closes.back(), Profile::PowerUpSituation::InGame);
    EXPECT_FALSE(window.sceneObject().activeSelf());
}

TEST_F(LevelWindowsTest, TutorialRunsOnceOnItsLevel) {
    // The price of 50 is also what the tutorial pays out: OK credits 50 gems.
    const PowerUpData hammer = PowerUp(CurrencyName::HammerPowerUp, 50);
    auto& group = Drawn::PowerUpTutorialGroup::Build(Canvas(), hammer, 9, true);
    std::vector<std::pair<bool, int>> states;
    auto s = group.TutorialStateChanged.Subscribe([&](bool started, std::int32_t step) { states.emplace_back(started, step); });
    auto shown = [&](std::size_t i) { return group._steps[i]->IsShown(); };

    // The result is empty when no tutorial starts and otherwise holds the power-up being taught.
    // It is asserted because the next line dereferences it.
    auto started = group.Show(9, profile.get());
    ASSERT_TRUE(started);
    EXPECT_EQ(started->CurrencyName, CurrencyName::HammerPowerUp);
    // The listener is attached before Show because the start event, with step 0, is raised inside
    // that call.
    EXPECT_EQ(states, (std::vector<std::pair<bool, int>>{{true, 0}}));
    EXPECT_TRUE(shown(0));

    group._okBtn->Press();
    group.OkBtnClicked();  // a second OK grants nothing more
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 50u);
    // The mark is stored at OK, before the tutorial has ended. Its key is the power-up's name with
    // "_tut" added.
    EXPECT_EQ(profile->IntVariables->at("HammerPowerUp_tut"), 1);
    EXPECT_EQ(profile->StringVariables->at("ActiveTutorialPowerup").value_or(""), "HammerPowerUp");
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));

    // Selecting another power-up leaves step 1 on screen; the taught one moves the group on to
    // step 2.
    group.PowerUpBtnSelected(PowerUp(CurrencyName::InGameBlasterPowerUp));
    EXPECT_TRUE(shown(1));
    group.PowerUpBtnSelected(hammer);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
    // Finish hides the last step and reports the end together with that step's index, 2.
    group.Finish();
    EXPECT_EQ(states.back(), std::make_pair(false, 2));
    EXPECT_FALSE(shown(2));

    // Seen: the level reopened shows nothing; another level hides the steps.
    EXPECT_FALSE(group.Show(9, profile.get()));
    EXPECT_FALSE(group.Show(10, profile.get()));
    EXPECT_FALSE(shown(0) || shown(1) || shown(2));
    // The two events are (true, 0) and (false, 2). Moving between steps raises none, and neither
    // do the two refused Show calls.
    EXPECT_EQ(states.size(), 2u);
}

// Builds the start menu with four power-up buttons and one tutorial, for PreGameBlasterPowerUp on
// level 8. Levels 3, 4 and 12 therefore open without a tutorial, which the tests rely on when they
// need the close button, the back key or the video button to respond.
class StartMenuTest : public LevelWindowsTest {
protected:
    // The base part comes first, as the menu is built on what it sets up. The Init without
    // arguments runs once here, before a test calls the Init that takes a level.
    void SetUp() override {
        LevelWindowsTest::SetUp();
        menu = &Drawn::Match3StartMenu::Build(
            Canvas(),
            {PowerUp(CurrencyName::PreGameBlasterPowerUp), PowerUp(CurrencyName::PreGameRainbowPowerUp),
             PowerUp(CurrencyName::SquarePowerUp), PowerUp(CurrencyName::FatPowerUp)},
            {{PowerUp(CurrencyName::PreGameBlasterPowerUp), 8}});
        menu->Init();
    }
    // The index follows the list given to Build: 0 blaster, 1 rainbow, 2 square, 3 fat.
    Drawn::PowerUpButton& Button(std::size_t i) { return *menu->_powerUpButtons[i]; }
    // Points at the menu that Build returned and is not deleted here. GoogleTest makes a new
    // fixture object for each test, so SetUp fills it anew.
    Drawn::Match3StartMenu* menu = nullptr;
};

TEST_F(StartMenuTest, InitShowsTitleLooksCloseVideoAndAvailability) {
    BoardData hard = Level(12);
    hard.isHardLevel = true;
    menu->Init(hard, profile.get(), false);
    // The title is Persian for "level 12"; a hard level adds the word for challenge.
    EXPECT_EQ(menu->_levelNo->text(), "مرحله 12 چالش");
    EXPECT_EQ(menu->_header->sprite(), menu->_hardLevelHeader);
    EXPECT_EQ(menu->_Bg->sprite(), menu->_hardLevelBg);
    // The same menu is initialised again, so Init has to put the normal look back and not just
    // apply the hard one.
    menu->Init(Level(12), profile.get(), false);
    EXPECT_EQ(menu->_levelNo->text(), "مرحله 12");
    EXPECT_EQ(menu->_header->sprite(), menu->_normalLevelHeader);
    // The last argument marks a random level. Its art wins over the hard art, while the title
    // keeps the challenge word because the level itself is still hard.
    menu->Init(hard, profile.get(), true);
    EXPECT_EQ(menu->_levelNo->text(), "مرحله 12 چالش");
    EXPECT_EQ(menu->_header->sprite(), menu->_randomLevelHeader);
    EXPECT_EQ(menu->_Bg->sprite(), menu->_randomLevelBg);

    // The close button appears from finished tutorial step 14 on; at 13 it is still hidden.
    for (auto [step, shown] : {std::pair{13, false}, std::pair{14, true}}) {
        profile->TutorialStepFinished = step;
        menu->Init(Level(3), profile.get(), false);
        EXPECT_EQ(menu->_closeBtn->sceneObject().activeSelf(), shown) << step;
    }

    // The video button: level won at least 2, a video ready, no power-up tutorial.
    struct Row {
        std::int32_t lastWon;
        bool ready;
        std::int32_t level;
        bool shown;
    };
    // Each hidden row breaks one condition: the first has won just level 1, the third has no video
    // ready, and the last is level 8, where the blaster tutorial runs. The second row meets all
    // three.
    for (const Row& row : {Row{1, true, 3, false}, Row{2, true, 3, true}, Row{2, false, 3, false}, Row{2, true, 8, false}}) {
        profile->State->LastMatch3LevelWon = row.lastWon;
        // A stored mark would keep the tutorial from starting on level 8, and the last row would
        // then show the video button.
        profile->IntVariables->erase("PreGameBlasterPowerUp_tut");
        // Told to the menu before Init, so the menu has to remember the answer until the level is
        // set.
        menu->VideoAvailable(row.ready, row.lastWon);
        menu->Init(Level(row.level), profile.get(), false);
        EXPECT_EQ(menu->SeeAdsShown(), row.shown) << row.lastWon << " " << row.ready << " " << row.level;
    }

    BoardData boosted = Level(4);
    boosted.hasBooster = true;
    // This flag turns off button 1, the rainbow. PreGameJumbo below belongs to button 3,
    // FatPowerUp. The blaster and the square are left at their defaults and stay available.
    boosted.PreGameRainbow = false;
    boosted.PreGameJumbo = false;
    menu->Init(boosted, profile.get(), false);
    EXPECT_TRUE(menu->_powerUpButtonsParent->activeSelf());
    EXPECT_EQ((std::vector<bool>{Button(0).IsAvailable(), Button(1).IsAvailable(), Button(2).IsAvailable(), Button(3).IsAvailable()}),
              (std::vector<bool>{true, false, true, false}));
    // Without hasBooster the parent of the buttons is hidden, so the whole row disappears at once.
    menu->Init(Level(4), profile.get(), false);
    EXPECT_FALSE(menu->_powerUpButtonsParent->activeSelf());
}

TEST_F(StartMenuTest, OnePreGamePowerUpAtATime) {
    BoardData boosted = Level(4);
    boosted.hasBooster = true;
    menu->Init(boosted, profile.get(), false);
    menu->Open();
    std::vector<std::string> log;
    // Records whether Button(1) is marked at the moment of the event, which fixes the order: on a
    // switch the old power-up is released before the new one is marked. The handler then calls
    // UnSelectPowerUp for the released power-up.
    auto r = menu->PowerUpReleased.Subscribe([&](const PowerUpData& p) {
        log.push_back("released " + Economy::CurrencyNameText(p.CurrencyName) + (Button(1).IsSelected() ? " B marked" : ""));
        menu->UnSelectPowerUp(p);
    });
    auto s = menu->PowerUpSelected.Subscribe([&](const PowerUpData& p) { log.push_back("selected " + Economy::CurrencyNameText(p.CurrencyName)); });
    menu->SelectPowerUp(Button(0)._data);
    menu->SelectPowerUp(Button(1)._data);
    EXPECT_FALSE(Button(0).IsSelected());
    EXPECT_TRUE(Button(1).IsSelected());
    Button(1)._btn->Press();
    // No "selected" entry appears, because SelectPowerUp called from code does not raise
    // PowerUpSelected. The second entry ends in " B marked" because pressing the selected button
    // raises the release while its mark is still set.
    EXPECT_EQ(log, (std::vector<std::string>{"released PreGameBlasterPowerUp", "released PreGameRainbowPowerUp B marked"}));
}

TEST_F(StartMenuTest, CloseAndPlayEachRaiseTheirEventOnceAfterTheAnimation) {
    // 20 is past step 14, so the close button is there to be pressed.
    profile->TutorialStepFinished = 20;
    int closed = 0, played = 0;
    // The qualified name picks the event declared in the interface.
    auto c = menu->View::IMatch3StartMenu::CloseBtnClicked.Subscribe([&] { ++closed; });
    auto p = menu->PlayConfirmed.Subscribe([&] { ++played; });

    menu->Init(Level(3), profile.get(), false);
    menu->Open();
    StepSeconds(1);
    menu->_closeBtn->Press();
    // The press starts the closing animation and the event follows its end, so the count is still
    // 0 here.
    EXPECT_EQ(closed, 0);
    StepSeconds(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(menu->sceneObject().activeSelf());

    menu->Init(Level(4), profile.get(), false);
    menu->Open();
    StepSeconds(1);
    // Confirming play raises PlayConfirmed and no close event, so closed stays at 1.
    menu->ConfirmPlay();
    StepSeconds(1);
    EXPECT_EQ(std::make_pair(closed, played), std::make_pair(1, 1));

    // The back key waits while a power-up tutorial runs, and acts as the close button otherwise.
    menu->Init(Level(8), profile.get(), false);
    menu->Open();
    StepSeconds(1);
    // Without a running tutorial, the menu staying open below would prove nothing about the back
    // key, so the test stops here.
    ASSERT_TRUE(menu->ActiveTutorial());
    menu->OnBackBtnPressed();
    StepSeconds(1);
    EXPECT_TRUE(menu->sceneObject().activeSelf());
    menu->Init(Level(3), profile.get(), false);
    // No Open is needed: the refused back key left the menu active. Level 3 has no tutorial, so
    // the same key now closes the menu and closed goes from 1 to 2.
    menu->OnBackBtnPressed();
    StepSeconds(1);
    EXPECT_EQ(std::make_pair(closed, played), std::make_pair(2, 1));
}

TEST_F(StartMenuTest, SecondInitLeavesNoGoalIconOfTheFirstLevel) {
    menu->Init(Level(3, {Goal("glass", 4), Goal("grass", 2)}), profile.get(), false);
    EXPECT_EQ(menu->QuestItems().size(), 2u);
    menu->Init(Level(4, {Goal("box", 3)}), profile.get(), false);
    Step();
    EXPECT_EQ(menu->QuestItems().size(), 1u);
    std::vector<std::string> names;
    // Walks the real children, inactive ones included, since a leftover icon could stay in the
    // scene after the menu's own list had dropped it. Objects already waiting to be destroyed are
    // skipped.
    for (auto* element : menu->_questParent->GetComponentsInChildren<Drawn::UiQuestElement>(true))
        if (!element->sceneObject().IsPendingDestroy()) names.push_back(element->sceneObject().name());
    EXPECT_EQ(names, std::vector<std::string>{"box"});
}

TEST_F(StartMenuTest, BodyTimings) {
    menu->Init(Level(3), profile.get(), false);
    int opened = 0;
    auto o = menu->Opened.Subscribe([&](Core::Modules::GUI::UiWidget&) { ++opened; });
    menu->Open();
    Platform::SceneObject& body = menu->_mainBody->sceneObject();
    // Times add up from Open: at 0.55 s the Opened event is still to come, at 0.60 s it has been
    // raised, and by 0.85 s the body has its full height.
    StepSecondsExact(0.55);
    EXPECT_EQ(opened, 0);
    StepSecondsExact(0.05);
    EXPECT_EQ(opened, 1);
    EXPECT_LT(body.localScale().y, 1.0f);  // the body still grows after the open completed
    StepSecondsExact(0.25);
    EXPECT_FLOAT_EQ(body.localScale().y, 1.0f);

    bool hidden = false;
    // Hiding has two stages. The height falls to 0.02 by 0.2 s, then the width falls to 0 by 0.42
    // s, and the callback waits for the second stage.
    menu->HideBody([&] { hidden = true; });
    StepSecondsExact(0.2);
    EXPECT_NEAR(body.localScale().y, 0.02f, 1e-4);
    EXPECT_FALSE(hidden);
    StepSecondsExact(0.22);
    EXPECT_TRUE(hidden);
    EXPECT_NEAR(body.localScale().x, 0.0f, 1e-4);
    // Showing reverses the stages: the width is back after 0.3 s, the height after 0.62 s.
    menu->ShowBody();
    StepSecondsExact(0.3);
    EXPECT_NEAR(body.localScale().x, 1.0f, 1e-4);
    StepSecondsExact(0.32);
    EXPECT_NEAR(body.localScale().y, 1.0f, 1e-4);

    // Open after HideBody alone shows the body at full scale.
    menu->HideBody({});
    // 0.5 s is more than the 0.42 s a hide needs, so Open starts from a body with no width and has
    // to restore both axes.
    StepSecondsExact(0.5);
    menu->Open();
    StepSecondsExact(0.9);
    EXPECT_NEAR(body.localScale().x, 1.0f, 1e-4);
    EXPECT_NEAR(body.localScale().y, 1.0f, 1e-4);
}

TEST_F(LevelWindowsTest, GoalIconsInBothForms) {
    auto& canvas = Canvas();
    auto& tmpl = Drawn::BuildQuestIconTemplate(canvas);
    auto& parent = canvas.CreateChild("Parent");
    Drawn::QuestViewGenerator generator;
    // This form takes the counts from the goals themselves and returns the icons keyed by tile
    // name; the icon object carries the same name.
    auto full = generator.InitQuestView(tmpl, parent, {Goal("glass", 4), Goal("grass", 7)});
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full["grass"]->GetComponent<Drawn::UiQuestElement>()->Count(), 7);
    EXPECT_EQ(full["glass"]->name(), "glass");

    // A goal whose look has no sprite gets an empty icon.
    auto empty = generator.InitQuestView(tmpl, parent, {Goal("no-such-tile", 2)});
    auto* image = empty["no-such-tile"]->GetComponent<Platform::UI::Image>();
    EXPECT_EQ(image->sprite(), nullptr);
    // Alpha 0 keeps an image without a sprite invisible while the goal still has its entry in the
    // map.
    EXPECT_EQ(image->alpha(), 0.0f);

    // This form takes what is left to do and looks it up in the level's goals. The label reads 3
    // from the first list, not 7 or 9, and two goals with the same name still give one icon.
    auto missing = generator.InitQuestView(tmpl, parent, {QuestData{"grass", 3}}, {Goal("grass", 7), Goal("grass", 9)});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing["grass"]->GetComponentsInChildren<Platform::UI::TextLabel>(true).front()->text(), "3");
}

TEST_F(LevelWindowsTest, CharacterArtChoice) {
    // Makes a separate object on each call, so comparing pointers tells which set an answer came
    // from.
    auto sprite = [] { return std::make_shared<Platform::UI::UiSprite>(); };
    auto a = sprite(), b = sprite(), d = sprite(), e = sprite();
    // Read and written by the calls below, so their order matters.
    Drawn::CharacterArt remembered;
    // No set: nothing at the first use.
    EXPECT_EQ(Drawn::ChooseCharacterArt({}, "Stage_1", remembered).kelvra, nullptr);
    // A default met before the stage's set is remembered; the stage's set is chosen.
    EXPECT_EQ(Drawn::ChooseCharacterArt({{"default", d, d}, {"Stage_1", a, b}}, "Stage_1", remembered).olvex, b);
    EXPECT_EQ(remembered.kelvra, d);
    // No match: the defaults, also when this list has none.
    EXPECT_EQ(Drawn::ChooseCharacterArt({{"default", e, e}}, "Stage_9", remembered).kelvra, e);
    // This list has no default, so the answer comes from remembered. It is e and not d, because
    // the default in the previous call replaced the one stored first.
    EXPECT_EQ(Drawn::ChooseCharacterArt({{"Stage_1", a, b}}, "Stage_9", remembered).kelvra, e);
}

TEST_F(LevelWindowsTest, CoverShowsGoalsOnTheStripAndFinishesOncePerOpen) {
    auto& cover = Drawn::PreMatch3AnimatedView::Build(Canvas());
    cover.Init();
    int started = 0, finished = 0;
    auto s = cover.PreMatch3Started.Subscribe([&] { ++started; });
    auto f = cover.PreMatch3Finished.Subscribe([&] { ++finished; });
    PuzzleQuestData goals;
    goals.questDatas = {Goal("glass", 1), Goal("grass", 2), Goal("box", 3)};
    cover.Init(goals, nullptr, "Stage_1");
    // Read after Init and before Open, so a picture changed by Open would show up in the
    // comparison.
    auto brush = cover._transitionPaintBrush->sprite();
    cover.Open();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(cover._transitionPaintBrush->sprite(), brush);  // no captured view: the brush keeps its picture
    EXPECT_FALSE(cover._questParent->activeSelf());
    // The test raises the effect's end itself. The first raise reveals the strip; the second must
    // neither add icons nor lead to another finish.
    cover._transitionEffect->Completed.Raise();
    cover._transitionEffect->Completed.Raise();
    EXPECT_TRUE(cover._questParent->activeSelf());
    EXPECT_EQ(cover.QuestItems().size(), 3u);
    // The icons are still there 0.9 s after _tweenTime and gone 0.2 s later, so their removal
    // falls between _tweenTime + 0.9 and _tweenTime + 1.1.
    StepSecondsExact(cover._tweenTime + 0.9);
    EXPECT_EQ(cover.QuestItems().size(), 3u);
    StepSecondsExact(0.2);
    EXPECT_TRUE(cover.QuestItems().empty());
    // Two more seconds give a second finish time to show itself; the count must still be 1.
    StepSecondsExact(2);
    EXPECT_EQ(std::make_pair(started, finished), std::make_pair(1, 1));
}

// Builds the head-up display with buttons 0 blaster, 1 hammer and 2 rainbow and with no tutorials.
// It is already open when a test calls the Init that takes a level.
class HudTest : public LevelWindowsTest {
protected:
    void SetUp() override {
        LevelWindowsTest::SetUp();
        hud = &Drawn::Match3GameUi::Build(Canvas(), {PowerUp(CurrencyName::InGameBlasterPowerUp), PowerUp(CurrencyName::HammerPowerUp),
                                                     PowerUp(CurrencyName::InGameRainbowPowerUp)},
                                          {});
        hud->Init();
        hud->Open();
    }
    Drawn::Match3GameUi* hud = nullptr;
};

TEST_F(HudTest, MovesGoalsAndCoupons) {
    // The last argument adds moves: 25 from the level and 5 extra make 30.
    hud->Init(Level(7, {Goal("glass", 5), Goal("grass", 4)}), profile.get(), false, 5);
    EXPECT_EQ(hud->_remainingMoves->text(), "30");
    EXPECT_EQ(hud->_levelNo->text(), "7");
    auto count = [&](const char* name) { return Drawn::Match3GameUi::QuestItems()[name]->GetComponent<Drawn::UiQuestElement>()->Count(); };

    MoveData first;
    first.RemainingMoves = 29;
    first.TotalCoupons = 2;
    // "unknown" has no icon, and the update has to pass over it without disturbing "glass".
    first.RemainingQuests = {{"glass", 4}, {"unknown", 1}};
    hud->UpdateOnMatches(first);
    EXPECT_EQ(hud->_remainingMoves->text(), "29");
    EXPECT_EQ(hud->_totalCoupons->text(), "2");
    StepSecondsExact(0.5);
    MoveData second = first;
    second.RemainingMoves = 28;
    second.RemainingQuests = {{"glass", 3}};
    // Moves change at once, goals about a second after their own update. With the first update at
    // 0 s and this one at 0.5 s, glass is still 5 at 0.5 s, 4 at 1.02 s and 3 at 1.52 s.
    hud->UpdateOnMatches(second);
    EXPECT_EQ(hud->_remainingMoves->text(), "28");
    EXPECT_EQ(count("glass"), 5);
    StepSecondsExact(0.52);
    EXPECT_EQ(count("glass"), 4);
    EXPECT_EQ(count("grass"), 4);  // no entry: keeps its count
    StepSecondsExact(0.5);
    EXPECT_EQ(count("glass"), 3);
    EXPECT_EQ(hud->PendingGoalUpdates(), 0u);
}

TEST_F(HudTest, GoalUpdatesDueTogetherComeOneAFrame) {
    hud->Init(Level(7, {Goal("glass", 5)}), profile.get(), false, 0);
    // No frame passes between the two moves, so their goal updates fall due together.
    for (int left : {4, 3}) {
        MoveData move;
        move.RemainingQuests = {{"glass", left}};
        hud->UpdateOnMatches(move);
    }
    // The limit of 70 frames turns a lost update into a failed expectation instead of an endless
    // loop.
    for (int i = 0; i < 70 && hud->PendingGoalUpdates() == 2; ++i) Step();
    EXPECT_EQ(hud->PendingGoalUpdates(), 1u);
    EXPECT_EQ(Drawn::Match3GameUi::QuestItems()["glass"]->GetComponent<Drawn::UiQuestElement>()->Count(), 4);
    // The second update needs a frame of its own, so the icon counts 5, 4, 3 and does not jump
    // from 5 to 3.
    Step();
    EXPECT_EQ(hud->PendingGoalUpdates(), 0u);
    EXPECT_EQ(Drawn::Match3GameUi::QuestItems()["glass"]->GetComponent<Drawn::UiQuestElement>()->Count(), 3);
}

TEST_F(HudTest, PauseWaitsForTheSwapAndEveryTutorialEnd) {
    profile->TutorialStepFinished = 13;
    hud->Init(Level(7), profile.get(), false, 0);
    EXPECT_FALSE(hud->_pauseButton->sceneObject().activeSelf());
    profile->TutorialStepFinished = 14;
    hud->Init(Level(7), profile.get(), false, 0);
    EXPECT_TRUE(hud->_pauseButton->sceneObject().activeSelf());
    // Shown and usable are separate: step 14 makes the button visible, but it responds only once
    // the swap state is entered.
    EXPECT_FALSE(hud->PauseInteractable());
    BoardStates::SwapState::EnterState().Raise();
    EXPECT_TRUE(hud->PauseInteractable());
    // Two starts and one end leave a tutorial running, so the display has to count them. A plain
    // flag would free the pause button at the first end.
    hud->OnTutorialStateChanged(true, 0);
    hud->OnTutorialStateChanged(true, 0);
    hud->OnTutorialStateChanged(false, 1);
    EXPECT_FALSE(hud->PauseInteractable());
    hud->OnTutorialStateChanged(false, 2);
    EXPECT_TRUE(hud->PauseInteractable());
    BoardStates::SwapState::ExitState().Raise();
    EXPECT_FALSE(hud->PauseInteractable());
    int pauses = 0;
    auto p = hud->PauseBtnClicked.Subscribe([&] { ++pauses; });
    // The back key raises the pause event even though the button is not interactable after the
    // swap state has been left.
    hud->OnBackBtnPressed();
    EXPECT_EQ(pauses, 1);
}

TEST_F(HudTest, SwitchesPositionsAndTheDeveloperFallbacks) {
    BoardData level = Level(7);
    level.hasBooster = true;
    level.Hammer = false;
    // Set before Init, which reads the stock for the button text.
    wallet->SetValue(CurrencyName::InGameBlasterPowerUp, 2);
    hud->Init(level, profile.get(), false, 0);
    EXPECT_EQ(hud->_powerUpButtons[0]->_amountText->text(), "2");
    EXPECT_EQ((std::vector<bool>{hud->_powerUpButtons[0]->IsAvailable(), hud->_powerUpButtons[1]->IsAvailable(),
                                 hud->_powerUpButtons[2]->IsAvailable()}),
              (std::vector<bool>{true, false, true}));
    Step();
    Step();
    // A name without an icon gives the fixed position (-4, 0, 0). "coupon" is answered from the
    // coupon object, and the check for inequality rules out that this object merely sits at the
    // fallback.
    EXPECT_EQ(IMatch3GameUi::QuestItemPosition("nothing"), (Platform::Vector3{-4, 0, 0}));
    EXPECT_NE(IMatch3GameUi::QuestItemPosition("coupon"), (Platform::Vector3{-4, 0, 0}));
    EXPECT_EQ(IMatch3GameUi::QuestItemPosition("coupon"), hud->_coupons->position());

    // Without a profile: stock texts untouched, 99 when a selection is dropped.
    hud->_powerUpButtons[1]->SetState(5);
    hud->Init(level, nullptr, false, 0);
    EXPECT_EQ(hud->_powerUpButtons[1]->_amountText->text(), "5");
    hud->UnSelectPowerUp(hud->_powerUpButtons[1]->_data);
    EXPECT_EQ(hud->_powerUpButtons[1]->_amountText->text(), "99");
    // Overrides the level's switches: the hammer, turned off by level.Hammer, becomes available,
    // and the blaster's text reads 99.
    hud->EnableDebugPowerUps();
    EXPECT_TRUE(hud->_powerUpButtons[1]->IsAvailable());
    EXPECT_EQ(hud->_powerUpButtons[0]->_amountText->text(), "99");
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
