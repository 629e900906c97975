/*
 * Checks text sizing by fixed per-character metrics, and the registry that lets such a measurer
 * stand in for real layout. The first test runs a table of texts through a measurer built
 * directly, so the registry plays no part in it. The second selects measurers by name and reads
 * sizes back through the shared cache and the free measuring function, which shows that both
 * follow the selection. That selection is process-wide state, so it has to be cleared between
 * tests.
 */
#include "platform/text/text_measurer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/text/text_layout_cache.h"

namespace {

using Quillmoor::Platform::FixedTextMeasurer;
using Quillmoor::Platform::MeasureText;
using Quillmoor::Platform::TextLayoutCache;
using Quillmoor::Platform::TextLayoutSettings;
using Quillmoor::Platform::TextMeasurer;
using Quillmoor::Platform::TextMeasurers;
using Quillmoor::Platform::TextSize;

class TextMeasurerTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a selected or registered measurer can't leak
    // into the next test.
    void TearDown() override { TextMeasurers::ResetForTests(); }
};

// The wrapping width is not set here; each test passes it to the measuring call.
TextLayoutSettings MeasurerSettings(const char* text, float size = 20, bool wrap = true) {
    TextLayoutSettings s;
    s.text = text;
    s.size = size;
    s.wrap = wrap;
    return s;
}

// At size 20 a character is 10 wide and a line 25 high.
TEST_F(TextMeasurerTest, FixedMetricsWrapAtSpacesAndCutLongWords) {
    struct Row {
        const char* text;
        float width;
        bool wrap;
        float preferred, height;
    };
    // Width 0 means no limit. The preferred width ignores wrapping: "abc def" stays 70 wide even
    // when a limit of 40 makes it two lines, 2 * 25 = 50 high.
    const Row rows[] = {
        {"", 0, true, 0, 0},
        {"abc", 0, true, 30, 25},
        {"abc def", 0, true, 70, 25},
        {"abc def", 40, true, 70, 50},  // the space ends the first line, unseen
        {"abc def", 69, true, 70, 50},
        {"abc def", 70, true, 70, 25},
        {"abc def", 40, false, 70, 25},     // no wrapping: one line whatever the width
        {"abcdefghij", 40, true, 100, 75},  // one word longer than the line: 4 + 4 + 2
        {"ab\ncdef\n", 0, true, 40, 75},    // own breaks, an empty last line included
        {"<b>ab</b><size=50>c</size>", 0, true, 30, 25},
        {"\u0633\u0644\u0627\u0645 \u062f\u0648\u0633\u062a", 0, true, 90, 25},
        {"e\u0301", 0, true, 10, 25},  // a mark rides on its letter
    };
    const FixedTextMeasurer fixed;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        SCOPED_TRACE(row.width);
        const TextSize size = fixed.Measure(MeasurerSettings(row.text, 20, row.wrap), row.width);
        EXPECT_FLOAT_EQ(size.width, row.preferred);
        EXPECT_FLOAT_EQ(size.height, row.height);
    }
    // Spacing multiplies the line height: 2 lines * 25 * 2 = 100.
    TextLayoutSettings spaced = MeasurerSettings("a\nb");
    spaced.lineSpacing = 2;
    EXPECT_FLOAT_EQ(fixed.Measure(spaced, 0).height, 100);
    // The first constructor argument is the character width per unit of size: 2 characters * 1 *
    // 10 = 20, where the default would give 10.
    EXPECT_FLOAT_EQ(FixedTextMeasurer(1, 2).Measure(MeasurerSettings("ab", 10), 0).width, 20);
}

// Only a measurer asked for by name takes over the sizes, and an empty name gives them back.
TEST_F(TextMeasurerTest, SelectedByNameOnly) {
    EXPECT_EQ(TextMeasurers::Selected(), nullptr);
    // A failed lookup must throw and leave the selection as it was.
    EXPECT_THROW(TextMeasurers::Use("nope"), std::invalid_argument);
    EXPECT_EQ(TextMeasurers::Selected(), nullptr);

    TextMeasurers::Use("fixed");
    ASSERT_NE(TextMeasurers::Selected(), nullptr);
    EXPECT_STREQ(TextMeasurers::Selected()->Name(), "fixed");
    const TextLayoutSettings s = MeasurerSettings("abc def");
    EXPECT_FLOAT_EQ(TextLayoutCache::Shared().Measure(s, 40).height, 50);
    EXPECT_FLOAT_EQ(MeasureText(s, 0).width, 70);

    // Ignores its input, so a 7 can only have come from this measurer; the fixed one gives 70 for
    // the same text.
    struct Square : TextMeasurer {
        const char* Name() const override { return "square"; }
        TextSize Measure(const TextLayoutSettings&, float) const override { return {7, 7}; }
    };
    TextMeasurers::Register("square", [] { return std::make_unique<Square>(); });
    TextMeasurers::Use("square");
    EXPECT_FLOAT_EQ(TextLayoutCache::Shared().Measure(s, 0).width, 7);
    const auto names = TextMeasurers::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "square"), names.end());

    TextMeasurers::Use("");
    EXPECT_EQ(TextMeasurers::Selected(), nullptr);
    // The reset also drops registered names, so "square" is unknown again.
    TextMeasurers::ResetForTests();
    EXPECT_THROW(TextMeasurers::Use("square"), std::invalid_argument);
}

}  // namespace
