// Stage 1's home tutorial as its scene file builds it: fourteen steps in order, the resume points,
// and pointers that resolve and show at their steps.

#include <set>

#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_fixture.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

class Stage1TutorialTest : public Testing::HomeFixture {
protected:
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HomeFixture::TearDown();
    }
    Tutorial::TutorialSegment& Load() {
        EXPECT_TRUE(StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1")));
        scenes().LoadScene("Level_1");
        Step();
        auto problems = StageScenes::LastProblems("Level_1");
        EXPECT_TRUE(problems.empty()) << problems.front();
        auto* segment = SceneObject::FindObjectOfType<Tutorial::TutorialSegment>(true);
        EXPECT_NE(segment, nullptr);
        return *segment;
    }
};

TEST_F(Stage1TutorialTest, FourteenStepsWithResumePointsAndPointers) {
    Tutorial::TutorialSegment& segment = Load();
    ASSERT_EQ(segment._tutorialSteps.size(), 14u);
    std::set<int> startable;
    for (int i = 0; i < 14; ++i) {
        Tutorial::TutorialStep* step = segment._tutorialSteps[i].Get();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->Step, i + 1);
        EXPECT_NE(step->behaviour(), nullptr) << "step " << step->Step << " has a pointer";
        if (step->Startable) startable.insert(step->Step);
    }
    EXPECT_EQ(startable, (std::set<int>{1, 5, 7, 11, 13}));

    // The first step points at "Sofa" with its Persian frame; passing it hides the arrow.
    SceneObject* arrow = SceneObject::Find("Stage_1/Tutorial/Canvas/ArrowSofa");
    SceneObject* hidden = SceneObject::FindObjectOfType<Tutorial::TutorialSegment>(true)->sceneObject().FindChild(
        "Canvas/ArrowSofa");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(arrow, nullptr) << "pointers wait hidden";
    segment.SetStep(0, 0);  // a new stage
    segment.ShowStep(1, false);
    EXPECT_TRUE(hidden->activeInHierarchy());
    auto* first = segment._tutorialSteps[0].Get();
    ASSERT_NE(first->_dialogueFrame.Get(), nullptr);
    auto* text = first->_dialogueFrame->sceneObject().FindChild("Text")->GetComponent<UI::TextLabel>();
    EXPECT_FALSE(text->text().empty());
    ASSERT_EQ(first->_highlightObjects.size(), 1u);
    EXPECT_EQ(first->_highlightObjects[0]->name(), "Sofa");
    segment.HideStep(1);
    EXPECT_FALSE(hidden->activeInHierarchy());

    // A restart at step 3 resumes at step 1; at step 6, at the play step 5.
    EXPECT_EQ(segment.FindLastStartableStep(3), 1);
    EXPECT_EQ(segment.FindLastStartableStep(6), 5);
    EXPECT_EQ(segment.FindLastStartableStep(14), 13);
}

}  // namespace
