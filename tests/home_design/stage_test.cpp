// The decoration stage: which spots are offered, what a confirmation pays and applies, the prizes,
// the first visit's dialogue and blueprint, the completion flow, saved states and bad input.

#include "core/app/game_time.h"
#include "home_design/home_design_ova_mode.h"
#include "stage_fixture.h"

namespace Quillmoor::Testing {
namespace {

using namespace HomeDesign;
using Economy::CurrencyName;

// A test builds its room with Room, calls Enter, and then gives the stage either a fresh state
// with CreateState or a saved one with SetState; dialogue, blueprint and markers follow from that
// last call.
class StageTest : public StageFixture {};

TEST_F(StageTest, OfferRuleTakesTheFirstGroupThenTheNextOne) {
    // The number after each name is its group. The leading zeros A and B are offered together with
    // the first non-zero group, so C and D join them while E, with 3, waits. A zero that comes
    // after a group does not join it: F appears only once E is done.
    auto& stage = Room({{"A", 0}, {"B", 0}, {"C", 2}, {"D", 2}, {"E", 3}, {"F", 0}});
    Enter(stage);
    stage.CreateState();
    EXPECT_EQ(Offered(stage), (std::vector<std::string>{"A", "B", "C", "D"}));
    for (const char* n : {"A", "B", "C", "D"}) stage.FindSet(n)->FinalizeChange(DataOf(stage, n), 1);
    EXPECT_EQ(Offered(stage), (std::vector<std::string>{"E"}));
    stage.FindSet("E")->FinalizeChange(DataOf(stage, "E"), 1);
    EXPECT_EQ(Offered(stage), (std::vector<std::string>{"F"}));
}

TEST_F(StageTest, FirstDecorationPaysAppliesPlaysAndReportsAndAChangeIsFree) {
    auto& stage = Room({{"Sofa", 1, 300}, {"Wall", 1, 200}}, {"Intro"});
    // The balance equals the Sofa's price, so the first purchase leaves exactly 0. The later
    // change then runs with an empty wallet and could not go through if it were charged.
    wallet->SetValue(CurrencyName::Coin, 300);
    Enter(stage);
    stage.CreateState();
    Decorate(stage, "Sofa", 2);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 0u);
    const auto& state = stage.GetState();
    ASSERT_TRUE(state.ActionStates->at("Sofa"));
    EXPECT_TRUE(state.ActionStates->at("Sofa")->IsPurchased);
    EXPECT_EQ(state.ActionStates->at("Sofa")->AppliedIndex, 2);
    EXPECT_TRUE(Has("ApplyDecor"));
    EXPECT_GE(updates, 1);
    EXPECT_EQ(furniturePlaced, 1);

    // Again, through a press on the decorated spot: free, no prize, only the applied index changes.
    const int before = updates;
    auto* sofa = stage.FindSet("Sofa");
    editor->LoadSetPreview(sofa->Data(), sofa->State());
    editor->ConfirmSetChange(sofa->Data(), 3);
    // The checks wait for the progress bar to stop filling. The limit of 200 turns a bar that
    // never fills into a failed expectation instead of an endless loop.
    for (int i = 0; i < 200 && editor->ActiveProgressUi() && editor->ActiveProgressUi()->Filling(); ++i)
        Step();
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 0u);
    EXPECT_EQ(stage.GetState().ActionStates->at("Sofa")->AppliedIndex, 3);
    EXPECT_EQ(furniturePlaced, 1);
    EXPECT_GT(updates, before);
}

