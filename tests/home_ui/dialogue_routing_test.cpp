// The hub around the story: the icon replay after dialogues, the dimmed daily dialogues, the
// challenge announcement, the room photo and the home tutorial's steps.

#include "home_design/dialogue/dialogue_data.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_ui/icons_fixture.h"
#include "home_ui/routers/dialogue_router.h"

namespace Quillmoor::HomeUiTests {
namespace {

using namespace Quillmoor::Platform;

// Plays dialogue starts and ends, photo mode events and home editor actions into the hub's router
// and checks what they leave on the screen. The block's name decides the reaction: replay the
// icons, dim the backgrounds, open the challenge list or move the tutorial on. Several reactions
// come after a wait, so a test raises the event, advances the time to either side of the wait and
// looks at the layer. Ready() has to build the hub before anything is raised. Replay suppression
// and photo mode are set through static calls, so they do not belong to one router.
class DialogueRoutingTest : public IconsFixture {
protected:
    // Created on first use, so tests without a tutorial have no segment in the scene; later calls
    // return the same object.
    Tutorial::TutorialSegment& Segment() {
        if (!segment) segment = &MakeObject("Tutorial").AddComponent<Tutorial::TutorialSegment>();
        return *segment;
    }
    // Reads whether the background catches touches, not its colour. The index must name an
    // existing entry of _darkBackground.
    bool Dimmed(int index) { return hub->_darkBackground[static_cast<std::size_t>(index)]->raycastTarget; }
    Tutorial::TutorialSegment* segment = nullptr;
};

TEST_F(DialogueRoutingTest, TwoDialogueEndsGiveOneReplayAfterTheSecond) {
    SceneUiController& layer = Ready(3);
    // Closed by hand first, so that an open layer later on can only be the replay's work.
    layer.Close();
    RunFrames(1);
    hub->Router<DialogueRouter>().DialogueBlockFinished("Sofa");
    Advance(0.3);
    // The second end restarts the wait. With ends at 0 and 0.3 s the layer is still closed at 0.6
    // s, when the first replay would have shown, and open at 0.8 s, so the wait is at most half a
    // second.
    hub->Router<DialogueRouter>().DialogueBlockFinished("Wall");
    Advance(0.3);
    EXPECT_FALSE(layer.IsUiOpen()) << "the first end's replay was cancelled";
    Advance(0.2);
    EXPECT_TRUE(layer.IsUiOpen());
    EXPECT_TRUE(Shown(layer._settingBtn));
    EXPECT_FALSE(hub->Router<DialogueRouter>().sceneUiIconReplayPending());

    // Suppressed during the wait, or in photo mode: no replay.
    layer.Close();
    RunFrames(1);
    hub->Router<DialogueRouter>().DialogueBlockFinished("Sofa");
    Advance(0.2);
    // Comes 0.2 s into the wait, while the replay is still pending. The check at 0.7 s lies past
    // the time at which it would have opened the layer.
    hub->SuppressSceneUiIconReplay();
    Advance(0.5);
    EXPECT_FALSE(layer.IsUiOpen());
    // The suppression is static and would still hold here. Without this reset the photo mode check
    // below would pass because of it.
    GameUiManager::ResetStatics();
    hub->OpenSceneUiController();
    layer.Close();
    RunFrames(1);
    FinalPhotoSequence::SetPhotoModeActive(true);
    hub->Router<DialogueRouter>().DialogueBlockFinished("Sofa");
    Advance(0.6);
    EXPECT_FALSE(layer.IsUiOpen());
}

TEST_F(DialogueRoutingTest, IntroAndNextLevelKeepTheIconsAndOnlyNextLevelMayStartTheRandomTutorial) {
    SceneUiController& layer = Ready(3, false, true);
    hub->eventPopUpShown = true;
    hub->Router<DialogueRouter>().DialogueBlockFinished("Intro");
    // The same wait follows both blocks, so step 0 after the first means the tutorial was not
    // started, not that it is late.
    Advance(1.5);
    EXPECT_EQ(layer.randomTutorial.step(), 0);
    hub->Router<DialogueRouter>().DialogueBlockFinished("Next Level");
    Advance(1.5);
    EXPECT_EQ(layer.randomTutorial.step(), 1);

    // A closed layer must stay closed after these blocks. The pending flag is checked too, since a
    // replay that is merely late would also leave the layer closed at 0.6 s.
    for (const char* block : {"Intro", "Next Level", "Final"}) {
        SCOPED_TRACE(block);
        layer.Close();
        RunFrames(1);
        hub->Router<DialogueRouter>().DialogueBlockFinished(block);
        Advance(0.6);
        EXPECT_FALSE(layer.IsUiOpen());
        EXPECT_FALSE(hub->Router<DialogueRouter>().sceneUiIconReplayPending());
    }
}

TEST_F(DialogueRoutingTest, DailyDialoguesDimAndTheStartClosesTheLayer) {
    SceneUiController& layer = Ready(3);
    // The layer is open here. The start closes it at once, while the dimming follows within the
    // next half second.
    hub->Router<DialogueRouter>().DialogueBlockStarted("Day2_Morning");
    EXPECT_FALSE(layer.IsUiOpen());
    EXPECT_FALSE(Dimmed(1)) << "dimmed only after the layer has left";
    Advance(0.5);
    EXPECT_TRUE(Dimmed(1));
    // The end clears the dimming in the same call; no time is advanced before the check.
    hub->Router<DialogueRouter>().DialogueBlockFinished("Day2_Morning");
    EXPECT_FALSE(Dimmed(1));

    // A plain block with the layer already closed: no dimming.
    hub->Router<DialogueRouter>().DialogueBlockStarted("Sofa");
    // As long as the wait that was enough to dim the daily block above.
    Advance(0.5);
    EXPECT_FALSE(Dimmed(1));
}

TEST_F(DialogueRoutingTest, AnnouncementPlaysAfterASecondAndItsEndOpensTheChallengeList) {
    ScriptedChallenges challenges;
    auto event = challenges.Add(4, "Stage_9", ChallengeState::Available);
    event->IsFixedEvent = true;
    auto dialogue = std::make_shared<DialogueSystem::SceneDialogueData>();
    DialogueSystem::DlgBlockData block;
    block.BlockName = "EventDlg";
    block.SequenceDataList.emplace_back();
    auto& line = block.SequenceDataList.back().LineDataList.emplace_back();
    line.CharacterName = "Neda";
    line.DlgLineText = "چالش تازه!";
    // The braces copy the block, so the line has to be filled in before this call; later writes
    // through the reference would not reach the dialogue.
    dialogue->Init({block});
    event->AnnounceDialogue = dialogue;

    Ready(3);
    hub->SetState(profile.get(), &challenges, nullptr, nullptr, nullptr, false);
    // The two waits enclose the one second delay: no manager at 0.9 s, a running one at 1.1 s.
    Advance(0.9);
    EXPECT_EQ(hub->Router<DialogueRouter>().eventDlgManager(), nullptr);
    Advance(0.2);
    ASSERT_NE(hub->Router<DialogueRouter>().eventDlgManager(), nullptr);
    EXPECT_TRUE(hub->DlgUiController->sceneObject().activeSelf());
    EXPECT_FALSE(hub->SceneUiController->IsUiOpen()) << "its start sends the icons away";

    // Raised on the dialogue window's own event instead of calling the router, so the hub's
    // subscription is tested as well.
    hub->DlgUiController->DialogueBlockFinished.Raise("EventDlg");
    // The icons stay away because the challenge list takes their place.
    EXPECT_FALSE(hub->SceneUiController->IsUiOpen());
    EXPECT_TRUE(Showing(hub->LevelSelection.Get()));
    EXPECT_FALSE(hub->Router<DialogueRouter>().eventAnnouncementRunning());
    // One key serves two maps: the state text is in StringVariables, the time of entry in
    // TimeVariable.
    EXPECT_EQ(profile->StringVariables->at("challenge:Stage_9"), "Announced");
    const DateTime entered = profile->TimeVariable->at("challenge:Stage_9");

    // Again later: the state text is written again, the entry time is kept.
    (*profile->StringVariables)["challenge:Stage_9"] = "Seen";
    // Moves the clock so that a rewritten entry time would differ from the saved one; at an
    // unchanged time the last check could not tell them apart.
    clock->Advance(TimeSpan::FromHours(1));
    hub->Router<DialogueRouter>().DialogueBlockFinished("EventDlg");
    EXPECT_EQ(profile->StringVariables->at("challenge:Stage_9"), "Announced");
    EXPECT_EQ(profile->TimeVariable->at("challenge:Stage_9"), entered);
}

TEST_F(DialogueRoutingTest, PhotoModeBlocksAndUnblocksTheScreen) {
    SceneUiController& layer = Ready(3);
    std::vector<bool> rays;
    ScopedConnection c = hub->RayCastChanged.Subscribe([&](bool on) { rays.push_back(on); });
    FinalPhotoSequence::PhotoModeBlockingStarted().Raise();
    EXPECT_TRUE(hub->Router<DialogueRouter>().photoModeUiBlocked());
    EXPECT_FALSE(layer.IsUiOpen());
    EXPECT_TRUE(Dimmed(0));
    EXPECT_TRUE(GameUiManager::IsSceneUiIconReplaySuppressed());
    // A second start while blocked and a second end while free must both be ignored. Four raises
    // therefore leave two entries in rays, true for the block and false for its end.
    FinalPhotoSequence::PhotoModeBlockingStarted().Raise();
    FinalPhotoSequence::PhotoModeBlockingEnded().Raise();
    EXPECT_FALSE(hub->Router<DialogueRouter>().photoModeUiBlocked());
    EXPECT_FALSE(Dimmed(0));
    FinalPhotoSequence::PhotoModeBlockingEnded().Raise();
    EXPECT_EQ(rays, (std::vector<bool>{true, false}));
}

TEST_F(DialogueRoutingTest, TutorialStepsFollowDialoguesEditorAndCoinsLowNotice) {
    Ready(1);
    Tutorial::TutorialSegment& tutorial = Segment();
    tutorial.SetStep(0, 0);  // a new stage
    std::vector<std::string> log;
    // Started steps are logged with a plus and passed ones with a minus, so one comparison checks
    // the order as well as the steps. Both connections exist before SetState, and as the log
    // begins with +1, SetState starts no step by itself.
    ScopedConnection a = tutorial.StepStarted.Subscribe([&](int s) { log.push_back("+" + std::to_string(s)); });
    ScopedConnection b = tutorial.StepPassed.Subscribe([&](int s) { log.push_back("-" + std::to_string(s)); });
    hub->SetState(profile.get(), nullptr, nullptr, &tutorial, nullptr, false);

    hub->Router<DialogueRouter>().DialogueBlockFinished("Blueprint");
    EXPECT_TRUE(hub->SceneUiController->tutorialActive());
    EXPECT_EQ(hub->SceneUiController->tutorialStep(), 1);
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnActionSelected("Wall");  // not the spot the step points at
    // From here the calls pass steps 1 to 4 in order. The confirmation passes step 4 without
    // showing another, which is why the tutorial is inactive until the end of the Sofa dialogue
    // shows step 5.
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnActionSelected("Sofa");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnLoadSetPreviewForFirstTime("Sofa");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnSetViewChanged("Sofa");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnSetChangeConfirmed("Sofa");
    EXPECT_FALSE(hub->SceneUiController->tutorialActive());
    hub->Router<DialogueRouter>().DialogueBlockFinished("Sofa");
    EXPECT_EQ(hub->SceneUiController->tutorialStep(), 5);
    EXPECT_TRUE(hub->SceneUiController->CanOpenMatch3());
    EXPECT_EQ(log, (std::vector<std::string>{"+1", "-1", "+2", "-2", "+3", "-3", "+4", "-4", "+5"}));

    // The play button and the win window move it on with the level routing.
    log.clear();
    tutorial.HideStep(5);
    tutorial.ShowStep(6, false);
    tutorial.HideStep(6);
    tutorial.ShowStep(7, false);
    // Cleared again after the moves by hand, so the next log begins with step 7 already showing
    // and its first entry is -7.
    log.clear();
    // The spot ignored at step 1 is the one awaited at step 7. Seven calls make six step changes,
    // since the confirmation again only passes its step and the dialogue's end shows the next.
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnActionSelected("Wall");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnLoadSetPreviewForFirstTime("Wall");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnSetViewChanged("Wall");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnSetChangeConfirmed("Wall");
    hub->Router<DialogueRouter>().DialogueBlockFinished("Wall");
    hub->Router<DialogueRouter>().HomeEditorCanvas_OnActionSelected("SingleSofa");
    InsufficientCoinsFeedback::Started().Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"-7", "+8", "-8", "+9", "-9", "+10", "-10", "+11", "-11", "+12", "-12",
                                             "+13"}));
    // Step 13 already shows when the notice starts; the arrow on the button is looked at once the
    // notice has ended.
    InsufficientCoinsFeedback::Finished().Raise();
    EXPECT_TRUE(hub->SceneUiController->_mach3Btn->_arrow->activeSelf());
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
