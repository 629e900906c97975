// Other players' texts reach chat labels as plain text: markup off, bidi and control characters
// dropped (line breaks kept for message bodies), while our own sprite markup still draws.

#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui_fixture.h"
#include "platform/text/utf8.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUiTests {
namespace {

using Chat::Presentation::ChatTextOptions;
using Chat::Presentation::ChatUiStandard;
using Chat::Presentation::ChatUiTheme;
using Platform::SceneObject;
namespace UI = Platform::UI;

// The tests put foreign strings on fresh labels and check two things: the string the label stores,
// and the layout computed from it, which shows whether markup was read as markup.
class ChatForeignTextTest : public ChatUiFixture {
protected:
    // 4000 units wide, so none of the test strings wraps and a line count above one can come only
    // from a line break kept in the text.
    UI::TextLabel& WideLabel() {
        SceneObject& o = Ui("Label");
        Rect(o).SetSizeDelta({4000, 400});
        return o.AddComponent<UI::TextLabel>();
    }
};

// Runs each string through each of the three ways a text gets onto a label, 21 cases in all, so a
// path that skips the cleaning fails by name.
TEST_F(ChatForeignTextTest, OtherPlayersTextsStayTextOnEveryPath) {
    using Setter = void (*)(UI::TextLabel&, const std::string&);
    struct Path {
        const char* name;
        Setter set;
    };
    const Path paths[] = {
        {"SetRtlText", [](UI::TextLabel& l, const std::string& v) { ChatUiTheme::SetRtlText(&l, v); }},
        {"header title", [](UI::TextLabel& l, const std::string& v) { ChatUiTheme::ApplyPanelHeaderTitle(&l, v); }},
        {"action button",
         [](UI::TextLabel& l, const std::string& v) {
             // The button sits on the label's own object, and StyleAction is given just the
             // button, so it has to find the label from there.
             auto& button = l.sceneObject().AddComponent<UI::Button>();
             ChatUiStandard::StyleAction(&button, ChatUiStandard::ActionRole::Secondary, v);
         }},
    };
    struct Row {
        std::string typed;
        std::string shown;
    };
    // The second to fourth rows together hold the nine bidi embedding, override and isolate
    // controls, U+202A to U+202E and U+2066 to U+2069. The last row is the counterpart: the
    // zero-width non-joiner U+200C is also invisible, but Persian spelling needs it, so it must
    // stay.
    const Row rows[] = {
        {"<size=200>X</size><color=red>Y", "<size=200>X</size><color=red>Y"},
        {"a\u202Eb", "ab"},
        {"a\u2067b\u2069", "ab"},
        {"\u202Aa\u202B\u202C\u202Db\u2066\u2068", "ab"},
        {"a\nb\tc\x01", "abc"},
        {"<sprite=3>", "<sprite=3>"},
        {"\u0639\u0644\u06cc\u200c\u0647\u0627", "\u0639\u0644\u06cc\u200c\u0647\u0627"},
    };
    for (const Path& path : paths)
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << path.name << ": " << row.typed);
            UI::TextLabel& label = WideLabel();
            path.set(label, row.typed);
            EXPECT_FALSE(label.richText());
            EXPECT_EQ(label.text(), row.shown);
            const Platform::TextLayout* layout = label.CurrentLayout();
            ASSERT_NE(layout, nullptr);
            ASSERT_EQ(layout->lines.size(), 1u);
            // Compares characters, not bytes: the Persian row is 13 bytes in UTF-8 but 6
            // characters. Had a tag been read as markup, its characters would be absent from the
            // layout and the count would be lower.
            EXPECT_EQ(layout->text.size(), Platform::DecodeUtf8(row.shown).size());
            EXPECT_TRUE(layout->sprites.empty());
            Platform::DestroyImmediate(label.sceneObject());
        }

    // Every character of the markup-like name on one line of the plain text's height.
    UI::TextLabel& plain = WideLabel();
    ChatUiTheme::SetRtlText(&plain, "XY");
    UI::TextLabel& styled = WideLabel();
    ChatUiTheme::SetRtlText(&styled, "<size=200>X</size><color=red>Y");
    // The tagged name is 30 plain characters on one line. If the size tag were obeyed, the line
    // would be taller than that of "XY".
    EXPECT_FLOAT_EQ(styled.CurrentLayout()->height, plain.CurrentLayout()->height);
}

TEST_F(ChatForeignTextTest, LabelStylesTurnMarkupOff) {
    using Style = void (*)(UI::TextLabel*);
    // Plain function pointers to one common signature. The styles that also take other labels or a
    // button get null for them, so they must work with this label alone.
    const Style styles[] = {
        [](UI::TextLabel* l) { ChatUiTheme::StyleBodyLabel(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleChatHeaderLabel(l, false, true); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleMetaLabel(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleTimestampLabel(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleRibbonTitle(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleRibbonSubtitle(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleHintLabel(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleStatusLabel(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleTabLabel(l, true); },
        [](UI::TextLabel* l) { ChatUiTheme::StyleSearchResultTexts(l, nullptr, nullptr); },
        [](UI::TextLabel* l) { ChatUiTheme::StylePanelHeaderTitle(l); },
        [](UI::TextLabel* l) { ChatUiTheme::StylePrimaryButton(nullptr, l); },
    };
    int index = 0;
    for (Style style : styles) {
        SCOPED_TRACE(index++);
        UI::TextLabel& label = WideLabel();
        // A new label starts with markup on. Without this check, a style that leaves the setting
        // alone could pass just because the default had changed.
        ASSERT_TRUE(label.richText());
        style(&label);
        label.SetText("<b>name</b>");
        EXPECT_FALSE(label.richText());
        // "<b>name</b>" has 3 + 4 + 4 = 11 characters; with markup read, 4 would be left. The text
        // is set after the style, through the label's own SetText, so it is the label's setting
        // that is tested.
        EXPECT_EQ(label.CurrentLayout()->text.size(), 11u);
    }
}

TEST_F(ChatForeignTextTest, MessageBodiesKeepLinesAndOurOwnSpriteMarkupDraws) {
    UI::TextLabel& body = WideLabel();
    // The first option turns markup on and the second keeps line breaks. Here just the breaks are
    // allowed, and the trailing U+202E is dropped all the same.
    ChatUiTheme::SetRtlText(&body, "one\ntwo\u202E", nullptr, ChatTextOptions{false, true});
    EXPECT_EQ(body.text(), "one\ntwo");
    EXPECT_EQ(body.CurrentLayout()->lines.size(), 2u);

    UI::TextLabel& emoji = WideLabel();
    // The same string that stays ten plain characters above becomes one sprite here, because the
    // caller asks for markup. Foreign text must not be passed with this option.
    ChatUiTheme::SetRtlText(&emoji, "<sprite=3>", nullptr, ChatTextOptions{true, false});
    EXPECT_TRUE(emoji.richText());
    const Platform::TextLayout* layout = emoji.CurrentLayout();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->sprites.size(), 1u);
    EXPECT_EQ(layout->sprites[0].index, 3);
}

}  // namespace
}  // namespace Quillmoor::ChatUiTests
