// Dialogue records, the manager's once-only blocks on a shared window, and the window's timing
// under a fixed step of 0.1 s: bars, speech boxes, taps and skip; the highlighted word.

#include <gtest/gtest.h>

#include "home_design/dialogue/dialogue_data.h"
#include "home_design/dialogue/dlg_manager.h"
#include "home_design/dialogue/dlg_views.h"
#include "home_design/home_trace.h"
#include "home_design/stage_records.h"
#include "home_fixture.h"
#include "platform/tasks/task.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Testing {
namespace {

using namespace DialogueSystem;
using Platform::Color;
using Platform::Vector2;

// Sets the speaker name and text and no portrait fields, so the line has a blank portrait key;
// ABlankPortraitKeyHidesThePortrait depends on that.
DlgLineData Line(std::string text) {
    DlgLineData l;
    l.CharacterShowName = "کلورا";
    l.DlgLineText = std::move(text);
    return l;
}

// The side picks which speech box is used and the direction where it slides in from: Left with
// Horizontal starts at (-500, 0), Right with Vertical at (0, -550).
DlgSequenceData Seq(SequencePosition side, Direction from, std::vector<std::string> lines) {
    DlgSequenceData s;
    s.PositionOnPage = side;
    s.EntranceDirection = from;
    for (auto& t : lines) s.LineDataList.push_back(Line(t));
    return s;
}

DlgBlockData Block(std::string name, std::vector<DlgSequenceData> seqs) {
    DlgBlockData b;
    b.BlockName = std::move(name);
    b.SequenceDataList = std::move(seqs);
    return b;
}

// The shared script of four blocks. Intro has three sequences so that sequence 1 is a true middle
// one: it can follow a finished sequence and still leave one unplayed when skipped. Changing the
// number of blocks also changes the size checked in
// SavedStatesSurviveAndReplacedOrForeignBlocksStayUnviewed.
SceneDialogueData Asset() {
    SceneDialogueData d;
    auto one = [](std::string n) { return Block(n, {Seq(SequencePosition::Left, Direction::Horizontal, {"a"})}); };
    d.Init({Block("Intro", {Seq(SequencePosition::Left, Direction::Horizontal, {"یک", "دو"}),
                            Seq(SequencePosition::Right, Direction::Vertical, {"سه"}),
                            Seq(SequencePosition::Right, Direction::Horizontal, {"چهار"})}),
            one("Blueprint"), one("Final"), one("Next Level")});
    return d;
}

// Holds one dialogue window that the tests drive through managers of their own. The trace and
// event lists gather across calls, so a test clears the events before checking what a later step
// raises.
class DialogueTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // Joins step and detail with a bar, so a step traced with an empty detail ends in one, as
        // in "DlgManager.PlayFinalDialogue|".
        HomeDesign::LevelFlowTrace::SetSink(
            [this](const std::string& step, const std::string& detail) { trace.push_back(step + "|" + detail); });
        root = &MakeObject("DialogueWindow");
        window = &BuildDialogueWindow(*root);
        // The task is already complete, so a block's bars start within the PlayBlock call and the
        // frame counts below begin from there. The failure test and the rendering test set their
        // own task.
        window->prepareCharacters = [] { return Platform::CompletedTask(); };
        Step();
    }

    // Records the events of a manager as "start:X" / "end:X".
    void Listen(DlgManager& m, const std::string& tag = "") {
        // The tag is captured by value because the handlers run long after this call has returned.
        // It tells two managers apart when they report the same block.
        m.DialogueBlockStarted.Subscribe([this, tag](const std::string& n) { events.push_back(tag + "start:" + n); });
        m.DialogueBlockFinished.Subscribe([this, tag](const std::string& n) { events.push_back(tag + "end:" + n); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // Plays whatever block is on the window to its end by tapping.
    void TapThrough(int maxFrames = 200) {
        // Tapping on every frame is harmless: taps are dropped while the bars move, and a tap on
        // an animating line just completes it. The loop ends when the window goes inactive; the
        // frame limit keeps a stuck block from hanging the run.
        for (int i = 0; i < maxFrames && root->activeSelf(); ++i) {
            window->GoNext();
            Step();
        }
    }
    // Steps until `done` holds; the steps taken (or -1 after `max`).
    int Until(const std::function<bool()>& done, int max = 60) {
        // The condition is tested before stepping, so 0 means it already held and a check for at
        // least 1 proves that it did not. The last test after the loop lets a condition met by the
        // final step return max and not -1.
        for (int i = 0; i < max; ++i) {
            if (done()) return i;
            Step();
        }
        return done() ? max : -1;
    }
    // The vertical scale of the bottom bar stands for both bars: 0 is closed and 1 is fully in.
    float BarScale() const { return window->blackMask()->_bottomPanel->sceneObject().localScale().y; }
    DlgSequenceView& Seqv() const { return *window->sequenceView(); }

    Platform::SceneObject* root = nullptr;
    DlgUiController* window = nullptr;
    std::vector<std::string> trace, events;
};

TEST_F(DialogueTest, BlocksPlayOnceAndMissingOrViewedOnesFinishAtOnceWithoutTheWindow) {
    SceneDialogueData asset = Asset();
    DlgManager m(asset);
    m.Init(*window);
    Listen(m);
    EXPECT_FALSE(root->activeSelf());  // Init puts the window away

    EXPECT_FALSE(m.PlayBlock("Nope"));
    // A missing block still raises the finish event, with no start event before it, so a listener
    // waiting for the end is not left hanging.
    EXPECT_EQ(events, (std::vector<std::string>{"end:Nope"}));
    EXPECT_EQ(trace, (std::vector<std::string>{"DlgManager.PlayBlock|block not found: Nope"}));
    EXPECT_FALSE(root->activeSelf());

    EXPECT_TRUE(m.PlayBlock("Blueprint"));
    EXPECT_TRUE(root->activeSelf());
    TapThrough();
    EXPECT_TRUE(m.IsBlockViewed("Blueprint"));
    EXPECT_FALSE(root->activeSelf());
    // Drops the start and end of the real play, so that the next check sees just what the repeated
    // request raises.
    events.clear();
    // A viewed block is refused like a missing one: false is returned and its end is raised at
    // once, without opening the window.
    EXPECT_FALSE(m.PlayBlock("Blueprint"));
    EXPECT_EQ(events, (std::vector<std::string>{"end:Blueprint"}));
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(window->blockData()->BlockName, "Blueprint");  // the window was not given it again

    // Unknown names and empty names.
    EXPECT_FALSE(m.IsBlockViewed("Nope"));
    EXPECT_FALSE(m.HasBlock(""));
    EXPECT_TRUE(m.HasBlock("Final"));
}

TEST_F(DialogueTest, LastBlockIsFinalThenNextLevelThenNothing) {
    SceneDialogueData asset = Asset();
    DlgManager m(asset);
    m.Init(*window);
    Listen(m);
    // Final is unviewed, so it is the first choice. A block counts as viewed when its end is
    // reported, not when it starts, which the second call below shows.
    EXPECT_TRUE(m.PlayLastBlock());
    EXPECT_EQ(trace.back(), "DlgManager.PlayFinalDialogue|");
    EXPECT_TRUE(m.PlayLastBlock());  // "Final" has not been reported yet: it plays again
    EXPECT_EQ(window->blockData()->BlockName, "Final");
    // Playing Final to its end marks it viewed, and this moves the next PlayLastBlock on to Next
    // Level.
    TapThrough();
    EXPECT_TRUE(m.PlayLastBlock());
    EXPECT_EQ(window->blockData()->BlockName, "Next Level");
    TapThrough();
    events.clear();
    // With both blocks viewed nothing plays, yet the finish of Next Level is raised again for
    // whoever waits on it.
    EXPECT_FALSE(m.PlayLastBlock());
    EXPECT_EQ(events, (std::vector<std::string>{"end:Next Level"}));
}

TEST_F(DialogueTest, SavedStatesSurviveAndReplacedOrForeignBlocksStayUnviewed) {
    SceneDialogueData asset = Asset();
    // Both managers use the same asset and window but keep separate viewed states, which the rest
    // of the test tells apart.
    DlgManager stage(asset), event(asset);
    stage.Init(*window);
    event.Init(*window);
    Listen(stage, "stage.");
    Listen(event, "event.");

    Profile::StageState saved;
    (*saved.DlgBlockStates)["Gone"] = HomeDesign::DlgBlockState{true};
    (*saved.DlgBlockStates)["Final"] = std::nullopt;  // a nil record
    stage.SetState(saved);
    auto state = stage.GetState();
    // Asserted before the lookups, because operator[] on a missing key would insert an empty
    // record and the arrow would then read through it.
    ASSERT_TRUE(state.count("Gone"));
    EXPECT_TRUE(state["Gone"]->IsBlockViewed);
    // A nil saved record comes back as a real one that is not viewed.
    EXPECT_FALSE(state["Final"]->IsBlockViewed);
    // The four blocks of the asset plus "Gone", which is kept although the asset has no such
    // block.
    EXPECT_EQ(state.size(), 5u);

    // Intro replaced by Blueprint before its end: Intro stays unviewed.
    EXPECT_TRUE(stage.PlayBlock("Intro"));
    // At 0.3 s the bars are still coming in, so Intro is replaced before its first line shows.
    Frames(3);
    EXPECT_TRUE(stage.PlayBlock("Blueprint"));
    // The other manager's block interrupts the stage's on the shared window.
    EXPECT_TRUE(event.PlayBlock("Final"));
    // Clears the start events and whatever the replacements raised; what remains to be seen is the
    // end of the one block still on the window.
    events.clear();
    TapThrough();
    // Both re-raise the window's name; only the manager that showed it marks it viewed.
    EXPECT_EQ(events, (std::vector<std::string>{"stage.end:Final", "event.end:Final"}));
    EXPECT_TRUE(event.IsBlockViewed("Final"));
    EXPECT_FALSE(stage.IsBlockViewed("Final"));
    EXPECT_FALSE(stage.IsBlockViewed("Blueprint"));  // cut short: shown again later
    EXPECT_FALSE(stage.IsBlockViewed("Intro"));
    // The stage manager lets go of its block even though the end it heard carried another block's
    // name. Blueprint can therefore be asked for again, and the next line plays it.
    EXPECT_EQ(stage.activeBlock(), nullptr);
    EXPECT_TRUE(stage.PlayBlock("Blueprint"));
}

TEST_F(DialogueTest, BarsAndSpeechBoxesMoveOnTheirClock) {
    SceneDialogueData asset = Asset();
    DlgManager m(asset);
    m.Init(*window);
    m.PlayBlock("Intro");  // the cache is ready: the bars start now
    EXPECT_TRUE(window->isBlackMaskTweening());
    Frames(2);                     // 0.2 s: the delay
    EXPECT_FLOAT_EQ(BarScale(), 0);
    // The bars wait 0.2 s and then move for 0.8 s, so six frames put them halfway. The loose
    // bounds check that they are under way without fixing the easing curve.
    Frames(4);                     // 0.4 s into 0.8 s
    EXPECT_GT(BarScale(), 0.05f);
    EXPECT_LT(BarScale(), 0.95f);
    window->GoNext();              // taps are ignored while the bars move
    window->SkipBtnClicked();
    // Ten frames since PlayBlock make 1.0 s, the delay and the full movement. Had the tap or the
    // skip above been accepted, the first line checked below would not be waiting at its start.
    Frames(4);
    EXPECT_FLOAT_EQ(BarScale(), 1);
    EXPECT_FALSE(window->isBlackMaskTweening());

    // Sequence 0: the left box from (-500, 0), sliding 0.5 s.
    DlgSingleView* left = Seqv().singleView();
    ASSERT_NE(left, nullptr);
    auto pos = [&](DlgSingleView* v) { return Platform::UI::EnsureRectTransform(v->sceneObject()).anchoredPosition(); };
    // The sequence starts in the frame that ends the bars, and its slide has not advanced yet, so
    // the box is exactly at its starting offset.
    EXPECT_EQ(pos(left), (Vector2{-500, 0}));
    EXPECT_TRUE(Seqv().isLinePlaying());
    // A tap while the line animates only completes it.
    window->GoNext();
    // Completing the line puts the box at rest and at full size within the tap itself, while the
    // active line stays 0.
    EXPECT_EQ(pos(left), (Vector2{0, 0}));
    EXPECT_EQ(Seqv().activeLine(), 0);
    EXPECT_FLOAT_EQ(left->_dlgBox->sceneObject().localScale().x, 1);
    // At least one step is needed: the line still counts as playing right after the tap that
    // completed it, and a second tap in the same frame would not move on.
    EXPECT_GE(Until([&] { return !Seqv().isLinePlaying(); }), 1);
    window->GoNext();
    EXPECT_EQ(Seqv().activeLine(), 1);
    EXPECT_EQ(left->_dialogueBody->text(), "دو");
    EXPECT_GE(Until([&] { return !Seqv().isLinePlaying(); }), 1);
    window->GoNext();  // past the last line: the box slides out
    EXPECT_TRUE(Seqv().finishTweenPlaying());
    window->SkipBtnClicked();  // ignored while the box slides out
    // 0.5 s at 0.1 s a frame gives exactly five steps.
    EXPECT_EQ(Until([&] { return !Seqv().finishTweenPlaying(); }), 5);  // 0.5 s back
    // Still the same block, now at sequence 1, so the skip pressed during the slide had no effect.
    EXPECT_EQ(window->blockData()->BlockName, "Intro");
    // Sequence 1: the right box from below.
    EXPECT_EQ(window->activeSequence(), 1);
    DlgSingleView* right = Seqv().singleView();
    EXPECT_NE(right, left);
    EXPECT_EQ(pos(right), (Vector2{0, -550}));
    Step();  // a slide made inside a callback starts on the next frame
    // With the frame before, the slide is at most 0.2 s into its 0.5 s, so the box lies strictly
    // between its start and its rest. Three more frames bring it home.
    Frames(2);
    EXPECT_GT(pos(right).y, -550);
    EXPECT_LT(pos(right).y, 0);
    Frames(3);
    EXPECT_EQ(pos(right), (Vector2{0, 0}));
}

TEST_F(DialogueTest, SkipInAMiddleSequenceEndsTheBlockAfterTheBarsLeave) {
    SceneDialogueData asset = Asset();
    DlgManager m(asset);
    m.Init(*window);
    Listen(m);
    m.PlayBlock("Intro");
    for (int line = 0; line < 2; ++line) {  // both lines of sequence 0, then past its end
        ASSERT_GE(Until([&] { return !window->isBlackMaskTweening() && !Seqv().isLinePlaying(); }), 0);
        window->GoNext();
    }
    // The skip is ignored while the previous box slides out, so it is pressed once sequence 1 is
    // in place.
    ASSERT_GE(Until([&] { return window->activeSequence() == 1 && !Seqv().isLinePlaying(); }), 0);
    events.clear();
    window->SkipBtnClicked();
    Frames(5);  // the box slides back (0.5 s)
    EXPECT_TRUE(events.empty());
    // The bars leave in 0.2 s: this frame takes them partway and the single step counted below
    // finishes them. The end thus comes seven frames after the skip, once box and bars are both
    // gone.
    Step();  // then the bars leave (0.2 s)
    EXPECT_LT(BarScale(), 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Until([&] { return !events.empty(); }), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"end:Intro"}));
    EXPECT_FLOAT_EQ(BarScale(), 0);
    EXPECT_EQ(window->activeSequence(), 1);  // sequence 2 never showed
    // A skipped block counts as viewed, although its last sequence was not shown.
    EXPECT_TRUE(m.IsBlockViewed("Intro"));
}

