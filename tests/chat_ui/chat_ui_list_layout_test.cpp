// The chat scroll lists: content layouts, row heights by kind, the content height and rebuild,
// viewports of auxiliary lists, and the message list told apart from other lists.

#include <functional>

#include "chat_ui/layout/chat_list_part.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_driver.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui_fixture.h"
#include "platform/text/text_measurer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatListPartKind;
using Chat::Presentation::ChatUiInspectorLayout;
using Chat::Presentation::ChatUiLayoutUtility;
using Chat::Presentation::IChatListPart;
using Platform::SceneObject;
using Platform::Vector2;
namespace UI = Platform::UI;

// A stand-in for a row view (or the message list) of the given kind.
template <ChatListPartKind K>
class ListPartOf : public Platform::Component, public IChatListPart {
public:
    // The kind is fixed by the template argument, so a test can give an object any kind without
    // building a real row view with its labels and buttons.
    ChatListPartKind ListPartKind() const override { return K; }
};

// Fixture for the list tests. MakeList builds a wired scroll list and RowWithHeight fills its
// content, but neither applies any layout; a test calls the utility itself and so sees exactly
// what that call changes.
class ChatListLayoutTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
    }
    // The pointers a test needs from one list. They belong to the scene objects, so a List is of
    // use only while those exist.
    struct List {
        UI::ScrollRect* scroll;
        UI::RectTransform* viewport;
        UI::RectTransform* content;
    };
    List MakeList(SceneObject* parent = nullptr, const char* contentName = "Content") {
        SceneObject& root = Ui("Scroll", parent);
        root.AddComponent<UI::Image>();
        auto& scroll = root.AddComponent<UI::ScrollRect>();
        SceneObject& viewport = Ui("Viewport", &root);
        // The viewport starts with raycasts off and an ordinary Mask, so that a later change of
        // either one can be put down to the configure call.
        viewport.AddComponent<UI::Image>().raycastTarget = false;
        viewport.AddComponent<UI::Mask>();
        SceneObject& content = Ui(contentName, &viewport);
        // Viewport and content are wired by hand, since the utility reaches both through the
        // scroll rect.
        scroll.SetViewport(&Rect(viewport));
        scroll.SetContent(&Rect(content));
        return {&scroll, &Rect(viewport), &Rect(content)};
    }
    SceneObject& RowWithHeight(SceneObject& content, float preferred) {
        SceneObject& row = Ui("Row", &content);
        // A preferred height of 0 means that no LayoutElement is added, which gives a row that
        // states no size of its own.
        if (preferred > 0) row.AddComponent<UI::LayoutElement>().SetPreferredHeight(preferred);
        return row;
    }
};

TEST_F(ChatListLayoutTest, ContentHeightCountsActiveRowsAndRebuildShowsThemAll) {
    List list = MakeList();
    // The content needs its layout group before it is measured, because padding and spacing are
    // part of the height.
    ChatUiLayoutUtility::ConfigureScrollListContent(list.content);
    SceneObject& content = list.content->sceneObject();
    for (int i = 0; i < 3; ++i) RowWithHeight(content, 104);
    SceneObject& hidden = RowWithHeight(content, 104);
    hidden.SetActive(false);
    // The hidden row does not count: 8 + 3 * 104 + 2 * 10 + 8 = 348.
    EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyScrollContentHeight(list.content), 348);
    EXPECT_FLOAT_EQ(list.content->size().y, 348);
    // Scrolled to the bottom first, so that the 1 read after the rebuild shows a real return to
    // the top.
    list.scroll->SetVerticalNormalizedPosition(0);
    const auto rebuilds = Chat::Presentation::ChatUiLayoutDriver::RebuildsMarked();
    ChatUiLayoutUtility::RebuildScrollContent(list.content);
    EXPECT_TRUE(hidden.activeSelf());
    // The rebuild has switched the hidden row on, so four rows and three gaps count: 8 + 416 + 30
    // + 8 = 462.
    EXPECT_FLOAT_EQ(list.content->size().y, 462);
    EXPECT_FLOAT_EQ(list.scroll->verticalNormalizedPosition(), 1);
    // The rebuild also files a request with the layout driver, which is marked only when frames
    // run; the rise must be exactly one.
    RunFrames(2);
    EXPECT_EQ(Chat::Presentation::ChatUiLayoutDriver::RebuildsMarked(), rebuilds + 1);

    // A row without layout sizes counts 100.
    List other = MakeList();
    ChatUiLayoutUtility::ConfigureScrollListContent(other.content);
    RowWithHeight(other.content->sceneObject(), 0);
    RowWithHeight(other.content->sceneObject(), 50);
    EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyScrollContentHeight(other.content), 8 + 100 + 10 + 50 + 8);
    EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyScrollContentHeight(nullptr), 0);
}

