// The one base64 codec: the standard vectors, and what each padding rule accepts.

#include "platform/util/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillmoor::Platform {
namespace {

TEST(Base64, EncodesAndReadsBackTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\x10", 3), "AP8Q"}, {"\xfb\xff", "+/8="}};
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes) << text;
        EXPECT_EQ(Base64Decode(text, Base64Padding::Optional), bytes) << text;
    }
}

TEST(Base64, PaddingRules) {
    struct Row {
        const char* text;
        bool required, optional;
    } rows[] = {
        {"Zg==", true, true}, {"Zg", false, true},   {"Zm8", false, true},   {"Zg=", false, true},
        {"Z", false, false},  {"Zg===", false, false}, {"Z===", false, false}, {"Zg=A", false, false},
        {"Zm 9v", false, false}, {"Zm9v\n", false, false}, {"Zm-_", false, false}, {"====", false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Base64Decode(r.text).has_value(), r.required) << r.text;
        EXPECT_EQ(Base64Decode(r.text, Base64Padding::Optional).has_value(), r.optional) << r.text;
    }
}

}  // namespace
}  // namespace Quillmoor::Platform