TEST_F(StageTest, PrizePaysOnceAtItsCountInListOrderAndTheBlockWaitsForTheWindow) {
    // Three entries test the lookup by count: one for 0, which no purchase can produce because the
    // first already makes 1, and two for count 2. If both of those paid, the gems would be 1005
    // instead of 5.
    Profile::StageProgressPrizeData zero;  // never reached
    zero.AfterDecorCount = 0;
    zero.Earnings = {{CurrencyName::Gem, 99}};
    Profile::StageProgressPrizeData second;
    second.AfterDecorCount = 2;
    second.Earnings = {{CurrencyName::Coin, 150}, {CurrencyName::Energy, 30}, {CurrencyName::Gem, 5}};
    Profile::StageProgressPrizeData shadowed = second;  // same count: only the first pays
    shadowed.Earnings = {{CurrencyName::Gem, 1000}};
    prizes = {zero, second, shadowed};
    auto& stage = Room({{"A", 1, 10}, {"B", 1, 10}, {"C", 1, 10}}, {"A", "B", "C"});
    wallet->SetValue(CurrencyName::Coin, 100);
    wallet->SetValue(CurrencyName::Energy, 2);
    Enter(stage);
    stage.CreateState();

    Decorate(stage, "A", 1);  // count 1: no prize, the block plays at once
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "A");
    EXPECT_FALSE(Open("PurchaseSuccessScreen"));
    Finish(stage, "A");

    Decorate(stage, "B", 1);  // count 2
    // 100 at the start, two spots at 10 each, then the coin prize: 230.
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 100u - 20u + 150u);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 5u);
    EXPECT_LT(wallet->GetAmount(CurrencyName::Energy), 30u) << "energy prizes are minutes, not points";
    EXPECT_TRUE(energy->IsInfiniteEnergyActive());
    EXPECT_NEAR((profile->State->InfiniteEnergyEndTime - Timers::GameTime::Now()).TotalMinutes(), 30, 0.01);
    EXPECT_TRUE(Has("purchaseSuccess"));
    ASSERT_TRUE(Open("PurchaseSuccessScreen"));
    EXPECT_EQ(prizeWindow->title->text(), "جایزه");
    EXPECT_EQ(stage.DlgManager()->activeBlock(), nullptr) << "the spot's block waits for the prize window";
    // Closing the window is what releases the block. It may start some frames later, so up to 30
    // steps are given, and the pointer is asserted before it is read.
    prizeWindow->CloseBTNPressed();
    for (int i = 0; i < 30 && !stage.DlgManager()->activeBlock(); ++i) Step();
    ASSERT_NE(stage.DlgManager()->activeBlock(), nullptr);
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "B");
    Finish(stage, "B");

    // Changing B again at count 2 pays nothing.
    auto* b = stage.FindSet("B");
    // The handler is called directly for a spot that is already bought. The completed count is
    // still 2, the very number the prize asks for, so the count alone must not trigger a payment;
    // otherwise the gems would rise to 10.
    stage.HomeEditorCanvasOnSetChangeConfirmed(b->Data(), 2);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 5u);
}

TEST_F(StageTest, APrizeWithoutEarningsPlaysTheBlockAtOnce) {
    Profile::StageProgressPrizeData empty;
    // The prize matches count 1 but holds no earnings, so no window opens. A block that waited for
    // one to close would never play.
    empty.AfterDecorCount = 1;
    prizes = {empty};
    auto& stage = Room({{"A", 1, 10}, {"B", 1, 10}}, {"A"});
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    Decorate(stage, "A", 1);
    EXPECT_FALSE(Open("PurchaseSuccessScreen"));
    ASSERT_NE(stage.DlgManager()->activeBlock(), nullptr);
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "A");
}

TEST_F(StageTest, ARefusedPaymentAtConfirmationCancelsTheChange) {
    auto& stage = Room({{"A", 1, 100, DecorType::GameObjChanger, 50, 10}, {"B", 1, 100}});
    // The balance covers the price of 100, so the lock set further down, not a lack of coins,
    // causes the refusal.
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    stage.PopulateItemSets();
    auto* a = DataOf(stage, "A");
    std::vector<bool> look;
    for (auto& item : a->ItemsData) look.push_back(item->sceneObject().activeSelf());
    editor->LoadSetPreview(a);
    // The item at index 2 is put on view before confirming. Without a preview the comparison at
    // the end would hold even if cancelling restored nothing.
    editor->SetViewOnOnItemSelected(a, a->ItemsData[2].Get());
    wallet->LockCurrency(CurrencyName::Coin, Platform::TimeSpan::FromMinutes(5));
    const int before = updates;
    int toasts = 0;
    Platform::ScopedConnection toast =
        Economy::InsufficientCoinsFeedback::Started().Subscribe([&] { ++toasts; });
    editor->ConfirmSetChange(a, 3);
    for (int i = 0; i < 200 && editor->ActiveProgressUi() && editor->ActiveProgressUi()->Filling(); ++i)
        Step();
    EXPECT_FALSE(stage.FindSet("A")->State().IsPurchased);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 100u);
    EXPECT_EQ(updates, before) << "nothing is saved";
    EXPECT_EQ(toasts, 1);
    EXPECT_EQ(Markers(), (std::vector<std::string>{"A", "B"})) << "the markers are offered again";
    std::vector<bool> after;
    for (auto& item : a->ItemsData) after.push_back(item->sceneObject().activeSelf());
    EXPECT_EQ(after, look) << "the spot shows its applied look again";
}

