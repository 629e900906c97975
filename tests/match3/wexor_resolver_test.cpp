/*
 * Checks that the resolver offers a formatter for Point and none for int, the same object on each
 * request. The formatter's output and WritePoint's are each read back by the other side's reader.
 */
#include <gtest/gtest.h>

#include "core/serialization/msgpack_reader.h"
#include "match3/level/record_forms.h"
#include "match3/level/wexor_resolver.h"

using Quillmoor::Match3::Cells::Point;
using namespace Quillmoor::Serialization;

TEST(WexorResolver, KnowsOnlyPointAndItsFixedFormReadsBothWays) {
    const auto& resolver = WexorResolver::Instance();
    EXPECT_EQ(resolver.GetFormatter<int>(), nullptr);
    const auto* formatter = resolver.GetFormatter<Point>();
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter, resolver.GetFormatter<Point>());

    MsgpackWriter fixed;
    formatter->Serialize(fixed, Point(3, -2));
    // 0x92 opens an array of two; each 0xd2 marks a big-endian int32, making -2 ff ff ff fe.
    EXPECT_EQ(fixed.Bytes(), (std::vector<std::uint8_t>{0x92, 0xd2, 0, 0, 0, 3, 0xd2, 0xff, 0xff, 0xff, 0xfe}));

    MsgpackWriter shortest;
    Quillmoor::Match3::Level::WritePoint(shortest, Point(200, 5));
    auto a = UnpackLimited(shortest.Bytes());
    EXPECT_EQ(formatter->Deserialize(a.get()), Point(200, 5));
    auto b = UnpackLimited(fixed.Bytes());
    EXPECT_EQ(Quillmoor::Match3::Level::ReadPoint(b.get()), Point(3, -2));
}
