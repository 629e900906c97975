// A built room in 2.5D: presses hit what is drawn, nearest first, and camera moves keep sprites and
// hit areas together; one frame of the decorated first room against a committed image.

#include <cstdlib>
#include <filesystem>

#include "home_design/luxury/luxury_view.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_fixture.h"
#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/tween/shortcuts.h"
#include "support/reset_statics.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

// Two ways into a test: LoadRoom opens a registered scene file and fills both `spots` and
// `camera`, while a test that builds its own spots must set `camera` itself before it calls
// ScreenOf. The tests then press through the headless host, so a press goes the whole way from a
// screen point to a spot's OnActionSetPressed.
class RoomTest : public Testing::HomeFixture {
protected:
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        // The frame counts in the tests rest on this step: 40 frames are about 0.67 s, enough for
        // the half-second camera tweens, and 70 are about 1.17 s.
        o.step = 1.0 / 60;
        return o;
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HomeFixture::TearDown();
    }
    // Loads the room and initialises its spots as the stage does.
    void LoadRoom(const std::string& address) {
        // ASSERT macros return from the function they stand in, so a helper that uses them has to
        // return void.
        ASSERT_TRUE(StageScenes::Register(address, StageScenes::BuiltinFile(address)));
        scenes().LoadScene(address);
        Step();
        auto* vfx = SceneObject::FindObjectOfType<VfxManager>(true);
        for (auto* set : SceneObject::FindObjectsOfType<ActionSet>(true)) {
            set->Init();
            set->Init(vfx);
            // Keyed by action name, so a second set with the same name would replace the first.
            spots[set->ActionName()] = set;
        }
        camera = Camera::main();
        ASSERT_NE(camera, nullptr);
    }
    void DecorateAll() {
        int k = 0;
        for (auto* set : SceneObject::FindObjectsOfType<ActionSet>(true)) {
            ActionSetState s;
            s.IsPurchased = true;
            // `k` moves on only for sets that are not cleaners, so these cycle through variants 1,
            // 2, 3 while a cleaner takes 1. A sofa, a cleaner and a lamp in that order get 1, 1
            // and 2. The committed image therefore depends on the order in which the sets are
            // found.
            s.AppliedIndex = set->Data()->DecorType == DecorType::SceneCleaner ? 1 : (k++ % 3) + 1;
            set->SetState(s);
        }
    }
    Vector2 ScreenOf(SceneObject& o) { return camera->WorldToScreenPoint(o.position()).xy(); }
    // Press and release each get a step of their own, so the input code sees them in separate
    // frames.
    void Tap(Vector2 at) {
        host().Press(at);
        Step();
        host().Release();
        Step();
    }
    std::map<std::string, ActionSet*> spots;
    Camera* camera = nullptr;
};

TEST_F(RoomTest, APressOnADecoratedModelReachesItsSpotAndNothingElseDoes) {
    LoadRoom("Level_1");
    auto* lux = SceneObject::Find("Stage_1/Cameras/Lux_Sofa");
    ASSERT_NE(lux, nullptr);
    EXPECT_FALSE(lux->GetComponent<Camera>()->enabled()) << "the room's start-up switches viewpoint cameras off";
    EXPECT_EQ(spots.at("Sofa")->Data()->LuxCamera.Get(), lux->GetComponent<LuxCamera>());
    ActionSet* sofa = spots.at("Sofa");
    int pressed = 0;
    sofa->OnActionSetPressed.Subscribe([&](ActionSetData*, ActionSetState*) { ++pressed; });
    SceneObject& model = sofa->sceneObject().GetChild(0);  // variant 1
    // Taken once and reused for the whole test, which holds because the camera does not move here.
    const Vector2 at = ScreenOf(model);

    Tap(at);
    EXPECT_EQ(pressed, 0) << "not decorated yet";
    sofa->FinalizeChange(sofa->Data(), 1);
    RunFrames(70);  // the bounce settles
    Tap(at);
    EXPECT_EQ(pressed, 1);
    Tap({at.x + 200, at.y + 150});  // beside it: the undecorated wall
    EXPECT_EQ(pressed, 1);
    // Each block is lifted before the next one is set, so a count that stays at 1 can be put down
    // to a single cause.
    PointerOverUi::SetQuery([](Vector2) { return true; });
    Tap(at);
    EXPECT_EQ(pressed, 1) << "under a UI element";
    PointerOverUi::SetQuery(nullptr);
    Controllers::CoreHooks::InstallGameInputBlock([] { return true; });
    Tap(at);
    EXPECT_EQ(pressed, 1) << "while the purchase overlay blocks";
    Controllers::CoreHooks::InstallGameInputBlock(nullptr);
    // The closing press shows that the blocks held the count back, and not a spot that had stopped
    // answering.
    Tap(at);
    EXPECT_EQ(pressed, 2);
}