// The rebuild ends with the toolkit's own layout pass, whose size fitter has the last word: a row
// without layout sizes counts its own preferred height there (a text's lines, fixed metrics
// here), not the 100 of the height rule.
TEST_F(ChatListLayoutTest, AfterTheRebuildTheContentFitsItsRows) {
    // With the fixed measurer a line is 1.25 times the font size, so the two lines of size 20
    // below measure 50.
    Platform::TextMeasurers::Use("fixed");
    List list = MakeList();
    ChatUiLayoutUtility::ConfigureScrollListContent(list.content);
    SceneObject& content = list.content->sceneObject();
    RowWithHeight(content, 104);
    auto& note = Ui("Note", &content).AddComponent<UI::TextLabel>();
    note.SetText("two\nlines");
    note.SetFontSize(20);
    // The height rule sees no layout sizes on the note and puts in 100, for a total of 230.
    EXPECT_FLOAT_EQ(ChatUiLayoutUtility::ApplyScrollContentHeight(list.content), 8 + 104 + 10 + 100 + 8);
    ChatUiLayoutUtility::RebuildScrollContent(list.content);
    // After the rebuild the note counts with its real 50, so the content shrinks from 230 to 180.
    // Code that reads the height must not expect the two calls to agree.
    EXPECT_FLOAT_EQ(list.content->size().y, 8 + 104 + 10 + 2 * 25 + 8);
    EXPECT_FLOAT_EQ(Rect(note.sceneObject()).size().y, 50);
}

// Runs one configure call over rows of different kinds and compares the height each one ends up
// with.
TEST_F(ChatListLayoutTest, RowsTakeTheHeightOfTheirKind) {
    SceneObject& content = Ui("Content");
    struct Row {
        const char* name;
        std::function<void(SceneObject&)> make;
        bool locked;
        float height;
    };
    // A locked conversation keeps its 33, while a locked request still gets 112, so the lock does
    // not hold back the height of every kind. The group case uses the real GroupItemView, which
    // ties that view to the same rule.
    const Row rows[] = {
        {"conversation", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::Conversation>>(); }, false, 88},
        {"friend", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::Friend>>(); }, false, 104},
        {"group", [](SceneObject& o) { o.AddComponent<Chat::Presentation::GroupItemView>(); }, false, 128},
        {"member", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::Member>>(); }, false, 104},
        {"request", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::FriendRequest>>(); }, false, 112},
        {"search result", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::SearchResult>>(); }, false,
         148},
        {"plain", [](SceneObject&) {}, false, 100},
        {"member and friend",
         [](SceneObject& o) {
             o.AddComponent<ListPartOf<ChatListPartKind::Member>>();
             o.AddComponent<ListPartOf<ChatListPartKind::Friend>>();
         },
         false, 104},
        {"locked conversation", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::Conversation>>(); },
         true, 33},
        {"locked request", [](SceneObject& o) { o.AddComponent<ListPartOf<ChatListPartKind::FriendRequest>>(); }, true,
         112},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& o = Ui(row.name, &content);
        // The lock goes on before the row's component and before the configure call, so both of
        // them meet a locked row.
        if (row.locked) o.AddComponent<ChatUiInspectorLayout>();
        // 33 is no kind's height, so finding it afterwards means that the height was not touched.
        Rect(o).SetSizeDelta({0, 33});
        row.make(o);
        // The 100 passed in is only a fallback: the plain row takes it, while a row with a known
        // kind uses that kind's height.
        ChatUiLayoutUtility::ConfigureVerticalListItem(&Rect(o), 100);
        EXPECT_FLOAT_EQ(Rect(o).sizeDelta().y, row.height);
        if (!row.locked) {
            // An unlocked row must carry its height in a LayoutElement as well as in its rect,
            // because the layout group reads the former.
            ASSERT_NE(o.GetComponent<UI::LayoutElement>(), nullptr);
            EXPECT_FLOAT_EQ(o.GetComponent<UI::LayoutElement>()->preferredHeight(), row.height);
            EXPECT_EQ(Rect(o).anchorMin(), (Vector2{0, 1}));
        }
    }
    SceneObject& message = Ui("Message", &content);
    // Message rows have a call of their own and a base height of 80. The flexible height of 0
    // keeps them from being stretched to fill spare room.
    ChatUiLayoutUtility::ConfigureChatMessageItem(&Rect(message));
    EXPECT_FLOAT_EQ(Rect(message).sizeDelta().y, 80);
    EXPECT_EQ(message.GetComponent<UI::LayoutElement>()->flexibleHeight(), 0);
}

