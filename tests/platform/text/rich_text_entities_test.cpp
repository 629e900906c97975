// Escaped characters in rich text: the three entities show their characters, and only when
// rich text is on.

#include <gtest/gtest.h>

#include "platform/text/rich_text.h"
#include "platform/text/utf8.h"

using namespace Quillmoor::Platform;

namespace {

std::string Plain(std::string_view text, bool richText = true) { return EncodeUtf8(ParseRichText(text, richText).text); }

TEST(RichTextEntities, EscapedTextShowsLiterally) {
    struct Row {
        const char* input;
        const char* shown;
    } rows[] = {
        {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
        {"a &amp;lt; b", "a &lt; b"},  // an escaped ampersand stays one
        {"&amp;&amp;", "&&"},
        {"&quot; &nbsp; & &l", "&quot; &nbsp; & &l"},  // others are plain text
        {"<color=#FF0000>&lt;x&gt;</color>", "<x>"},
    };
    for (const auto& row : rows) EXPECT_EQ(Plain(row.input), row.shown) << row.input;
    EXPECT_EQ(Plain("&lt;b&gt;", false), "&lt;b&gt;");
}

TEST(RichTextEntities, DecodedCharactersKeepTheSurroundingStyle) {
    StyledText st = ParseRichText("<color=#FF0000>&lt;</color>", true);
    ASSERT_EQ(st.text.size(), 1u);
    EXPECT_TRUE(st.styles[st.styleOf[0]].hasColor);
}

}  // namespace