TEST_F(RoomTest, OfTwoOverlappingSpotsTheNearerWinsAndACameraMoveKeepsSpritesAndHitsTogether) {
    RoomCamera();
    // The spots are 2 units wide, so the far one spans x from -1 to 1 and the near one from -0.5
    // to 1.5. That puts x 0.25 inside both and x -0.75 inside the far one alone.
    auto& far = Spot("Far", DecorType::GameObjChanger, {1}, 0, {0, 0, 5}, {2, 2});
    auto& nearSpot = Spot("Near", DecorType::GameObjChanger, {1}, 0, {0.5f, 0, 2}, {2, 2});
    // Solid sprites, so the frame shows where each model is drawn.
    auto solid = [&](Color c) {
        Image img(20, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) img.SetPixel(x, y, c);
        // 20 pixels at 10 to the unit make a sprite of 2 by 2 units, centred by its pivot, so the
        // picture covers the same area as the spot.
        return Sprite::Create(Texture::FromImage(engine().renderer(), img), {}, {0.5f, 0.5f}, 10);
    };
    far.GetChild(0).GetComponent<SpriteRenderer>()->sprite = solid({1, 0, 0, 1});
    nearSpot.GetChild(0).GetComponent<SpriteRenderer>()->sprite = solid({0, 0, 1, 1});
    Step();
    std::vector<std::string> hits;
    for (auto* s : {&far, &nearSpot}) {
        auto& set = *s->GetComponent<ActionSet>();
        set.Init();
        set.FinalizeChange(set.Data(), 1);
        set.OnActionSetPressed.Subscribe([&hits, &set](ActionSetData*, ActionSetState*) { hits.push_back(set.ActionName()); });
    }
    RunFrames(70);
    camera = Camera::main();
    Tap(camera->WorldToScreenPoint({0.25f, 0, 0}).xy());  // inside both
    EXPECT_EQ(hits, std::vector<std::string>{"Near"});
    Tap(camera->WorldToScreenPoint({-0.75f, 0, 0}).xy());  // only the far one
    EXPECT_EQ(hits, (std::vector<std::string>{"Near", "Far"}));

    // Pan and turn the camera: the same world point stays pressable where it is now drawn.
    const Vector2 before = camera->WorldToScreenPoint({-0.75f, 0, 0}).xy();
    SceneObject& cam = camera->sceneObject();
    Tweens::Move(cam, {1, 0.5f, -10}, 0.5f);
    Tweens::Rotate(cam, Quaternion::Euler(20, 30, 15), 0.5f);  // the tilt is kept but never distorts
    RunFrames(40);
    hits.clear();
    const Vector2 moved = camera->WorldToScreenPoint({-0.75f, 0, 0}).xy();
    // Without a clear shift on screen the next press would land at the old place and prove nothing
    // about the camera move.
    EXPECT_GT(Vector2::Distance(moved, before), 50.0f) << "the picture moved";
    Tap(moved);
    EXPECT_EQ(hits, std::vector<std::string>{"Far"});
    // Screen points count y from the bottom and image rows from the top, hence the flip: y 0 reads
    // row 1279 of the 1280.
    const Color drawn = host().CaptureFrame().GetPixel(static_cast<int>(moved.x), 1280 - 1 - static_cast<int>(moved.y));
    EXPECT_EQ(drawn.R8(), 255) << "the far model is drawn where it is pressed";
    EXPECT_EQ(drawn.B8(), 0);
}

TEST_F(RoomTest, TheDecoratedFirstRoomDrawsAsCommitted) {
    LoadRoom("Level_1");
    DecorateAll();
    RunFrames(3);
    Image frame = host().CaptureFrame();
    const auto expected = Resources::AssetRoot().parent_path() / "tests/home_design/data/stage1_decorated.png";
    // Only the variable's presence counts, not its value. The frame is saved before the
    // comparison, so an updating run compares the picture with itself.
    if (std::getenv("QUILLMOOR_UPDATE_FRAMES")) frame.SavePng(expected.string());
    std::string error;
    auto want = LoadImageFile(expected.string(), 0, 0, &error);
    ASSERT_TRUE(want) << error;
    // The loop reads both images at the same coordinates, so their sizes must match first.
    ASSERT_EQ(want->width(), frame.width());
    ASSERT_EQ(want->height(), frame.height());
    int off = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Color a = frame.GetPixel(x, y), b = want->GetPixel(x, y);
            const int d = std::max({std::abs(a.R8() - b.R8()), std::abs(a.G8() - b.G8()), std::abs(a.B8() - b.B8())});
            // The largest difference among red, green and blue decides, and alpha is left out. A
            // difference of 8 still passes and 9 counts as off.
            if (d > 8) ++off;
        }
    // Fewer than one pixel in 500 may differ; a frame of 720 by 1280 would allow 1842.
    EXPECT_LT(off, frame.width() * frame.height() / 500) << off << " pixels differ";
}

}  // namespace