// Checks the common scroll settings on two lists, then the message list, then a locked list.
TEST_F(ChatListLayoutTest, TheScrollListRuleAndItsViewports) {
    // The first list hangs below "AddFriendPanel" and the second has no parent. Both get the same
    // settings except for the raycasts on the viewport, which stay off in the first and are
    // switched on in the second.
    SceneObject& panel = Ui("AddFriendPanel");
    List aux = MakeList(&Ui("Results", &panel));
    RowWithHeight(aux.content->sceneObject(), 0);
    List plain = MakeList();
    for (List* list : {&aux, &plain}) {
        // Turned on beforehand so that the check for false proves that the call reset it.
        list->scroll->horizontal = true;
        ChatUiLayoutUtility::ConfigureScrollList(list->scroll, true);
        EXPECT_FALSE(list->scroll->horizontal);
        EXPECT_TRUE(list->scroll->vertical);
        EXPECT_EQ(list->scroll->movementType, UI::ScrollRect::MovementType::Clamped);
        EXPECT_FALSE(list->scroll->sceneObject().GetComponent<UI::Image>()->raycastTarget);
        // Clipping passes to a RectMask2D. The old Mask is disabled but stays on the object, and
        // the viewport image is made fully transparent.
        EXPECT_NE(list->viewport->sceneObject().GetComponent<UI::RectMask2D>(), nullptr);
        EXPECT_FALSE(list->viewport->sceneObject().GetComponent<UI::Mask>()->enabled());
        EXPECT_EQ(list->viewport->sceneObject().GetComponent<UI::Image>()->color(), (Platform::Color{0, 0, 0, 0}));
        auto* layout = list->content->sceneObject().GetComponent<UI::VerticalLayoutGroup>();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->spacing, 10);
        EXPECT_EQ(layout->padding.top, 8);
        EXPECT_FALSE(layout->childForceExpandHeight);
    }
    EXPECT_FALSE(aux.viewport->sceneObject().GetComponent<UI::Image>()->raycastTarget);
    EXPECT_TRUE(plain.viewport->sceneObject().GetComponent<UI::Image>()->raycastTarget);
    // With the second argument true the rows are configured too; this one has no kind and no sizes
    // and so gets 100.
    EXPECT_FLOAT_EQ(Rect(aux.content->sceneObject().GetChild(0)).sizeDelta().y, 100);

    // "MessageContent" alone is an ordinary list; with the message list view it is the message list.
    List notMessages = MakeList(nullptr, "MessageContent");
    // The name of the content does not decide: without the message list component the left padding
    // is 0, not 28.
    ChatUiLayoutUtility::ConfigureScrollList(notMessages.scroll, false);
    EXPECT_FALSE(ChatUiLayoutUtility::IsChatMessageScroll(notMessages.scroll));
    EXPECT_EQ(notMessages.content->sceneObject().GetComponent<UI::VerticalLayoutGroup>()->padding.left, 0);
    List messages = MakeList(nullptr, "MessageContent");
    // The component sits on the scroll object itself and is added before the configure call, which
    // looks for it to choose the message layout.
    messages.scroll->sceneObject().AddComponent<ListPartOf<ChatListPartKind::MessageList>>();
    RowWithHeight(messages.content->sceneObject(), 0);
    ChatUiLayoutUtility::ConfigureScrollList(messages.scroll, false);
    EXPECT_TRUE(ChatUiLayoutUtility::IsChatMessageScroll(messages.scroll));
    auto* messageLayout = messages.content->sceneObject().GetComponent<UI::VerticalLayoutGroup>();
    EXPECT_EQ(messageLayout->padding.left, 28);
    EXPECT_EQ(messageLayout->childAlignment, UI::TextAnchor::UpperCenter);
    // The general call has applied the message rules down to the rows: 80 here, where an ordinary
    // list gave 100.
    EXPECT_FLOAT_EQ(Rect(messages.content->sceneObject().GetChild(0)).sizeDelta().y, 80);

    // Locked lists are left alone; the dynamic list readies itself all the same.
    List locked = MakeList();
    locked.scroll->sceneObject().AddComponent<ChatUiInspectorLayout>();
    // Set to a value the configure call would change, so that its staying true shows the lock at
    // work.
    locked.scroll->horizontal = true;
    ChatUiLayoutUtility::ConfigureScrollList(locked.scroll, true);
    EXPECT_TRUE(locked.scroll->horizontal);
    // The content is hidden so that the test can see PrepareDynamicScrollList switch it on. That
    // call works despite the lock, and it gives the row the 148 passed in.
    locked.content->sceneObject().SetActive(false);
    RowWithHeight(locked.content->sceneObject(), 0);
    ChatUiLayoutUtility::PrepareDynamicScrollList(locked.scroll, 148);
    EXPECT_FALSE(locked.scroll->horizontal);
    EXPECT_TRUE(locked.content->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(Rect(locked.content->sceneObject().GetChild(0)).sizeDelta().y, 148);
}

