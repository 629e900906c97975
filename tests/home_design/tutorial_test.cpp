// The home tutorial's order rules over saved progress and the home screen's calls, its pointers'
// events, and the dialogue frame and hand animations under a fixed step.

#include <gtest/gtest.h>

#include "home_design/home_trace.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_fixture.h"

namespace Quillmoor::Testing {
namespace {

using namespace HomeDesign::Tutorial;
using Platform::Vector2;

// Fixture with two logs: `events` holds the analytics strings, `calls` the segment's start and
// pass signals. The tests compare whole vectors, so a wrong order, a repeat or an extra entry
// fails as surely as a missing one.
class TutorialTest : public HomeFixture {
protected:
    // With a 0.01 s step, a count of Step() calls reads as time: 10 calls are 0.1 s and 75 are
    // 0.75 s. The animation test relies on this.
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        o.step = 0.01;
        return o;
    }
    void SetUp() override {
        HomeFixture::SetUp();
        HomeDesign::Analytics::SetSink([this](const std::string& e) { events.push_back(e); });
    }

    // A segment with steps 0..14; `unstartable` are not startable, `missing` have no object,
    // `bare` have no pointer.
    TutorialSegment& Segment(std::vector<int> unstartable = {}, std::vector<int> missing = {}, std::vector<int> bare = {}) {
        auto& seg = MakeObject("Segment").AddComponent<TutorialSegment>();
        for (int n = 0; n <= 14; ++n) {
            // A missing number gets no entry in _tutorialSteps, so from there on a step's index no
            // longer equals its number.
            if (std::count(missing.begin(), missing.end(), n)) continue;
            auto& o = MakeObject("Step" + std::to_string(n));
            if (!std::count(bare.begin(), bare.end(), n)) {
                auto& arrow = o.AddComponent<AnimatedArrow>();
                arrow._ArrowObject.push_back(&MakeObject("Arrow" + std::to_string(n)));
                // The arrow starts hidden, so seeing it active later proves that ShowStep turned
                // it on.
                arrow._ArrowObject.back()->SetActive(false);
            }
            auto& step = o.AddComponent<TutorialStep>();
            step.Step = n;
            step.Startable = !std::count(unstartable.begin(), unstartable.end(), n);
            seg._tutorialSteps.push_back(&step);
        }
        // Both signals write to one vector, so the order of starts against passes is checked too.
        seg.StepStarted.Subscribe([this](int s) { calls.push_back("start " + std::to_string(s)); });
        seg.StepPassed.Subscribe([this](int s) { calls.push_back("pass " + std::to_string(s)); });
        return seg;
    }

