// The chat screen layouts: header labels and the input bar of conversation windows, header action
// buttons of list screens, and group details with its footer dock and join-requests section.

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui_fixture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatUiLayoutUtility;
using Chat::Presentation::LayoutWords::DirectChild;
using Platform::Color;
using Platform::SceneObject;
using Platform::Vector2;
namespace UI = Platform::UI;

// The tests build small panels by hand, run one layout call and compare anchors, offsets and
// parents. The shipped palette is loaded for each test because several of them also check fill
// colours.
class ChatScreenLayoutTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    // A window's panel on a 1920 x 1080 canvas (panel scale 1).
    SceneObject& Panel() {
        // Every call makes a new window on a canvas of its own, so a test can ask for a second
        // panel without the first one's objects getting in the way.
        SceneObject& window = Ui("Window", &CanvasOf({1920, 1080}));
        Rect(window).Stretch();
        SceneObject& panel = Ui("Panel", &window);
        // The header starts empty; labels that belong in it are added beside it by the tests, so a
        // move into it shows up as a change of parent.
        Ui("Header", &panel);
        return panel;
    }
    // Offsets and sizes can carry small rounding errors from anchor arithmetic, so each axis may
    // differ by up to 0.001.
    static void ExpectNear(Vector2 a, Vector2 b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
    }
};

// Title and presence begin as siblings of the header and must end as its children, while the
// username and peer header are switched off. The layout may run again on the same panel, so the
// second half checks that nothing shifts.
TEST_F(ChatScreenLayoutTest, HeaderLabelsMoveIntoTheHeaderOnce) {
    SceneObject& panel = Panel();
    SceneObject& title = Ui("Title", &panel);
    title.AddComponent<UI::TextLabel>();
    SceneObject& presence = Ui("Presence", &panel);
    presence.AddComponent<UI::TextLabel>();
    SceneObject& username = Ui("Username", &panel);
    username.AddComponent<UI::TextLabel>();
    SceneObject& peer = Ui("PeerHeader", &panel);
    // The header is looked up before the layout runs, so the parent checks below prove that this
    // very object is used and not a newly made one.
    SceneObject* header = DirectChild(&panel, "Header");
    ChatUiLayoutUtility::ApplyChatScreenLayout(&panel);
    EXPECT_EQ(title.parent(), header);
    EXPECT_EQ(presence.parent(), header);
    EXPECT_EQ(Rect(title).anchorMin(), (Vector2{0.08f, 0.40f}));
    EXPECT_EQ(Rect(title).anchorMax(), (Vector2{0.92f, 0.64f}));
    EXPECT_EQ(Rect(presence).anchorMin(), (Vector2{0.08f, 0.10f}));
    EXPECT_EQ(Rect(presence).anchorMax(), (Vector2{0.92f, 0.32f}));
    EXPECT_TRUE(title.activeSelf());
    EXPECT_TRUE(presence.activeSelf());
    EXPECT_FALSE(username.activeSelf());
    EXPECT_FALSE(peer.activeSelf());

    // A second pass leaves them where they are.
    ChatUiLayoutUtility::ApplyChatScreenLayout(&panel);
    // By now the labels are children of the header and no longer of the panel, so the second pass
    // has to cope with their new place as well.
    EXPECT_EQ(title.parent(), header);
    EXPECT_EQ(Rect(title).anchorMin(), (Vector2{0.08f, 0.40f}));
    EXPECT_EQ(Rect(presence).anchorMax(), (Vector2{0.92f, 0.32f}));
    EXPECT_TRUE(title.activeSelf());
}

