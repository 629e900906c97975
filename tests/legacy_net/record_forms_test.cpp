// Byte forms of the legacy records and unions, and how bad input is refused.
#include "legacy_net/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexor::Common;
using namespace Wexor::Common::ServiceData;
namespace Wire = Quillmoor::Networking::Wire;
using Bytes = std::vector<uint8_t>;
using SD = Wexor::Common::ServiceData::ServiceData;

namespace {

// Builds expected bytes with the reference packer, so tables read like the value they encode.
template <class F>
Bytes Pack(F&& f) {
    // The packer only keeps a reference to `sb`, so the buffer is declared first and read after
    // `f` returns. `pack_array(n)` writes just a header: `f` must then pack exactly n elements, or
    // the bytes no longer form one whole value.
    msgpack::sbuffer sb;
    msgpack::packer<msgpack::sbuffer> pk(sb);
    f(pk);
    return Wire::ToBytes(sb);
}

std::string Hex(const Bytes& b) {
    // High nibble first, with a space after each byte, so 0x92 becomes "92 ". Comparing this text
    // instead of the raw bytes makes a failed expectation print a readable dump.
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) {
        s += d[c >> 4];
        s += d[c & 15];
        s += ' ';
    }
    return s;
}

// Null has two meanings here: the bytes decoded to no record, or to a record of another type.
// Decode failures are not caught and pass through to the caller.
template <class T>
std::shared_ptr<T> DecodeAs(const Bytes& bytes) {
    auto msg = Message::Deserialize(bytes);
    return std::dynamic_pointer_cast<T>(msg);
}

}  // namespace