// The first half covers the member list's own spacing, the second the calls made with parts
// missing.
TEST_F(ChatListLayoutTest, MemberListsAndMissingParts) {
    List members = MakeList();
    SceneObject& row = RowWithHeight(members.content->sceneObject(), 0);
    ChatUiLayoutUtility::ConfigureMemberScrollContent(members.content);
    auto* layout = members.content->sceneObject().GetComponent<UI::VerticalLayoutGroup>();
    EXPECT_EQ(layout->spacing, 12);
    EXPECT_EQ(layout->padding.left, 4);
    // The row has no kind component, so its 104 comes from the content being set up as a member
    // list.
    EXPECT_FLOAT_EQ(Rect(row).sizeDelta().y, 104);

    // This scroll rect has neither viewport nor content. The calls below, and those with null,
    // must return without doing harm, since panels may be set up before all their parts are there.
    SceneObject& bare = MakeObject("Scroll");
    auto& scroll = bare.AddComponent<UI::ScrollRect>();
    ChatUiLayoutUtility::ConfigureScrollList(&scroll, true);
    ChatUiLayoutUtility::ConfigureChatMessageScrollList(&scroll);
    ChatUiLayoutUtility::PrepareDynamicScrollList(&scroll, 100);
    ChatUiLayoutUtility::ConfigureScrollList(nullptr, true);
    ChatUiLayoutUtility::RebuildScrollContent(nullptr);
    ChatUiLayoutUtility::ConfigureVerticalListItem(nullptr, 100);
    EXPECT_FALSE(ChatUiLayoutUtility::IsChatMessageScroll(&scroll));
    // A missing part is accepted in silence: no warning may have been collected during the calls
    // above.
    EXPECT_TRUE(warnings_.empty());
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
