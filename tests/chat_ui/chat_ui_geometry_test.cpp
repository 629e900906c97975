// The chat theme's geometry: panel scale, responsive panel, header band, close and send buttons
// and the content rectangles.

#include <cmath>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ChatUiTheme;
using Platform::Color;
using Platform::SceneObject;
using Platform::Vector2;
namespace UI = Platform::UI;

// The tests build small trees under a canvas of known size, call one theme rule and compare
// rectangles. Most expected numbers are a reference size times the panel scale, and a
// ChatUiInspectorLayout on the object or above it acts as a lock that keeps the authored layout.
class ChatGeometryTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        // Copied after the base SetUp has made the folder. The exact colours expected for the band
        // and the buttons are read with this record in place.
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    // For values that went through a float product; sizes that must come out untouched are
    // compared exactly instead.
    static void ExpectNear(Vector2 actual, Vector2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    }
};

TEST_F(ChatGeometryTest, ThePanelScaleFollowsTheRootCanvasWithinItsBounds) {
    // A screen of 1536 by 864 is 0.8 of 1920 by 1080 on both axes, so a result of 0.8 points to
    // the screen as its source.
    UI::UiScreen::SetSizeProvider([] { return Vector2{1536, 864}; });
    struct Row {
        Vector2 canvas;
        float scale;
    };
    // The scale is the canvas size over 1920 by 1080, held between 0.55 and 1.15: 3840x2160 would
    // be 2 and stops at 1.15, 960x540 would be 0.5 and rises to 0.55. 1920x1200 gives 1, not the
    // 1.11 of its height. A canvas with a zero side ends at the screen's 0.8.
    for (const Row& row : {Row{{3840, 2160}, 1.15f}, Row{{960, 540}, 0.55f}, Row{{1920, 1200}, 1},
                           Row{{1280, 720}, 2.0f / 3}, Row{{0, 1080}, 0.8f}, Row{{1920, 0}, 0.8f}}) {
        SCOPED_TRACE(testing::Message() << row.canvas.x << "x" << row.canvas.y);
        SceneObject& canvas = CanvasOf(row.canvas);
        // The panel is two levels below the canvas, so the lookup has to climb past a window that
        // has no Canvas.
        SceneObject& panel = Ui("Panel", &Ui("Window", &canvas));
        EXPECT_NEAR(ChatUiTheme::GetPanelScale(&panel), row.scale, 1e-5f);
        Platform::DestroyImmediate(canvas);
    }
    // No canvas at all: the safe area.
    EXPECT_NEAR(ChatUiTheme::GetPanelScale(), 0.8f, 1e-5f);
    EXPECT_NEAR(ChatUiTheme::GetPanelScale(&Ui("Loose")), 0.8f, 1e-5f);
}