TEST(RecordForms, MessageEncodingVectors) {
    // Expected bytes read as [13, ["1", 3, 4, 7, nil]]: 0x0d is the key and 0x95 opens five
    // fields. The field not set here still takes its place as nil, since readers go by position.
    LoginArgs login;
    login.Version = "1";
    login.Platform = Wexor::Common::Platform::Bazaar;
    login.Language = Languages::FA;
    login.UserId = 7;
    // 128 is the first value past the one-byte integers (0 to 127), so it needs the 0xcc prefix.
    // -1 still fits in one byte, as 0xff.
    EchoArgs bigEcho(128);
    ErrorMessage failed("Failed to Login!");
    std::string longText(40, 'x');  // past fixstr: needs the str8 header
    ErrorMessage longError(longText);

    struct Case {
        const char* name;
        Bytes actual;
        Bytes expected;
    };
    // Each message is a two-element array of key and field array. Echo 5 is 0x92, key 0x06, 0x91
    // for one field, then 0x05. A record without fields keeps its empty array (0x90), while a null
    // message is a bare nil with no key.
    std::vector<Case> cases = {
        {"echo 5", EchoArgs(5).Serialize(), Bytes{0x92, 0x06, 0x91, 0x05}},
        {"echo 0", EchoArgs(0).Serialize(), Bytes{0x92, 0x06, 0x91, 0x00}},
        {"echo 128 uses uint8", bigEcho.Serialize(), Bytes{0x92, 0x06, 0x91, 0xcc, 0x80}},
        {"echo -1", EchoArgs(-1).Serialize(), Bytes{0x92, 0x06, 0x91, 0xff}},
        {"login", login.Serialize(), Bytes{0x92, 0x0d, 0x95, 0xa1, '1', 0x03, 0x04, 0x07, 0xc0}},
        {"error message", failed.Serialize(), Pack([](auto& pk) {
             pk.pack_array(2);
             pk.pack(35);
             pk.pack_array(2);
             pk.pack(std::string("Failed to Login!"));
             pk.pack(0);
         })},
        {"str8 header", longError.Serialize(), [&] {
             // Five header bytes, 40 characters and one trailing zero field. Filling with 'x'
             // leaves the text at indexes 5 to 44, so only the header and index 45 need setting. A
             // fixstr ends at 31 bytes, hence 0xd9 followed by the length 40.
             Bytes b(5 + 40 + 1, 'x');
             b[0] = 0x92, b[1] = 0x23, b[2] = 0x92, b[3] = 0xd9, b[4] = 40, b[45] = 0x00;
             return b;
         }()},
        {"empty record", SyncProfileRes().Serialize(), Bytes{0x92, 0x32, 0x90}},
        {"missing message", Message::Serialize(nullptr), Bytes{0xc0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(c.actual), Hex(c.expected)) << c.name;
}

TEST(RecordForms, RecordOutsideTheKeyTableIsNil) {
    // The key is looked up by the exact type. If a derived type fell back to its base, this would
    // be written as an ordinary echo with key 6.
    struct SpecialEcho : EchoArgs {};
    SpecialEcho echo;
    EXPECT_EQ(echo.Serialize(), Bytes{0xc0});
}

TEST(RecordForms, EmptyPlayerInfoHasFourteenElements) {
    PlayerInfoRes res;
    // 0x91 is the reply's single field and 0x9e the header of the 14-element array inside it.
    // Default values are all written out: nil for what is unset, 0xc2 for false and 0 for numbers.
    // Leaving one out would shift every later element.
    res.StateInfo = std::make_shared<PlayerInfo>();
    Bytes expected{0x92, 22, 0x91, 0x9e, 0xc0, 0, 0, 0, 0xc2, 0, 0, 0xc0, 0xc0, 0xc0, 0, 0, 0, 0xc0};
    EXPECT_EQ(Hex(res.Serialize()), Hex(expected));
}

TEST(RecordForms, ServiceDataVectorsAndRoundTrip) {
    TournamentEndServiceData end;
    end.Place = 3;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(end.Serialize(), (Bytes{0x92, 15, 0x91, 3}));

    RedirectServiceData redirect(42, std::make_shared<DonationServiceData>(std::string("a")));
    // Reads as [9, [42, [6, ["a"]]]]: redirect, receiver 42, then the donation as a complete union
    // of its own. Service records have their own key space, so 6 means a donation here but an echo
    // request among the messages.
    Bytes nested{0x92, 9, 0x92, 42, 0x92, 6, 0x91, 0xa1, 'a'};
    EXPECT_EQ(Hex(redirect.Serialize()), Hex(nested));

    auto back = std::dynamic_pointer_cast<RedirectServiceData>(SD::Deserialize(nested));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RecieverId(), 42);
    auto inner = std::dynamic_pointer_cast<DonationServiceData>(back->ServiceData());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->ItemId(), "a");

    // Unsigned count at its limit and a date-time through the timestamp extension.
    DonationRequestCreatedServiceData created(std::string("gem"), 4294967295u, -5,
                                              Wire::LegacyDateTime::FromUnixSeconds(1700000000));
    // No byte table for this one: the round trip shows that writer and reader agree. A signed
    // 32-bit read could not hold this count, and the negative clan id checks that the sign
    // survives.
    auto decoded = std::dynamic_pointer_cast<DonationRequestCreatedServiceData>(
        SD::Deserialize(created.Serialize()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Count(), 4294967295u);
    EXPECT_EQ(decoded->ClanId(), -5);
    EXPECT_EQ(decoded->AvailableTill(), created.AvailableTill());
}

TEST(RecordForms, TimestampUsesShortestForm) {
    struct Case {
        Wire::LegacyDateTime time;
        // Marker, type byte and payload, so 1+1+4 = 6 and 1+1+8 = 10. The 96-bit form also carries
        // a length byte: 1+1+1+12 = 15.
        std::size_t size;  // whole encoded value
        uint8_t lead;
    };
    // The 32-bit form holds whole seconds only, so the five extra ticks force the 64-bit one. That
    // form has 34 unsigned bits for seconds since 1970, which rules out any earlier date, such as
    // year 1.
    const Case cases[] = {
        {Wire::LegacyDateTime::FromUnixSeconds(1), 6, 0xd6},                                // 32-bit
        {{Wire::LegacyDateTime::FromUnixSeconds(1).Ticks + 5}, 10, 0xd7},                   // 64-bit (nanos)
        {Wire::LegacyDateTime{}, 15, 0xc7},                                                 // year 1: 96-bit
        {{Wire::LegacyDateTime::MaxTicks}, 15, 0xc7},
    };
    for (const auto& c : cases) {
        common::Hello::HelloMessageRes res;
        res.Time = c.time;
        auto bytes = res.Serialize();
        // The four leading bytes are 0x92, 46, 0x92 and 0xc0, so the timestamp marker sits at
        // index 4. The size check has to be fatal because the next line indexes into the bytes.
        ASSERT_EQ(bytes.size(), 4 + c.size) << c.time.Ticks;  // [46, [nil, ts]]
        EXPECT_EQ(bytes[4], c.lead);
        auto back = DecodeAs<common::Hello::HelloMessageRes>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Time, c.time);
    }
}

