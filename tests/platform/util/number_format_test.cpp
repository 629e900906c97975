// The UI's number patterns: empty zeros, thousands groups, per cent, and the 32-bit maximum.

#include "platform/util/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Quillmoor::Platform {
namespace {

TEST(NumberFormat, PatternsTable) {
    struct Row {
        double value;
        const char* pattern;
        const char* text;
    } rows[] = {
        {0, "####", ""},          {140, "####", "140"},        {99.6, "####", "100"},    {0.4, "####", ""},
        {0, "##,###", ""},        {950, "##,###", "950"},      {125000, "##,###", "125,000"},
        {1234567, "##,###", "1,234,567"},                      {0.3, "0%", "30%"},       {0.05, "0%", "5%"},
        {1, "0%", "100%"},        {0, "0%", "0%"},
    };
    for (const auto& r : rows) EXPECT_EQ(FormatNumber(r.value, r.pattern), r.text) << r.value << " " << r.pattern;
}

TEST(NumberFormat, UnsignedMaximumsDoNotOverflow) {
    const std::uint64_t max32 = UINT32_MAX;
    EXPECT_EQ(FormatNumber(max32, "####"), "4294967295");
    EXPECT_EQ(FormatNumber(max32, "##,###"), "4,294,967,295");
    EXPECT_EQ(FormatNumber(static_cast<double>(max32), "##,###"), "4,294,967,295");
    EXPECT_EQ(FormatNumber(max32 / 100.0, "0%"), "4294967295%");
    EXPECT_EQ(FormatNumber(UINT64_MAX, "##,###"), "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatNumber(std::uint64_t{0}, "##,###"), "");
}

}  // namespace
}  // namespace Quillmoor::Platform