TEST_F(ChatScreenLayoutTest, TheInputBarSitsAtThePanelsFootWithItsSendButton) {
    SceneObject& panel = Panel();
    Rect(panel).SetSizeDelta({1000, 700});
    // The bar lies two levels below the panel, inside Body, so a search through direct children
    // alone would not find it.
    SceneObject& bar = Ui("ChatInput", &Ui("Body", &panel));
    bar.AddComponent<UI::Image>();
    SceneObject& fieldObject = Ui("Field", &bar);
    fieldObject.AddComponent<UI::Image>();
    auto& field = fieldObject.AddComponent<UI::InputField>();
    UI::TextLabel& typed = Ui("Text", &fieldObject).AddComponent<UI::TextLabel>();
    field.SetTextComponent(&typed);
    SceneObject& emoji = Ui("EmojiButton", &bar);
    emoji.AddComponent<UI::Button>();
    // This button sits one level deeper than the emoji button. Its later parent therefore shows
    // whether it was really moved into the bar.
    SceneObject& attach = Ui("Attach", &Ui("Tools", &bar));
    attach.AddComponent<UI::Button>();
    EXPECT_TRUE(ChatUiLayoutUtility::HasChatInput(&panel));
    ChatUiLayoutUtility::ApplyChatScreenLayout(&panel);

    auto& barRect = Rect(bar);
    // Both anchors lie on the panel's bottom edge and span its full width, so the offsets are
    // plain distances: 56 in from each side, from 22 up to 102, which makes a bar 80 high.
    EXPECT_EQ(barRect.anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(barRect.anchorMax(), (Vector2{1, 0}));
    ExpectNear(barRect.offsetMin(), {56, 22});
    ExpectNear(barRect.offsetMax(), {-56, 102});
    EXPECT_EQ(bar.GetComponent<UI::Image>()->color(), (Color{0.96f, 0.93f, 0.88f, 1}));
    // The last button found is the send button, moved into the bar.
    EXPECT_EQ(attach.parent(), &bar);
    ExpectNear(Rect(attach).sizeDelta(), {168, 72});
    ExpectNear(Rect(attach).anchoredPosition(), {-4, 0});
    EXPECT_EQ(Rect(attach).anchorMin(), (Vector2{1, 0.5f}));
    // The emoji button was found as well but is not the send button, so it gets the square size
    // instead of 168 by 72.
    ExpectNear(Rect(emoji).sizeDelta(), {100, 100});
    // The field leaves room for it.
    ExpectNear(Rect(fieldObject).offsetMax(), {-186, -6});
    ExpectNear(Rect(fieldObject).offsetMin(), {12, 6});
    // Typed text is aligned to the right, as right-to-left writing needs.
    EXPECT_EQ(typed.horizontalAlignment(), UI::HorizontalAlign::Right);
    EXPECT_EQ(fieldObject.GetComponent<UI::Image>()->color(), (Color{0.9f, 0.86f, 0.78f, 1}));

    // A button named for sending wins over the last one.
    SceneObject& panel2 = Panel();
    SceneObject& bar2 = Ui("ChatInput", &panel2);
    // The upper-case SEND in the middle of a longer name must still count. The button is also
    // added before Other, so the rule of taking the last button would pick the wrong one.
    SceneObject& send = Ui("BtnSEND", &bar2);
    send.AddComponent<UI::Button>();
    Ui("Other", &bar2).AddComponent<UI::Button>();
    ChatUiLayoutUtility::ApplyChatScreenLayout(&panel2);
    ExpectNear(Rect(send).sizeDelta(), {168, 72});
}

// The three buttons are created in the order in which they must be stacked, and their index in the
// vector is their slot.
TEST_F(ChatScreenLayoutTest, ListScreensStackTheirHeaderButtons) {
    SceneObject& panel = Panel();
    std::vector<SceneObject*> buttons;
    for (const char* name : {"Friends", "Requests", "Add"}) {
        SceneObject& b = Ui(name, &panel);
        b.AddComponent<UI::Image>();
        b.AddComponent<UI::Button>();
        buttons.push_back(&b);
    }
    SceneObject& close = Ui("CloseButton", &panel);
    close.AddComponent<UI::Button>();
    Ui("ScreenState", &panel).AddComponent<UI::Button>();
    ChatUiLayoutUtility::ApplyListScreenLayout(&panel);
    // Each slot starts 68 below the one before: the button height of 52 plus a gap of 16, giving
    // 20, 88 and 156.
    const float tops[] = {20, 88, 156};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The y axis points up, so distances down from the top are negative.
        EXPECT_EQ(Rect(*buttons[i]).anchoredPosition(), (Vector2{-24, -tops[i]}));
        EXPECT_EQ(Rect(*buttons[i]).sizeDelta(), (Vector2{220, 52}));
    }
    // Friends takes the green fill and Requests plain white, so the buttons of one stack do not
    // all share a role.
    EXPECT_EQ(buttons[0]->GetComponent<UI::Image>()->color(), (Color{0.16f, 0.5f, 0.36f, 1}));
    EXPECT_EQ(buttons[1]->GetComponent<UI::Image>()->color(), Color::White());
    EXPECT_EQ(Rect(close).sizeDelta(), (Vector2{96, 96}));
}