TEST(RecordForms, DecodesErrorsAndPartialRecords) {
    // Key 8 holds a second union, and its inner key 1 selects the ban record. Decoding returns
    // that inner record itself, without a wrapper, so the cast can go straight to `BanError`.
    auto ban = DecodeAs<BanError>(Pack([](auto& pk) {
        pk.pack_array(2);
        pk.pack(8);
        pk.pack_array(2);
        pk.pack(1);
        pk.pack_array(4);
        pk.pack(std::string("m"));
        pk.pack(0);
        pk.pack(99);
        pk.pack(std::string("r"));
    }));
    ASSERT_TRUE(ban);
    EXPECT_EQ(ban->Message, "m");
    EXPECT_EQ(ban->Till, 99u);
    EXPECT_EQ(ban->Reason, "r");

    // Only the first two fields are sent: the three-string config and the time. A shorter array is
    // accepted, and the fields after its end keep their unset state, as the last three checks
    // show.
    auto login = DecodeAs<LoginRes>(Pack([](auto& pk) {
        pk.pack_array(2);
        pk.pack(14);
        pk.pack_array(2);
        pk.pack_array(3);
        pk.pack(std::string("a"));
        pk.pack(std::string("b"));
        pk.pack(std::string("c"));
        pk.pack(5);
    }));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Config.CdnRoot, "a");
    EXPECT_EQ(login->Config.DataVersion, "c");
    EXPECT_EQ(login->Time, 5u);
    EXPECT_FALSE(login->State);
    EXPECT_FALSE(login->Host);
    EXPECT_FALSE(login->Services);

    // Extra elements are skipped.
    auto echo = DecodeAs<EchoRes>(Bytes{0x92, 7, 0x93, 4, 0xa1, 'z', 0x90});
    // The body was [4, "z", []]: the first element fills `Data`, and the other two are ignored
    // whatever their type.
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Data, 4);

    // Reads as [40, [[["x"], ["y", 3]]]]. The first item lacks its count, and the second must
    // still come out whole.
    auto shop = DecodeAs<ShopItemsRes>(Bytes{0x92, 40, 0x91, 0x92, 0x91, 0xa1, 'x', 0x92, 0xa1, 'y', 3});
    ASSERT_TRUE(shop && shop->Items);
    ASSERT_EQ(shop->Items->size(), 2u);
    EXPECT_EQ((*shop->Items)[1]->SKU, "y");
    EXPECT_EQ((*shop->Items)[1]->GemCount, 3);
    // Nil leaves the optional without a list, which differs from a list with no items.
    auto noItems = DecodeAs<ShopItemsRes>(Bytes{0x92, 40, 0x91, 0xc0});
    ASSERT_TRUE(noItems);
    EXPECT_FALSE(noItems->Items);
}

TEST(RecordForms, UnknownKeyGivesNoRecordAndTheNextValueStillReads) {
    EXPECT_EQ(Message::Deserialize(Bytes{0x92, 99, 0x92, 1, 2}), nullptr);
    // Inside a surrounding array: an unknown service record, then a known one.
    ServicesEvent event;
    // The first entry is [1, [99, [[5], "q"]]]. Its body is nested on purpose, so the whole value
    // has to be passed over, not just one element. The entry itself stays in the list with its id
    // and null data, which keeps the positions of the others.
    auto bytes = Bytes{0x92, 27, 0x91, 0x92, 0x92, 1, 0x92, 99, 0x92, 0x91, 5, 0xa1, 'q',
                       0x92, 2, 0x92, 15, 0x91, 3};
    auto decoded = DecodeAs<ServicesEvent>(bytes);
    ASSERT_TRUE(decoded && decoded->Services);
    ASSERT_EQ(decoded->Services->size(), 2u);
    EXPECT_EQ((*decoded->Services)[0].Id, 1);
    EXPECT_EQ((*decoded->Services)[0].Data, nullptr);
    EXPECT_EQ((*decoded->Services)[1].Id, 2);
    auto end = std::dynamic_pointer_cast<TournamentEndServiceData>((*decoded->Services)[1].Data);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->Place, 3);
}

