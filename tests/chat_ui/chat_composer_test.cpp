// The composer: what a send request raises, the in-flight and interactable gates, the emoji
// picker built from the emoji table, the display form of message texts and the hint line.

#include <optional>
#include <string>
#include <vector>

#include "chat_ui/composer/chat_emoji_presentation.h"
#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/chat_emoji_table_fixture.h"
#include "chat_ui/chat_ui_fixture.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatEmojiPresentation;
using Chat::Presentation::ChatInputView;
namespace UI = Platform::UI;

// Builds the composer under a window object and works it as a player would, by text in the field,
// Enter and button presses. MakeComposer subscribes to the send request and collects the raised
// texts in one list, so a test can tell both what was sent and how often. The emoji table is read
// from a record and kept in static state, so a test writes the record before it builds a view, and
// resets that state before it switches to another table.
class ChatComposerTest : public ChatUiFixture {
protected:
    ChatInputView& MakeComposer() {
        auto& root = Ui("Window");
        auto& view = ChatInputView::Build(root);
        view.SendRequested.Subscribe([this](const std::string& text) { sent.push_back(text); });
        return view;
    }
    static void Type(ChatInputView& view, const std::string& text) { view.inputField->SetText(text); }
    static void Click(UI::Button* button) {
        // A missing button fails the test here and skips the press instead of going through a null
        // pointer.
        ASSERT_NE(button, nullptr);
        button->Press();
    }
    std::vector<std::string> sent;
};

TEST_F(ChatComposerTest, SendRaisesTheTrimmedTextOncePerEnterOrClick) {
    auto& view = MakeComposer();
    Type(view, "   ");
    Click(view.SendButton());
    view.inputField->Submit();
    EXPECT_TRUE(sent.empty());

    Type(view, "  سلام دوست  ");
    view.inputField->Submit();
    EXPECT_EQ(sent, (std::vector<std::string>{"سلام دوست"}));
    // The field still holds its text after Enter, so the click raises it a second time.
    Click(view.SendButton());
    EXPECT_EQ(sent.size(), 2u);
    // The view neither clears the field nor marks the send in flight itself.
    EXPECT_EQ(view.inputField->text(), "  سلام دوست  ");
    EXPECT_FALSE(view.IsSendInFlight());
}

TEST_F(ChatComposerTest, InFlightAndInteractableGateTheSendButton) {
    auto& view = MakeComposer();
    Type(view, "hi");
    view.SetSendInFlight(true);
    Click(view.SendButton());
    view.inputField->Submit();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(view.SendButton()->interactable());

    // The two gates are independent and the button needs both open: lifting one while the other is
    // closed must not enable it.
    view.SetInteractable(true);
    EXPECT_FALSE(view.SendButton()->interactable()) << "interactable while in flight keeps send off";
    view.SetInteractable(false);
    view.SetSendInFlight(false);
    EXPECT_FALSE(view.SendButton()->interactable()) << "a locked field keeps send off";
    view.SetInteractable(true);
    EXPECT_TRUE(view.SendButton()->interactable());
    // A locked field sends nothing even with the button pressed.
    view.inputField->SetInteractable(false);
    // The field was locked directly, not through the view, so the button can still be enabled; the
    // send has to look at the field itself when it is pressed.
    Click(view.SendButton());
    EXPECT_TRUE(sent.empty());
}

