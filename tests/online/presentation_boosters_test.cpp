// Boosters of the online board: visuals by the server's names, activation and combo effects,
// the tap policy (double taps, select then activate) and the swap refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_booster_input_policy.h"
#include "online/presentation/online_booster_presenter.h"
#include "online/presentation/online_booster_tap_policy.h"
#include "presentation_test_support.h"

namespace Quillmoor::Online::Testing {
namespace {

using Match3::BlockColor;
using Match3::Cells::Point;
using Match3::Cells::Modules::BlockModule;
using Match3::Cells::Modules::BoosterLifecycleState;
using Match3::Cells::Modules::BoosterModule;
using Match3::Cells::Modules::BoosterType;
using Match3::Testing::CompletionMode;
using Presenter = OnlineBoosterPresenter;
using Kind = OnlineBoosterTapResultKind;

// The tests call Filled, let the presenter or an input policy act on single cells, then read the
// result from three places: the modules on the cell, the call log behind Calls(), and the sounds
// in services. The log keeps growing during a test, so a test clears it before the step whose
// calls it compares.
class PresentationBoosters : public PresentationTest {
protected:
    // A 6 x 6 board, every cell holding a red block.
    OnlinePresentationBoard& Filled() {
        auto& b = Plain(6, 6);
        for (std::int32_t x = 0; x < 6; ++x)
            for (std::int32_t y = 0; y < 6; ++y)
                OnlineBlockSpawner::CreateBlockFromTypeId(*b.GetCell(x, y), 1, look);
        // Whatever the spawning logged is dropped, so a test's counts start with its own first
        // action.
        Calls().Clear();
        return b;
    }
};

TEST_F(PresentationBoosters, EveryServerNameInAnyCaseAttachesItsBoosterInPlaceOfTheBlock) {
    auto& b = Filled();
    struct Row {
        const char* name;
        BoosterType type;
    };
    // The mixed case is deliberate: the same table checks attaching and ParseBoosterType, and both
    // have to ignore case.
    const Row rows[] = {{"horizontal", BoosterType::Horizontal}, {"VERTICAL", BoosterType::Vertical},
                        {"Square", BoosterType::Square},         {"cross", BoosterType::Cross},
                        {"rAinBow", BoosterType::Rainbow},       {"bomb", BoosterType::Bomb}};
    std::int32_t x = 0;
    for (const auto& row : rows) {
        // Each name gets its own cell in row 0. Six names use x = 0 to 5, the full width of the
        // board, so a seventh would need a wider one.
        auto* cell = b.GetCell(x++, 0);
        Presenter::AttachBoosterVisual(cell, row.name, &view, false);
        auto* booster = cell->GetModule<BoosterModule>();
        ASSERT_NE(booster, nullptr) << row.name;
        EXPECT_EQ(booster->BoosterType, row.type) << row.name;
        EXPECT_EQ(booster->LifecycleState, BoosterLifecycleState::Idle);
        EXPECT_TRUE(booster->SuppressOfflinePointerRouting) << "online taps go through the gate";
        EXPECT_TRUE(booster->view);
        EXPECT_FALSE(cell->Contains<BlockModule>()) << row.name << " removes the block";
        EXPECT_EQ(Presenter::ParseBoosterType(row.name), row.type);
    }
    // One dispose for each of the six replaced blocks. The exact number holds only because Filled
    // cleared the log first.
    EXPECT_EQ(Calls().Count("Block.Dispose"), 6u);
    EXPECT_TRUE(services->sounds.empty()) << "no sound unless asked";

    // Attaching again reuses the module; with sound this time.
    BoosterModule* square = b.GetCell(2, 0)->GetModule<BoosterModule>();
    // Cell (2, 0) got "Square" in the loop above. The pointer comparison below shows that the
    // module object survives and only its type changes, so a pointer held to it stays valid.
    Presenter::AttachBoosterVisual(b.GetCell(2, 0), "vertical", &view, true);
    EXPECT_EQ(b.GetCell(2, 0)->GetModule<BoosterModule>(), square);
    EXPECT_EQ(square->BoosterType, BoosterType::Vertical);
    // The six attachments above passed false and left no sound, so this single one belongs to the
    // call that passed true.
    EXPECT_EQ(services->sounds.size(), 1u);
}

// A jumbo is a state of the block, not a booster module: the block stays in the cell and gets a
// flag and a count. ParseBoosterType therefore answers None for "jumbo", and code that needs to
// find a jumbo must look at the BlockModule instead.
TEST_F(PresentationBoosters, JumboTurnsTheBlockAndOtherNamesAttachNothing) {
    auto& b = Filled();
    Presenter::AttachBoosterVisual(b.GetCell(0, 1), "JUMBO", &view, false);
    auto* jumbo = b.GetCell(0, 1)->GetModule<BlockModule>();
    ASSERT_NE(jumbo, nullptr);
    EXPECT_TRUE(jumbo->IsJumbo);
    // The name carries no count, so this route sets 1. AttachJumboVisual is the one that takes a
    // count.
    EXPECT_EQ(jumbo->Count, 1);
    EXPECT_FALSE(b.GetCell(0, 1)->Contains<BoosterModule>());
    EXPECT_EQ(Presenter::ParseBoosterType("jumbo"), BoosterType::None);

    Presenter::AttachJumboVisual(b.GetCell(1, 1), 0);
    EXPECT_FALSE(b.GetCell(1, 1)->GetModule<BlockModule>()->IsJumbo) << "a count below 1 is ignored";
    // Large counts are clamped, not refused: 99 becomes 20, while the 0 above left the block an
    // ordinary one.
    Presenter::AttachJumboVisual(b.GetCell(1, 1), 99);
    EXPECT_EQ(b.GetCell(1, 1)->GetModule<BlockModule>()->Count, 20);

    // Cleared here so that the empty log at the end covers every refused attachment that follows.
    Calls().Clear();
    // A trailing newline, like the leading space in " bomb", must not be trimmed away: the name
    // has to match as a whole.
    std::string control = "bomb";
    control += '\n';
    // The explicit length of 5 keeps the zero byte and the two letters after it. Without it the
    // string would end at "bo" and the case would test something else.
    const std::string withNul("bo\0mb", 5);
    for (const std::string& name : {std::string("hammer"), std::string("explosion"), std::string(),
                                    std::string(10000, 'b'), std::string(" bomb"), control, withNul}) {
        // One cell serves all the names, because a refused name has to leave its block in place
        // for the next one.
        auto* cell = b.GetCell(2, 1);
        // Sound is requested here, so the empty sound list at the end shows that a refused name
        // stays silent even when asked.
        Presenter::AttachBoosterVisual(cell, name, &view, true);
        EXPECT_FALSE(cell->Contains<BoosterModule>()) << name.size();
        EXPECT_TRUE(cell->Contains<BlockModule>()) << name.size();
        EXPECT_EQ(Presenter::ParseBoosterType(name), BoosterType::None);
    }
    Presenter::AttachBoosterVisual(nullptr, "bomb", &view, false);
    // A valid name without a board view is refused before anything changes: no module is added,
    // and the log shows no disposed block.
    Presenter::AttachBoosterVisual(b.GetCell(3, 1), "bomb", nullptr, false);
    EXPECT_FALSE(b.GetCell(3, 1)->Contains<BoosterModule>());
    // The message calls front() on the log, which is valid only when the log has an entry.
    // GoogleTest evaluates the streamed part only on failure, and failure here means that the log
    // is not empty.
    EXPECT_TRUE(Calls().calls.empty()) << Calls().calls.front();
    EXPECT_TRUE(services->sounds.empty());
}

TEST_F(PresentationBoosters, RemovingABoosterVisualDisposesItsViewAndEndsAJumboBlock) {
    auto& b = Filled();
    Presenter::AttachBoosterVisual(b.GetCell(0, 0), "cross", &view, false);
    Calls().Clear();
    Presenter::RemoveBoosterVisual(b.GetCell(0, 0));
    EXPECT_FALSE(b.GetCell(0, 0)->Contains<BoosterModule>());
    // Comparing the whole log, not just a count, also rules out any other recorded call during the
    // removal.
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"Booster.Dispose"}));

    Presenter::AttachJumboVisual(b.GetCell(1, 0), 4);
    Presenter::RemoveBoosterVisual(b.GetCell(1, 0));
    // The BlockModule is still there to be read: ending a jumbo clears its flag and does not
    // remove the block.
    EXPECT_FALSE(b.GetCell(1, 0)->GetModule<BlockModule>()->IsJumbo);
    // A null cell has to be accepted; reaching the end of the test is the whole check.
    Presenter::RemoveBoosterVisual(nullptr);
}

