#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Quillmoor::Platform::DecodeUtf8;
using Quillmoor::Platform::DecodeUtf8WithOffsets;
using Quillmoor::Platform::Utf8PrefixWithinUtf16Units;

// Offsets and lengths let callers cut the source text where a code point starts.
TEST(Utf8, DecodesWithByteOffsets) {
    struct Row {
        const char* text;
        std::vector<char32_t> values;
        std::vector<std::size_t> offsets;
    };
    const Row rows[] = {
        {"a\xD8\xB3\xF0\x9F\x98\x80", {U'a', U'\u0633', U'\U0001F600'}, {0, 1, 3}},
        // A truncated sequence and a lone continuation byte: one U+FFFD per bad byte.
        {"\xE2\x82x\x80", {U'\uFFFD', U'\uFFFD', U'x', U'\uFFFD'}, {0, 1, 2, 3}},
        // Overlong and surrogate forms are malformed.
        {"\xC0\xAF\xED\xA0\x80", {U'\uFFFD', U'\uFFFD', U'\uFFFD', U'\uFFFD', U'\uFFFD'}, {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto cps = DecodeUtf8WithOffsets(row.text);
        ASSERT_EQ(cps.size(), row.values.size());
        for (std::size_t i = 0; i < cps.size(); ++i) {
            EXPECT_EQ(cps[i].value, row.values[i]);
            EXPECT_EQ(cps[i].offset, row.offsets[i]);
            const std::size_t next = i + 1 < cps.size() ? cps[i + 1].offset : std::string_view(row.text).size();
            EXPECT_EQ(cps[i].offset + cps[i].length, next);
        }
        EXPECT_EQ(DecodeUtf8(row.text), std::u32string(row.values.begin(), row.values.end()));
    }
}

// The whole-string decoder takes its own shortcut for one- and two-byte forms: it must give what
// the code point reader gives, on valid text and on any bytes at all.
TEST(Utf8, WholeStringDecodingMatchesTheCodePointReader) {
    std::mt19937 rng(7);
    const unsigned char pool[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xD8, 0xDF, 0xE0,
                                  0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x8F};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(rng() % 12, '\0');
        for (char& c : bytes) c = static_cast<char>(rng() % 2 ? pool[rng() % sizeof pool] : rng() % 256);
        std::u32string expected;
        for (const auto& cp : DecodeUtf8WithOffsets(bytes)) expected.push_back(cp.value);
        ASSERT_EQ(DecodeUtf8(bytes), expected) << "round " << round;
    }
}

TEST(Utf8, PrefixWithinUtf16UnitsNeverSplitsAPair) {
    const std::string text = "ab\xF0\x9F\x98\x80" "c";  // a b (pair) c: 5 units
    struct Row {
        std::size_t units, bytes;
    };
    for (const Row row : {Row{0, 0}, Row{2, 2}, Row{3, 2}, Row{4, 6}, Row{5, 7}, Row{99, 7}}) {
        SCOPED_TRACE(row.units);
        EXPECT_EQ(Utf8PrefixWithinUtf16Units(text, row.units), row.bytes);
    }
}

}  // namespace
