// The message row: bubble and row sizes from the measured text, the sender band, delivery ticks
// against the peer's read marker, edited and deleted texts, the long press, the locked template,
// and what markup and controls of other players' texts become.

#include <cmath>
#include <memory>
#include <string>

#include "chat_ui/chat_ui_fixture.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "chat_ui/theme/chat_ui_theme.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Domain::ChatMessageDeliveryStatus;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatMessageState;
using Chat::Presentation::ChatMessageItemView;
using Chat::Presentation::ChatUiTheme;
namespace UI = Platform::UI;

// Every code point 10 wide, lines 30 high, wrapped at the width, line breaks honoured; the width
// is the widest line unwrapped, as the label's preferred width.
Platform::Vector2 FixedAdvance(UI::TextLabel& label, float width) {
    // The line width keeps growing across wraps and restarts only at a line break, so the returned
    // width is that of the unwrapped text. 50 letters at width 200 give 500 wide and 3 lines, 90
    // high.
    float widest = 0, line = 0;
    int lines = 1;
    // At least one code point goes on a line, so a width below 10 still gives a finite line count.
    const int perLine = std::max(1, static_cast<int>(width / 10));
    int inLine = 0;
    for (unsigned char c : label.text()) {
        // UTF-8 continuation bytes are skipped, so a Persian letter of two bytes counts as one
        // advance of 10.
        if ((c & 0xC0) == 0x80) continue;
        if (c == '\n') {
            ++lines;
            inLine = 0;
            line = 0;
            continue;
        }
        // The wrap happens before the next code point is placed, so text that exactly fills a line
        // does not open an empty one.
        if (inLine == perLine) {
            ++lines;
            inLine = 0;
        }
        ++inLine;
        line += 10;
        widest = std::max(widest, line);
    }
    return {widest, lines * 30.0f};
}

std::shared_ptr<ChatMessageModel> Msg(std::string text, bool outgoing = false, std::string sender = "",
                                      std::int64_t time = 1700000000, std::string id = "m1") {
    // The status follows the direction: Sent for an own message, None for a received one. Tests
    // that need another status or state overwrite it before Bind.
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = std::move(id);
    m->ChannelId = "c";
    m->Text = std::move(text);
    m->SenderDisplayName = std::move(sender);
    m->CreateTimeUnix = time;
    m->IsOutgoing = outgoing;
    m->DeliveryStatus = outgoing ? ChatMessageDeliveryStatus::Sent : ChatMessageDeliveryStatus::None;
    return m;
}

class ChatMessageRowTest : public ChatUiFixture {
protected:
    // The measurer is static on the view class, so it is installed before a row is bound and then
    // serves every row of the test.
    void SetUp() override {
        ChatUiFixture::SetUp();
        ChatMessageItemView::SetTextMeasurer(FixedAdvance);
    }
    void TearDown() override {
        // Without this reset FixedAdvance would stay installed for later tests in the same process
        // that expect real text measuring.
        ChatMessageItemView::SetTextMeasurer(nullptr);
        ChatUiFixture::TearDown();
    }
    ChatMessageItemView& MakeRow(float width = 1000, bool locked = false) {
        auto& view = ChatMessageItemView::BuildTemplate(Ui("Content"), "MessageRow");
        // The width is set before any Bind because the bubble's limit depends on it. The height of
        // 80 is only a start value, which the layout replaces.
        Rect(view.sceneObject()).SetSizeDelta({width, 80});
        if (locked) view.sceneObject().AddComponent<Chat::Presentation::ChatUiInspectorLayout>();
        return view;
    }
    static float RowHeight(ChatMessageItemView& row) { return row.GetComponent<UI::RectTransform>()->size().y; }
};

TEST_F(ChatMessageRowTest, BubbleWidthFollowsTheContentWidthAndTheText) {
    struct Row {
        float width;
        std::string text;
        float bubble;
    };
    // 30 letters measure 300 and get 24 of side padding, so 324. 100 letters would need 1024 and
    // stop at 620, while "hi" needs 44 and is raised to 140. In a row 300 wide even the long text
    // ends at 140.
    for (const Row& row : {Row{1000, "hi", 140}, Row{1000, std::string(100, 'a'), 620}, Row{1000, std::string(30, 'a'), 324},
                           Row{300, "hi", 140}, Row{300, std::string(100, 'a'), 140}}) {
        SCOPED_TRACE(row.width);
        auto& view = MakeRow(row.width);
        view.Bind(Msg(row.text));
        EXPECT_FLOAT_EQ(view.bubbleSize().x, row.bubble);
    }
}

