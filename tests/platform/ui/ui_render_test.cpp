#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/image.h"
#include "platform/text/text_layout.h"
#include "platform/ui/demo/demo_ui.h"
#include "platform/ui/outline.h"
#include "platform/ui/text_label.h"
#include "platform/ui/tween_shortcuts.h"
#include "platform/ui/ui_renderer.h"
#include "ui_fixture.h"

namespace UiTest {
namespace {

using UiRenderTest = UiFixture;

// Colour of a screen pixel given in y-up screen coordinates.
Color At(const Quillmoor::Platform::Image& frame, Vector2 screen) {
    return frame.GetPixel(int(screen.x), frame.height() - 1 - int(screen.y));
}
// How many pixels of a screen rectangle (y down from the top) have a bright red channel.
int LitPixels(const Quillmoor::Platform::Image& f, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += f.GetPixel(x, f.height() - 1 - y).r > 0.5f;
    return n;
}
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

TEST_F(UiRenderTest, AnOutlineDrawsTheGraphicAgainAroundItselfInItsColour) {
    host.engine().renderPipeline().clearColor = Color::Black();
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    RectTransform& box = Child("Outlined", {100, 100});
    box.sceneObject().AddComponent<Image>().SetColor(red);
    auto& outline = box.sceneObject().AddComponent<Outline>();
    outline.effectColor = green;
    outline.effectDistance = {6, -6};
    host.Step();
    const auto frame = host.CaptureFrame();
    // The graphic itself on top; the copies show beyond its edges, on every side.
    EXPECT_TRUE(Near(At(frame, {360, 640}), red));
    for (Vector2 p : {Vector2{360 + 53, 640}, Vector2{360 - 53, 640}, Vector2{360, 640 + 53}, Vector2{360, 640 - 53}})
        EXPECT_TRUE(Near(At(frame, p), green)) << p.x << "," << p.y;
    EXPECT_TRUE(Near(At(frame, {360 + 60, 640}), Color::Black()));
    // Off, the edge goes.
    outline.SetEnabled(false);
    host.Step();
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360 + 53, 640}), Color::Black()));
}

TEST_F(UiRenderTest, ImagesGroupsMasksAndFillsReachTheFrame) {
    host.engine().renderPipeline().clearColor = Color::Black();
    const Color red{1, 0, 0, 1};
    RectTransform& box = Child("Box", {200, 200});
    auto& img = box.sceneObject().AddComponent<Image>();
    img.SetColor(red);
    host.Step();
    Vector2 center{360, 640};
    EXPECT_TRUE(Near(At(host.CaptureFrame(), center), red));
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360, 760}), Color::Black()));

    // A half-transparent group halves the colour over black.
    auto& group = box.sceneObject().AddComponent<CanvasGroup>();
    group.SetAlpha(0.5f);
    host.Step();
    EXPECT_NEAR(At(host.CaptureFrame(), center).r, 0.5f, 0.02f);
    group.SetAlpha(1);

    // A horizontal fill from the left covers only its share.
    img.SetType(Image::Type::Filled);
    img.SetFillMethod(Image::FillMethod::Horizontal);
    img.SetFillAmount(0.25f);
    host.Step();
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360 - 90, 640}), red));
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360 - 40, 640}), Color::Black()));
    // A radial fill of half a turn clockwise from the bottom covers the left half.
    img.SetFillMethod(Image::FillMethod::Radial360);
    img.SetFillAmount(0.5f);
    host.Step();
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360 - 60, 640 + 60}), red));
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360 + 60, 640 + 60}), Color::Black()));

    // A rectangular mask clips its children.
    img.SetType(Image::Type::Simple);
    RectTransform& clip = Child("Clip", {100, 100});
    clip.sceneObject().AddComponent<RectMask2D>();
    box.sceneObject().SetParent(&clip.sceneObject(), false);
    box.SetAnchoredPosition({0, 0});
    host.Step();
    EXPECT_TRUE(Near(At(host.CaptureFrame(), center), red));
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360 + 80, 640}), Color::Black()));
}

// A deferred sprite is made once, when it is first drawn, and draws as the same pixels would.
TEST_F(UiRenderTest, ADeferredSpriteIsMadeWhenFirstDrawn) {
    host.engine().renderPipeline().clearColor = Color::Black();
    Quillmoor::Platform::Image green(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) green.SetPixel(x, y, {0, 1, 0, 1});
    int made = 0;
    auto sprite = UiSprite::Deferred(8, 8, {}, [&] {
        ++made;
        return green;
    });
    RectTransform& box = Child("Box", {200, 200});
    auto& img = box.sceneObject().AddComponent<Image>();
    img.SetSprite(sprite);
    box.sceneObject().SetActive(false);
    host.Step();
    EXPECT_EQ(made, 0) << "nothing draws it yet";
    EXPECT_EQ(sprite->PixelSize(), (Vector2Int{8, 8}));
    box.sceneObject().SetActive(true);
    host.Step();
    host.Step();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(Near(At(host.CaptureFrame(), {360, 640}), Color{0, 1, 0, 1}));
}

