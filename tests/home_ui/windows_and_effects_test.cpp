// The blueprint window, the ad-receiver base, the screen transitions and the small effects.

#include <cmath>

#include "core/ui/particle_wrapper.h"
#include "home_ui/effects/camera_blur_capture.h"
#include "home_ui/effects/small_effects.h"
#include "home_ui/effects/ui_transitions.h"
#include "home_ui/hub_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/physics/colliders.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::HomeUiTests {
namespace {

using Platform::Vector2;
using Platform::Vector3;

class WindowsTest : public HubFixture {
protected:
    // A canvas root of the given size with a drawn blueprint window under it.
    BlueprintController& Blueprint(Vector2 screen) {
        SceneObject& root = MakeObject("Canvas");
        auto& rt = Platform::UI::EnsureRectTransform(root);
        root.AddComponent<Platform::UI::Canvas>();
        rt.SetSizeDelta(screen);
        GameUiManager::BuildPrototype(root.CreateChild("Hub"));
        // The result is dereferenced without a check, so the prototype hub has to contain a
        // blueprint window.
        auto& blueprint = *root.GetComponentInChildren<BlueprintController>(true);
        blueprint.Init();
        return blueprint;
    }
    // The sprite carries nothing but its rectangle, since the picture's proportions are what the
    // window's layout is tested on.
    static std::shared_ptr<Platform::UI::UiSprite> SpriteOf(int w, int h) {
        auto s = std::make_shared<Platform::UI::UiSprite>();
        s->rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
        return s;
    }
};

// With a roll time of 1 s and a stay time of 2 s, closing is due at 1.0 s and closed at 4.0 s,
// which is twice the roll time plus the stay time.
TEST_F(WindowsTest, BlueprintClosingAtRollTimeAndClosedAfterTheWholeShow) {
    BlueprintController& blueprint = Blueprint({720, 1280});
    blueprint._rollTime = 1;
    blueprint._stayTime = 2;
    blueprint.SetImage(SpriteOf(360, 640));
    double closing = -1, closed = -1, t = 0;
    bool activeAtClosed = true;
    int closedEvents = 0;
    // The connections are declared after the variables their callbacks write to. Locals go in
    // reverse order, so the subscriptions end before those variables do.
    Platform::ScopedConnection a = blueprint.BluePrintClosing.Subscribe([&] { closing = t; });
    Platform::ScopedConnection b = blueprint.BluePrintClosed.Subscribe([&] {
        closed = t;
        activeAtClosed = blueprint.sceneObject().activeSelf();
    });
    Platform::ScopedConnection c = blueprint.Closed.Subscribe([&](auto&) { ++closedEvents; });
    blueprint.Open();
    // Time is advanced before the step, so a callback raised inside the step reads the time at
    // that step's end. Sixty steps make 6 s, leaving 2 s after the expected end in which a second
    // closed event would be noticed.
    for (int i = 0; i < 60; ++i) {
        t += 0.1;
        Step();
    }
    EXPECT_NEAR(closing, 1.0, 0.05);
    EXPECT_NEAR(closed, 4.0, 0.05);
    // The flag was read inside the callback. The window is still active there and inactive by the
    // end, which fixes the order: BluePrintClosed first, deactivation after it.
    EXPECT_TRUE(activeAtClosed) << "raised before the window's closed handling";
    EXPECT_EQ(closedEvents, 1);
    EXPECT_FALSE(blueprint.sceneObject().activeSelf());
}

// The picture keeps its proportions and covers the screen. A 1280 x 1280 picture takes the full
// height and becomes 1280 wide, 560 more than the screen. A 360 x 1280 picture takes the full
// width, a factor of 2, and becomes 2560 high.
TEST_F(WindowsTest, BlueprintCoversTheScreenOverflowingOneWay) {
    struct Row {
        int w, h;
        Vector2 mask;
    };
    // Screen 720 x 1280 (ratio 0.5625): a wider picture is fitted by height, a narrower by width.
    for (Row row : {Row{1280, 1280, {1280, 1280}}, Row{360, 1280, {720, 2560}}}) {
        // A new canvas and window for each row, so that sizes and positions set for the first
        // picture cannot carry over to the second.
        BlueprintController& blueprint = Blueprint({720, 1280});
        blueprint.SetImage(SpriteOf(row.w, row.h));
        EXPECT_EQ(blueprint._mask->sizeDelta(), row.mask) << row.w << "x" << row.h;
        auto* picture = blueprint._bluPrintImage->GetComponent<Platform::UI::RectTransform>();
        EXPECT_EQ(picture->sizeDelta(), row.mask);
        // Mask and picture are shifted by the same amount in opposite directions, -1280 and 1280
        // for the first row. Changing one offset without the other breaks the pair. The roll is as
        // high as the mask and sits at half its shift, at -640.
        EXPECT_FLOAT_EQ(blueprint._mask->anchoredPosition().x, -row.mask.x);
        EXPECT_FLOAT_EQ(picture->anchoredPosition().x, row.mask.x);
        auto* roll = blueprint._fakeRoll->GetComponent<Platform::UI::RectTransform>();
        EXPECT_FLOAT_EQ(roll->sizeDelta().y, row.mask.y);
        EXPECT_FLOAT_EQ(roll->anchoredPosition().x, -row.mask.x / 2);
    }
}

TEST_F(WindowsTest, VideoButtonRaisesSeeAdsOnceWithItsWindow) {
    GameUiManager& hub = MakeHub();
    // The windows are of different types, so the list names its element type; a bare braced list
    // could not deduce the common base pointer.
    for (Economy::AdReceiverWindow* w : std::initializer_list<Economy::AdReceiverWindow*>{
             hub.SceneUiController.Get(), hub.ShopMenu.Get(), hub.Match3StartMenu.Get(),
             hub.Match3OutOfMoves.Get(), hub.Match3Win.Get()}) {
        std::vector<Economy::AdReceiverWindow*> seen;
        Platform::ScopedConnection c =
            w->SeeAdsBtnClicked.Subscribe([&](Economy::AdReceiverWindow& from) { seen.push_back(&from); });
        w->InvokeAdsBtnClick();
        // Comparing with a one-element list checks two things at once: the event came once, and it
        // passed the window whose button was clicked.
        EXPECT_EQ(seen, std::vector<Economy::AdReceiverWindow*>{w});
    }
}

// ---- transitions ----

class TransitionsTest : public HubFixture {
protected:
    // The rect transform goes on first, so the component is never added to an object that lacks
    // one.
    template <typename T>
    T& On(SceneObject& o) {
        Platform::UI::EnsureRectTransform(o);
        return o.AddComponent<T>();
    }
    // Seconds until the transition reports, stepping 0.1 s (-1 when it never does).
    double TimeToComplete(Core::Modules::GUI::UiTransition& t) {
        double at = -1, now = 0;
        t.Apply([&] { at = now; });
        for (int i = 0; i < 40 && at < 0; ++i) {
            now += 0.1;
            Step();
        }
        return at;
    }
};

// One component is played three times in a row: close, open, then close without a backdrop. The
// durations are 1.0, 1.0 and 0.8 s, so the backdrop adds 0.2 s to the closing.
TEST_F(TransitionsTest, TelevisionTakesOneSecondEachWayWithOrWithoutBackdrop) {
    SceneObject& o = MakeObject("Tv");
    auto& tv = On<TvTransition>(o);
    SceneObject& bgObject = MakeObject("Bg");
    auto& bg = On<Platform::UI::Image>(bgObject);
    tv._darkBg = &bg;
    tv._transitionAction = TransitionAction::_close;
    EXPECT_NEAR(TimeToComplete(tv), 1.0, 0.05);
    // Closing ends with no width and 2 % of the height, and with the backdrop fully transparent.
    // Opening then starts from this state and has to bring the width back to 1 and the backdrop to
    // 0.7.
    EXPECT_FLOAT_EQ(o.localScale().x, 0);
    EXPECT_NEAR(o.localScale().y, 0.02f, 1e-4);
    EXPECT_FLOAT_EQ(bg.alpha(), 0);
    tv._transitionAction = TransitionAction::_open;
    EXPECT_NEAR(TimeToComplete(tv), 1.0, 0.05);
    EXPECT_FLOAT_EQ(o.localScale().x, 1);
    EXPECT_FLOAT_EQ(bg.alpha(), 0.7f);

    // The backdrop is optional: with a null pointer the transition must still run and report.
    tv._darkBg = nullptr;
    tv._transitionAction = TransitionAction::_close;
    EXPECT_NEAR(TimeToComplete(tv), 0.8, 0.05);
}

// A second Apply during a running slide replaces the first. The new slide starts at the current
// position, and the callback of the replaced one is never called.
TEST_F(TransitionsTest, SlideAppliedDuringASlideRestartsFromWhereItStands) {
    SceneObject& o = MakeObject("Slide");
    auto& slide = On<SlideTransition>(o);
    auto* rt = o.GetComponent<Platform::UI::RectTransform>();
    slide._endPos = {100, 0};
    int firstDone = 0, secondDone = 0;
    slide.Apply([&] { ++firstDone; });
    Step();
    Step();
    const float stoodAt = rt->anchoredPosition().x;
    // Both bounds are strict: the slide has to be under way, neither unstarted nor finished, or
    // the restart below would prove nothing. ASSERT stops the test in that case.
    ASSERT_GT(stoodAt, 0);
    ASSERT_LT(stoodAt, 100);
    // The new target lies on the other side of the start, so the direction of the next movement
    // tells which slide is running.
    slide._endPos = {-100, 0};
    slide.Apply([&] { ++secondDone; });
    // Apply itself must not move the object; a slide that began again from its first start
    // position would jump here.
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, stoodAt);
    Step();
    EXPECT_LT(rt->anchoredPosition().x, stoodAt);
    // With the step above this makes six steps for the second slide, enough to reach its target.
    RunFrames(5);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, -100);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}

