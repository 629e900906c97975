/*
 * Operates the debug scene as a user would, by keys and screen taps, and reads the outcome from
 * the spot's state and its active child models. The scene must be registered before it is loaded,
 * and a frame must pass before its debug object is looked up. The second test checks that bad room
 * names fail at registration and leave an error text.
 */
#include "home_design/debug/home_stage_debug.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_fixture.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

class HomeStageDebugTest : public Testing::HomeFixture {
protected:
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HomeFixture::TearDown();
    }
    // One frame sees the key down and the next sees it up, so two calls in a row count as two
    // presses and not one long hold.
    void Key(KeyCode k) {
        host().PressKey(k);
        Step();
        host().ReleaseKey(k);
        Step();
    }
};

TEST_F(HomeStageDebugTest, KeysAndTapsPreviewChangeConfirmCancelAndResetASpot) {
    HomeStageDebugOptions options;
    options.room = "Stage_1";
    options.profile.coins = 77;
    ASSERT_TRUE(RegisterHomeStageDebugScene(engine(), options));
    scenes().LoadScene(kHomeStageDebugScene);
    Step();
    auto* debug = SceneObject::FindObjectOfType<HomeStageDebug>();
    ASSERT_NE(debug, nullptr);
    EXPECT_GE(debug->Spots().size(), 8u);
    ActionSet* sofa = debug->Selected();
    ASSERT_NE(sofa, nullptr);
    EXPECT_EQ(sofa->ActionName(), "Sofa");
    EXPECT_NE(debug->StatusText().find("coins 77"), std::string::npos);

    SceneObject& spot = sofa->sceneObject();
    Key(KeyCode::P);
    EXPECT_TRUE(spot.GetChild(0).activeSelf());
    Key(KeyCode::Digit3);
    // Models are numbered from 1 and children from 0, so digit 3 shows child 2 and hides child 0.
    EXPECT_FALSE(spot.GetChild(0).activeSelf());
    EXPECT_TRUE(spot.GetChild(2).activeSelf());
    Key(KeyCode::Return);
    EXPECT_TRUE(sofa->State().IsPurchased);
    EXPECT_EQ(sofa->State().AppliedIndex, 3);
    // This previews model 1 over the purchased model 3, so Escape has an applied look to return
    // to.
    Key(KeyCode::Digit1);
    Key(KeyCode::Escape);
    EXPECT_TRUE(spot.GetChild(2).activeSelf()) << "cancel restores the applied look";
    Key(KeyCode::R);
    EXPECT_FALSE(sofa->State().IsPurchased);
    EXPECT_FALSE(spot.GetChild(2).activeSelf());

    // A tap on another spot's shown model selects it (the armchair's previous model).
    ActionSet* single = nullptr;
    for (auto& s : debug->Spots())
        if (s->ActionName() == "SingleSofa") single = s.Get();
    ASSERT_NE(single, nullptr);
    // The tap point is projected from the model's own position, so it holds wherever the room
    // places the armchair.
    const Vector2 at = Camera::main()->WorldToScreenPoint(single->sceneObject().GetChild(0).position()).xy();
    host().Press(at);
    Step();
    host().Release();
    Step();
    EXPECT_EQ(debug->Selected(), single);
    Key(KeyCode::Tab);
    EXPECT_NE(debug->Selected(), single);
}

TEST_F(HomeStageDebugTest, AnUnknownRoomIsRefused) {
    HomeStageDebugOptions options;
    for (const char* room : {"Level_9", "../rooms/Level_1", "Level_1/../Level_2", ".."}) {
        options.room = room;
        std::string error;
        EXPECT_FALSE(RegisterHomeStageDebugScene(engine(), options, &error)) << room;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