TEST_F(PresentationBoosters, AffectedCellsAreTheEntriesOfTwoIntegers) {
    // Three entries survive. [4,5,6] counts as (4,5) because extra numbers are ignored, and [-1,2]
    // stays because parsing does not check the board's bounds. [3] is too short, 1.5 and "2" are
    // not integers, and 2147483648 is one more than a 32-bit signed integer can hold. A bad entry
    // is skipped without losing those after it.
    const Json cells = Json::parse(R"([[3,3],[3],"x",[1.5,2],[4,5,6],null,[-1,2],[1,"2"],[2147483648,0]])");
    EXPECT_EQ(Presenter::ParseAffectedCells(&cells), (std::vector<Point>{{3, 3}, {4, 5}, {-1, 2}}));
    // A missing value and one that is not an array both give an empty list, so a caller needs no
    // check of its own.
    EXPECT_TRUE(Presenter::ParseAffectedCells(nullptr).empty());
    const Json object = Json::object();
    EXPECT_TRUE(Presenter::ParseAffectedCells(&object).empty());
}

// ---- activation and combo ----

struct Played {
    // A counter and not a flag, so that a completion reported twice fails the test as well.
    int done = 0;
};

TEST_F(PresentationBoosters, ASquareTravelsToEachTargetButItsOriginAndEndsThere) {
    // In manual mode an effect's completion waits in the queue until the test releases it, which
    // lets the stages be observed one at a time.
    view.Queue().SetMode(CompletionMode::Manual);
    Played p;
    Presenter::PlayActivation(
        &view, "SQUARE", {3, 3}, {{3, 3}, {3, 4}}, [&] { ++p.done; }, nullptr);
    // One call runs the whole chain: finishing star-start queues the trail, and CompleteAll goes
    // on to finish that too.
    view.Queue().CompleteAll();
    // The origin (3,3) is also in the target list but gets no trail to itself. Only (3,4) has a
    // trail and a star-end, and the order of the stages is fixed.
    EXPECT_EQ(Calls().calls,
              (std::vector<std::string>{
                  "Board.PlayAudio(StarBusterAction)", "Board.PlayEffect(3,3)star-start",
                  "Board.PlayTravelEffect(3,3)(3,4)star-trail", "Board.PlayEffect(3,4)star-end"}));
    EXPECT_EQ(p.done, 1);
    EXPECT_EQ(services->sounds, (std::vector<std::string>{"StarBusterAction"}));
}

