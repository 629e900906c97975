/*
 * Drives a level selection window built in memory and checks swiping, the career and challenge
 * tabs, the choice of the current card and a repeated Init. Canvas() is the shared entry: it
 * builds the window, supplies chapter images, calls Init with the stage list and then SetState.
 * The list, game data and state are fixture members, so the pointers handed to the window stay
 * valid for the whole test, and a test can edit the state and pass it in again.
 */
#include "home_design/challenge_module.h"
#include "home_design/stage_selection/level_selection_canvas.h"
#include "stage_list_fixture.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::HomeDesign::Ui_Menus;

namespace {

// Stages made here share one address, so tests tell them apart by title and chapter. The title is
// also the key of the saved state and the name an event must carry to find its card.
Profile::StageData Stage(const std::string& title, int chapter,
                         Profile::StageType type = Profile::StageType::Normal) {
    Profile::StageData s;
    s.StageType = type;
    s.Title = title;
    s.Address = "Level_1";
    s.ChapterIndex = chapter;
    return s;
}

class StageSelectionTest : public Testing::StageListFixture {
protected:
    Profile::GameData gameData;
    Profile::GameState state;
    std::vector<Profile::StageData> stages{Stage("Stage_1", 1), Stage("Stage_2", 1), Stage("Stage_3", 2),
                                           Stage("Night", 0, Profile::StageType::Challenge)};