TEST_F(ChatGeometryTest, TheResponsivePanelFitsTheAvailableArea) {
    SceneObject& canvas = CanvasOf({1080, 1920});
    auto& panel = Rect(Ui("Panel", &canvas));
    ChatUiTheme::ApplyResponsivePanel(&panel);
    // 0.96 of the width 1080 and 0.84 of the height 1920. The position below is scaled by 0.5625,
    // which is 1080 / 1920.
    ExpectNear(panel.sizeDelta(), {1036.8f, 1612.8f});
    EXPECT_EQ(panel.anchorMin(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(panel.pivot(), (Vector2{0.5f, 0.5f}));
    ExpectNear(panel.anchoredPosition(), {-18 * 0.5625f, -19 * 0.5625f});

    // A zero width takes the safe area's width only; the height stays the canvas's.
    UI::UiScreen::SetSizeProvider([] { return Vector2{1000, 500}; });
    SceneObject& narrow = CanvasOf({0, 1000});
    auto& tall = Rect(Ui("Panel", &narrow));
    ChatUiTheme::ApplyResponsivePanel(&tall, true);
    // 0.96 of the screen's width 1000, and 0.88 of the canvas's height 1000: the flag raises the
    // height share from 0.84. Had the height come from the screen as well, 500 would have given
    // 440.
    ExpectNear(tall.sizeDelta(), {960, 880});

    // Locked panels keep their template size; the editor bake ignores the lock.
    SceneObject& locked = Ui("Locked", &canvas);
    locked.AddComponent<ChatUiInspectorLayout>();
    Rect(locked).SetSizeDelta({10, 10});
    ChatUiTheme::ApplyResponsivePanel(&Rect(locked));
    EXPECT_EQ(Rect(locked).sizeDelta(), (Vector2{10, 10}));
    ChatUiTheme::ApplyReferencePanelForEditorBake(&Rect(locked), true);
    // The bake writes fixed reference numbers with no scale, so neither the 1080 by 1920 canvas
    // nor the lock affects them.
    EXPECT_EQ(Rect(locked).sizeDelta(), (Vector2{970, 720}));
    EXPECT_EQ(Rect(locked).anchoredPosition(), (Vector2{-18, -19}));
}

TEST_F(ChatGeometryTest, TheSendButtonTakesTheOverrideAtThePanelScale) {
    SceneObject& canvas = CanvasOf({1536, 864});  // scale 0.8
    SceneObject& bar = Ui("Bar", &canvas);
    Rect(bar).SetSizeDelta({600, 100});
    SceneObject& send = Ui("Send", &bar);
    auto& button = send.AddComponent<UI::Button>();
    send.AddComponent<UI::LayoutElement>();
    UI::TextLabel& label = Ui("Label", &send).AddComponent<UI::TextLabel>();
    // Switched off beforehand, so the check further down proves that styling turns the label's
    // object on again.
    label.sceneObject().SetActive(false);
    ChatUiTheme::ApplySendButton(&button, &label, nullptr, 60.0f);
    auto& rt = Rect(send);
    // The override 60 times the scale 0.8 is 48 high, and the width is 2.3333333 times the height,
    // 112.
    ExpectNear(rt.sizeDelta(), {112, 48});
    EXPECT_NEAR(rt.anchoredPosition().x, -3.2f, 1e-4f);
    // Its right edge stands 3.2 left of the parent's.
    EXPECT_NEAR(rt.rect().xMax() + rt.anchoredPosition().x, -3.2f, 1e-4f);
    EXPECT_EQ(rt.anchorMin(), (Vector2{1, 0.5f}));
    EXPECT_EQ(rt.pivot(), (Vector2{1, 0.5f}));
    // Keeps a layout group on the parent from moving the button away from the anchors and size set
    // here.
    EXPECT_TRUE(send.GetComponent<UI::LayoutElement>()->ignoreLayout());
    auto* image = send.GetComponent<UI::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(button.targetGraphic(), image);
    EXPECT_EQ(image->color(), (Color{0.16f, 0.5f, 0.36f, 1}));
    EXPECT_TRUE(label.sceneObject().activeSelf());
    EXPECT_EQ(label.text(), Chat::Application::ChatUiStrings::Send());
    // The line above ties the label to the string table; this one pins the word itself, so a
    // changed table entry is noticed too.
    EXPECT_EQ(label.text(), "\u0627\u0631\u0633\u0627\u0644");
    EXPECT_TRUE(label.bold());

    // Default height 72; under the lock nothing moves.
    ChatUiTheme::ApplySendButton(&button);
    // Without an override the height is 72 * 0.8 = 57.6 and the width 134.4.
    ExpectNear(rt.sizeDelta(), {72 * 0.8f * 2.3333333f, 72 * 0.8f});
    // The lock goes on the bar, not on the button, so the rule must look for it among the
    // ancestors as well. The odd size of 5 by 5 then shows any write.
    bar.AddComponent<ChatUiInspectorLayout>();
    rt.SetSizeDelta({5, 5});
    ChatUiTheme::ApplySendButton(&button, nullptr, nullptr, 60.0f);
    EXPECT_EQ(rt.sizeDelta(), (Vector2{5, 5}));
}

TEST_F(ChatGeometryTest, TheHeaderBandUsesTheChromeScale) {
    SceneObject& canvas = CanvasOf({960, 540});  // scale 0.55
    SceneObject& panel = Ui("Panel", &canvas);
    SceneObject& header = Ui("Header", &panel);
    UI::TextLabel& title = Ui("Title", &header).AddComponent<UI::TextLabel>();
    ChatUiTheme::ApplyHeaderBand(&Rect(header));
    // 960x540 is half the reference size, but the scale stops at 0.55, so the band is about 337.33
    // by 95.33.
    ExpectNear(Rect(header).sizeDelta(), {613.3334f * 0.55f, 173.3333f * 0.55f});
    ExpectNear(Rect(header).anchoredPosition(), {5 * 0.55f, 78 * 0.55f});
    auto* band = header.GetComponent<UI::Image>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->color(), (Color{0.82f, 0.24f, 0.2f, 1}));
    EXPECT_FALSE(band->raycastTarget);
    EXPECT_TRUE(title.bold());
    EXPECT_TRUE(title.autoSize());
    // The font bounds stay at 18 and 28 although the band around them is scaled by 0.55.
    EXPECT_EQ(title.fontSizeMin(), 18);
    EXPECT_EQ(title.fontSizeMax(), 28);
    EXPECT_FALSE(title.wrap());
    EXPECT_EQ(Rect(title.sceneObject()).anchorMin(), (Vector2{0.05f, 0.28f}));

    // Under the lock the standard rectangle is drawn at scale 1 and the band leaves everything.
    panel.AddComponent<ChatUiInspectorLayout>();
    // The two rules treat the lock differently: the standard rectangle is still written, at scale
    // 1, while ApplyHeaderBand changes nothing, which the blue set below makes visible.
    ChatUiTheme::ApplyStandardHeaderRect(&Rect(header), 0);
    ExpectNear(Rect(header).sizeDelta(), {613.3334f, 173.3333f});
    band->SetColor(Color{0, 0, 1, 1});
    ChatUiTheme::ApplyHeaderBand(&Rect(header));
    EXPECT_EQ(band->color(), (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(ChatUiTheme::GetChromeLayoutScale(&header), 1);
}

TEST_F(ChatGeometryTest, TheCloseButtonGoesOnTopAndIsRestyledOnlyWhenUnlocked) {
    // At this size the scale is 1, so the expected 96 and 18 are the unscaled reference numbers.
    SceneObject& canvas = CanvasOf({1920, 1080});
    SceneObject& panel = Ui("Panel", &canvas);
    SceneObject& header = Ui("Header", &panel);
    SceneObject& close = Ui("CloseBtn", &header);
    UI::TextLabel& mark = Ui("X", &close).AddComponent<UI::TextLabel>();
    mark.SetText("x");
    // Created after the close button's header, so the button has to move to the panel and then
    // past "Body" to be last and drawn on top.
    Ui("Body", &panel);
    ChatUiTheme::ApplyCloseButton(&Rect(panel), &close);
    EXPECT_EQ(close.parent(), &panel);
    EXPECT_EQ(close.GetSiblingIndex(), panel.childCount() - 1);
    EXPECT_EQ(Rect(close).sizeDelta(), (Vector2{96, 96}));
    EXPECT_EQ(Rect(close).anchoredPosition(), (Vector2{18, 18}));
    EXPECT_EQ(close.GetComponent<UI::Image>()->color(), (Color{0.75f, 0.18f, 0.18f, 1}));
    EXPECT_TRUE(close.GetComponent<UI::Image>()->raycastTarget);
    // The sprite-less mark is switched off as a component; its object is left in place.
    EXPECT_FALSE(mark.enabled());

    SceneObject& lockedPanel = Ui("LockedPanel", &canvas);
    lockedPanel.AddComponent<ChatUiInspectorLayout>();
    SceneObject& lockedClose = Ui("CloseBtn", &lockedPanel);
    Rect(lockedClose).SetSizeDelta({40, 30});
    UI::Image& authored = lockedClose.AddComponent<UI::Image>();
    authored.SetColor(Color{0, 1, 0, 1});
    Ui("After", &lockedPanel);
    ChatUiTheme::ApplyCloseButton(&Rect(lockedPanel), &lockedClose);
    // The lock covers look and size but not the order: the button still moves behind "After",
    // while its 40 by 30 size and green colour stay.
    EXPECT_EQ(lockedClose.GetSiblingIndex(), lockedPanel.childCount() - 1);
    EXPECT_EQ(Rect(lockedClose).sizeDelta(), (Vector2{40, 30}));
    EXPECT_EQ(authored.color(), (Color{0, 1, 0, 1}));
    // Styling must not add a second Image beside the authored one.
    EXPECT_EQ(lockedClose.GetComponents<UI::Image>().size(), 1u);
}

TEST_F(ChatGeometryTest, ContentRectangles) {
    SceneObject& panel = Ui("Panel");
    Rect(panel).SetSizeDelta({1000, 800});
    auto& hub = Rect(Ui("Hub", &panel));
    ChatUiTheme::ApplyHubContentRootRect(&hub, 0.5f);
    EXPECT_EQ(hub.offsetMin(), (Vector2{16, 12}));
    // Offsets are measured from the anchors, so negative values at the right and top are insets
    // into the panel. At scale 0.5 the left inset of 16 and the right one of -16 match.
    ExpectNear(hub.offsetMax(), {-16, -131.4f});
    auto& chat = Rect(Ui("Chat", &panel));
    ChatUiTheme::ApplyChatScreenContentRect(&chat, 1);
    EXPECT_EQ(chat.offsetMin(), (Vector2{52, 168}));
    ExpectNear(chat.offsetMax(), {-52, -188.53331f});
    auto& tab = Rect(Ui("Tab", &panel));
    ChatUiTheme::ApplyTabPanelContentRect(&tab);
    ExpectNear(tab.anchoredPosition(), {6, -35.218834f});
    ExpectNear(tab.sizeDelta(), {-64, -231.20235f});
    auto& band = Rect(Ui("Band", &panel));
    ChatUiTheme::ApplyHubNavigationBandRect(&band, 0.55f);
    ExpectNear(band.sizeDelta(), {0, 56 * 0.55f});
    ExpectNear(band.anchoredPosition(), {0, -106 * 0.55f});
    // With the pivot at the top edge, the scaled -106 places the band's top, and a change of its
    // height grows it downwards.
    EXPECT_EQ(band.pivot(), (Vector2{0.5f, 1}));
    // Twice the 188.53331 seen above at scale 1: the inset grows in step with the scale.
    EXPECT_NEAR(ChatUiTheme::GetChatScreenContentTopInset(2), 377.06662f, 1e-3f);
    // The three constants describe one position by two routes, so changing one of them means
    // changing another to match.
    EXPECT_NEAR(ChatUiTheme::HubContentRootReferenceOffsetY + ChatUiTheme::HubTabPanelReferenceOffsetY,
                ChatUiTheme::HubTabPanelOnPanelOffsetY, 1e-4f);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