TEST_F(PresentationBoosters, ARainbowCompletesAfterItsLastTrail) {
    view.Queue().SetMode(CompletionMode::Manual);
    Played p;
    Presenter::PlayActivation(
        &view, "rainbow", {1, 1}, {{1, 1}}, [&] { ++p.done; }, nullptr);
    // Nothing was released from the manual queue, so with no trail to wait for, the completion
    // comes from inside PlayActivation.
    EXPECT_EQ(p.done, 1) << "only the origin: done right after the sound";
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"Board.PlayAudio(RainbowAction)"}));

    Calls().Clear();
    Presenter::PlayActivation(
        &view, "rainbow", {1, 1}, {{2, 2}, {1, 1}, {0, 5}}, [&] { ++p.done; }, nullptr);
    // Both trails are logged before any completion is released, so they run side by side. Counting
    // them avoids fixing the order in which they start.
    EXPECT_EQ(Calls().Count("Board.PlayTravelEffect(1,1)(2,2)trail") +
                  Calls().Count("Board.PlayTravelEffect(1,1)(0,5)trail"),
              2u);
    ASSERT_TRUE(view.Queue().CompleteNext());
    // The count is still 1 from the first activation: one finished trail out of two is not enough.
    // The second raises it to 2, once for the whole activation and not once per trail.
    EXPECT_EQ(p.done, 1);
    ASSERT_TRUE(view.Queue().CompleteNext());
    EXPECT_EQ(p.done, 2);
    // Unlike a square, a rainbow plays no ending effect on its targets.
    EXPECT_EQ(Calls().Count("Board.PlayEffect(2,2)star-end"), 0u);
}