TEST(RecordForms, FailureTexts) {
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const std::string messageText = "Invalid Union data was detected. Type:global::Wexor.Common.Message";
    // The text names the union that failed, not the outermost one: broken service data inside a
    // valid message reports `ServiceData`. A union must be an array of exactly two elements, so
    // one, three or a bare number are all refused. The last two cases put nil where a value record
    // is required: the login config and a service entry.
    const std::vector<Case> cases = {
        {{0x91, 13}, messageText},
        {{0x93, 13, 0x90, 0}, messageText},
        {{0x05}, messageText},
        {{0x92, 8, 0x91, 1}, "Invalid Union data was detected. Type:global::Wexor.Common.BaseErrorMessage"},
        {{0x92, 27, 0x91, 0x91, 0x92, 1, 0x91, 0x07},
         "Invalid Union data was detected. Type:global::Wexor.Common.ServiceData.ServiceData"},
        {{0x92, 14, 0x91, 0xc0}, "typecode is null, struct not supported"},
        {{0x92, 27, 0x91, 0x91, 0xc0}, "typecode is null, struct not supported"},
    };
    for (const auto& c : cases) {
        try {
            Message::Deserialize(c.bytes);
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test by itself.
            ADD_FAILURE() << "no failure for " << Hex(c.bytes);
        } catch (const Wire::DecodeError& e) {
            EXPECT_EQ(e.what(), c.text) << Hex(c.bytes);
        }
    }
    // The one nullable value record: nil gives no value.
    auto res = DecodeAs<TapsellValidationRequestRes>(Bytes{0x92, 38, 0x92, 0xc3, 0xc0});
    // The bytes were [38, [true, nil]]. The same nil in place of a login's config raises an error,
    // as in the table above.
    ASSERT_TRUE(res);
    EXPECT_TRUE(res->Valid);
    EXPECT_FALSE(res->Service);
}

TEST(RecordForms, LimitsFailCleanly) {
    // Redirects nested far past the depth limit.
    Bytes deep;
    // Each round opens two arrays, so 200 rounds give 400 levels in 800 bytes. The closing nil
    // completes the innermost pair, so the input is not merely cut short.
    for (int i = 0; i < 200; ++i) deep.insert(deep.end(), {0x92, 9, 0x92, 1});
    deep.push_back(0xc0);
    EXPECT_THROW(SD::Deserialize(deep), Wire::DecodeError);

    // A few bytes claiming huge containers, strings and binaries.
    const std::vector<Bytes> cases = {
        {0xdd, 0xff, 0xff, 0xff, 0xff},
        {0x92, 6, 0xdc, 0xff, 0xff},
        {0xdf, 0x00, 0x10, 0x00, 0x00},
        {0xdb, 0x7f, 0xff, 0xff, 0xff, 'a'},
        {0xc6, 0x7f, 0xff, 0xff, 0xff},
        {},
        {0xc1},
    };
    // The claims run from 65535 array elements and 1048576 map pairs to strings and binaries of
    // 2147483647 bytes, with hardly any data behind them. Only `DecodeError` passes, so running
    // out of memory would fail the test. The last two cases are empty input and 0xc1, a byte the
    // format never uses.
    for (const auto& c : cases) EXPECT_THROW(Message::Deserialize(c), Wire::DecodeError) << Hex(c);

    // A wrong integer width is refused, not truncated.
    EXPECT_THROW(Message::Deserialize(Bytes{0x92, 6, 0x91, 0xcf, 1, 0, 0, 0, 0, 0, 0, 0}), Wire::DecodeError);
}

TEST(RecordForms, ServiceDataListRoundTrip) {
    // `std::in_place` creates the list empty but present. Without it the optional would have no
    // value to push into.
    std::optional<std::vector<std::shared_ptr<SD>>> list(std::in_place);
    auto clan = std::make_shared<ClanServiceData>();
    clan->ClanId = 77;
    clan->ClanCreation = true;
    list->push_back(clan);
    list->push_back(std::make_shared<VideoAdServiceData>());
    msgpack::sbuffer sb;
    Wire::Packer pk(sb);
    Wire::WriteServiceDataList(pk, list);
    auto bytes = Wire::ToBytes(sb);
    // Reads as [[1, [77, true]], [17, [nil, nil]]]: a bare array of unions, with no message key
    // around it.
    EXPECT_EQ(Hex(bytes), Hex(Bytes{0x92, 0x92, 1, 0x92, 77, 0xc3, 0x92, 17, 0x92, 0xc0, 0xc0}));

    // Kept in a named variable so that it outlives the read, which works on what `get()` returns.
    auto handle = Wire::Unpack(bytes.data(), bytes.size());
    std::optional<std::vector<std::shared_ptr<SD>>> back;
    Wire::ReadServiceDataList(handle.get(), back);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<ClanServiceData>((*back)[0])->ClanId, 77);

    // A profile entry of key 99 reads as no record.
    Bytes unknown{0x91, 0x92, 99, 0x90};
    auto h2 = Wire::Unpack(unknown.data(), unknown.size());
    // `back` still holds the two records from the first read. A size of 1 afterwards shows that
    // reading replaces the list instead of adding to it.
    Wire::ReadServiceDataList(h2.get(), back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0], nullptr);
}
