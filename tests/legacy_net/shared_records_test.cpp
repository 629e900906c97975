// The integer-to-text encoder, the logger channel filter and the prize reply.
#include "legacy_net/player_info.h"

#include <gtest/gtest.h>

using Wexor::Common::BaseEncryption;

TEST(BaseEncryption, RoundTripsAndRejectsBadInput) {
    // The first and last values are the ends of the accepted range, where the value plus `Offset`
    // is exactly 0 and INT64_MAX.
    const int64_t values[] = {-BaseEncryption::Offset, -BaseEncryption::Offset + 1, -1, 0, 1, 35, 36, 123456789,
                              int64_t{1} << 40, int64_t{1} << 62, INT64_MAX - BaseEncryption::Offset};
    for (auto v : values) {
        auto text = BaseEncryption::Encode(v);
        EXPECT_EQ(BaseEncryption::Decode(text), v) << v;
        std::string upper = text;
        // `toupper` is undefined for negative values, hence the cast through unsigned char.
        // Decoding has to accept both cases.
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(BaseEncryption::Decode(upper), v) << upper;
    }
    EXPECT_EQ(BaseEncryption::Encode(-BaseEncryption::Offset), "");
    EXPECT_EQ(BaseEncryption::Decode(""), -BaseEncryption::Offset);
    // Bad text gives -1 and no exception. Since -1 is also a valid value that round-trips above,
    // the result alone does not tell the two apart.
    EXPECT_EQ(BaseEncryption::Decode("ab c"), -1);
    EXPECT_EQ(BaseEncryption::Decode("a-b"), -1);
    // Too many symbols for 64 bits: -1 instead of an overflow.
    EXPECT_EQ(BaseEncryption::Decode(std::string(13, 'w')), -1);
    EXPECT_EQ(BaseEncryption::Decode(std::string(40, '8')), -1);
    // One step below the range, then a value above it. Unlike decoding, encoding reports failure
    // by throwing.
    EXPECT_THROW(BaseEncryption::Encode(-BaseEncryption::Offset - 1), std::out_of_range);
    EXPECT_THROW(BaseEncryption::Encode(INT64_MAX), std::out_of_range);
}

namespace {
// Empty overrides, just enough to create a logger. The filter under test is inherited.
struct TestLogger : Wexor::Common::Logging::LoggerBase {
    void Message(const std::string&, const std::string&, const std::vector<std::string>&) override {}
    void Error(const std::string&, const std::string&, const std::vector<std::string>&) override {}
    void Warning(const std::string&, const std::string&, const std::vector<std::string>&) override {}
};
}  // namespace

TEST(LoggerBase, ChannelFilter) {
    TestLogger logger;
    EXPECT_TRUE(logger.IsChannelOpen("any"));
    // With nothing included every channel is open; the first include closes all others. "net" is
    // listed twice so that one exclude must still close it.
    logger.IncludeChannels({"net", "net"});
    EXPECT_TRUE(logger.IsChannelOpen("net"));
    EXPECT_FALSE(logger.IsChannelOpen("ui"));
    logger.ExcludeChannels({"net"});
    EXPECT_FALSE(logger.IsChannelOpen("net"));
}

TEST(PrizeResponsePack, ReadsEarningsFromJson) {
    auto pack = PrizeResponsePack::FromJson(R"({"Earnings":[{"CurrencyToGet":2,"AmountToGet":50},{"CurrencyToGet":0,"AmountToGet":1}]})");
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->Earnings.size(), 2u);
    EXPECT_EQ(pack->Earnings[0].CurrencyToGet, 2);
    EXPECT_EQ(pack->Earnings[0].AmountToGet, 50u);
    // Empty text, wrong types, a negative amount and cut-off JSON all yield an empty result, not
    // an exception.
    for (const char* bad : {"", "[]", "{\"Earnings\":3}", "{\"Earnings\":[{\"AmountToGet\":-1}]}", "{"})
        EXPECT_FALSE(PrizeResponsePack::FromJson(bad)) << bad;
    EXPECT_EQ(PrizeRequestPack{"AB12"}.Path(), "/v1/award/validate/AB12");
}