// The returned inset is the room the list above must leave at the bottom. It depends on whether
// the section is shown and, up to a limit, on the number of requests.
TEST_F(ChatScreenLayoutTest, GroupDetailsSizeTheRequestsByTheirCount) {
    SceneObject& panel = Panel();
    SceneObject& section = Ui("RequestsSection", &panel);
    Ui("RequestsHeader", &section);
    struct Row {
        int count;
        float inset;
    };
    // One request gives 264 and a second adds 112, making 376. A third step of that size would
    // give 488, but the result stops at 392, the 100 used without the section plus its height of
    // 292. Five requests therefore give the same as three.
    for (const Row& row : {Row{1, 264}, Row{2, 376}, Row{3, 392}, Row{5, 392}}) {
        SCOPED_TRACE(row.count);
        EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(&panel, true, row.count), row.inset);
        EXPECT_TRUE(section.activeSelf());
        // The section itself keeps its height of 292 at each count; the returned inset is what
        // varies.
        EXPECT_FLOAT_EQ(Rect(section).offsetMax().y - Rect(section).offsetMin().y, 292);
        EXPECT_FLOAT_EQ(Rect(section).offsetMin().y, 108);
    }
    // With the section off the count of 4 has no effect: the inset falls back to 100 and the
    // section, shown by the loop above, is hidden again.
    EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(&panel, false, 4), 100);
    EXPECT_FALSE(section.activeSelf());
    // A null panel gets the same base inset, so callers can use the result without testing the
    // panel first.
    EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(nullptr, true, 4), 100);

    // The requests scroll was built once: scroll, viewport and list, wired together.
    SceneObject* scrollObject = DirectChild(&section, "RequestScroll");
    ASSERT_NE(scrollObject, nullptr);
    auto* scroll = scrollObject->GetComponent<UI::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    SceneObject* viewport = DirectChild(scrollObject, "Viewport");
    ASSERT_NE(viewport, nullptr);
    // Addresses are compared, since the scroll must refer to these very rects to clip and move the
    // right objects.
    EXPECT_EQ(scroll->viewport(), &Rect(*viewport));
    SceneObject* list = DirectChild(viewport, "RequestsList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(scroll->content(), &Rect(*list));
    EXPECT_EQ(list->GetComponent<UI::VerticalLayoutGroup>()->spacing, 8);
    // Asking again returns the list already there, and the scroll still has one child. A second
    // build would leave two viewports and send new rows to the wrong list.
    EXPECT_EQ(ChatUiLayoutUtility::EnsureGroupDetailsRequestsScroll(&section), &Rect(*list));
    EXPECT_EQ(scrollObject->childCount(), 1u);
}

// Two docks share a name and a third button lies elsewhere in the panel. One layout call must
// gather all the buttons in the first dock and give them their places.
TEST_F(ChatScreenLayoutTest, FooterDocksMergeAndButtonsTakeTheirSlots) {
    SceneObject& panel = Panel();
    SceneObject& first = Ui("FooterDock", &panel);
    SceneObject& leave = Ui("LeaveButton", &first);
    SceneObject& second = Ui("FooterDock", &panel);
    SceneObject& join = Ui("JoinButton", &second);
    // This name begins with non-ASCII letters written as escapes. The layout must recognise it and
    // rename the object to InviteButton, which is checked below.
    SceneObject& invite = Ui("\u062f\u0639\u0648\u062aButton", &Ui("Extras", &panel));
    ChatUiLayoutUtility::ApplyGroupDetailsLayout(&panel);
    int docks = 0;
    // The comparison adds 0 or 1 for each direct child, so docks ends as the number of children
    // with that name.
    for (std::size_t i = 0; i < panel.childCount(); ++i) docks += panel.GetChild(i).name() == "FooterDock";
    EXPECT_EQ(docks, 1);
    // The first dock survives, so its reference stays good. The second is gone from the panel
    // after the merge, and the test does not touch it again.
    EXPECT_EQ(join.parent(), &first);
    EXPECT_EQ(leave.parent(), &first);
    EXPECT_EQ(invite.name(), "InviteButton");
    EXPECT_EQ(invite.parent(), &first);
    // Invite ends at the middle of the dock less 8 and Leave begins at the middle plus 8, which
    // leaves a gap of 16 between the two halves.
    EXPECT_EQ(Rect(invite).anchorMax(), (Vector2{0.5f, 1}));
    EXPECT_EQ(Rect(invite).offsetMax(), (Vector2{-8, 0}));
    EXPECT_EQ(Rect(leave).anchorMin(), (Vector2{0.5f, 0}));
    EXPECT_EQ(Rect(leave).offsetMin(), (Vector2{8, 0}));
    EXPECT_EQ(Rect(first).offsetMin(), (Vector2{24, 16}));
    EXPECT_EQ(Rect(first).offsetMax(), (Vector2{-24, 96}));

    // No dock at all: one is made.
    SceneObject& bare = Panel();
    ChatUiLayoutUtility::ApplyGroupDetailsFooterDock(&bare);
    EXPECT_NE(DirectChild(&bare, "FooterDock"), nullptr);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