TEST_F(ChatMessageRowTest, HeightsWithAndWithoutTheSenderBand) {
    // One line of 30 plus the fixed 8 + 26 + 8 gives a bubble of 72. The row adds 10 and comes to
    // 82.
    auto& plain = MakeRow();
    plain.Bind(Msg("hi"));
    EXPECT_EQ(plain.bubbleSize().y, 72);
    EXPECT_EQ(RowHeight(plain), 82);

    // The sender band adds 24 to both heights: 72 becomes 96 and 82 becomes 106.
    auto& named = MakeRow();
    named.Bind(Msg("hi", false, "Sara"));
    ASSERT_TRUE(named.senderName->sceneObject().activeSelf());
    EXPECT_EQ(named.bubbleSize().y, 96);
    EXPECT_EQ(RowHeight(named), 106);
    // The row height is published on the rect and as the preferred height of the layout element,
    // and the two have to agree.
    EXPECT_EQ(named.GetComponent<UI::LayoutElement>()->preferredHeight(), 106);

    // Names off: the received message keeps the top margin 8 however often it is laid out.
    auto& off = MakeRow();
    off.SetShowSenderName(false);
    off.Bind(Msg("hi", false, "Sara"));
    // Repeating the pass catches a layout that builds on its own last result, where the margin or
    // the height would drift from call to call.
    for (int i = 0; i < 3; ++i) {
        off.RefreshLayout();
        EXPECT_FALSE(off.senderName->sceneObject().activeSelf());
        EXPECT_EQ(off.messageText->GetComponent<UI::RectTransform>()->offsetMax().y, -8);
        EXPECT_EQ(off.bubbleSize().y, 72);
    }
    // An own message never shows its sender.
    auto& own = MakeRow();
    // The message does carry a sender name, so it is the outgoing flag that hides the band here.
    own.Bind(Msg("hi", true, "Me"));
    EXPECT_FALSE(own.senderName->sceneObject().activeSelf());
}