TEST_F(DialogueTest, AFailedCachePreparationStillPlaysTheBlockAndTraces) {
    window->prepareCharacters = [] {
        // The task has already failed when the window receives it, so the failure is met at the
        // start of the block.
        return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("offline")));
    };
    SceneDialogueData asset = Asset();
    DlgManager m(asset);
    m.Init(*window);
    Listen(m);
    m.PlayBlock("Blueprint");
    TapThrough();
    // The normal pair of events shows that the block really played; a refused block would raise
    // its end alone.
    EXPECT_EQ(events, (std::vector<std::string>{"start:Blueprint", "end:Blueprint"}));
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "DlgUiController.InitBlock|CharacterCache not ready — dialogue portraits may be missing."),
              trace.end());
}

// Words count from 1. Zero, a negative index or one past the last word leaves the text unchanged,
// with no tag added.
TEST(DialogueHighlight, WordsAreCountedAtSingleSpaces) {
    const Color red{1, 0, 0, 1};
    struct Case {
        std::string text;
        int index;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a b c", 2, "a <color=#FF0000FF>b</color> c"},
        {"a b c", 4, "a b c"},
        {"a b c", 0, "a b c"},
        {"a b c", -1, "a b c"},
        {"a  b", 2, "a <color=#FF0000FF></color> b"},  // two spaces leave an empty word
        {"", 1, ""},
        {"سلام دوست من", 3, "سلام دوست <color=#FF0000FF>من</color>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DlgSingleView::HighlightedText(c.text, c.index, red), c.expected) << c.text << " @" << c.index;
    // Channels are rounded to the nearest byte: 0.5 x 255 = 127.5 becomes 80 in hex, and 0.25 x
    // 255 = 63.75 becomes 40. Alpha is written last.
    EXPECT_EQ(DlgSingleView::HighlightedText("x y", 1, Color{0, 0.5f, 1, 0.25f}), "<color=#0080FF40>x</color> y");
}

TEST(DialogueHighlight, PortraitKeysAreTrimmedAndBlankOnesFallBackToTheSpriteName) {
    DlgLineData line;
    // Spaces and the tab are both trimmed, and the inner text keeps its case.
    line.SpriteAddress = "  Kelvra_Happy \t";
    EXPECT_EQ(DlgSingleView::PortraitKey(line), "Kelvra_Happy");
    line.SpriteAddress = "   ";
    EXPECT_EQ(DlgSingleView::PortraitKey(line), "");
    // A sprite without a texture is enough here, because the key takes just its name. The address
    // is still blank, so the name is used.
    line.CharacterImage = Platform::Sprite::Create(nullptr);
    ASSERT_TRUE(line.CharacterImage);
    line.CharacterImage->name = "Tavin_Sad";
    EXPECT_EQ(DlgSingleView::PortraitKey(line), "Tavin_Sad");
}

TEST_F(DialogueTest, ABlankPortraitKeyHidesThePortrait) {
    DlgSingleView& view = *window->sequenceView()->_leftSingleView;
    // Turned on first, so that the check cannot pass merely because the portrait was already
    // hidden.
    view._characterImage->sceneObject().SetActive(true);
    DlgLineData line = Line("x");
    view.SetLineData(line);
    EXPECT_FALSE(view._characterImage->sceneObject().activeSelf());
}

TEST_F(DialogueTest, TheHighlightedWordIsColouredInsideTheRightToLeftLine) {
    auto& canvasObject = MakeObject("Canvas");
    Platform::UI::EnsureRectTransform(canvasObject);
    canvasObject.AddComponent<Platform::UI::Canvas>();
    DlgUiController& shown = BuildDialogueWindow(canvasObject.CreateChild("Window"));
    shown.prepareCharacters = [] { return Platform::CompletedTask(); };
    // A white background lets the thresholds below pick out dark and red text pixels.
    engine().renderPipeline().clearColor = Color::White();
    DlgLineData line = Line("سلام به خانه خوش آمدی");
    // The index follows the stored order of the words, not their place on the screen: this is the
    // third of five, with two words on either side.
    line.HighlightWordIndex = 3;  // "خانه", in the middle of the line
    line.HighlightColor = {1, 0, 0, 1};
    DlgSequenceData seq;
    seq.LineDataList = {line};
    Step();
    // The block goes straight to the window with no manager, as viewed states do not matter for
    // the picture.
    shown.InitBlock(Block("Look", {seq}));
    // 2.5 s: the bars need 1.0 s and the slide 0.5 s, which leaves a full second for the fade.
    Frames(25);  // bars, slide and the box's fade
    Platform::Image frame = host().CaptureFrame();
    // The minimums start huge and the maximums at -1, so if no pixel matches, the comparisons at
    // the end fail and do not pass by accident.
    int redMin = 1 << 30, redMax = -1, darkMin = 1 << 30, darkMax = -1, red = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            Color c = frame.GetPixel(x, y);
            // The margins let softened glyph edges count as red. Dark pixels are counted just in a
            // band of rows in one half of the frame, stopping 180 rows short of its end, while red
            // ones count anywhere.
            if (c.r > 0.7f && c.g < 0.35f && c.b < 0.35f) {
                ++red;
                redMin = std::min(redMin, x);
                redMax = std::max(redMax, x);
            } else if (c.r < 0.4f && c.g < 0.4f && c.b < 0.4f && y > frame.height() / 2 && y < frame.height() - 180) {
                darkMin = std::min(darkMin, x);
                darkMax = std::max(darkMax, x);
            }
        }
    EXPECT_GT(red, 50);
    // Right to left: words on both sides of the coloured one.
    EXPECT_GT(redMin, darkMin + 20);
    EXPECT_LT(redMax, darkMax - 20);
}

TEST(DialogueRecords, BadAssetsAreRefusedNamingTheFault) {
    struct Case {
        std::string json, fault;
    };
    // A complete, valid sequence, so that the repeated-name case can fail on nothing but the name.
    const std::string seq = R"({"PositionOnPage":"Left","EntranceDirection":"Horizontal","LineDataList":[{"DlgLineText":"x"}]})";
    const std::vector<Case> cases = {
        {R"({"DlgBlockDataList":[]})", "it has no blocks"},
        {R"({"DlgBlockDataList":[{"BlockName":"A","SequenceDataList":[]}]})", "the block \"A\" has no sequences"},
        {R"({"DlgBlockDataList":[{"BlockName":"A","SequenceDataList":[{"LineDataList":[]}]}]})",
         "sequence 0 of the block \"A\" has no lines"},
        {R"({"DlgBlockDataList":[{"BlockName":"A","SequenceDataList":[)" + seq + R"(]},{"BlockName":"A","SequenceDataList":[)" +
             seq + "]}]}",
         "the block name \"A\" is used twice"},
        {R"({"DlgBlockDataList":[{"BlockName":"A","SequenceDataList":[{"PositionOnPage":"Up","LineDataList":[{}]}]}]})",
         "PositionOnPage must be Left or Right"},
        {"{", "parse"},
    };
    for (const Case& c : cases) {
        // A refusal returns no data and an error holding both the asset's path and the particular
        // fault, with sequences numbered from 0.
        auto r = SceneDialogueData::FromJsonText("Dialogue/Test", c.json);
        EXPECT_FALSE(r.data) << c.json;
        EXPECT_NE(r.error.find("dialogue Dialogue/Test refused"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.fault), std::string::npos) << r.error;
    }
    EXPECT_FALSE(SceneDialogueData::Load("Dialogue/NoSuchRoom").data);
}

TEST(DialogueRecords, BothRoomsHaveTheirStoryBlocks) {
    for (const char* room : {"Stage_1", "Stage_2"}) {
        auto r = SceneDialogueData::Load(std::string("Dialogue/") + room);
        // Asserted because the blocks are read through this pointer next; on failure the loader's
        // own error is printed.
        ASSERT_TRUE(r.data) << r.error;
        std::vector<std::string> names;
        bool highlighted = false;
        for (const auto& b : r.data->DlgBlockDataList) {
            names.push_back(b.BlockName);
            for (const auto& s : b.SequenceDataList)
                for (const auto& l : s.LineDataList) {
                    // One highlighted line anywhere in the room is enough, whereas the portrait
                    // check below applies to each line.
                    highlighted = highlighted || l.HighlightWordIndex > 0;
                    EXPECT_FALSE(DlgSingleView::PortraitKey(l).empty());
                }
        }
        EXPECT_EQ(names.front(), "Intro");
        for (const char* n : {"Blueprint", "Final", "Next Level"})
            EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << room << " " << n;
        EXPECT_TRUE(highlighted);
        auto stage = HomeDesign::StageRecords::Find(room);
        // Both the stage record and its list are optional, so they are checked before being read.
        ASSERT_TRUE(stage && stage->ActionsDataList);
        for (const auto& spot : *stage->ActionsDataList)  // one block per decoration spot
            if (spot.Info) {
                // A spot's Info is the name of its story block, so renaming one side without the
                // other fails here. Spots without Info are passed over.
                EXPECT_NE(std::find(names.begin(), names.end(), *spot.Info), names.end()) << room << " " << *spot.Info;
            }
    }
}

}  // namespace
}  // namespace Quillmoor::Testing
