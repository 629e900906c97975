// The window-level layout rules: overlay windows, the modal backdrop, input blocking and layer
// order, the modal panel, decorative surfaces and the hub's layout with its tab bar.

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "chat_ui_fixture.h"
#include "platform/text/text_measurer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ChatUiLayoutUtility;
using Platform::Color;
using Platform::SceneObject;
using Platform::Vector2;
namespace UI = Platform::UI;

int LayoutWordsCount(const SceneObject& parent, const std::string& name) {
    int n = 0;
    for (std::size_t i = 0; i < parent.childCount(); ++i) n += parent.GetChild(i).name() == name;
    return n;
}

class ChatWindowLayoutTest : public ChatUiFixture {
protected:
    // The fixture's own set-up comes first, then the shipped colour record, because the tests
    // below compare exact colours such as the panel background (0.96, 0.93, 0.88).
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    // A window root with its canvas, touch receiver and input group, all switched off.
    SceneObject& Window(SceneObject* parent = nullptr) {
        // Everything that can take input starts off, so an expectation that it is on can pass only
        // if a layout call switched it on. The group's ignoreParentGroups is left as the component
        // makes it.
        SceneObject& window = Ui("Window", parent);
        auto& canvas = window.AddComponent<UI::Canvas>();
        auto& receiver = window.AddComponent<UI::GraphicRaycaster>();
        auto& group = window.AddComponent<UI::CanvasGroup>();
        canvas.SetEnabled(false);
        receiver.SetEnabled(false);
        group.blocksRaycasts = false;
        group.interactable = false;
        return window;
    }
};

// ChatUiInspectorLayout on the window marks its layout as set by hand. Passes that size or restyle
// must leave it alone, while the layer order, the blockers and the input switches still apply.
TEST_F(ChatWindowLayoutTest, ALockedTemplateKeepsItsLayoutButIsOrderedAndTakesInput) {
    SceneObject& window = Window();
    window.AddComponent<ChatUiInspectorLayout>();
    Rect(window).SetSizeDelta({300, 200});
    SceneObject& panel = Ui("Panel", &window);
    Rect(panel).SetSizeDelta({250, 150});
    // Created after the panel, so the order has to be swapped later, and without an image, so any
    // styling of the backdrop would show up as a new component.
    SceneObject& backdrop = Ui("ModalBackdrop", &window);
    // A state view deep in the panel, inactive, with its blocker switched on.
    SceneObject& state = Ui("ScreenState", &Ui("Body", &panel));
    state.AddComponent<Chat::Presentation::ChatScreenStateView>();
    // The blocker search has to reach through inactive objects, or a blocker below this one would
    // be missed.
    state.SetActive(false);
    SceneObject& blocker = Ui("InputBlocker", &state);
    blocker.AddComponent<UI::Image>().raycastTarget = true;
    // On an unlocked window these two calls resize, style and add parts; here the sizes, the bare
    // backdrop and the count of two children show that neither did.
    ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
    ChatUiLayoutUtility::ApplyHubLayout(&window);
    EXPECT_EQ(Rect(window).sizeDelta(), (Vector2{300, 200}));
    EXPECT_EQ(Rect(panel).sizeDelta(), (Vector2{250, 150}));
    EXPECT_EQ(backdrop.GetComponent<UI::Image>(), nullptr);
    EXPECT_EQ(window.childCount(), 2u);

    // Still on at this point, so the change seen further down comes from
    // DisableScreenStateInputBlockers and not from the two passes above.
    EXPECT_TRUE(blocker.activeSelf());

    ChatUiLayoutUtility::DisableScreenStateInputBlockers(&panel);
    ChatUiLayoutUtility::EnsureModalLayerOrder(&window);
    ChatUiLayoutUtility::EnsureOverlayInputEnabled(&window);
    // activeSelf reads the object's own flag. Its parent is inactive, so a check of the whole
    // hierarchy would pass even if the blocker had never been touched.
    EXPECT_FALSE(blocker.activeSelf());
    EXPECT_FALSE(blocker.GetComponent<UI::Image>()->raycastTarget);
    // Index 0 puts the backdrop behind its siblings, so it cannot cover the panel it belongs to.
    EXPECT_EQ(backdrop.GetSiblingIndex(), 0u);
    EXPECT_EQ(panel.GetSiblingIndex(), 1u);
    EXPECT_TRUE(window.GetComponent<UI::Canvas>()->enabled());
    EXPECT_TRUE(window.GetComponent<UI::GraphicRaycaster>()->enabled());
    auto* group = window.GetComponent<UI::CanvasGroup>();
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(group->interactable);
    // Window() did not set this one, so the call has to; with it a switched-off group further up
    // cannot block this window.
    EXPECT_TRUE(group->ignoreParentGroups);
}