// The queue keeps its default mode, so the completion has to arrive before PlayActivation returns.
// The second target (3,0) never appears in the log, since these effects play at the origin only.
TEST_F(PresentationBoosters, TheOtherNamesPlayOneEffectAtTheOrigin) {
    struct Row {
        const char* name;
        const char* sound;  // nullptr: nothing at all
        const char* effect;
    };
    const Row rows[] = {{"horizontal", "LaiserBusterAction", "horizontal"},
                        {"Vertical", "LaiserBusterAction", "vertical"},
                        {"cross", "LaiserBusterAction", "cross"},
                        {"jumbo", "JumboBlockExplotion", "jumbo"},
                        {"bomb", "JumboBlockExplotion", "chaghbombexplosion"},
                        {"hammer", nullptr, nullptr},
                        {"", nullptr, nullptr}};
    for (const auto& row : rows) {
        Calls().Clear();
        Played p;
        Presenter::PlayActivation(
            &view, row.name, {2, 0}, {{2, 0}, {3, 0}}, [&] { ++p.done; }, nullptr);
        // This holds for "hammer" and the empty name too: a name with nothing to play must still
        // report completion, or its caller would wait forever.
        EXPECT_EQ(p.done, 1) << row.name;
        std::vector<std::string> expected;
        // For a row without a sound the expected list stays empty, which demands that no call at
        // all was logged.
        if (row.sound)
            expected = {std::string("Board.PlayAudio(") + row.sound + ")",
                        std::string("Board.PlayEffect(2,0)") + row.effect};
        EXPECT_EQ(Calls().calls, expected) << row.name;
    }
}

TEST_F(PresentationBoosters, AFailedContinueCheckStopsTheStagesSilently) {
    view.Queue().SetMode(CompletionMode::Manual);
    bool current = true;
    Played p;
    // The last argument is the continue check, asked again as the stages advance. It reads current
    // by reference, so the test can turn it false halfway through.
    Presenter::PlayActivation(
        &view, "square", {0, 0}, {{1, 0}, {2, 0}}, [&] { ++p.done; }, [&] { return current; });
    ASSERT_TRUE(view.Queue().CompleteNext());  // star-start
    ASSERT_TRUE(view.Queue().CompleteNext());  // the first trail: its star-end starts
    // At this point the trail to (1,0) has landed and its star-end is playing. Everything released
    // later finds the check false, so the star-end at (2,0) never starts.
    current = false;
    view.Queue().CompleteAll();
    // A stopped activation does not report completion either, so a caller must not rely on that
    // callback for its cleanup.
    EXPECT_EQ(p.done, 0);
    EXPECT_EQ(Calls().Count("Board.PlayEffect(1,0)star-end"), 1u);
    EXPECT_EQ(Calls().Count("Board.PlayEffect(2,0)star-end"), 0u);

    Presenter::PlayActivation(
        &view, "bomb", {0, 0}, {}, [&] { ++p.done; }, [] { return false; });
    // The queue is drained before looking, so that a late completion would be caught too.
    view.Queue().CompleteAll();
    EXPECT_EQ(p.done, 0);

    // The continue check says false here as well, yet completion is reported: without a view, the
    // check does not hold it back.
    Presenter::PlayActivation(
        nullptr, "bomb", {0, 0}, {}, [&] { ++p.done; }, [] { return false; });
    EXPECT_EQ(p.done, 1) << "no board view: done at once";
}