TEST_F(ChatComposerTest, PickerOffersEighteenEmojiOfTheRangeAndInsertsThem) {
    // 30 entries with the first 5 below the range leave 25 that qualify, of which the picker takes
    // the first 18: positions 5 to 22, that is U+1F605 to U+1F616.
    WriteRecord("Ui/Theme/ChatEmoji", EmojiTableJson(30, 5));
    auto& view = MakeComposer();
    ASSERT_NE(view.emojiButton(), nullptr);
    auto* panel = view.emojiPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_EQ(panel->childCount(), 18u);
    // Entries 0..4 lie below the range: the first cell is table position 5.
    EXPECT_EQ(panel->GetChild(0).name(), "Emoji_1F605");
    EXPECT_EQ(panel->GetChild(0).GetComponentInChildren<UI::TextLabel>(true)->text(), "<sprite=5>");
    EXPECT_EQ(panel->GetChild(17).name(), "Emoji_1F616");
    EXPECT_EQ(panel->GetComponent<UI::RectTransform>()->sizeDelta(), (Platform::Vector2{384, 204}));
    // The field starts further right to make room for the emoji button; without a table its inset
    // is 8.
    EXPECT_GE(view.inputField->GetComponent<UI::RectTransform>()->offsetMin().x, 70);

    Click(view.emojiButton());
    EXPECT_TRUE(panel->activeSelf());
    Type(view, "a");
    Click(panel->GetChild(0).GetComponent<UI::Button>());
    EXPECT_EQ(view.inputField->text(), "a\U0001F605");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(view.inputField->isFocused());
    // The caret counts whole characters: "a" and the emoji make 2, though the text has 5 bytes and
    // 3 UTF-16 units.
    EXPECT_EQ(view.inputField->caretPosition(), 2);

    // In flight: an emoji click leaves text and open picker alone.
    Click(view.emojiButton());
    view.SetSendInFlight(true);
    Click(panel->GetChild(1).GetComponent<UI::Button>());
    EXPECT_EQ(view.inputField->text(), "a\U0001F605");
    EXPECT_TRUE(panel->activeSelf());

    // Not interactable: the picker hides and the button no longer opens it.
    view.SetInteractable(false);
    EXPECT_FALSE(panel->activeSelf());
    // Enabling the button by hand lets the press through, so it is the view's own state that must
    // keep the picker closed.
    view.emojiButton()->SetInteractable(true);
    Click(view.emojiButton());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ChatComposerTest, PanelHeightFollowsTheCountAndATableBelowTheRangeGivesAnEmptyPanel) {
    struct Row {
        int entries, below;
        float height;
    };
    // The heights fit six cells to a row, at 18 plus 62 for each row. The cell counts are 0, 6, 12
    // and 13, so there are 0, 1, 2 and 3 rows, giving 18, 80, 142 and 204.
    for (const Row& row : {Row{5, 5, 18}, Row{7, 1, 80}, Row{12, 0, 142}, Row{13, 0, 204}}) {
        SCOPED_TRACE(row.entries);
        // The table is cached, so without this reset the later rows would still see the first one.
        ChatEmojiPresentation::ResetStatics();
        WriteRecord("Ui/Theme/ChatEmoji", EmojiTableJson(row.entries, row.below));
        auto& view = MakeComposer();
        ASSERT_NE(view.emojiPanel(), nullptr);
        EXPECT_EQ(view.emojiPanel()->GetComponent<UI::RectTransform>()->sizeDelta().y, row.height);
        // The button shows entry 0 even when that entry lies below the range and has no cell in
        // the panel.
        EXPECT_EQ(view.emojiButton()->GetComponentInChildren<UI::TextLabel>(true)->text(), "<sprite=0>");
    }
}

TEST_F(ChatComposerTest, WithoutATableThereIsNoPickerAndTheFieldKeepsItsInset) {
    auto& view = MakeComposer();
    EXPECT_EQ(view.emojiButton(), nullptr);
    EXPECT_EQ(view.emojiPanel(), nullptr);
    EXPECT_EQ(view.inputField->GetComponent<UI::RectTransform>()->offsetMin().x, 8);
    // Angle brackets are replaced even without a table, while the emoji stays as it is because
    // there is no sprite to name.
    EXPECT_EQ(ChatEmojiPresentation::Format("<b>\U0001F600</b>"), "\u2039b\u203A\U0001F600\u2039/b\u203A");
}

TEST_F(ChatComposerTest, FormatNeutralisesMarkupAndTagsEveryEmojiOfTheTable) {
    // 32 entries: 0 is U+2764 (below the range), 1..31 are U+1F601.. ; position 30 is U+1F61E.
    WriteRecord("Ui/Theme/ChatEmoji", EmojiTableJson(32, 1, /*firstBelow=*/0x2764));
    struct Row {
        std::optional<std::string> in;
        std::string out;
    };
    // A typed "<sprite=3>" comes out with harmless look-alike brackets, so only tags made by
    // Format keep real ones. U+2764 is entry 0 of the table but below the range, so it stays plain
    // text.
    const std::vector<Row> rows = {
        {std::nullopt, ""},
        {"<b>x</b>", "\u2039b\u203Ax\u2039/b\u203A"},
        {"ok \U0001F61E!", "ok <sprite=30>!"},
        {"\u2764 \U0001F601\U0001F601", "\u2764 <sprite=1><sprite=1>"},
        {"<sprite=3>", "\u2039sprite=3\u203A"},
        {"\U0001F9FF not in table", "\U0001F9FF not in table"},
        {"\xF0\x9F", "\xF0\x9F"},  // a cut sequence passes through untouched
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.out);
        EXPECT_EQ(ChatEmojiPresentation::Format(row.in), row.out);
    }
}