// A message counts as read if its time is not after the marker's, if its id is the marker's, or if
// reading is forced. Time t against marker t is read, t + 1 is not, and t + 9 with marker time 0
// is read through the id alone. Pending and received messages show no tick even when id, time and
// force all speak for reading.
TEST_F(ChatMessageRowTest, TicksFollowTheStoredStatusAndThePeersReadMarker) {
    struct Row {
        const char* what;
        bool outgoing;
        std::int64_t created;
        std::string id;
        ChatMessageDeliveryStatus stored;
        std::string markerId;
        std::int64_t markerTime;
        bool force;
        bool one, two;
        // Compared only when the first tick is expected, since it decides the colour and not
        // whether a tick shows.
        bool read;
    };
    const std::int64_t t = 1700000000;
    const Row rows[] = {
        {"read by time", true, t, "m1", ChatMessageDeliveryStatus::Sent, "other", t, false, true, true, true},
        {"a second later", true, t + 1, "m1", ChatMessageDeliveryStatus::Sent, "other", t, false, true, false, false},
        {"read by id", true, t + 9, "m1", ChatMessageDeliveryStatus::Sent, "m1", 0, false, true, true, true},
        {"forced", true, t + 9, "m1", ChatMessageDeliveryStatus::Sent, "", 0, true, true, true, true},
        {"delivered", true, t, "m1", ChatMessageDeliveryStatus::Delivered, "", 0, false, true, true, false},
        {"pending stays", true, t, "m1", ChatMessageDeliveryStatus::Pending, "m1", t, true, false, false, false},
        {"no id", true, t, "", ChatMessageDeliveryStatus::Sent, "", 0, false, false, false, false},
        {"received, forced", false, t, "m1", ChatMessageDeliveryStatus::None, "m1", t, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto& view = MakeRow();
        auto m = Msg("hi", row.outgoing, "", row.created, row.id);
        m->DeliveryStatus = row.stored;
        // The marker arrives after Bind, so SetReadMarker has to refresh the ticks of a row that
        // is already showing its message.
        view.Bind(m);
        view.SetReadMarker(row.markerId, row.markerTime, row.force);
        // Both ticks are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(view.tickOne && view.tickTwo);
        EXPECT_EQ(view.tickOne->sceneObject().activeSelf(), row.one);
        EXPECT_EQ(view.tickTwo->sceneObject().activeSelf(), row.two);
        if (row.one) {
            // Two ticks alone do not mean read: the delivered case shows both in the unread
            // colour.
            EXPECT_EQ(view.tickOne->color(), row.read ? ChatUiTheme::TickReadColor() : ChatUiTheme::TickUnreadColor());
        }
    }
}

TEST_F(ChatMessageRowTest, EditedAndDeletedTexts) {
    auto& edited = MakeRow();
    auto m = Msg("سلام");
    m->State = ChatMessageState::Edited;
    edited.Bind(m);
    EXPECT_EQ(edited.messageText->text(), "سلام (ویرایش\u200cشده)");

    auto& deleted = MakeRow();
    m = Msg("secret");
    m->State = ChatMessageState::Deleted;
    deleted.Bind(m);
    EXPECT_TRUE(deleted.IsDeleted());
    // The notice replaces the stored text entirely, so nothing of "secret" reaches the label.
    EXPECT_EQ(deleted.messageText->text(), "این پیام حذف شده.");
}

TEST_F(ChatMessageRowTest, OnlyAPressHeldLongEnoughRaisesTheLongPressOnce) {
    auto& view = MakeRow();
    view.Bind(Msg("hi"));
    int raised = 0;
    view.LongPressRequested.Subscribe([&](ChatMessageItemView& row) {
        EXPECT_EQ(&row, &view);
        ++raised;
    });
    // The press is held for 3 steps of 0.1 and released. The 10 steps of 0.2 that follow show that
    // the release cancelled the wait and did not merely delay the event.
    view.OnPress();
    for (int i = 0; i < 3; ++i) Step(0.1);
    view.OnRelease();
    for (int i = 0; i < 10; ++i) Step(0.2);
    EXPECT_EQ(raised, 0);

    view.OnPress();
    // Holding on for 2.0 in total passes the threshold, and the remaining steps must not raise the
    // event again.
    for (int i = 0; i < 20; ++i) Step(0.1);
    EXPECT_EQ(raised, 1);
    view.OnRelease();
    EXPECT_EQ(raised, 1);
}

TEST_F(ChatMessageRowTest, UnderTheLockANarrowTemplateBubbleIsLaidOutWide) {
    auto& o = Ui("MessageRow");
    Rect(o).SetSizeDelta({1000, 80});
    // The lock and the whole child tree are in place before the view is added and bound, so the
    // view meets a finished, locked template.
    o.AddComponent<Chat::Presentation::ChatUiInspectorLayout>();
    auto& row = Ui("Row", &o);
    Rect(row).Stretch();
    auto& broot = Ui("BubbleRoot", &row);
    // 60 is narrower than the smallest bubble of an unlocked row, 140, so the template's own width
    // cannot be what is kept.
    Rect(broot).SetSizeDelta({60, 40});
    auto& bubble = Ui("Bubble", &broot);
    bubble.AddComponent<UI::Image>();
    auto& text = Ui("MessageText", &bubble);
    text.AddComponent<UI::TextLabel>();
    auto& view = o.AddComponent<ChatMessageItemView>();
    view.Bind(Msg("hi"));
    // The locked row gives 320 where the same text in an unlocked row of 1000 gets 140. The height
    // follows the usual sum, 8 + 30 + 26 + 8.
    EXPECT_EQ(view.bubbleSize().x, 320);
    EXPECT_EQ(view.bubbleSize().y, 72);
    // The lock forbids new child objects, not new components: the mask is added to the existing
    // bubble.
    EXPECT_NE(bubble.GetComponent<UI::RectMask2D>(), nullptr);
    // Nothing was created under the lock.
    EXPECT_EQ(bubble.FindChild("Footer"), nullptr);
}

TEST_F(ChatMessageRowTest, OtherPlayersTextsCarryNoMarkupOrControls) {
    auto& view = MakeRow();
    view.Bind(Msg("<size=200>big", false, "<b>Sa\u202Era</b>"));
    // The label has rich text on, so angle brackets are swapped for the look-alikes U+2039 and
    // U+203A and the tag stays visible text. The sender label has rich text off and can keep the
    // real brackets.
    EXPECT_EQ(view.messageText->text(), "\u2039size=200\u203Abig");
    EXPECT_TRUE(view.messageText->richText());
    EXPECT_EQ(view.messageText->fontSize(), 26);
    EXPECT_EQ(view.senderName->text(), "<b>Sara</b>");
    EXPECT_FALSE(view.senderName->richText());

    // The direction controls U+2066 and U+202E are dropped, but the line break is content and
    // stays. The same row showed a sender before, so the height below also proves that the band's
    // 24 was given back.
    view.Bind(Msg("line one\u2066\nline\u202E two"));
    EXPECT_EQ(view.messageText->text(), "line one\nline two");
    EXPECT_EQ(view.bubbleSize().y, 8 + 60 + 26 + 8);
}

TEST_F(ChatMessageRowTest, TheTextIsMeasuredOncePerTextAndWidth) {
    auto& view = MakeRow();
    view.Bind(Msg("hi"));
    view.RefreshLayout();
    view.RefreshLayout();
    EXPECT_EQ(view.measureCount(), 1u);
    // 82 is the height the row already has, so only the width changes, and that alone must cause a
    // second measurement.
    view.GetComponent<UI::RectTransform>()->SetSizeDelta({600, 82});
    view.RefreshLayout();
    EXPECT_EQ(view.measureCount(), 2u);
}

TEST_F(ChatMessageRowTest, ALongUnbrokenWordWrapsInsideTheBubble) {
    // This test wants the label's real wrapping, so the fixed measurer is taken out before the row
    // is built.
    ChatMessageItemView::SetTextMeasurer(nullptr);
    auto& view = MakeRow();
    view.Bind(Msg(std::string(500, 'w')));
    // Its wrapped lines fill the widest bubble, up to the last glyph that fits.
    EXPECT_LE(view.bubbleSize().x, 620);
    // Real glyph widths depend on the font, so the width is held between bounds instead of
    // compared with one number.
    EXPECT_GT(view.bubbleSize().x, 580);
    auto* label = view.messageText.Get();
    const float oneLine = label->GetPreferredValues(10000).y;
    EXPECT_GT(view.bubbleSize().y, 8 + 3 * oneLine + 26 + 8);
    // Every laid-out line fits the text area.
    EXPECT_LE(label->TextRect().width, view.bubbleSize().x - 24 + 1);
}

TEST_F(ChatMessageRowTest, ABareTemplateIsRepairedAndStrayLabelsHidden) {
    auto& o = Ui("MessageRow");
    Rect(o).SetSizeDelta({1000, 80});
    // The two labels stand directly under the row, outside the tree the view builds. They are
    // hidden, not removed, so the references stay valid for the checks.
    auto& stray = Ui("ReadReceipt", &o);
    stray.AddComponent<UI::TextLabel>();
    auto& oldTick = Ui("Status", &o);
    oldTick.AddComponent<UI::TextLabel>();
    auto& view = o.AddComponent<ChatMessageItemView>();
    view.Bind(Msg("hi", true));
    EXPECT_FALSE(stray.activeSelf());
    EXPECT_FALSE(oldTick.activeSelf());
    // Without the lock the view creates the missing tree itself, down to the ticks. The locked row
    // above gets no footer.
    ASSERT_NE(o.FindChild("Row/BubbleRoot/Bubble/Footer/TickOne"), nullptr);
    ASSERT_NE(o.FindChild("Row/Avatar"), nullptr);
    // Own message: avatar on the right, bubble 82 in from that side.
    EXPECT_EQ(view.bubbleRoot->anchoredPosition().x, -82);
    // With the pivot at 1 the offset of -82 is measured to the bubble's right edge, so a wider
    // bubble grows to the left, away from the avatar.
    EXPECT_EQ(view.bubbleRoot->pivot().x, 1);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