TEST_F(UiRenderTest, LabelDrawsOnceAndOnlyRetintsOnFade) {
    RectTransform& rt = Child("Label", {600, 100});
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetText("به سرور متصل نیستید.");
    label.SetFontSize(40);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    host.Step();
    auto lit = [&] { return LitPixels(host.CaptureFrame(), 60, 660, 590, 690); };
    int before = lit();
    EXPECT_GT(before, 200);
    TextStats::Reset();
    Tweens::Fade(label, 0.5f, 0.2f);
    host.RunFrames(5);
    EXPECT_EQ(TextStats::shapeCalls.load(), 0u);  // a cached label is not shaped again
    label.SetText("");
    host.Step();
    EXPECT_EQ(lit(), 0);
}

TEST_F(UiRenderTest, HugeOverflowingTextKeepsTheRowsAtItsAlignedEdge) {
    // Thousands of lines: a texture of all of them would be far taller than any screen.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += (i + 1 == 3000 ? "پایان" : "خط") + std::string("\n");
    text.pop_back();
    RectTransform& rt = Child("Log", {600, 200});
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetText(text);
    label.SetFontSize(40);
    auto litInBox = [&] { return LitPixels(host.CaptureFrame(), 60, 660, 545, 735); };
    for (VerticalAlign v : {VerticalAlign::Top, VerticalAlign::Middle, VerticalAlign::Bottom}) {
        SCOPED_TRACE(int(v));
        label.SetAlignment(HorizontalAlign::Center, v);
        host.Step();
        ASSERT_GT(label.CurrentLayout()->height, 2 * TextLabel::kMaxTextureHeight);
        Texture* tex = label.MainTexture(host.engine().renderer());
        ASSERT_NE(tex, nullptr);
        EXPECT_LE(tex->height(), int(TextLabel::kMaxTextureHeight));
        EXPECT_GT(litInBox(), 100);  // the rows over the box are the ones kept
    }
}

TEST_F(UiRenderTest, OverflowModesAndAutoSize) {
    RectTransform& rt = Child("Box", {300, 80});
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetText(
        "این یک جمله‌ی خیلی بلند است که در یک خط جا نمی‌شود و باید شکسته "
        "شود");
    label.SetFontSize(30);
    const TextLayout* full = label.CurrentLayout();
    ASSERT_GT(full->lines.size(), 1u);
    EXPECT_FALSE(label.IsTruncated());

    label.SetOverflow(TextOverflow::Truncate);
    EXPECT_TRUE(label.IsTruncated());
    EXPECT_LE(label.CurrentLayout()->height, 80.5f);

    label.SetOverflow(TextOverflow::Ellipsis);
    const TextLayout* e = label.CurrentLayout();
    EXPECT_LE(e->height, 80.5f);
    ASSERT_FALSE(e->text.empty());
    EXPECT_EQ(e->text.back(), U'\u2026');

    label.SetOverflow(TextOverflow::Overflow);
    label.SetAutoSize(true);
    label.SetAutoSizeRange(8, 30);
    float size = label.resolvedFontSize();
    EXPECT_LT(size, 30);
    EXPECT_GE(size, 8);
    EXPECT_LE(label.CurrentLayout()->height, 80.5f);
    Vector2 pref = label.GetPreferredValues(300);
    EXPECT_GT(pref.x, 300);  // unwrapped it is wider than the box
    EXPECT_GT(pref.y, 80);   // at the label's own size it needs more lines
}

TEST(UiDemo, DemoScreenBuildsAndRendersHeadless) {
    HeadlessHost host(HeadlessOptions{720, 1280, 1.0 / 60});
    host.engine().scenes().RegisterScene("Demo", [](Scene& s) { UI::Demo::BuildDemoUiScene(s); });
    host.engine().scenes().LoadScene("Demo");
    host.RunFrames(90);
    int graphics = 0, labels = 0;
    SceneObject::ForEachLoaded([&](SceneObject& o) {
        graphics += int(o.GetComponents<Graphic>().size());
        labels += int(o.GetComponents<TextLabel>().size());
        return true;
    });
    EXPECT_GE(graphics, 180);  // the benchmark's screen: about 200 elements
    EXPECT_GE(labels, 30);
    EXPECT_GT(UiRenderer::lastGraphicsDrawn(), 50);
    if (const char* path = std::getenv("QUILLMOOR_DEMO_UI_PNG")) host.SaveScreenshot(path);
    TweenManager::ResetDefault();
}

}  // namespace
}  // namespace UiTest