TEST_F(PresentationBoosters, AComboPlaysTrailOnlyForTheExactNameRainbow) {
    struct Row {
        const char* a;
        const char* b;
        const char* effect;
    };
    // Either side may be the rainbow, but the comparison is case-sensitive, unlike in
    // PlayActivation: "Rainbow" with "bomb" falls through to cross.
    const Row rows[] = {{"rainbow", "bomb", "trail"},
                        {"bomb", "rainbow", "trail"},
                        {"Rainbow", "bomb", "cross"},
                        {"square", "horizontal", "cross"}};
    for (const auto& row : rows) {
        Calls().Clear();
        Played p;
        Presenter::PlayCombo(&view, row.a, row.b, {4, 4}, [&] { ++p.done; });
        EXPECT_EQ(Calls().calls,
                  (std::vector<std::string>{"Board.PlayAudio(JumboBlockExplotion)",
                                            std::string("Board.PlayEffect(4,4)") + row.effect}))
            << row.a << "+" << row.b;
        EXPECT_EQ(p.done, 1);
    }
}

// ---- tap policy ----

class PresentationTapPolicy : public PresentationBoosters {
protected:
    // The base SetUp has to run first, because Filled needs the configured registry and the look.
    // Afterwards row 0 holds a square at x = 0, a horizontal at 1, a vertical at 2 and a jumbo of
    // 3 at x = 3; every other cell keeps its plain red block.
    void SetUp() override {
        PresentationBoosters::SetUp();
        auto& b = Filled();
        Presenter::AttachBoosterVisual(b.GetCell(0, 0), "square", &view, false);
        Presenter::AttachBoosterVisual(b.GetCell(1, 0), "horizontal", &view, false);
        Presenter::AttachBoosterVisual(b.GetCell(2, 0), "vertical", &view, false);
        Presenter::AttachJumboVisual(b.GetCell(3, 0), 3);
        Calls().Clear();
    }
    // Time and frame number are passed in, so a test controls both and never waits. This only
    // reports the press; a test that needs the previously selected booster released must also call
    // ApplySelectionSideEffects.
    OnlineBoosterTapResult Tap(std::int32_t x, std::int32_t y, float time, std::int32_t frame) {
        return policy.HandleCellPress(board->GetCell(x, y), time, frame);
    }
    // Valid only for cells that hold a BoosterModule, because the pointer is dereferenced
    // unchecked. The jumbo at (3, 0) and the plain blocks have none.
    BoosterModule& BoosterAt(std::int32_t x, std::int32_t y) {
        return *board->GetCell(x, y)->GetModule<BoosterModule>();
    }
    // GoogleTest builds a new fixture for every test, so no remembered tap, selection or changed
    // window carries over.
    OnlineBoosterTapPolicy policy;
};

TEST_F(PresentationTapPolicy, SquaresAndJumboBlocksActivateOnADoubleTapWithinTheWindow) {
    for (Point at : {Point(0, 0), Point(3, 0)}) {
        // Forgets the taps of the previous round, so that the next one counts as a first tap.
        policy.DeselectAll(*board);
        auto first = Tap(at.x, at.y, 10.0f, 1);
        EXPECT_EQ(first.Kind(), Kind::Ignored);
        EXPECT_EQ(first.ActivateAt(), Point::None());
        // 0.4 s after the first tap, inside the default window of 0.45 s.
        auto second = Tap(at.x, at.y, 10.4f, 30);
        EXPECT_EQ(second.Kind(), Kind::Activate) << at.ToString();
        EXPECT_EQ(second.ActivateAt(), at);
        // 0.5 s apart: no activation, and the late tap opens a new window.
        EXPECT_EQ(Tap(at.x, at.y, 20.0f, 40).Kind(), Kind::Ignored);
        EXPECT_EQ(Tap(at.x, at.y, 20.5f, 70).Kind(), Kind::Ignored);
        // Measured from the late tap at 20.5, this is 0.4 s and activates. Measured from 20.0 it
        // would be 0.9 s, so the window must have restarted.
        EXPECT_EQ(Tap(at.x, at.y, 20.9f, 90).Kind(), Kind::Activate);
    }
    EXPECT_EQ(BoosterAt(0, 0).LifecycleState, BoosterLifecycleState::Idle) << "nothing shows selected";
    EXPECT_FALSE(Calls().Has("Booster.SetSelected(true)"));

    // A tap elsewhere in between starts the window there.
    Tap(0, 0, 30.0f, 100);
    // Only the latest tapped cell is remembered. The next tap on (0, 0) comes 0.2 s after its
    // first one, well inside the window, and still counts as a new first tap.
    Tap(3, 0, 30.1f, 101);
    EXPECT_EQ(Tap(0, 0, 30.2f, 102).Kind(), Kind::Ignored);

    // Forgotten by DeselectAll.
    Tap(0, 0, 40.0f, 200);
    policy.DeselectAll(*board);
    EXPECT_EQ(Tap(0, 0, 40.1f, 201).Kind(), Kind::Ignored);
}