// The first fade takes its delay plus the tween, 0.2 + 0.4 = 0.6 s. The second sets no delay and
// takes 0.4 s.
TEST_F(TransitionsTest, FadesReportWhenTheirTweensEnd) {
    SceneObject& o = MakeObject("Fade");
    Platform::UI::EnsureRectTransform(o);
    auto& image = o.AddComponent<Platform::UI::Image>();
    SceneObject& child = o.CreateChild("Text");
    auto& text = On<Platform::UI::TextLabel>(child);
    auto& fade = o.AddComponent<FadeTransition>();
    fade._direction = TransitionDirection::_out;
    fade._delay = 0.2f;
    EXPECT_NEAR(TimeToComplete(fade), 0.6, 0.05);
    EXPECT_FLOAT_EQ(image.alpha(), 0);
    // The label sits on a child object, so the fade has to reach the graphics below its own object
    // too.
    EXPECT_FLOAT_EQ(text.alpha(), 0);

    // The second fade works on the same image, which the first one left at alpha 0, so the final
    // alpha of 1 comes from this transition.
    auto& raw = o.AddComponent<RawImageFadeTransition>();
    raw._direction = TransitionDirection::_in;
    EXPECT_NEAR(TimeToComplete(raw), 0.4, 0.05);
    EXPECT_FLOAT_EQ(image.alpha(), 1);
}