TEST_F(StageTest, FirstVisitRunsIntroBlueprintBlueprintBlockThenTheMarkers) {
    // C is in the second group and stays out of the markers. "Final" is in the dialogue but does
    // not play, since spots are still open.
    auto& stage = Room({{"A", 1}, {"B", 1}, {"C", 2}}, {"Intro", "Blueprint", "Final"});
    Enter(stage);
    stage.CreateState();
    EXPECT_TRUE(Has("HomeEditorMusic"));
    ASSERT_NE(stage.DlgManager()->activeBlock(), nullptr);
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "Intro");
    EXPECT_FALSE(stage.Is3DClickable());
    Finish(stage, "Intro");
    EXPECT_TRUE(Open("BlueprintController"));
    EXPECT_TRUE(Has("BlueprintOpen"));
    EXPECT_FALSE(stage.Is3DClickable()) << "no 3D presses while the blueprint is up";
    EXPECT_TRUE(Markers().empty());
    // Closing the window marks the blueprint as shown and starts the "Blueprint" block in the same
    // call; no frame is stepped in between.
    hub.FindWindow("BlueprintController")->Close();
    EXPECT_TRUE(stage.GetState().IsBlueprintShown);
    ASSERT_NE(stage.DlgManager()->activeBlock(), nullptr);
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "Blueprint");
    Finish(stage, "Blueprint");
    EXPECT_EQ(Markers(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(editor->sceneObject().activeInHierarchy());
    EXPECT_TRUE(stage.Is3DClickable());
}

TEST_F(StageTest, ReEnteringAfterTheBlueprintOpensTheEditorDirectly) {
    Profile::StageState saved;
    saved.Name = "Stage_T";
    saved.IsBlueprintShown = true;
    // Only the Intro is marked as viewed. The "Blueprint" block is not, yet the markers come at
    // once: with the blueprint already shown, the stage does not go back to that block.
    saved.DlgBlockStates->emplace("Intro", DlgBlockState{true});
    auto& stage = Room({{"A", 1}, {"B", 2}}, {"Intro", "Blueprint"});
    Enter(stage);
    stage.SetState(saved);
    EXPECT_FALSE(Open("BlueprintController"));
    EXPECT_EQ(Markers(), (std::vector<std::string>{"A"}));
}

TEST_F(StageTest, LastSpotRunsRewardFinalThenTheStageWonWindow) {
    auto& stage = Room({{"A", 1, 10}}, {"Intro", "Final", "Next Level"});
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    Finish(stage, "Intro");
    hub.FindWindow("BlueprintController")->Close();  // no "Blueprint" block: the markers follow at once
    ASSERT_EQ(Markers(), (std::vector<std::string>{"A"}));
    // Opened by hand so that the later check has something to see closed when the last spot is
    // done.
    hub.windows["SceneUiController"]->Open();
    Decorate(stage, "A", 1);  // the spot has no block of its own: it finishes at once
    EXPECT_FALSE(editor->sceneObject().activeInHierarchy());
    EXPECT_FALSE(Open("SceneUiController"));
    EXPECT_EQ(hub.suppressed, 1);
    ASSERT_NE(stage.DlgManager()->activeBlock(), nullptr) << "no reward in the room: Final follows";
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "Final");
    Finish(stage, "Final");
    EXPECT_TRUE(Open("HomeLevelWinning"));
    EXPECT_TRUE(Has("HomeLevelWin@0.2"));
    // The meta controller then marks the stage completed and asks for the closing dialogue.
    EXPECT_TRUE(stage.PlayNextLevelDialogue());
    EXPECT_EQ(hub.darkOpened, std::vector<int>{1});
    Finish(stage, "Next Level");
    EXPECT_EQ(hub.darkClosed, std::vector<int>{-1});
    EXPECT_TRUE(stage.GetState().HasFinishedStageFlow);
    EXPECT_FALSE(stage.PlayNextLevelDialogue());
}

