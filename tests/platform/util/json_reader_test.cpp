// The fast reader must read exactly what nlohmann reads: same verdict, same tree, same types.

#include "platform/util/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace Quillmoor::Platform {
namespace {

using Json = nlohmann::ordered_json;

// Compares the reader with nlohmann on one text; the message names the text.
void ExpectSameAsNlohmann(const std::string& text, int maxDepth = 1000) {
    const Json expected = Json::parse(text, nullptr, false);
    Json got = "untouched";
    const bool ok = ParseJsonWithin(text, maxDepth, got);
    ASSERT_EQ(ok, !expected.is_discarded()) << "text: " << text;
    if (!ok) {
        EXPECT_EQ(got, "untouched") << "text: " << text;
        return;
    }
    EXPECT_EQ(got.dump(), expected.dump()) << "text: " << text;
    EXPECT_EQ(got.type(), expected.type()) << "text: " << text;
}

TEST(JsonReader, ReadsWhatNlohmannReads) {
    const char* texts[] = {
        // shapes and white space
        "{}", "[]", " \t\r\n{ \"a\" : [ 1 , 2 ] }\n", "{\"a\":{\"b\":{\"c\":[]}}}", "[null,true,false]",
        "\"plain\"", "\xEF\xBB\xBF{\"bom\":1}", "{\"a\":1,\"a\":2,\"b\":3}",
        // numbers, with nlohmann's types at the 64-bit edges
        "0", "-0", "-0.0", "7", "-7", "1.5", "-2.25e-3", "6E+2", "1e400", "-1e400", "1e-400",
        "18446744073709551615", "18446744073709551616", "9223372036854775807", "-9223372036854775808",
        "-9223372036854775809", "0.1e1",
        // strings: escapes, surrogate pairs, Persian text, a NUL by escape
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u00e9\\u06a9\"", "\"\\ud83d\\ude00\"", "\"\\u0000x\"",
        "\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\"", "\"\xf0\x9f\x98\x80\"",
        // refused
        "", " ", "{", "}", "[1,]", "{,}", "{\"a\"}", "{\"a\":}", "{\"a\" 1}", "{1:2}", "[1 2]", "tru", "nul",
        "nulls", "[1] x", "01", "-", "1.", ".5", "1e", "1e+", "+1", "0x10", "NaN", "\"abc", "\"\\x\"",
        "\"\\u12\"", "\"\\ud83d\"", "\"\\udc00\"", "\"\\ud83d\\u0041\"", "\"a\tb\"", "\"\xc0\x80\"",
        "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"\xff\"", "\"\x80\"", "[1]\xEF\xBB\xBF",
        "/* c */ 1",
    };
    for (const char* text : texts) ExpectSameAsNlohmann(text);
    ExpectSameAsNlohmann(std::string("\"a\0b\"", 5));  // a raw NUL is a control character
}

TEST(JsonReader, BoundsNesting) {
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    Json out;
    EXPECT_TRUE(ParseJsonWithin(nested(64, '[', ']'), 64, out));
    EXPECT_FALSE(ParseJsonWithin(nested(65, '[', ']'), 64, out));
    std::string objects;
    for (int i = 0; i < 65; ++i) objects += "{\"k\":";
    objects += "1" + std::string(65, '}');
    EXPECT_FALSE(ParseJsonWithin(objects, 64, out));
    EXPECT_TRUE(ParseJsonWithin(objects, 65, out));
    // Far deeper than any stack would hold if the bound were not checked on the way down.
    EXPECT_FALSE(ParseJsonWithin(nested(1'000'000, '[', ']'), 64, out));
}

// Random byte changes to a document that uses every form: the two parsers agree on each.
TEST(JsonReader, AgreesWithNlohmannOnDamagedDocuments) {
    const std::string base =
        "{\"type\":\"turn_resolved\",\"stateVersion\":2,\"score\":-15,\"ratio\":0.125e1,"
        "\"big\":18446744073709551615,\"ops\":[{\"type\":\"clear\",\"cells\":[{\"x\":1,\"y\":2},{\"x\":3,\"y\":4}]},"
        "{\"type\":\"spawn\",\"ok\":true,\"none\":null,\"off\":false}],"
        "\"name\":\"\\u06a9\\ud83d\\ude00 \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\\n\"}";
    ExpectSameAsNlohmann(base);
    const std::string bytes = "{}[]\":,.-+eE0123456789\\u\"\" \tntf\xc3\xa9\xed\xf0\x80\xbf\xff";
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        std::string text = base;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = random() % text.size();
            const char b = bytes[random() % bytes.size()];
            switch (random() % 3) {
                case 0: text[at] = b; break;
                case 1: text.insert(at, 1, b); break;
                default: text.erase(at, 1); break;
            }
        }
        ExpectSameAsNlohmann(text);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace Quillmoor::Platform