// The children start as Panel 0, Other 1 and the two backdrops at 2 and 3. One call must keep the
// first backdrop, move it to index 0 and bring the panel to the end.
TEST_F(ChatWindowLayoutTest, TwoBackdropsBecomeOneFirstWithThePanelLast) {
    SceneObject& window = Window(&CanvasOf({1920, 1080}));
    SceneObject& panel = Ui("Panel", &window);
    Ui("Other", &window);
    SceneObject& first = Ui("ModalBackdrop", &window);
    SceneObject& second = Ui("ModalBackdrop", &window);
    // Only the surplus backdrop has an image. The kept one starts bare, so the image checked on it
    // below must have been added by the call.
    second.AddComponent<UI::Image>().SetSprite(UI::UiSprite::White());
    ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
    // The surplus one goes at the end of the frame.
    EXPECT_TRUE(second.IsPendingDestroy());
    EXPECT_FALSE(first.IsPendingDestroy());
    EXPECT_EQ(first.GetSiblingIndex(), 0u);
    // Compared with childCount() rather than a fixed number, so it holds whether or not the
    // surplus backdrop still counts as a child before the frame ends.
    EXPECT_EQ(panel.GetSiblingIndex(), window.childCount() - 1);
    auto* image = first.GetComponent<UI::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color(), (Color{0, 0, 0, 0.55f}));
    EXPECT_EQ(image->sprite(), nullptr);
    // A child window's backdrop takes touches only once it is opened.
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_EQ(Rect(window).anchorMax(), (Vector2{1, 1}));
    auto* group = window.GetComponent<UI::CanvasGroup>();
    EXPECT_TRUE(group->blocksRaycasts && group->interactable);
    // The panel is sized and takes its background, touches included.
    ASSERT_NE(panel.GetComponent<UI::Image>(), nullptr);
    EXPECT_EQ(panel.GetComponent<UI::Image>()->color(), (Color{0.96f, 0.93f, 0.88f, 1}));
    EXPECT_TRUE(panel.GetComponent<UI::Image>()->raycastTarget);
    // The panel takes 84 percent of the canvas height: 1080 * 0.84 = 907.2.
    EXPECT_NEAR(Rect(panel).sizeDelta().y, 1080 * 0.84f, 1e-3f);
    // Destruction is deferred, so a frame has to pass before the children are counted by name.
    RunFrames(1);
    EXPECT_EQ(LayoutWordsCount(window, "ModalBackdrop"), 1);

    // A second pass finds the backdrop again and makes none.
    ChatUiLayoutUtility::EnsureWindowBlocksInput(&window);
    RunFrames(1);
    EXPECT_EQ(LayoutWordsCount(window, "ModalBackdrop"), 1);
}

// The backdrop switch works on two flags together, the object's active state and its image's touch
// flag. The overlay pair likewise switches canvas and receiver as one.
TEST_F(ChatWindowLayoutTest, BackdropSwitchAndSuppressedOverlay) {
    SceneObject& window = Window();
    // This window starts with no backdrop, so the call has to create one for the lookup below to
    // find.
    ChatUiLayoutUtility::EnsureModalBackdrop(&window);
    SceneObject* backdrop = Chat::Presentation::LayoutWords::DirectChild(&window, "ModalBackdrop");
    ASSERT_NE(backdrop, nullptr);
    ChatUiLayoutUtility::SetModalBackdropRaycast(&window, true);
    EXPECT_TRUE(backdrop->activeSelf());
    EXPECT_TRUE(backdrop->GetComponent<UI::Image>()->raycastTarget);
    ChatUiLayoutUtility::SetModalBackdropRaycast(&window, false);
    EXPECT_FALSE(backdrop->activeSelf());
    EXPECT_FALSE(backdrop->GetComponent<UI::Image>()->raycastTarget);

    auto* canvas = window.GetComponent<UI::Canvas>();
    auto* receiver = window.GetComponent<UI::GraphicRaycaster>();
    // The last argument must come back as the canvas's sorting order, with overrideSorting set so
    // that the window carries its own order.
    ChatUiLayoutUtility::ConfigureOverlayWindow(&Rect(window), canvas, receiver, 130);
    EXPECT_TRUE(canvas->enabled());
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 130);
    EXPECT_TRUE(receiver->enabled());
    ChatUiLayoutUtility::SuppressOverlayWindow(canvas, receiver);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_FALSE(receiver->enabled());
}