TEST_F(ChatComposerTest, BadTablesAreReadWithoutACrash) {
    WriteRecord("Ui/Theme/ChatEmoji",
                R"({"Emoji": [{"code": "1F600"}, {"code": "1F600"}, {"code": "110000"}, {"code": "zz"}, 7,
                             {"code": -5}, {"code": "1F601", "art": "art/none.svg"}]})");
    const auto* asset = ChatEmojiPresentation::Asset();
    ASSERT_NE(asset, nullptr);
    // Broken entries keep their place in the list. That holds the sprite numbers steady: U+1F601
    // is the seventh entry and stays sprite 6, and the doubled U+1F600 resolves to its first
    // position, 0.
    EXPECT_EQ(asset->Entries.size(), 7u);
    EXPECT_EQ(ChatEmojiPresentation::Format("\U0001F600\U0001F601"), "<sprite=0><sprite=6>");
    auto& view = MakeComposer();
    ASSERT_NE(view.emojiPanel(), nullptr);
    // The duplicate still gets a cell (it is an entry of the range); the broken ones do not.
    EXPECT_EQ(view.emojiPanel()->childCount(), 3u);
    ChatEmojiPresentation::ResetStatics();
    WriteRecord("Ui/Theme/ChatEmoji", "[1, 2");
    // A record that is not valid JSON gives no table at all, unlike one with a few bad entries.
    EXPECT_EQ(ChatEmojiPresentation::Asset(), nullptr);
}

TEST_F(ChatComposerTest, HintLineShowsPlainTextAndTheSendFailureForABlankError) {
    auto& view = MakeComposer();
    EXPECT_FALSE(view.statusVisible());
    view.ShowSendError("  ");
    auto* hint = view.runtimeStatusHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(view.statusVisible());
    // A blank error is replaced by the default text for a failed send.
    EXPECT_EQ(hint->text(), "ارسال نشد.");
    EXPECT_EQ(hint->sceneObject().name(), "StatusHint");
    EXPECT_EQ(hint->GetComponent<UI::RectTransform>()->sizeDelta(), (Platform::Vector2{-24, 28}));

    view.ShowStatusHint("Too many <b>requests</b>.");
    EXPECT_EQ(hint->text(), "Too many <b>requests</b>.");
    // Rich text is off on the hint line, so tags in a message show as typed instead of being
    // applied.
    EXPECT_FALSE(hint->richText());
    view.HideStatusHint();
    EXPECT_FALSE(view.statusVisible());
    EXPECT_EQ(view.runtimeStatusHint(), hint) << "the hint line is made once";
    view.ShowStatusHint("x");
    EXPECT_EQ(view.runtimeStatusHint(), hint);
}

TEST_F(ChatComposerTest, ClearAndSetInputText) {
    auto& view = MakeComposer();
    view.SetInputText("abc");
    EXPECT_EQ(view.inputField->text(), "abc");
    view.Clear();
    EXPECT_EQ(view.inputField->text(), "");
    EXPECT_EQ(view.sendButtonLabel->text(), "ارسال");
}

TEST_F(ChatComposerTest, TheShippedTableHasAPictureForEveryEntry) {
    UseShippedRecord("Ui/Theme/ChatEmoji");
    const auto* asset = ChatEmojiPresentation::Asset();
    ASSERT_NE(asset, nullptr);
    ASSERT_GE(asset->Entries.size(), 20u);
    // Pictures are looked up by the entry's position, the same number that the sprite tags use.
    for (std::size_t i = 0; i < asset->Entries.size(); ++i)
        EXPECT_NE(asset->Atlas->Find(static_cast<int>(i)), nullptr) << asset->Entries[i].Art;
    EXPECT_EQ(WarningsContaining("ChatEmoji"), 0);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