TEST_F(PresentationTapPolicy, TheWindowHasAFloor) {
    EXPECT_FLOAT_EQ(policy.DoubleTapWindowSeconds(), 0.45f);
    // Values below the floor are raised to 0.1 and not refused: both 0.05 and -3 replace the
    // current 0.45.
    policy.SetDoubleTapWindowSeconds(0.05f);
    EXPECT_FLOAT_EQ(policy.DoubleTapWindowSeconds(), 0.1f);
    policy.SetDoubleTapWindowSeconds(-3);
    EXPECT_FLOAT_EQ(policy.DoubleTapWindowSeconds(), 0.1f);
    policy.SetDoubleTapWindowSeconds(0.8f);
    Tap(0, 0, 1.0f, 1);
    // 0.7 s would be too late for the default window, so this activation shows that 0.8 is really
    // in use.
    EXPECT_EQ(Tap(0, 0, 1.7f, 2).Kind(), Kind::Activate);
    policy.Reset();
    EXPECT_FLOAT_EQ(policy.DoubleTapWindowSeconds(), 0.8f) << "Reset keeps the window";
}

TEST_F(PresentationTapPolicy, ADirectionalBoosterIsSelectedThenActivatedInALaterFrame) {
    auto selected = Tap(1, 0, 1.0f, 5);
    EXPECT_EQ(selected.Kind(), Kind::Selected);
    EXPECT_EQ(selected.ActivateAt(), Point(1, 0));
    EXPECT_EQ(policy.SelectedPoint(), Point(1, 0));
    EXPECT_EQ(BoosterAt(1, 0).LifecycleState, BoosterLifecycleState::Selected);
    EXPECT_TRUE(Calls().Has("Booster.SetSelected(true)"));
    // Without the frame check, one press delivered twice in frame 5 would select the booster and
    // fire it at once.
    EXPECT_EQ(Tap(1, 0, 1.0f, 5).Kind(), Kind::Ignored) << "the same press twice in a frame";
    // No time limit between the two.
    auto activate = Tap(1, 0, 100.0f, 6);
    // The second press comes 99 s later, in frame 6. Only the frame has to differ; the double-tap
    // window plays no part here.
    EXPECT_EQ(activate.Kind(), Kind::Activate);
    EXPECT_EQ(activate.ActivateAt(), Point(1, 0));
    // Activating uses up the selection, so the next press on this booster starts over.
    EXPECT_EQ(policy.SelectedPoint(), Point::None());
}

TEST_F(PresentationTapPolicy, SelectingAnotherBoosterShowsTheFirstIdleAgain) {
    auto a = Tap(1, 0, 1.0f, 1);
    // Applied after each tap, in that order, since the result of the tap tells which selection the
    // board has to show.
    policy.ApplySelectionSideEffects(*board, a);
    Calls().Clear();
    auto b = Tap(2, 0, 1.1f, 2);
    EXPECT_EQ(b.Kind(), Kind::Selected);
    policy.ApplySelectionSideEffects(*board, b);
    EXPECT_EQ(BoosterAt(1, 0).LifecycleState, BoosterLifecycleState::Idle);
    EXPECT_EQ(BoosterAt(2, 0).LifecycleState, BoosterLifecycleState::Selected);
    // The new booster is marked before the old one is released, so for a moment both show as
    // selected.
    EXPECT_EQ(Calls().calls,
              (std::vector<std::string>{"Booster.SetSelected(true)", "Booster.SetSelected(false)"}));
    EXPECT_EQ(Tap(1, 0, 1.2f, 3).Kind(), Kind::Selected) << "A is selected again, not activated";

    // Clears both sides, the state shown on the board and the policy's own memory. The next tap
    // therefore selects again instead of activating.
    policy.ClearBoardSelection(*board);
    EXPECT_EQ(BoosterAt(1, 0).LifecycleState, BoosterLifecycleState::Idle);
    EXPECT_EQ(policy.SelectedPoint(), Point::None());
    EXPECT_EQ(Tap(1, 0, 1.3f, 4).Kind(), Kind::Selected);
}