TEST_F(TransitionsTest, WidgetReachesItsClosedHandlingThroughAFade) {
    SceneObject& o = MakeObject("Widget");
    Platform::UI::EnsureRectTransform(o);
    o.AddComponent<Platform::UI::Image>();
    auto& widget = o.AddComponent<Core::Modules::GUI::Window>();
    auto& fade = o.AddComponent<FadeTransition>();
    fade._direction = TransitionDirection::_out;
    widget.Init();
    widget.closeUiTransition = &fade;
    // Close does not finish by itself here: the fade has to report its end before the window is
    // deactivated. Six steps are 0.6 s, more than the 0.4 s the fade needs.
    widget.Close();
    RunFrames(6);
    EXPECT_FALSE(o.activeSelf());
}

// ---- effects ----

TEST_F(TransitionsTest, CleaningPuffPerBoxColliderEachGoneWhenItEnds) {
    SceneObject& holder = MakeObject("Pool");
    SceneObject& effect = holder.CreateChild("Clean");
    auto& ps = effect.AddComponent<Platform::ParticleSystem>();
    // A short effect that does not loop comes to an end by itself, which is what lets the copies
    // disappear during the ten steps below.
    ps.duration = 0.3f;
    ps.loop = false;
    effect.AddComponent<Utilities::ParticleWrapper>();
    auto& clean = effect.AddComponent<CleanVfxParticle>();

    // Three colliders in all, one on the object and two on its child, so the search has to include
    // children and take several colliders from one object.
    SceneObject& target = MakeObject("Sofa");
    target.SetPosition({10, 0, 0});
    target.AddComponent<Platform::BoxCollider>().center = {1, 0, 0};
    SceneObject& leg = target.CreateChild("Leg");
    leg.AddComponent<Platform::BoxCollider>();
    leg.AddComponent<Platform::BoxCollider>().center = {0, 1, 0};

    clean.PlayParticle(&target);
    ASSERT_EQ(clean._cloneParticles.size(), 3u);
    // The three copies are placed beside the original under the same parent, which makes four
    // children.
    EXPECT_EQ(holder.childCount(), 4u);
    // The object stands at x = 10 and its collider's centre is 1 further, which gives x = 11. The
    // height of 2 is not in the collider, so the effect adds it.
    EXPECT_EQ(clean._cloneParticles[0]->position(), (Vector3{11, 2, 0}));
    RunFrames(10);
    // The list holds handles that can outlive their objects, so they are asked whether they are
    // alive and not dereferenced. One child left means the original effect survived its copies.
    for (auto& copy : clean._cloneParticles) EXPECT_FALSE(copy.IsAlive());
    EXPECT_EQ(holder.childCount(), 1u);

    SceneObject& bare = MakeObject("Bare");
    clean.PlayParticle(&bare);
    // A target without colliders makes no copies, and the list must not keep entries of the
    // previous target.
    EXPECT_TRUE(clean._cloneParticles.empty());
}