// The expected numbers are design sizes times the panel scale, 0.55 on this small canvas. The
// parts are created in a different order from the one expected at the end, so the sorting is
// tested as well.
TEST_F(ChatWindowLayoutTest, TheHubPlacesItsBandsByThePanelScale) {
    SceneObject& hub = Window(&CanvasOf({960, 540}));  // scale 0.55
    SceneObject& panel = Ui("Panel", &hub);
    SceneObject& header = Ui("Header", &panel);
    SceneObject& navigation = Ui("Navigation", &panel);
    // A sprite is set here so that its removal from the bar can be seen below.
    navigation.AddComponent<UI::Image>().SetSprite(UI::UiSprite::White());
    SceneObject& tab = Ui("DirectTab", &navigation);
    UI::Image& tabImage = tab.AddComponent<UI::Image>();
    auto& tabButton = tab.AddComponent<UI::Button>();
    tabButton.SetTargetGraphic(&tabImage);
    // Switched off on purpose: the bar has to make its tabs pressable again.
    tabButton.SetInteractable(false);
    UI::TextLabel& tabLabel = Ui("Label", &tab).AddComponent<UI::TextLabel>();
    SceneObject& content = Ui("ContentRoot", &panel);
    SceneObject& row = Ui("Row", &content);
    UI::Image& rowImage = row.AddComponent<UI::Image>();
    auto& rowButton = row.AddComponent<UI::Button>();
    rowButton.SetTargetGraphic(&rowImage);
    UI::TextLabel& rowLabel = Ui("Label", &row).AddComponent<UI::TextLabel>();
    SceneObject& overlay = Ui("OverlayRoot", &panel);
    SceneObject& close = Ui("CloseBtn", &panel);

    ChatUiLayoutUtility::ApplyHubLayout(&hub);
    auto& band = Rect(navigation);
    // 56 * 0.55 = 30.8 for the height and 106 * 0.55 = 58.3 for the distance from the top. The
    // position is negated because the band hangs from the panel's top edge, where downwards is
    // negative.
    EXPECT_NEAR(band.sizeDelta().y, 30.8f, 1e-4f);
    EXPECT_NEAR(-band.anchoredPosition().y, 58.3f, 1e-4f);
    EXPECT_EQ(band.anchorMin(), (Vector2{0, 1}));
    // A negative offsetMax.y pulls the content's top edge down, here by 262.8 * 0.55 = 144.54,
    // which leaves room for the bands above it. The left inset is 32 * 0.55 = 17.6.
    EXPECT_NEAR(Rect(content).offsetMax().y, -262.8f * 0.55f, 1e-3f);
    EXPECT_NEAR(Rect(content).offsetMin().x, 32 * 0.55f, 1e-4f);

    // The bar: a row of equal tabs taking touches on their buttons only.
    auto* layout = navigation.GetComponent<UI::HorizontalLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    // Spacing, padding and tab sizes are not multiplied by the panel scale: the gap is 12 and not
    // 6.6, the left padding 24 and not 13.2.
    EXPECT_EQ(layout->spacing, 12);
    EXPECT_EQ(layout->padding.left, 24);
    auto* sizes = tab.GetComponent<UI::LayoutElement>();
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->minWidth(), 160);
    EXPECT_EQ(sizes->preferredHeight(), 64);
    EXPECT_TRUE(tabButton.interactable());
    EXPECT_TRUE(tabImage.raycastTarget);
    // The label lies over the tab's image. With its touch flag off, the button's own graphic is
    // what receives the press.
    EXPECT_FALSE(tabLabel.raycastTarget);
    auto* barImage = navigation.GetComponent<UI::Image>();
    EXPECT_EQ(barImage->sprite(), nullptr);
    // Alpha 0 hides the bar's own image while the tabs on it stay visible.
    EXPECT_EQ(barImage->color(), (Color{1, 1, 1, 0}));
    EXPECT_FALSE(barImage->raycastTarget);

    // Content rows keep their buttons' touches only.
    EXPECT_TRUE(rowImage.raycastTarget);
    EXPECT_FALSE(rowLabel.raycastTarget);
    // Section order, the close button on top, the overlay root hidden.
    EXPECT_EQ(content.GetSiblingIndex(), 0u);
    // Navigation comes after the content and so draws over it; the header and then the close
    // button end up in front of both.
    EXPECT_EQ(navigation.GetSiblingIndex(), 1u);
    EXPECT_EQ(close.GetSiblingIndex(), panel.childCount() - 1);
    EXPECT_EQ(header.GetSiblingIndex(), panel.childCount() - 2);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_NEAR(Rect(close).sizeDelta().x, 96 * 0.55f, 1e-4f);
}