TEST_F(PresentationTapPolicy, PressesWithoutAnActivatableBoosterOrJumboAreIgnored) {
    // A booster that is already activating must not be fired a second time. The loop takes it
    // along with a null cell and a plain block.
    BoosterAt(2, 0).SetLifecycleState(BoosterLifecycleState::Activating);
    for (auto* cell :
         {static_cast<Match3::Cells::Cell*>(nullptr), board->GetCell(4, 4), board->GetCell(2, 0)}) {
        auto r = policy.HandleCellPress(cell, 1.0f, 1);
        EXPECT_EQ(r.Kind(), Kind::Ignored);
        EXPECT_EQ(r.ActivateAt(), Point::None());
    }
}

// ---- swap rules ----

TEST_F(PresentationBoosters, SwapsWithAnEmptyCellOrASquareAreRefusedWithoutASound) {
    auto& b = Filled();
    Presenter::AttachBoosterVisual(b.GetCell(0, 0), "square", &view, false);
    Presenter::AttachBoosterVisual(b.GetCell(2, 0), "rainbow", &view, false);
    struct Row {
        Match3::Cells::Cell* from;
        Match3::Cells::Cell* to;
        const char* reason;  // nullptr: allowed
    };
    // The two square reasons tell which side of the swap holds the square. Cell (9, 9) lies
    // outside the 6 x 6 board and is reported like a missing cell. A rainbow swaps freely, as do
    // two plain blocks.
    const Row rows[] = {
        {nullptr, b.GetCell(1, 0), "empty_cell"},
        {b.GetCell(1, 0), b.GetCell(9, 9), "empty_cell"},
        {b.GetCell(0, 0), b.GetCell(1, 0), "square_non_swappable"},
        {b.GetCell(1, 0), b.GetCell(0, 0), "square_target_non_swappable"},
        {b.GetCell(2, 0), b.GetCell(1, 0), nullptr},
        {b.GetCell(1, 0), b.GetCell(1, 1), nullptr},
    };
    for (const auto& row : rows) {
        // Preset to a wrong value, so that an allowed swap has to clear the text and not merely
        // leave it alone.
        std::string reason = "stale";
        const bool refused = OnlineMatch3BoosterInputPolicy::TryGetSwapRejection(row.from, row.to, reason);
        EXPECT_EQ(refused, row.reason != nullptr);
        EXPECT_EQ(reason, row.reason ? row.reason : "");
    }
    EXPECT_TRUE(services->sounds.empty());

    auto& rainbow = *b.GetCell(2, 0)->GetModule<BoosterModule>();
    struct StateRow {
        BoosterLifecycleState state;
        bool activatable;
    };
    // Idle and Selected still accept an activation. Once it is pending or its effects are
    // resolving, the booster no longer counts as activatable.
    for (auto row :
         {StateRow{BoosterLifecycleState::Idle, true}, StateRow{BoosterLifecycleState::Selected, true},
          StateRow{BoosterLifecycleState::PendingActivation, false},
          StateRow{BoosterLifecycleState::ResolvingEffects, false}}) {
        rainbow.SetLifecycleState(row.state);
        EXPECT_EQ(OnlineMatch3BoosterInputPolicy::CellHasActivatableBooster(b.GetCell(2, 0)),
                  row.activatable);
    }
    EXPECT_FALSE(OnlineMatch3BoosterInputPolicy::CellHasActivatableBooster(b.GetCell(1, 0)));
    EXPECT_FALSE(OnlineMatch3BoosterInputPolicy::CellHasActivatableBooster(nullptr));
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