    LevelSelectionCanvas& Canvas() {
        auto& window = LevelSelectionCanvas::Build(MakeObject("Root"));
        window._careerSelector.Get()->_chapterImages = std::make_shared<ChapterImageCollection>(
            ChapterImageCollection{{{1, "art/ui/panel.svg"}, {2, "art/ui/panel.svg"}}});
        window.Init(stages, loader.get(), &gameData);
        // i = 0 writes "Stage_1" with Index 1, up to "Stage_3" with Index 3. "Night" gets no
        // entry, so the challenge side starts without a saved state.
        for (int i = 0; i < 3; ++i) {
            Profile::StageState s;
            s.IsLevelOpen = true;
            s.Index = i + 1;
            (*state.StageStates)["Stage_" + std::to_string(i + 1)] = s;
        }
        window.SetState(&state);
        return window;
    }
};

TEST_F(StageSelectionTest, SwipesOf150MoveOneCardAndStopAtTheEnds) {
    auto& window = Canvas();
    NormalStageSelector& career = *window._careerSelector.Get();
    ASSERT_EQ(career.Widgets().size(), 3u);
    career.GoToWidget(0);
    // A drag to a smaller x asks for the next card. 400 to 251 is 149 and stays below the limit;
    // 400 to 250 is exactly 150 and already counts.
    career.DraggingStarted(400);
    career.DraggingStopped(251);  // 149 to the left
    EXPECT_EQ(career.WidgetIndex(), 0);
    career.DraggingStarted(400);
    career.DraggingStopped(250);  // 150 to the left
    EXPECT_EQ(career.WidgetIndex(), 1);
    // Centred: the strip moves left by the card's own offset and half a card.
    const float offset = career.Widgets()[1]
                             .Get()
                             ->sceneObject()
                             .GetComponent<Platform::UI::RectTransform>()
                             ->anchoredPosition()
                             .x;
    EXPECT_FLOAT_EQ(career.StripTarget().x, -280 - offset);
    career.DoAlignWidget({});  // no new press: no move
    EXPECT_EQ(career.WidgetIndex(), 1);
    career.DraggingStarted(100);
    career.DraggingStopped(300);  // to the right
    EXPECT_EQ(career.WidgetIndex(), 0);
    career.GoToWidget(2);
    // 300 to the left is twice the needed distance, yet card 2 is the last one, so the index
    // neither grows nor wraps round to 0.
    career.DraggingStarted(400);
    career.DraggingStopped(100);
    EXPECT_EQ(career.WidgetIndex(), 2);
}

TEST_F(StageSelectionTest, TabsFollowTheMenuOptionAndTheVisibleEvents) {
    auto& window = Canvas();
    ChallengeModule module;
    auto event = std::make_shared<ChallengeEventData>();
    event->Id = 1;
    event->Name = "Night";
    event->InitiateYear = event->ExpirationYear = 2027;
    event->InitiateMonth = event->ExpirationMonth = 3;
    event->InitiateDay = 2, event->ExpirationDay = 5;
    event->MaxMatch3Level = 100;
    // The ghost is a separate copy with its own id and name. It goes first in the list, so
    // stopping at it instead of skipping it would leave the active count at 0.
    auto ghost = std::make_shared<ChallengeEventData>(*event);
    ghost->Id = 2;
    ghost->Name = "NoSuchStage";  // an event without a stage is skipped
    module.challengeEvents = {ghost, event};
    window.SetChallengeData(profile.get(), &module);  // upcoming: visible
    EXPECT_TRUE(window.SwitchStatus());
    EXPECT_EQ(window._challengeSelector.Get()->ActiveCount(), 1);

    window.Open("Challenge");
    EXPECT_FALSE(window.CareerOn());
    EXPECT_FALSE(window._careerSelector.Get()->sceneObject().activeSelf());
    EXPECT_TRUE(window._challengeSelector.Get()->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(window._switchBtn.Get()->sceneObject().localScale().x, 1);
    window.Open("Normal");
    EXPECT_TRUE(window.CareerOn());
    EXPECT_TRUE(window._careerSelector.Get()->sceneObject().activeSelf());
    EXPECT_FALSE(window._challengeSelector.Get()->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(window._switchBtn.Get()->sceneObject().localScale().x, -1);
    window.Open("");
    EXPECT_TRUE(window.CareerOn());
    window.OnSwitchMode();
    EXPECT_FALSE(window.CareerOn());

    // No event in a visible state: the switch and both captions hide.
    event->MinMatch3Level = ghost->MinMatch3Level = 50;
    // The module shares these event objects, so the raised minimum reaches it without a new list.
    // Both had to be raised, as the ghost is a copy.
    window.SetChallengeData(profile.get(), &module);
    EXPECT_FALSE(window.SwitchStatus());
    EXPECT_FALSE(window._switchBtn.Get()->sceneObject().activeSelf());
    EXPECT_FALSE(window._careerText.Get()->sceneObject().activeSelf());
    EXPECT_FALSE(window._challengeText.Get()->sceneObject().activeSelf());
    EXPECT_EQ(window._challengeSelector.Get()->ActiveCount(), 0);

    // Closing fades out, snaps back and then closes.
    window.Close();
    EXPECT_TRUE(window.sceneObject().activeSelf());
    RunFrames(10);
    EXPECT_FALSE(window.sceneObject().activeSelf());
}

TEST_F(StageSelectionTest, TheCurrentCardComesFromTheLatestStageOrTheOpenCount) {
    auto& window = Canvas();
    // Without a latest stage the index is the open count minus one, 3 - 1 = 2; with "Stage_2" as
    // the latest it is that stage's own position, 1.
    EXPECT_EQ(window._careerSelector.Get()->ActiveLevelWidgetIndex(), 2);  // three open, no latest
    state.LatestLoadedLevel = "Stage_2";
    window.SetState(&state);
    EXPECT_EQ(window._careerSelector.Get()->ActiveLevelWidgetIndex(), 1);
    EXPECT_EQ(window._challengeSelector.Get()->ActiveLevelWidgetIndex(), 0);
}

TEST_F(StageSelectionTest, ASecondInitKeepsTheDividersAndOneRelayPerEvent) {
    auto& window = Canvas();
    NormalStageSelector& career = *window._careerSelector.Get();
    EXPECT_EQ(career.Dividers().size(), 2u);
    EXPECT_EQ(career.LastChapterIndex(), 2);
    window.Init(stages, loader.get(), &gameData);
    // One frame passes before the checks, so that whatever the second Init destroyed is gone by
    // then and a list still holding old dividers would show nulls.
    RunFrames(1);
    EXPECT_EQ(career.Dividers().size(), 2u);
    EXPECT_EQ(career.LastChapterIndex(), 2);
    EXPECT_EQ(career.Widgets().size(), 3u);
    for (auto& d : career.Dividers()) EXPECT_NE(d.Get(), nullptr);

    // Each round disables and enables the window again. If enabling added a relay that disabling
    // did not remove, the single raise below would be counted more than once.
    for (int i = 0; i < 3; ++i) {
        window.sceneObject().SetActive(false);
        window.sceneObject().SetActive(true);
    }
    int shortOfGems = 0;
    auto c = window.NotEnoughGem.Subscribe([&](const std::string& text) {
        EXPECT_EQ(text, "");
        ++shortOfGems;
    });
    ChallengeStageSelector& challenge = *window._challengeSelector.Get();
    ASSERT_EQ(challenge.Widgets().size(), 1u);
    challenge.Widgets()[0].Get()->NotEnoughGem.Raise();
    EXPECT_EQ(shortOfGems, 1);
}

}  // namespace