// Tabs that are texts themselves (fixed metrics: 10 per character at size 20): the bar gives
// each its own width, at least 160, and shares the rest equally.
TEST_F(ChatWindowLayoutTest, TextTabsShareTheBarAboveTheirMinimumWidth) {
    // The measurer has to be chosen before the layout runs, since the tabs' widths come from
    // measured text.
    Platform::TextMeasurers::Use("fixed");
    SceneObject& hub = Window(&CanvasOf({1920, 1080}));
    SceneObject& panel = Ui("Panel", &hub);
    SceneObject& navigation = Ui("Navigation", &panel);
    std::vector<UI::RectTransform*> tabs;
    // At 10 per character the labels measure 50, 60 and 400, so the first two are raised to the
    // minimum of 160 and only the third keeps its measured width.
    for (const std::string& label : {std::string("Chats"), std::string("Groups"), std::string(40, 'w')}) {
        SceneObject& tab = Ui("Tab", &navigation);
        auto& text = tab.AddComponent<UI::TextLabel>();
        text.SetText(label);
        text.SetFontSize(20);
        // The text is its own button's target graphic, so unlike a separate label it must go on
        // taking touches.
        tab.AddComponent<UI::Button>().SetTargetGraphic(&text);
        tabs.push_back(&Rect(tab));
    }
    ChatUiLayoutUtility::ApplyHubLayout(&hub);
    // Sizes are read straight away, so the layout is forced here instead of waiting for a frame.
    UI::LayoutRebuilder::ForceRebuildLayoutImmediate(Rect(navigation));
    const float bar = Rect(navigation).size().x;
    // From the bar's width come off 48 for the padding at both ends, two gaps of 12 and the three
    // base widths, 720 together. What is left is split in three.
    const float share = (bar - 48 - 2 * 12 - (160 + 160 + 400)) / 3;
    // The expected widths hold only if there is space left over; with none the bar would not be
    // stretching its tabs.
    ASSERT_GT(share, 0);
    EXPECT_NEAR(tabs[0]->size().x, 160 + share, 1e-3f);
    EXPECT_NEAR(tabs[1]->size().x, 160 + share, 1e-3f);
    EXPECT_NEAR(tabs[2]->size().x, 400 + share, 1e-3f);
    // Both tabs have the same width, so the distance between their positions is one width plus one
    // gap, wherever the pivot lies.
    EXPECT_NEAR(tabs[1]->anchoredPosition().x - tabs[0]->anchoredPosition().x, 160 + share + 12, 1e-3f);
    for (UI::RectTransform* tab : tabs) EXPECT_FLOAT_EQ(tab->size().y, 64);
}