TEST_F(TransitionsTest, RollCornerTurnsOnlyBetweenZeroAndNinetyDegrees) {
    SceneObject& root = MakeObject("Corner");
    Platform::UI::EnsureRectTransform(root);
    // The return type is spelled out because a lambda returning by plain deduction would copy the
    // image instead of referring to it.
    auto make = [&](const char* name) -> Platform::UI::Image& {
        SceneObject& o = root.CreateChild(name);
        return On<Platform::UI::Image>(o);
    };
    auto& corner = root.AddComponent<RollEffectCorner>();
    corner._front = &make("Front");
    corner._back = &make("Back");
    SceneObject& maskObject = root.CreateChild("Mask");
    corner._mask = &Platform::UI::EnsureRectTransform(maskObject);
    SceneObject& gradObject = root.CreateChild("Grad");
    corner._gradOutter = &Platform::UI::EnsureRectTransform(gradObject);
    SceneObject& back = corner._back->sceneObject();

    struct Row {
        Vector3 at;
        bool turns;
        float angle;
    };
    // Seen from the origin, (1, 1) lies at 45 degrees and turns. The others lie at 135, -45, 0 and
    // 90 degrees and do not, so both ends of the range are excluded.
    for (Row row : {Row{{1, 1, 0}, true, -90}, Row{{-1, 1, 0}, false, 0}, Row{{1, -1, 0}, false, 0},
                    Row{{1, 0, 0}, false, 0}, Row{{0, 1, 0}, false, 0}}) {
        // Five degrees is a marker that no turn produces: rows that must not turn have to keep it,
        // and resetting it stops one row from influencing the next.
        back.SetLocalEulerAngles({0, 0, 5});
        back.SetLocalPosition(row.at);
        corner.Orient();
        const float z = back.localEulerAngles().z;
        if (row.turns) {
            // Angles are compared modulo a full turn: 270 and -90 are the same direction, and the
            // remainder of their difference, 360, is 0. The mask turns half as far as the back,
            // here -45.
            EXPECT_NEAR(std::remainder(z - row.angle, 360.0f), 0, 0.01) << row.at.x << "," << row.at.y;
            EXPECT_NEAR(std::remainder(maskObject.localEulerAngles().z - row.angle / 2, 360.0f), 0, 0.01);
        } else {
            EXPECT_FLOAT_EQ(z, 5) << row.at.x << "," << row.at.y;
        }
        // The front follows the stored position whether or not the corner turned.
        EXPECT_EQ(corner._front->sceneObject().position(), corner._Pos);
    }
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests

// ---- CameraBlurCapture ----

namespace {
// Pixels are stored as four bytes in the order red, green, blue, alpha, hence the step of 4.
Quillmoor::Platform::Image Filled(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Quillmoor::Platform::Image img(w, h);
    for (std::size_t i = 0; i < img.pixels().size(); i += 4) {
        img.pixels()[i] = r;
        img.pixels()[i + 1] = g;
        img.pixels()[i + 2] = b;
        img.pixels()[i + 3] = a;
    }
    return img;
}
}  // namespace

// Blur works in place and returns its argument, so a caller that needs the sharp picture has to
// copy it first.
TEST(CameraBlurCaptureTest, BlurSpreadsOverOpaqueBlackAndKeepsFlatColour) {
    using Quillmoor::HomeDesign::Ui_Menus::CameraBlurCapture;
    auto flat = Filled(64, 36, 200, 100, 50, 255);
    EXPECT_EQ(&CameraBlurCapture::Blur(flat, 2), &flat) << "the source comes back";
    EXPECT_EQ(flat.width(), 64);
    // Corners, edge midpoints and centre are sampled, because a blur that reads nothing beyond the
    // border would darken the edges first. One level of difference is allowed for rounding.
    for (int y : {0, 17, 35})
        for (int x : {0, 31, 63}) {
            const auto p = &flat.pixels()[(static_cast<std::size_t>(y) * 64 + x) * 4];
            EXPECT_NEAR(p[0], 200, 1);
            EXPECT_NEAR(p[1], 100, 1);
            EXPECT_NEAR(p[2], 50, 1);
            EXPECT_EQ(p[3], 255);
        }

    // White with alpha 0 contributes nothing to the black it is laid over, so the colour has to
    // end at 0 and not at 255.
    auto clear = Filled(32, 32, 255, 255, 255, 0);
    CameraBlurCapture::Blur(clear, 1);
    EXPECT_EQ(clear.GetPixel(16, 16).A8(), 255) << "transparent parts end opaque black";
    EXPECT_EQ(clear.GetPixel(16, 16).R8(), 0);

    auto dot = Filled(32, 32, 0, 0, 0, 255);
    dot.SetPixel(16, 16, Quillmoor::Platform::Color::FromRGBA8(255, 255, 255));
    // The copy is taken before any blur and serves the check of zero iterations, leaving the dot
    // itself for the real blur.
    auto untouched = dot;
    CameraBlurCapture::Blur(untouched, 0);
    EXPECT_EQ(untouched.pixels(), dot.pixels()) << "no iterations, no change";
    CameraBlurCapture::Blur(dot, 1);
    EXPECT_LT(dot.GetPixel(16, 16).R8(), 255) << "the bright pixel is spread";
    EXPECT_GT(dot.GetPixel(17, 16).R8(), 0);
    // The corner is 16 pixels away from the dot in both directions, beyond the reach of a single
    // iteration.
    EXPECT_EQ(dot.GetPixel(0, 0).R8(), 0) << "far pixels stay dark";
}

TEST(CameraBlurCaptureTest, RenderWithoutAnEngineOrCameraKeepsThePicture) {
    using Quillmoor::HomeDesign::Ui_Menus::CameraBlurCapture;
    // The component is created on its own, without a scene object or host. Rendering then has
    // nothing to read from and must leave the existing picture as it is, not clear it.
    CameraBlurCapture capture;
    capture.m_texture = Filled(4, 4, 1, 2, 3, 255);
    capture.RenderManually();
    EXPECT_EQ(capture.m_texture.GetPixel(0, 0).G8(), 2);
}

TEST(CameraBlurCaptureTest, RenderTakesItsOwnCamerasViewOfTheLastFrame) {
    using namespace Quillmoor::Platform;
    // The host is declared first and so outlives the object, which is destroyed explicitly at the
    // end of the test.
    HeadlessHost host{HeadlessOptions{720, 1280, 1.0 / 60}};
    auto& object = SceneObject::Create("BlurCamera");
    auto& camera = object.AddComponent<Camera>();
    camera.backgroundColor = Color::FromRGBA8(40, 160, 80);
    auto& capture = object.AddComponent<Quillmoor::HomeDesign::Ui_Menus::CameraBlurCapture>();
    // One step is needed before rendering: it starts the scene, which is when the component picks
    // up its camera, and it produces the frame the capture reads.
    host.Step();
    ASSERT_EQ(capture._camera.Get(), &camera) << "it takes its own camera when the scene starts";
    capture.RenderManually();
    ASSERT_EQ(capture.m_texture.width(), 720);
    ASSERT_EQ(capture.m_texture.height(), 1280);
    // The scene is otherwise empty, so the centre pixel shows the camera's background colour.
    // Green may be off by 2 after the blur, but alpha must be exactly opaque.
    const Color c = capture.m_texture.GetPixel(360, 640);
    EXPECT_NEAR(c.G8(), 160, 2);
    EXPECT_EQ(c.A8(), 255);
    DestroyImmediate(object);
}