TEST_F(StageTest, NextLevelAlreadyViewedReturnsFalse) {
    Profile::StageState saved;
    saved.DlgBlockStates->emplace("Final", DlgBlockState{true});
    saved.DlgBlockStates->emplace("Next Level", DlgBlockState{true});
    saved.DlgBlockStates->emplace("Intro", DlgBlockState{true});
    // Every block of this room is saved as viewed, so nothing is left to play. In the previous
    // test the end of a block finished the flow; here no block ends, so the false result leaves
    // that to the caller.
    saved.IsBlueprintShown = true;
    auto& stage = Room({{"A", 1}}, {"Intro", "Final", "Next Level"});
    Enter(stage);
    stage.SetState(saved);
    EXPECT_FALSE(stage.PlayNextLevelDialogue());
    EXPECT_FALSE(stage.GetState().HasFinishedStageFlow) << "the caller ends the flow";
}

TEST_F(StageTest, CompletedButUnfinishedSaveIsMarkedFinishedFirstAndShowsTheRoom) {
    Profile::StageState saved;
    saved.IsLevelCompleted = true;
    saved.ActionStates->emplace("A", ActionSetState{true, 2, "A"});
    auto& stage = Room({{"A", 1}}, {"Intro", "Final"});
    Enter(stage);
    // The editor starts hidden, so its active flag at the moment of the update tells which came
    // first, the update or the room. Exactly one update is expected, and the size is asserted
    // before element 0 is read.
    editor->sceneObject().SetActive(false);
    std::vector<bool> editorShownAtUpdate;
    Platform::ScopedConnection first = stage.StageStateUpdated.Subscribe(
        [&] { editorShownAtUpdate.push_back(editor->sceneObject().activeSelf()); });
    stage.SetState(saved);
    ASSERT_EQ(editorShownAtUpdate.size(), 1u);
    EXPECT_FALSE(editorShownAtUpdate[0]) << "the update comes before the room is shown";
    EXPECT_TRUE(stage.GetState().HasFinishedStageFlow);
    EXPECT_EQ(stage.DlgManager()->activeBlock(), nullptr) << "no reward, no dialogue";
    EXPECT_TRUE(editor->sceneObject().activeInHierarchy());
    EXPECT_GE(hub.sceneUiOpened, 1);
    EXPECT_EQ(stage.FindSet("A")->State().AppliedIndex, 2);
}

TEST_F(StageTest, PressesOnDecoratedSpotsAreIgnoredDuringDialogueTutorialAndPhoto) {
    Profile::StageState saved;
    saved.IsBlueprintShown = true;
    saved.ActionStates->emplace("A", ActionSetState{true, 1, "A"});
    saved.DlgBlockStates->emplace("Intro", DlgBlockState{true});
    auto& stage = Room({{"A", 1, 100, DecorType::GameObjChanger, 50, 50}, {"B", 1}}, {"Intro", "B"});
    Enter(stage);
    stage.SetState(saved);
    auto* a = stage.FindSet("A");
    ASSERT_TRUE(stage.Is3DClickable());

    // Each of the three conditions is lifted before the next one starts, so every ignored press is
    // down to one cause.
    stage.DlgManager()->PlayBlock("B");  // a dialogue
    stage.OnActionSetPressed(a->Data(), &a->State());
    EXPECT_EQ(editor->ActiveSetView(), nullptr);
    Finish(stage, "B");

    hub.TutorialStateChanged.Raise(true);
    stage.OnActionSetPressed(a->Data(), &a->State());
    EXPECT_EQ(editor->ActiveSetView(), nullptr);
    hub.TutorialStateChanged.Raise(false);

    // Photo mode is switched through static calls and so is not tied to this stage; it has to be
    // ended here or it would also block the press that follows.
    FinalPhotoSequence::BeginPhotoMode();
    stage.OnActionSetPressed(a->Data(), &a->State());
    EXPECT_EQ(editor->ActiveSetView(), nullptr);
    FinalPhotoSequence::EndPhotoMode();

    // The same press now gets through, which shows that the conditions stopped the earlier ones,
    // not the saved state. The panel opens on the applied index, 1.
    stage.OnActionSetPressed(a->Data(), &a->State());
    ASSERT_NE(editor->ActiveSetView(), nullptr);
    EXPECT_EQ(editor->ActiveSetView()->SelectedIndex(), 1);
    EXPECT_TRUE(Has("ActionSelectFrom3D"));
    EXPECT_FALSE(stage.Is3DClickable()) << "the editor's panel now catches touches";
}