// The images fall into two groups. The screen state, its plain spinner and the viewport must turn
// transparent; the panel's own image, the picture, the button art and the card must stay.
TEST_F(ChatWindowLayoutTest, DecorativeSurfacesLoseOnlyTheirLook) {
    SceneObject& panel = Ui("Panel");
    UI::Image& own = panel.AddComponent<UI::Image>();
    SceneObject& screen = Ui("ScreenState", &panel);
    UI::Image& screenImage = screen.AddComponent<UI::Image>();
    UI::Image& plain = Ui("Spinner", &screen).AddComponent<UI::Image>();
    UI::Image& drawn = Ui("Picture", &screen).AddComponent<UI::Image>();
    // The sprite is the only difference between this image and the spinner beside it, so it
    // decides that one is kept and the other cleared.
    drawn.SetSprite(UI::UiSprite::White());
    UI::Image& viewport = Ui("Viewport", &panel).AddComponent<UI::Image>();
    // An inactive surface must be cleared too, or it would show its colour when switched on later.
    viewport.sceneObject().SetActive(false);
    // Carries a cleared-looking name but has both a sprite and a button; the test does not tell
    // which of the two spares it.
    SceneObject& contentButton = Ui("Content", &panel);
    UI::Image& buttonArt = contentButton.AddComponent<UI::Image>();
    buttonArt.SetSprite(UI::UiSprite::White());
    contentButton.AddComponent<UI::Button>();
    UI::Image& card = Ui("Card", &panel).AddComponent<UI::Image>();
    for (UI::Image* image : {&own, &screenImage, &plain, &drawn, &viewport, &buttonArt, &card})
        image->SetColor(Color{0.2f, 0.4f, 0.6f, 1});
    ChatUiLayoutUtility::ClearDecorativeSurfaces(&panel);
    for (UI::Image* image : {&screenImage, &plain, &viewport}) {
        // Only alpha changes. Red, green and blue keep their values and the touch flag stays on,
        // so a cleared surface still receives touches.
        EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0})) << image->sceneObject().name();
        EXPECT_TRUE(image->raycastTarget);
    }
    for (UI::Image* image : {&own, &drawn, &buttonArt, &card})
        EXPECT_EQ(image->color().a, 1) << image->sceneObject().name();
}

TEST_F(ChatWindowLayoutTest, BareAndBrokenTemplatesAreSkippedQuietly) {
    // The panel is looked up from the window each time, so with a null window the lookup must
    // accept null, and the two calls after it get whatever it returned.
    const auto rules = [](SceneObject* window) {
        ChatUiLayoutUtility::EnsureWindowBlocksInput(window);
        ChatUiLayoutUtility::EnsureModalLayerOrder(window);
        ChatUiLayoutUtility::SetModalBackdropRaycast(window, true);
        ChatUiLayoutUtility::EnsureOverlayInputEnabled(window);
        ChatUiLayoutUtility::ApplyHubLayout(window);
        SceneObject* panel = Chat::Presentation::LayoutWords::DirectChild(window, "Panel");
        ChatUiLayoutUtility::ApplyLuxuryWindowChrome(panel, true);
        ChatUiLayoutUtility::ClearDecorativeSurfaces(panel);
    };
    rules(nullptr);
    // These helpers take single parts rather than a window, so the shared list above does not
    // cover them. There is nothing to compare: returning without a crash is the result.
    ChatUiLayoutUtility::ConfigureOverlayWindow(nullptr, nullptr, nullptr, 120);
    ChatUiLayoutUtility::SuppressOverlayWindow(nullptr, nullptr);
    ChatUiLayoutUtility::ApplyTopBand(nullptr, 1, 2);
    ChatUiLayoutUtility::ApplyFillArea(nullptr, 1, 2, 3);
    ChatUiLayoutUtility::DisableRaycastsInSubtree(nullptr, true);
    ChatUiLayoutUtility::ApplyNavigationBar(nullptr);

    // No rectangles anywhere, a "Panel" without one, parts of the wrong kind.
    SceneObject& bare = MakeObject("Window");
    SceneObject& panel = bare.CreateChild("Panel");
    panel.CreateChild("Header").AddComponent<UI::Button>();
    SceneObject& navigation = panel.CreateChild("Navigation");
    navigation.CreateChild("Tab");
    panel.CreateChild("ContentRoot").AddComponent<UI::TextLabel>();
    rules(&bare);
    // A tab without a rectangle must be passed over completely, with no layout component left on
    // it.
    EXPECT_EQ(navigation.GetChild(0).GetComponent<UI::LayoutElement>(), nullptr);
    EXPECT_TRUE(warnings_.empty());
    // Work put off to a later frame also has to cope with these bare objects, so two frames run
    // before the test ends.
    RunFrames(2);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