    std::vector<std::string> events, calls;
};

TEST_F(TutorialTest, TheOrderRulesOverSavedProgressAndCalls) {
    struct Row {
        const char* name;
        int started, finished;
        std::vector<int> unstartable, missing;
        std::vector<std::pair<char, int>> calls;  // 'i' Init, 's' show, 'h' hide
        std::vector<std::string> expected;
        int endStarted, endFinished;
    };
    // Two traces. Saved 3/2 with steps 3 and 2 not startable: Init goes down to 1, starts it and
    // sets the last finished step to 0. Saved 5/4: hiding 5 passes it and showing 6 starts it,
    // while hiding 13 and showing 14 change nothing because they are out of order.
    const std::vector<Row> rows = {
        {"resume below two unstartable steps", 3, 2, {3, 2}, {}, {{'i', 0}}, {"start 1"}, 1, 0},
        {"a passed step shows nothing", 5, 5, {}, {}, {{'i', 0}}, {}, 5, 5},
        {"play button at step 5", 5, 4, {}, {}, {{'h', 5}, {'s', 6}, {'h', 13}, {'s', 14}}, {"pass 5", "start 6"}, 6, 5},
        {"win window at step 14", 14, 13, {}, {}, {{'h', 6}, {'h', 14}, {'s', 7}}, {"pass 14"}, 14, 14},
        {"a second pass is ignored", 2, 1, {}, {}, {{'h', 2}, {'h', 2}, {'h', 3}}, {"pass 2"}, 2, 2},
        {"a new profile cannot start step 1", -1, -1, {}, {}, {{'i', 0}, {'s', 1}}, {}, -1, -1},
        {"the first stage resumes at step 0", 0, -1, {}, {}, {{'i', 0}, {'s', 1}}, {"start 0", "start 1"}, 1, -1},
        {"no startable step 0: the dialogue starts 1", 0, -1, {0}, {}, {{'i', 0}, {'s', 1}}, {"start 1"}, 1, -1},
        {"numbers without a step go on down to 1", 4, 3, {}, {3, 4}, {{'i', 0}}, {"start 2"}, 2, 1},
        {"a missing step still advances", 8, 7, {}, {8, 9}, {{'h', 8}, {'s', 9}}, {"pass 8", "start 9"}, 9, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The log belongs to the fixture, so without this the rows would add up.
        calls.clear();
        TutorialSegment& seg = Segment(r.unstartable, r.missing);
        // Progress goes in before Init, which picks the step to resume from it.
        seg.SetStep(r.started, r.finished);
        for (auto [kind, step] : r.calls) {
            if (kind == 'i') seg.Init();
            if (kind == 's') seg.ShowStep(step, false);
            if (kind == 'h') seg.HideStep(step);
        }
        EXPECT_EQ(calls, r.expected);
        EXPECT_EQ(seg.lastStartedStep(), r.endStarted);
        EXPECT_EQ(seg.lastFinishedStep(), r.endFinished);
        Platform::Destroy(seg.sceneObject());
    }
}

TEST_F(TutorialTest, PointersShowAndReportTheirStepButABareStepShowsNothing) {
    TutorialSegment& seg = Segment({}, {}, {7});
    std::vector<std::string> states;
    seg.TutorialStateChanged.Subscribe(
        [&](bool active, int step) { states.push_back((active ? "on " : "off ") + std::to_string(step)); });
    seg.SetStep(5, 4);
    // No step is missing from this segment, so index 5 holds step 5.
    auto* arrow = seg._tutorialSteps[5]->behaviour();
    ASSERT_NE(arrow, nullptr);
    auto* arrowObject = static_cast<AnimatedArrow*>(arrow)->_ArrowObject[0].Get();
    seg.ShowStep(5, false);
    EXPECT_TRUE(arrowObject->activeSelf());
    seg.HideStep(5);
    EXPECT_FALSE(arrowObject->activeSelf());
    // With step 6 finished, 7 is the next one in order.
    seg.SetStep(6, 6);
    seg.ShowStep(7, false);  // no pointer: nothing shown, no start event
    seg.HideStep(7);         // its pass still reports
    // Step 7 has a Finish here but no Start, while the two signal logs below show it both starting
    // and ending. Of these reports only the analytics start depends on a pointer.
    EXPECT_EQ(events, (std::vector<std::string>{"Tutorial:Home:Start:5", "Tutorial:Home:Finish:5", "Tutorial:Home:Finish:7"}));
    EXPECT_EQ(states, (std::vector<std::string>{"on 5", "off 5", "on 7", "off 7"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"start 5", "pass 5", "start 7", "pass 7"}));
}

TEST_F(TutorialTest, TheDialogueFramePopsAndTheHandLoops) {
    auto& o = MakeObject("Step3");
    auto& circle = o.AddComponent<CirculateAroundObject>();
    circle._inverseMask = &MakeObject("Mask");
    auto& step = o.AddComponent<TutorialStep>();
    step.Step = 3;
    auto& frame = Platform::UI::EnsureRectTransform(MakeObject("Frame"));
    step._dialogueFrame = &frame;
    auto scale = [&] { return frame.sceneObject().localScale().x; };
    step.ShowStep();
    EXPECT_TRUE(circle._inverseMask->activeSelf());
    // The scale drops to 0 in the ShowStep call itself, before a frame has run.
    EXPECT_FLOAT_EQ(scale(), 0);
    for (int i = 0; i < 10; ++i) Step();  // the 0.1 s delay
    EXPECT_NEAR(scale(), 0, 1e-4);
    for (int i = 0; i < 15; ++i) Step();
    EXPECT_GT(scale(), 1.3f);  // out-back overshoots on the way
    // At 0.3 s after the delay the overshoot is over and the frame rests at its final 1.3.
    for (int i = 0; i < 15; ++i) Step();
    EXPECT_NEAR(scale(), 1.3f, 1e-4);
    step.HideStep();
    EXPECT_FALSE(circle._inverseMask->activeSelf());
    // Hiding first snaps the scale to 1 instead of shrinking from 1.3, then reaches 0 within three
    // steps, 0.03 s.
    EXPECT_FLOAT_EQ(scale(), 1);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_NEAR(scale(), 0, 1e-4);

    auto& handObject = MakeObject("Hand");
    auto& hand = handObject.AddComponent<AnimatedHand>();
    auto& handImage = Platform::UI::EnsureRectTransform(MakeObject("HandImage"));
    hand._handImage = &handImage;
    hand._startPos = {0, 0};
    hand._endPos = {100, 0};
    hand._blocks = &MakeObject("Blocks");
    hand._blocks->SetActive(false);
    hand.Show();
    EXPECT_TRUE(hand._blocks->activeSelf());
    for (int i = 0; i < 75; ++i) Step();  // half way: in-out sine is at its middle
    // 75 steps are 0.75 s, half of a 1.5 s pass from x = 0 to x = 100.
    EXPECT_NEAR(handImage.anchoredPosition().x, 50, 0.5);
    for (int i = 0; i < 85; ++i) Step();  // 0.1 s into the second loop: back near the start
    // 160 steps are 1.6 s. In-out sine gives x of about 1.1 at 0.1 s into a pass, so the hand has
    // jumped back to its start; swinging back and forth would leave it near 99.
    EXPECT_GT(handImage.anchoredPosition().x, 0);
    EXPECT_LT(handImage.anchoredPosition().x, 5);
    hand.Hide();
    EXPECT_FALSE(handImage.sceneObject().activeSelf());
    EXPECT_FALSE(hand._blocks->activeSelf());
    // Hide has to end the looping tween as well, or it would go on moving the hidden image.
    EXPECT_FALSE(hand.handTween().IsActive());
}

}  // namespace
}  // namespace Quillmoor::Testing
