/*
 * Checks camera fitting, camera bounds, tapping on objects and a random enum helper, using
 * headless hosts with chosen pixel sizes. In the tap tests a pointer event from the host has to
 * pass the UI query and the game input block before rays are cast into the scene, and the object
 * that is hit raises its events. The fixture's camera maps pixels to world units by simple
 * numbers, so hits and misses can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "core/app/camera_scaler.h"
#include "core/ui/clickable_object.h"
#include "core/startup/core_hooks.h"
#include "core/ui/utils.h"
#include "platform/app/headless_host.h"
#include "platform/physics/colliders.h"
#include "platform/physics/pointer_over_ui.h"
#include "platform/scene/scene_object.h"
#include "support/reset_statics.h"

using namespace Quillmoor::Platform;
using Quillmoor::Cameras::CameraBounds;
using Quillmoor::Cameras::CameraScaler;
using namespace Quillmoor::Utilities;

namespace {

TEST(CameraFitting, DesignAreaStaysOnScreenAndRefitsOnlyOnSizeChange) {
    struct Case {
        int w, h;
        float size;
    };
    // The orthographic size is half the visible height. These results fit a 19.2 × 10.8 area: in
    // portrait the width decides, 9.6 × 2340 / 1080 = 20.8, and in 16:9 both sides fit at 5.4.
    // Halving the resolution changes nothing, as only the aspect ratio counts.
    for (Case c : {Case{1080, 2340, 20.8f}, Case{1920, 1080, 5.4f}, Case{960, 540, 5.4f}}) {
        HeadlessHost host({c.w, c.h});
        auto& obj = SceneObject::Create("Main Camera");
        auto& cam = obj.AddComponent<Camera>();
        // Starts as a perspective camera, so the check below shows that the scaler switches the
        // projection.
        cam.orthographic = false;
        obj.AddComponent<CameraScaler>();
        host.Step();
        EXPECT_TRUE(cam.orthographic);
        EXPECT_NEAR(cam.orthographicSize, c.size, 1e-3) << c.w << "x" << c.h;
    }

    HeadlessHost host({1080, 2340});
    auto& obj = SceneObject::Create("Main Camera");
    auto& cam = obj.AddComponent<Camera>();
    obj.AddComponent<CameraScaler>();
    host.Step();
    cam.orthographicSize = 1;  // only a new screen size makes it fit again
    host.RunFrames(3);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 1);
    host.Resize(2340, 1080);
    host.Step();
    // Fitting the width alone would give 9.6 × 1080 / 2340, about 4.43, and cut off the height, so
    // the height's 5.4 wins.
    EXPECT_NEAR(cam.orthographicSize, 5.4f, 1e-3);
}

TEST(CameraFitting, BoundsFollowTheCamera) {
    HeadlessHost host({1920, 1080});
    auto& obj = SceneObject::Create("Cam");
    auto& cam = obj.AddComponent<Camera>();
    cam.orthographicSize = 5;
    auto& bounds = obj.AddComponent<CameraBounds>();
    host.Step();
    EXPECT_NEAR(bounds.WorldBounds().extents.y, 5, 1e-4);
    // Half the width is half the height times the aspect ratio: 5 × 1920 / 1080, about 8.89.
    EXPECT_NEAR(bounds.WorldBounds().extents.x, 5 * 1920.0f / 1080, 1e-3);
    obj.SetPosition({3, 4, -10});
    host.Step();
    EXPECT_FLOAT_EQ(bounds.WorldBounds().center.x, 3);
    EXPECT_FLOAT_EQ(bounds.WorldBounds().center.y, 4);
}

class ClickableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        host_ = std::make_unique<HeadlessHost>(HeadlessOptions{100, 100});
        auto& camObj = SceneObject::Create("Main Camera");
        camObj.SetTag("MainCamera");
        camObj.SetPosition({0, 0, -10});
        auto& cam = camObj.AddComponent<Camera>();
        cam.orthographicSize = 5;  // 10 × 10 world units over 100 × 100 pixels
    }
    void TearDown() override {
        // The UI query and the input block are installed globally, so one left behind would
        // swallow the taps of later tests.
        PointerOverUi::SetQuery(nullptr);
        Quillmoor::HomeDesign::Controllers::CoreHooks::ResetForTests();
        host_.reset();
        ClickableObjectSystem::ResetForTests();
    }
    // A 2 × 2 world-unit piece centred at (x, y).
    ClickableObject& Piece(float x, float y, std::vector<std::string> masks = {}) {
        auto& o = SceneObject::Create("Piece");
        o.SetPosition({x, y, 0});
        o.AddComponent<BoxCollider2D>().size = {2, 2};
        auto& c = o.AddComponent<ClickableObject>(false, std::move(masks));
        c.Pressed.Subscribe([this] { log_ += "P"; });
        c.Released.Subscribe([this] { log_ += "R"; });
        c.Clicked.Subscribe([this] { log_ += "C"; });
        return c;
    }
    // Press, move and release each get their own frame, so the system sees them as three separate
    // pointer states.
    void PressRelease(Vector2 down, Vector2 up) {
        host_->Press(down);
        host_->Step();
        host_->Move(up);
        host_->Step();
        host_->Release();
        host_->Step();
    }
    std::unique_ptr<HeadlessHost> host_;
    // One letter per event, shared by all pieces, so a single comparison checks which events
    // fired, how often and in what order.
    std::string log_;
};

TEST_F(ClickableTest, PressAndReleaseOnOrOffTheObject) {
    Piece(0, 0);
    PressRelease({50, 50}, {50, 50});
    EXPECT_EQ(log_, "PRC");
    log_.clear();
    // Pixel 95 maps to 95 / 10 - 5 = 4.5 world units, well outside the piece, which ends at 1. The
    // release is still reported, but no click.
    PressRelease({50, 50}, {95, 95});  // released elsewhere
    EXPECT_EQ(log_, "PR");
}

TEST_F(ClickableTest, UiAboveAndPurchaseOverlayBlockTaps) {
    Piece(0, 0);
    PointerOverUi::SetQuery([](Vector2) { return true; });
    PressRelease({50, 50}, {50, 50});
    EXPECT_EQ(log_, "");
    // Removed again so that the second tap is stopped by the input block alone.
    PointerOverUi::SetQuery(nullptr);
    Quillmoor::HomeDesign::Controllers::CoreHooks::InstallGameInputBlock([] { return true; });
    PressRelease({50, 50}, {50, 50});
    EXPECT_EQ(log_, "");
}

TEST_F(ClickableTest, EachMaskCastsItsOwnRay) {
    Piece(0, 0);
    auto& water = Piece(0, 0, {"Water"});
    water.sceneObject().SetLayer(LayerMask::NameToLayer("Water"));
    water.sceneObject().SetPosition({0, 0, -1});  // nearer the camera than the first piece
    // One mask is the unfiltered one of the first piece, the other is Water.
    ASSERT_EQ(ClickableObjectSystem::Instance()->handler2D().masks().size(), 2u);
    host_->Press({50, 50});
    host_->Step();
    // The unfiltered ray and the water ray both hit the water piece: it is pressed twice.
    EXPECT_EQ(log_, "PP");
    EXPECT_TRUE(water.IsDown());
}

TEST_F(ClickableTest, DestroyedObjectsUnregister) {
    auto& c = Piece(0, 0, {"Water"});
    auto& handler = ClickableObjectSystem::Instance()->handler2D();
    EXPECT_EQ(handler.clickableObjects().size(), 1u);
    // Unregistering is checked a frame after Destroy. The mask must go along with its last user,
    // or its ray would still be cast.
    Destroy(c.sceneObject());
    host_->Step();
    EXPECT_TRUE(handler.clickableObjects().empty());
    EXPECT_TRUE(handler.masks().empty());
}

TEST(ClickableUtils, RandomEnumKeepsToItsRange) {
    SeededRandom r(3);
    enum class E { A, B, C };
    // An empty list gives the first enumerator, and a list of one can only give its entry.
    EXPECT_EQ(Utils::GetRandomEnum<E>({}, -1, r), E::A);
    EXPECT_EQ(Utils::GetRandomEnum<E>({E::B}, -1, r), E::B);
    // With 1 as the second argument, A at index 0 must never be drawn. The fixed seed repeats the
    // same twenty draws on each run.
    for (int i = 0; i < 20; ++i) EXPECT_NE(Utils::GetRandomEnum<E>({E::A, E::B, E::C}, 1, r), E::A);
}

}  // namespace