TEST_F(StageTest, ExitRemovesTheSubscriptionsThatEnterMade) {
    auto& stage = Room({{"A", 1}}, {"Intro"});
    auto* bp = hub.FindWindow("BlueprintController");
    // The counts are taken after Room and before Enter, so subscribers that exist without the
    // stage are part of the baseline. Both lists must keep the same order of events, as they are
    // compared element by element.
    const auto before = std::vector<std::size_t>{editor->OnSetChangeConfirmed.Count(),
                                                 editor->OnCancelSetChange.Count(),
                                                 hub.RayCastChanged.Count(),
                                                 hub.TutorialStateChanged.Count(),
                                                 bp->Closed.Count(),
                                                 prizeWindow->Closed.Count()};
    Enter(stage);
    // Without this check the final comparison would also pass if Enter subscribed to nothing.
    EXPECT_GT(editor->OnSetChangeConfirmed.Count(), before[0]);
    stage.Exit();
    const auto after = std::vector<std::size_t>{editor->OnSetChangeConfirmed.Count(),
                                                editor->OnCancelSetChange.Count(),
                                                hub.RayCastChanged.Count(),
                                                hub.TutorialStateChanged.Count(),
                                                bp->Closed.Count(),
                                                prizeWindow->Closed.Count()};
    EXPECT_EQ(after, before);
}

TEST_F(StageTest, BadSavesAndRecordsAreEnteredWithoutFailing) {
    Profile::StageState saved;
    // Both maps are removed, as opposed to being empty; SetState has to create them again before a
    // spot or a block can be looked up.
    saved.ActionStates.reset();
    saved.DlgBlockStates.reset();
    auto& stage = Room({{"A", 1, 100}, {"B", 1, 100}}, {"Intro"});
    Profile::ActionChangeableData stray;
    stray.Info = "Gone";
    // A has price 100, so a price of 1 there would show that the stray entry was matched to the
    // wrong spot.
    stray.Price = 1;
    actions.push_back(stray);
    Enter(stage);
    EXPECT_EQ(DataOf(stage, "A")->Price, 100) << "a record entry for a missing spot changes nothing";
    stage.SetState(saved);
    EXPECT_TRUE(stage.GetState().ActionStates.has_value());
    EXPECT_TRUE(stage.GetState().DlgBlockStates.has_value());

    // A saved spot the room no longer has is kept and ignored.
    Profile::StageState withGone;
    // The entry is marked as bought, but completed spots are counted among those in the room, so
    // the total is 0. Its index 3 stays in the state unchanged.
    withGone.ActionStates->emplace("Gone", ActionSetState{true, 3, "Gone"});
    auto& again = Room({{"C", 1}}, {"Intro"});
    Enter(again);
    again.SetState(withGone);
    EXPECT_EQ(again.GetCompletedActionsCount(), 0);
    ASSERT_TRUE(again.GetState().ActionStates->count("Gone"));
    EXPECT_EQ(again.GetState().ActionStates->at("Gone")->AppliedIndex, 3);
}

TEST_F(StageTest, ASpotWithoutAChangerIsNeverOfferedAndDoesNotHoldUpTheRoom) {
    auto& stage = Room({{"A", 1, 10}, {"B", 1, 10}}, {"Intro", "Final"});
    // B loses its changer before Enter looks for it; the frame in between lets the destruction
    // take effect.
    Destroy(*room->FindChild("B")->GetComponent<DecorChanger>());
    RunFrames(1);
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    EXPECT_TRUE(Logged("Missing DecorChanger on B"));
    stage.CreateState();
    EXPECT_EQ(Offered(stage), (std::vector<std::string>{"A"}));
    Finish(stage, "Intro");
    hub.FindWindow("BlueprintController")->Close();
    // A is the only spot that can be decorated. If B still counted, the room could never be
    // completed and "Final" would never play.
    Decorate(stage, "A", 1);
    ASSERT_NE(stage.DlgManager()->activeBlock(), nullptr);
    EXPECT_EQ(stage.DlgManager()->activeBlock()->BlockName, "Final");
}

TEST_F(StageTest, NextStepOpensTheIconLayerUnlessTheDesignSwitchIsOn) {
    auto& stage = Room({{"A", 1}}, {"Intro"});
    Enter(stage);
    stage.CreateState();
    const int before = hub.sceneUiOpened;
    stage.nextStep();
    EXPECT_EQ(hub.sceneUiOpened, before + 1);
    EXPECT_TRUE(Markers().empty());
    HomeDesignOvaMode::SetEnabled(true);
    // The Intro was never finished in this test; with the switch on, the step still goes straight
    // to offering A.
    stage.nextStep();
    EXPECT_EQ(Markers(), (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace Quillmoor::Testing
