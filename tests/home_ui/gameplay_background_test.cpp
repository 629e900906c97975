// The gameplay background behind the board, and the coins flying to the header after a win.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "home_ui/windows/coins_animator.h"
#include "home_ui/windows/game_ui_background.h"
#include "platform/render/camera.h"
#include "platform/render/sorting_layer.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_renderer.h"
#include "support/headless_fixture.h"

namespace Quillmoor::HomeUiTests {
namespace {

using namespace Platform;
using HomeDesign::Ui_Menus::CoinsAnimator;
using HomeDesign::Ui_Menus::GameUiBackground;

// Checks the window that shows a picture behind the board, then the coins and coupons that fly
// after a win. Entering the gameplay presentation moves the window's canvas to the game camera,
// far away and sorted low, and ending it puts the authored canvas values back. For a few canvas
// passes after an entry the sorting is set again if something changed it. The coins animator is
// given its amounts by Init, starts its sequences in Open and reports completion through the
// callback. Time moves only when a test steps frames or raises a canvas pass.
class GameplayBackgroundTest : public Testing::HeadlessFixture {
protected:
    // A background window authored as the home scene has it: an overlay canvas in its own layer.
    GameUiBackground& Make(int pictures = 3) {
        SceneObject& o = MakeObject("UiBackground");
        UI::EnsureRectTransform(o).Stretch();
        auto& canvas = o.AddComponent<UI::Canvas>();
        // These canvas values differ from those the presentation sets, so the ending test can tell
        // a restored value from one left behind.
        canvas.SetPlaneDistance(42);
        canvas.SetSortingOrder(7);
        canvas.SetSortingLayerName("HomeBackgroundTest");
        canvas.SetOverrideSorting(false);
        // Read back from the canvas, as the layer is set by name but compared by id after the
        // ending.
        authoredLayer = canvas.sortingLayerID();
        UI::RectTransform& rt = UI::EnsureRectTransform(o.CreateChild("Image"));
        rt.Stretch();
        auto& image = rt.sceneObject().AddComponent<UI::Image>();
        image.raycastTarget = true;
        auto& bg = o.AddComponent<GameUiBackground>();
        bg._image = &image;
        // The entries are all the white sprite, so tests can tell that a picture was chosen but
        // not which. With no pictures the list stays empty.
        for (int i = 0; i < pictures; ++i) bg.bg.push_back(UI::UiSprite::White());
        bg.Init();
        return bg;
    }
    Camera& MakeCamera(float nearPlane, float farPlane) {
        auto& cam = MakeObject("Camera").AddComponent<Camera>();
        cam.nearClipPlane = nearPlane;
        cam.farClipPlane = farPlane;
        return cam;
    }
    // Raises the static event by hand, which gives exactly one canvas pass without running a
    // frame.
    static void CanvasPass() { UI::UiRenderer::WillRenderCanvases().Raise(); }
    int authoredLayer = 0;
};

TEST_F(GameplayBackgroundTest, PlaneDistanceSitsJustInsideTheFarPlaneOrPastANearOne) {
    struct Row {
        float nearPlane, farPlane, distance;
    };
    // The distance is the far plane less 0.5, here 1000 - 0.5 = 999.5. In the second row 10.2 -
    // 0.5 = 9.7 would lie in front of the near plane at 10, so the near plane plus 0.5 is taken,
    // 10.5.
    for (Row row : {Row{0.3f, 1000, 999.5f}, Row{10, 10.2f, 10.5f}}) {
        GameUiBackground& bg = Make();
        Camera& cam = MakeCamera(row.nearPlane, row.farPlane);
        bg.EnterMatch3GameplayPresentation(&cam);
        UI::Canvas& canvas = *bg.bgCanvas();
        EXPECT_FLOAT_EQ(canvas.planeDistance(), row.distance);
        EXPECT_EQ(canvas.renderMode(), UI::RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(canvas.worldCamera(), &cam);
        EXPECT_EQ(canvas.sortingOrder(), GameUiBackground::Match3BackgroundSortingOrder);
        EXPECT_EQ(canvas.sortingLayerName(), "Default");
        EXPECT_TRUE(canvas.overrideSorting());
        // The picture must not catch touches during play.
        EXPECT_FALSE(bg._image->raycastTarget);
        EXPECT_EQ(bg._image->color().a, 1);
        EXPECT_TRUE(bg.sceneObject().activeInHierarchy());
        EXPECT_TRUE(bg.IsMatch3CanvasSortingApplied());
    }
}

TEST_F(GameplayBackgroundTest, SortingIsReassertedForFourCanvasPasses) {
    GameUiBackground& bg = Make();
    Camera& cam = MakeCamera(0.3f, 1000);
    bg.EnterMatch3GameplayPresentation(&cam);
    for (int pass = 0; pass < 4; ++pass) {
        // Stands for other code changing the order; each of the first four passes has to put -1000
        // back.
        bg.bgCanvas()->SetSortingOrder(5);
        CanvasPass();
        EXPECT_EQ(bg.bgCanvas()->sortingOrder(), -1000) << pass;
    }
    // The fifth pass finds no refresh left, so the foreign order 5 stays.
    bg.bgCanvas()->SetSortingOrder(5);
    CanvasPass();
    EXPECT_EQ(bg.bgCanvas()->sortingOrder(), 5);
    EXPECT_EQ(bg.sortRefreshPassesRemaining(), 0);
}

TEST_F(GameplayBackgroundTest, SecondEntryKeepsThePictureAndReaimsAStaleOneStartsFresh) {
    GameUiBackground& bg = Make();
    Camera& first = MakeCamera(0.3f, 1000);
    Camera& second = MakeCamera(0.3f, 500);
    bg.EnterMatch3GameplayPresentation(&first);
    const auto picture = bg._image->sprite();
    ASSERT_NE(picture, nullptr);
    // An empty sprite serves as the mark: if the second entry chose a picture, it would not be
    // null below.
    bg._image->SetSprite(nullptr);  // a second entry must not choose again
    bg.EnterMatch3GameplayPresentation(&second);
    EXPECT_EQ(bg._image->sprite(), nullptr);
    EXPECT_EQ(bg.bgCanvas()->worldCamera(), &second);
    // Taken from the second camera, whose far plane is at 500, so the distance is worked out again
    // on re-entry.
    EXPECT_FLOAT_EQ(bg.bgCanvas()->planeDistance(), 499.5f);

    // Changed behind its back: the next entry is a fresh presentation with a picture.
    bg.bgCanvas()->SetSortingOrder(3);
    // With order 3 in place of -1000 the sorting no longer counts as applied. The window treats
    // its presentation as stale and starts over, which fills the empty sprite.
    bg.EnterMatch3GameplayPresentation(&first);
    EXPECT_NE(bg._image->sprite(), nullptr);
    EXPECT_TRUE(bg.IsMatch3CanvasSortingApplied());
}

TEST_F(GameplayBackgroundTest, EndingRestoresTheAuthoredCanvasExactly) {
    GameUiBackground& bg = Make();
    UI::Canvas& canvas = *bg.bgCanvas();
    Camera& cam = MakeCamera(0.3f, 1000);
    bg.EnterMatch3GameplayPresentation(&cam);
    bg.ForceEndMatch3PresentationAndClose();
    EXPECT_EQ(canvas.renderMode(), UI::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas.worldCamera(), nullptr);
    EXPECT_FLOAT_EQ(canvas.planeDistance(), 42);
    EXPECT_EQ(canvas.sortingOrder(), 7);
    EXPECT_EQ(canvas.sortingLayerID(), authoredLayer);
    EXPECT_FALSE(canvas.overrideSorting());
    EXPECT_TRUE(bg._image->raycastTarget);
    // The picture goes back to an alpha of one step in 255, all but invisible, while it catches
    // touches again.
    EXPECT_FLOAT_EQ(bg._image->color().a, 1.0f / 255.0f);
    EXPECT_FALSE(bg.IsMatch3PresentationActive());
    EXPECT_FALSE(bg.sceneObject().activeSelf());
    // Ending twice changes nothing.
    bg._image->SetColor({1, 1, 1, 1});
    bg.EndMatch3Presentation();
    EXPECT_EQ(bg._image->color().a, 1);
}

TEST_F(GameplayBackgroundTest, NoPicturesChooseNoneAndCaptureIsACentredSprite) {
    GameUiBackground& empty = Make(0);
    // An empty list gives null instead of an index into nothing, and the image keeps no sprite.
    EXPECT_EQ(empty.ApplyRandomBackgroundSprite(), nullptr);
    EXPECT_EQ(empty._image->sprite(), nullptr);

    GameUiBackground& bg = Make();
    Camera& cam = MakeCamera(0.3f, 1000);
    // Binding a camera is enough for a capture; no presentation is entered here.
    bg.BindGameplayCamera(&cam);
    std::shared_ptr<Sprite> view = bg.CaptureCurrentGameplayView();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->pixelsPerUnit(), 100);
    EXPECT_FLOAT_EQ(view->pivot().x, 0.5f);
    EXPECT_FLOAT_EQ(view->pivot().y, 0.5f);
    // The window keeps hold of the sprite it returned, so both share one object.
    EXPECT_EQ(bg.capturedSprite(), view);
}

class CoinsAnimatorTest : public Testing::HeadlessFixture {
protected:
    CoinsAnimator& Make() {
        SceneObject& root = MakeObject("Root");
        UI::EnsureRectTransform(root).Stretch();
        root.AddComponent<UI::Canvas>();
        CoinsAnimator& a = CoinsAnimator::Build(root);
        // Starts inactive and set up by the plain Init. The Init with amounts has to follow before
        // each Open.
        a.sceneObject().SetActive(false);
        a.Init();
        return a;
    }
};

TEST_F(CoinsAnimatorTest, CoinsAndCouponsCompleteWhenTheCouponHeaderEffectStops) {
    CoinsAnimator& a = Make();
    a.Init(120, 4, nullptr);
    EXPECT_EQ(a._coins->text(), "120");
    EXPECT_EQ(a._coupons->text(), "4");
    int done = 0;
    a.Open([&] { ++done; });
    EXPECT_TRUE(a._coinCenterPage->sceneObject().activeSelf());
    EXPECT_TRUE(a._couponCenterPage->sceneObject().activeSelf());
    // Three sequences for the coins and three for the coupons; the next test, with coins alone,
    // sees three.
    EXPECT_EQ(a.runningSequences(), 6u);
    // Stops as soon as the callback runs and gives up after 100 steps, five seconds in all, so a
    // missing completion fails the test instead of hanging it.
    for (int i = 0; i < 100 && done == 0; ++i) Step(0.05);
    EXPECT_EQ(done, 1);
    // Further frames show that the callback does not run twice.
    RunFrames(30);
    EXPECT_EQ(done, 1);
    const Vector3 coin = a._coins->sceneObject().localPosition();
    const Vector3 coupon = a._coupons->sceneObject().localPosition();
    // The two counters end mirrored, at 100 to the left and right and 50 below the origin of their
    // parents.
    EXPECT_NEAR(coin.x, -100, 0.01);
    EXPECT_NEAR(coin.y, -50, 0.01);
    EXPECT_NEAR(coupon.x, 100, 0.01);
    EXPECT_NEAR(coupon.y, -50, 0.01);
    a.Close();
    EXPECT_FALSE(a._coinCenterPage->sceneObject().activeSelf());
}

TEST_F(CoinsAnimatorTest, NothingWonCompletesAtOnceAndDisablingKillsTheSequences) {
    CoinsAnimator& a = Make();
    a.Init(0, 0, nullptr);
    int done = 0;
    a.Open([&] { ++done; });
    // With nothing to fly there is no sequence to wait for, so the callback has already run when
    // Open returns.
    EXPECT_EQ(done, 1);
    a.Init(50, 0, nullptr);
    a.Open([&] { ++done; });
    EXPECT_EQ(a.runningSequences(), 3u);
    // Deactivating the object ends its sequences at once, with no frame in between.
    a.sceneObject().SetActive(false);
    EXPECT_EQ(a.runningSequences(), 0u);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
