// The save file's bytes and the preference copy's JSON: layouts, empty values for absent slots,
// timestamps, damaged input.

#include "profile_test_support.h"

#include "profile/json_codec.h"
#include "profile/save_checksum.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quillmoor::Profile::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;

// The MessagePack timestamp of DateTime(), in the 96-bit form: a length of 12, type -1, four bytes
// of nanoseconds (zero), then eight bytes of signed seconds. The seconds are negative because year
// 1 lies before 1970, which is why the shorter forms cannot hold it.
constexpr const char* ZeroTime = "c7 0c ff 00000000 fffffff1886e0900";

// The Local cases below expect a zone of +03:30, so that offset has to be in force while these
// tests run.
class SaveFormatTest : public ProfileTestBase {};

// Pins the layout down to the byte. Fields are found by position alone, so moving, inserting or
// retyping a slot changes the expected text here and makes saves already on disk read wrongly.
TEST_F(SaveFormatTest, SmallProfileHasExactBytes) {
    auto holder = std::make_shared<PlayerProfileV3>();
    PlayerProfileV3& p = *holder;
    p.Id = "ab";
    p.LastVisitTime = DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Utc);
    p.Wallet = std::make_shared<Economy::Wallet>();
    // The entry goes straight into the table, so the wallet holds one currency and its map stays
    // short: 81 is a map of one pair, and key 01 is Gem's enum value.
    p.Wallet->Currencies()->emplace(Economy::CurrencyName::Gem, Economy::Currency{"Gem", 5, 0, {}, {}});
    p.State = std::make_shared<GameState>();
    (*p.IntVariables)["x"] = 300;
    (*p.TimeVariable)["t"] = DateTime(1970, 1, 1, 0, 0, 0, 500, DateTimeKind::Utc);
    p.UserConfig = UserConfig{};

    // The header dc 0018 announces 24 elements; the one-byte array header ends at 15. In the
    // 64-bit time the upper 30 bits are nanoseconds: 0.5 s is 500000000, shifted left by two gives
    // 0x77359400, and the 34 bits of seconds below it are zero.
    const std::string expected = std::string("dc 0018") +
                                 "a2 6162"                              // Id
                                 "d6 ff 00000001"                       // LastVisitTime, 32-bit form
                                 "91 81 01 95 a3 47656d 05 00" + ZeroTime + ZeroTime +  // Wallet {Gem}
                                 "98 c2 a0 80 00 c3 c3" + ZeroTime + ZeroTime +         // GameState
                                 "ff a0 a0 ff ff"   // uuid -1, AuthKey, AbGroup, tutorial steps
                                 "c0"               // reserved slot 9
                                 "90 00 c2 90 02"   // servicesData, launchCount, hasPurchasedOnce, stages, version
                                 "81 a1 78 cd 012c" // IntVariables {x: 300}
                                 "80"               // StringVariables
                                 "81 a1 74 d7 ff 7735940000000000"  // TimeVariable {t: 0.5 s}, 64-bit form
                                 "c0 90 90 90 90"                   // purchases none, four empty lists
                                 "92 a7 44656661756c74 a7 44656661756c74";  // UserConfig
    // The expected text goes through Hex and back through ToHex, so its uneven spacing does not
    // count. ToHex puts a space after a byte, hence the trailing one in the nil check that
    // follows.
    EXPECT_EQ(ToHex(BytesOf(p)), ToHex(Hex(expected)));
    EXPECT_EQ(ToHex(ProfileSerializer::ToBytes(nullptr)), "c0 ");
}

// Packs each time, compares the bytes, then unpacks it again. The 2200 case shows how seconds
// spill over: 7258118400 is 0x1b09e1900, so the low word holds b09e1900 and the extra bit lands at
// the bottom of the upper word, next to the nanoseconds.
TEST_F(SaveFormatTest, TimesAreStoredAsUtcInstants) {
    struct Case {
        DateTime value;
        std::string bytes;
    } cases[] = {
        {DateTime(), ZeroTime},
        {DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Utc), "d6 ff 00000001"},
        // Unspecified is taken as UTC.
        {DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Unspecified), "d6 ff 00000001"},
        // 03:30:01 at +03:30 is the instant 00:00:01 UTC.
        {DateTime(1970, 1, 1, 3, 30, 1, DateTimeKind::Local), "d6 ff 00000001"},
        // Before 1970 needs the 96-bit form.
        {DateTime(1969, 12, 31, 23, 59, 59, DateTimeKind::Utc), "c7 0c ff 00000000 ffffffffffffffff"},
        // Beyond 2106 the seconds no longer fit 32 bits.
        {DateTime(2200, 1, 1, DateTimeKind::Utc), "d7 ff 00000001 b09e1900"},
    };
    for (const auto& c : cases) {
        auto bytes = SaveCodec::Pack(c.value);
        EXPECT_EQ(ToHex(bytes), ToHex(Hex(c.bytes))) << c.value.ToIsoString();
        auto back = SaveCodec::Unpack<DateTime>(bytes);
        ASSERT_TRUE(back);
        // The timestamp carries no kind, so whatever went in comes back as Utc. Code that needs
        // the original kind cannot get it from the save file.
        EXPECT_EQ(back->Kind(), DateTimeKind::Utc);
        // Only a Local value has its ticks shifted to UTC; the others must come back with the
        // ticks they had.
        EXPECT_EQ(back->Ticks(), c.value.Kind() == DateTimeKind::Local ? c.value.ToUniversalTime().Ticks() : c.value.Ticks());
    }
    // Every tick survives: 100 ns steps in the 64-bit form.
    DateTime fine(DateTime(2024, 3, 14, DateTimeKind::Utc).Ticks() + 1234567, DateTimeKind::Utc);
    // The added 1234567 ticks are 0.1234567 s, or 123456700 ns, a whole number of nanoseconds, so
    // nothing is rounded on the way.
    EXPECT_EQ(SaveCodec::Unpack<DateTime>(SaveCodec::Pack(fine))->Ticks(), fine.Ticks());
}

TEST_F(SaveFormatTest, ShortProfileArraysReadWithEmptyValues) {
    // Arrays written by earlier versions (12, 14, 18 slots) and by a later one (30 slots).
    for (std::uint32_t n : {12u, 14u, 18u, 30u}) {
        // The values set here differ from what a missing slot reads as (true against false, 2
        // against 0), so the checks below can tell a slot that was read from one that was absent.
        auto holder = std::make_shared<PlayerProfileV3>();
        PlayerProfileV3& full = *holder;
        full.Id = "p";
        full.hasPurchasedOnce = true;
        full.ProfileVersion = 2;
        (*full.IntVariables)["a"] = 1;
        full.ProfilePurchaseDatas.emplace();
        full.UserConfig = UserConfig{};
        Bytes bytes = BytesOf(full);
        // Rebuild the array with n elements: the first min(n, 24) of ours, then extra ints.
        auto handle = Serialization::UnpackLimited(bytes, SaveCodec::SaveLimits());
        msgpack::sbuffer buf;
        SaveCodec::Packer pk(buf);
        // The header must state the same n that the loop then packs; with a different count the
        // reader would meet a truncated array or leftover bytes.
        pk.pack_array(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (i < 24)
                pk.pack(handle.get().via.array.ptr[i]);
            else
                pk.pack_int32(static_cast<int>(i));
        }
        Bytes shortBytes(reinterpret_cast<const std::uint8_t*>(buf.data()), reinterpret_cast<const std::uint8_t*>(buf.data()) + buf.size());

        // ReadV3 gives the slots as they are, with no repair. A missing slot becomes false, zero
        // or none, not the value a newly constructed profile has.
        auto raw = ProfileSerializer::ReadV3(shortBytes);
        ASSERT_TRUE(raw) << n;
        EXPECT_EQ(raw->Id, "p");
        // Each threshold is the slot's index: slot i exists when n > i. With 12 elements the last
        // slot is 11, so the flag in slot 12 reads false; with 14 it is present, but the version
        // in slot 14 is still 0.
        EXPECT_EQ(raw->hasPurchasedOnce, n > 12) << n;
        EXPECT_EQ(raw->ProfileVersion, n > 14 ? 2 : 0) << n;
        EXPECT_EQ(raw->IntVariables.has_value(), n > 15) << n;
        EXPECT_EQ(raw->StringVariables.has_value(), n > 16) << n;
        EXPECT_EQ(raw->ChallengeEventDataSaveables.has_value(), n > 19) << n;
        EXPECT_EQ(raw->UserConfig.has_value(), n > 23) << n;

        // DeserializeProfile also repairs what it read, so the version is 2 even for the arrays
        // that had no slot for it.
        auto repaired = ProfileSerializer::DeserializeProfile(shortBytes);
        ASSERT_TRUE(repaired);
        EXPECT_TRUE(repaired->IsValid());
        EXPECT_EQ(repaired->ProfileVersion, 2);
        // Repair adds 41 variables of its own and keeps those already there: with slot 15 present,
        // "a" makes 42. A repair that replaced the map would lose the player's values.
        EXPECT_EQ(repaired->IntVariables->size(), n > 15 ? 42u : 41u);
        // An absent UserConfig is left absent by the repair, so callers must still expect none
        // after a successful load.
        EXPECT_EQ(repaired->UserConfig.has_value(), n > 23);
    }
}

TEST_F(SaveFormatTest, FourElementGameStateGetsEmptyNotDefaultValues) {
    // An array of four: true, "abc", an empty map and 7. The music and sound flags and the two
    // times would be elements 4 to 7 and are missing.
    const std::string bytes = "94 c3 a3 616263 80 07";
    auto state = SaveCodec::Unpack<GameState>(Hex(bytes));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->IsInitialized);
    EXPECT_EQ(state->LatestLoadedLevel, "abc");
    EXPECT_EQ(state->LastMatch3LevelWon, 7);
    // A constructed GameState has music and sound on, so false shows that the reader does not fall
    // back to the member initialisers for missing elements.
    EXPECT_FALSE(state->IsMusicOn);  // the construction would say true
    EXPECT_FALSE(state->IsSfxOn);
    EXPECT_EQ(state->EnergyCollectStartTime, DateTime());
    EXPECT_EQ(state->InfiniteEnergyEndTime, DateTime());
}

TEST_F(SaveFormatTest, ReservedSlotIsSkippedOnReadAndNilOnWrite) {
    auto p = MakeFilledProfile();
    Bytes bytes = BytesOf(*p);
    auto handle = Serialization::UnpackLimited(bytes, SaveCodec::SaveLimits());
    EXPECT_EQ(handle.get().via.array.ptr[9].type, msgpack::type::NIL);
    // Element 9 holding a value still reads.
    msgpack::sbuffer buf;
    // Copies the 24 elements one by one and puts text in slot 9, leaving the positions of the
    // others unchanged.
    SaveCodec::Packer pk(buf);
    pk.pack_array(24);
    for (int i = 0; i < 24; ++i) {
        if (i == 9)
            pk.pack(std::string("legacy"));
        else
            pk.pack(handle.get().via.array.ptr[i]);
    }
    Bytes patched(reinterpret_cast<const std::uint8_t*>(buf.data()), reinterpret_cast<const std::uint8_t*>(buf.data()) + buf.size());
    auto back = ProfileSerializer::DeserializeProfile(patched);
    ASSERT_TRUE(back);
    // Saving again gives the original bytes: the old text in slot 9 is dropped for nil, and the
    // repair on load alters nothing in a filled profile.
    EXPECT_EQ(BytesOf(*back), bytes);
}

TEST_F(SaveFormatTest, FilledProfileRoundTripsByteForByte) {
    auto p = MakeFilledProfile();
    (*p->servicesData).push_back(ServiceDataSlot{Hex("92 7f 91 01")});  // a key this build does not know
    Bytes bytes = BytesOf(*p);
    auto back = ProfileSerializer::DeserializeProfile(bytes);
    ASSERT_TRUE(back);
    // The comparison covers the whole record, including the service entry with key 0x7f. Its
    // payload has to be kept as raw bytes, because dropping or rewriting an unknown entry would
    // lose data the next time the profile is saved.
    EXPECT_TRUE(BytesOf(*back) == bytes);
    // The scene record keeps its reserved slot 6 as nil.
    auto scene = SaveCodec::Pack((*p->ProfileSceneDatas)[0]);
    // A short array's header is 0x90 plus its count, so 0x9e is 14 elements. The JSON form of the
    // same record has 13 members, as it writes nothing for the reserved slot.
    EXPECT_EQ(scene[0], 0x9e);  // 14 elements
}

TEST_F(SaveFormatTest, MalformedElementFailsTheWholeRead) {
    auto p = MakeFilledProfile();
    Bytes good = BytesOf(*p);
    auto handle = Serialization::UnpackLimited(good, SaveCodec::SaveLimits());
    struct Case {
        const char* what;
        int slot;
        // Must pack exactly one complete value. Anything more or less would shift the slots after
        // it, and the read would fail for another reason than the one named. The service data case
        // therefore packs both the array header and its single element.
        std::function<void(SaveCodec::Packer&)> value;
    } cases[] = {
        {"text for an int", 7, [](SaveCodec::Packer& pk) { pk.pack(std::string("x")); }},
        {"int for a time", 1, [](SaveCodec::Packer& pk) { pk.pack_int32(5); }},
        {"out-of-range uint", 11, [](SaveCodec::Packer& pk) { pk.pack_int32(-1); }},
        {"map for a list", 13, [](SaveCodec::Packer& pk) { pk.pack_map(0); }},
        {"nil for a flag", 12, [](SaveCodec::Packer& pk) { pk.pack_nil(); }},
        {"bad wallet", 2, [](SaveCodec::Packer& pk) { pk.pack(std::string("wallet")); }},
        {"bad service data", 10, [](SaveCodec::Packer& pk) { pk.pack_array(1); pk.pack(std::string("x")); }},
    };
    for (const auto& c : cases) {
        msgpack::sbuffer buf;
        SaveCodec::Packer pk(buf);
        pk.pack_array(24);
        for (int i = 0; i < 24; ++i) {
            if (i == c.slot)
                c.value(pk);
            else
                pk.pack(handle.get().via.array.ptr[i]);
        }
        Bytes bad(reinterpret_cast<const std::uint8_t*>(buf.data()), reinterpret_cast<const std::uint8_t*>(buf.data()) + buf.size());
        // One wrong element makes the strict reader throw; it does not skip the slot or put an
        // empty value there, which on the next save would overwrite the player's data.
        EXPECT_THROW(ProfileSerializer::ReadV3(bad), std::exception) << c.what;
        // Slots of the first version fail every reader; later slots fall back to older readers.
        if (c.slot < 12) {
            EXPECT_FALSE(ProfileSerializer::DeserializeProfile(bad)) << c.what;
        }
    }
    // Truncations at every length, a nil document and garbage never give a profile.
    for (std::size_t len = 0; len < good.size(); len += 7)
        EXPECT_FALSE(ProfileSerializer::DeserializeProfile(Bytes(good.begin(), good.begin() + len))) << len;
    // A lone nil is what saving a null profile writes, so it is well-formed input that still has
    // to load as no profile.
    EXPECT_FALSE(ProfileSerializer::DeserializeProfile(Hex("c0")));
    EXPECT_FALSE(ProfileSerializer::DeserializeProfile(Hex("ff ff ff")));
    // Nesting beyond the limit.
    Bytes deep(200, 0x91);
    // The nil fills the innermost of 200 one-element arrays, so the input is complete MessagePack
    // and is not refused merely for being cut short.
    deep.push_back(0xc0);
    EXPECT_FALSE(ProfileSerializer::DeserializeProfile(deep));
}

TEST_F(SaveFormatTest, EveryFlippedBitOfASealedSaveIsRefused) {
    auto p = MakeFilledProfile();
    // ToSaveFile adds the seal, unlike the bare arrays that the tests above feed to the reader.
    // Since the reader accepts both, a damaged seal must not let a file pass as an unsealed one.
    const Bytes good = ProfileSerializer::ToSaveFile(p.get());
    // The untouched file has to load first; otherwise a reader that refused everything would pass
    // the rest of this test.
    ASSERT_TRUE(ProfileSerializer::DeserializeProfile(good));
    int loaded = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each round starts from a fresh copy, so exactly one bit differs from the good file.
            Bytes bad = good;
            bad[i] ^= static_cast<std::uint8_t>(1u << bit);
            // Loads are counted and checked once after the loops, so a broken seal gives one
            // failure with a total, not one message for each bit.
            if (ProfileSerializer::DeserializeProfile(bad)) ++loaded;
        }
    }
    EXPECT_EQ(loaded, 0);
    // Cut short or lengthened, it is refused too.
    EXPECT_FALSE(ProfileSerializer::DeserializeProfile(Bytes(good.begin(), good.end() - 1)));
    Bytes longer = good;
    // The extra byte is a valid MessagePack nil, so it is refused for being there at all and not
    // for being unreadable.
    longer.push_back(0xc0);
    EXPECT_FALSE(ProfileSerializer::DeserializeProfile(longer));
    // Six bytes leave only the very start of the file, so the reader must cope with input too
    // short to hold a profile.
    EXPECT_FALSE(ProfileSerializer::DeserializeProfile(Bytes(good.begin(), good.begin() + 6)));
}

// The seal's checksum is the standard CRC-32 at every length, whole words and tails alike.
TEST_F(SaveFormatTest, SealChecksumIsStandardCrc32AtEveryLength) {
    // The nine digits are the customary check input for CRC-32, and the constant compared below is
    // its published result. This ties the checksum to the standard and not only to the reference
    // loop that follows.
    const std::string check = "123456789";
    EXPECT_EQ(SaveChecksum::Crc32(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())),
              0xCBF43926u);
    // A slow reference that handles one bit at a time: start with all ones, mix in a byte, shift
    // right eight times applying the reflected polynomial whenever a one falls out, and invert at
    // the end. Empty input gives 0, as the two inversions cancel.
    auto bitwise = [](std::span<const std::uint8_t> bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::uint8_t b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    Bytes bytes;
    for (int n = 0; n <= 40; ++n) {
        // The check runs before the byte is added, so n is the length tested and the first round
        // covers empty input.
        EXPECT_EQ(SaveChecksum::Crc32(bytes), bitwise(bytes)) << n << " bytes";
        // The cast keeps the low eight bits: n = 7 gives 270, stored as 14. The bytes vary, so
        // reading them in a wrong order inside a word would change the sum.
        bytes.push_back(static_cast<std::uint8_t>(n * 37 + 11));
    }
}

// Unlike the save file, this form finds fields by name and keeps the kind of each time, so
// renaming a member here breaks the reading of existing preference copies.
TEST_F(SaveFormatTest, JsonFormUsesFieldNamesAndIsoTimes) {
    auto holder = std::make_shared<PlayerProfileV3>();
    PlayerProfileV3& p = *holder;
    p.Id = "ab";
    p.LastVisitTime = DateTime(2024, 3, 14, 10, 0, 0, DateTimeKind::Utc);
    (*p.TimeVariable)["utc"] = DateTime(2024, 3, 14, 10, 0, 0, 120, DateTimeKind::Utc);
    (*p.TimeVariable)["local"] = DateTime(2024, 3, 14, 13, 30, 0, DateTimeKind::Local);
    (*p.TimeVariable)["plain"] = DateTime(DateTime(2024, 3, 14, DateTimeKind::Unspecified).Ticks() + 1, DateTimeKind::Unspecified);
    p.Wallet = std::make_shared<Economy::Wallet>();
    p.Wallet->SetValue(Economy::CurrencyName::Gem, 40);
    p.ProfileSceneDatas->push_back(ProfileSceneData{});
    auto json = JsonCodec::Json::parse(ProfileSerializer::ToJson(p));

    std::vector<std::string> names;
    for (auto it = json.begin(); it != json.end(); ++it) names.push_back(it.key());
    // The list is in slot order, not alphabetical, so the comparison also requires the JSON type
    // to keep insertion order. There are 23 names for 24 slots because the reserved slot has no
    // member.
    EXPECT_EQ(names, (std::vector<std::string>{"Id", "LastVisitTime", "Wallet", "State", "uuid", "AuthKey", "AbGroup",
                                                "TutorialStepStarted", "TutorialStepFinished", "servicesData",
                                                "launchCount", "hasPurchasedOnce", "_stagesOpened", "ProfileVersion",
                                                "IntVariables", "StringVariables", "TimeVariable",
                                                "ProfilePurchaseDatas", "ChallengeEventDataSaveables",
                                                "ProfileSceneDatas", "ProfileEventDatas", "ProfileLuxeryDatas",
                                                "UserConfig"}));
    EXPECT_EQ(json["LastVisitTime"], "2024-03-14T10:00:00Z");
    // Trailing zeros of the fraction are dropped: 120 ms is written as .12, and a whole second has
    // no fraction at all. The suffix carries the kind: Z for Utc, an offset for Local, nothing for
    // Unspecified.
    EXPECT_EQ(json["TimeVariable"]["utc"], "2024-03-14T10:00:00.12Z");
    EXPECT_EQ(json["TimeVariable"]["local"], "2024-03-14T13:30:00+03:30");
    EXPECT_EQ(json["TimeVariable"]["plain"], "2024-03-14T00:00:00.0000001");
    EXPECT_TRUE(json["State"].is_null());
    EXPECT_TRUE(json["ProfilePurchaseDatas"].is_null());
    EXPECT_FALSE(json["ProfileSceneDatas"][0].contains("IsServerTime"));
    EXPECT_EQ(json["ProfileSceneDatas"][0].size(), 13u);
    EXPECT_EQ(json["Wallet"]["_currencies"]["Gem"]["Amount"], 40);
    EXPECT_EQ(json["Wallet"]["_currencyObjects"].size(), 13u);
    // The amount must appear both in the currency table and in this list, where Gem sits at index
    // 1. Changing how one of them is written without the other would leave the two disagreeing.
    EXPECT_EQ(json["Wallet"]["_currencyObjects"][1], (JsonCodec::Json{{"_currencyName", "Gem"}, {"_amount", 40}}));
    EXPECT_TRUE(json.contains("Wallet") && json["Wallet"].contains("AuthoritativeCoinSeq"));

    auto back = ProfileSerializer::FromJson(json.dump());
    EXPECT_EQ((*back->TimeVariable)["utc"].Kind(), DateTimeKind::Utc);
    EXPECT_EQ((*back->TimeVariable)["local"].Kind(), DateTimeKind::Local);
    EXPECT_EQ((*back->TimeVariable)["local"].ToUniversalTime().Ticks(), DateTime(2024, 3, 14, 10, 0, 0).Ticks());
    EXPECT_EQ((*back->TimeVariable)["plain"].Kind(), DateTimeKind::Unspecified);
    // The kinds differ in JSON but make no difference to the packed bytes, since both profiles are
    // stored as the same UTC instants.
    EXPECT_EQ(BytesOf(*back), BytesOf(p));
}

TEST_F(SaveFormatTest, JsonTextMatchesTheDocumentForm) {
    auto p = MakeFilledProfile();
    (*p->StringVariables)["odd"] = std::string("quote\" back\\ tab\t bell\x07 \xff end");
    (*p->StringVariables)["none"] = std::nullopt;
    (*p->servicesData).push_back(ServiceDataSlot{Hex("92 7f 91 01")});
    (*p->TimeVariable)["local"] = DateTime(2024, 3, 14, 13, 30, 0, DateTimeKind::Local);
    const std::string text = ProfileSerializer::ToJson(*p);
    // The direct writer is held to the output of the JSON library: compact, non-ASCII text left as
    // it is, and invalid UTF-8 replaced instead of causing an exception.
    EXPECT_EQ(text, JsonCodec::RecordToJson(*p).dump(-1, ' ', false, JsonCodec::Json::error_handler_t::replace));
    auto back = ProfileSerializer::FromJson(text);
    back->CheckForNull();
    (*p->StringVariables)["odd"] = std::string("quote\" back\\ tab\t bell\x07 \xef\xbf\xbd end");
    // The stray byte 0xff cannot survive in JSON text and comes back as U+FFFD (ef bf bd). The
    // original was given that replacement just above, so that everything else can be compared byte
    // for byte.
    EXPECT_TRUE(BytesOf(*back) == BytesOf(*p));
}

// The wallet is written as text of its own, not through the document: every shape of it must
// come out as the document writes it, or the preference copy would not read back the same.
TEST_F(SaveFormatTest, WalletTextMatchesTheDocumentFormInEveryShape) {
    using Economy::CurrencyName;
    using Economy::Wallet;
    auto fill = [](Wallet& w) {
        w.SetValue(CurrencyName::Gem, 120);
        w.SetCapacity(CurrencyName::Energy, 5);
        (*w.Currencies())[static_cast<CurrencyName>(77)].Amount = 3;  // a currency this build does not know
        (*w.Currencies())[CurrencyName::Gem].LastEarnTime = DateTime(2024, 3, 14, 10, 0, 0, DateTimeKind::Utc);
        // Covers the odd list shapes: an entry that is none, an entry whose name is none, and a
        // name that has both a quote to escape and an invalid byte to replace.
        w.CurrencyObjects() = {Wallet::CurrencyObject{std::string("Gem"), 120}, std::nullopt,
                               Wallet::CurrencyObject{std::nullopt, 7}, Wallet::CurrencyObject{std::string("q\"\xff"), 0}};
        w.AuthoritativeCoinSeq = -42;
    };
    struct Case {
        const char* what;
        std::function<void(Wallet&)> shape;
    } cases[] = {
        {"filled", [](Wallet&) {}},
        {"no table", [](Wallet& w) { w.Currencies().reset(); }},
        {"empty table and list", [](Wallet& w) {
             // An empty table is a different shape from the absent one in the case before: emplace
             // leaves a map with no entries, reset leaves none at all.
             w.Currencies().emplace();
             w.CurrencyObjects().clear();
             w.AuthoritativeCoinSeq = 0;
         }},
    };
    for (const auto& c : cases) {
        Wallet w;
        fill(w);
        // The shape is applied after the fill, so each case is the filled wallet with only the
        // named parts changed.
        c.shape(w);
        std::string text;
        JsonCodec::WriteText(text, w);
        EXPECT_EQ(text, JsonCodec::WalletToJson(w).dump(-1, ' ', false, JsonCodec::Json::error_handler_t::replace)) << c.what;
    }
}

// The writer scans plain text a word at a time: a character to escape at any place of a word,
// and text past the last whole word, must come out as the DOM writer writes them.
TEST_F(SaveFormatTest, QuotedTextMatchesTheDocumentFormAtEveryPlace) {
    // Mixes bytes that need an escape with 0x7f, two valid two-byte characters and one byte that
    // is invalid UTF-8. A scan that flags too much or too little differs from the library on one
    // of them.
    for (const char* special : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff", "\xd8\xb3"}) {
        // Position 0 puts the special text first and 19 leaves a single letter after it, so it
        // visits the start, the middle and the unfinished tail of the scan.
        for (std::size_t at = 0; at <= 19; ++at) {
            std::string text(20, 'a');
            text.insert(at, special);
            std::string out;
            JsonCodec::AppendQuoted(out, text);
            EXPECT_EQ(out, JsonCodec::Json(text).dump(-1, ' ', false, JsonCodec::Json::error_handler_t::replace))
                << "at " << at << " of " << JsonCodec::Json(text).dump(-1, ' ', true, JsonCodec::Json::error_handler_t::replace);
        }
    }
}

TEST_F(SaveFormatTest, TimesAreWrittenInTheRoundTripForm) {
    // Ticks are 100 ns, so a second has ten million. An eighth of it is 1250000 ticks, written as
    // .125, while a single tick needs all seven digits.
    const std::int64_t second = 10'000'000;
    const struct {
        DateTime value;
        const char* text;
    } cases[] = {
        {DateTime(2024, 3, 14, 10, 5, 9, DateTimeKind::Utc), "2024-03-14T10:05:09Z"},
        {DateTime(DateTime(2024, 3, 14, 10, 5, 9).Ticks() + second / 8, DateTimeKind::Unspecified), "2024-03-14T10:05:09.125"},
        {DateTime(DateTime(1999, 12, 31, 23, 59, 59).Ticks() + 1, DateTimeKind::Utc), "1999-12-31T23:59:59.0000001Z"},
        {DateTime(7, 1, 2, 0, 0, 0), "0007-01-02T00:00:00"},
    };
    // Years are padded to four digits, so year 7 becomes 0007.
    for (const auto& c : cases) EXPECT_EQ(JsonCodec::FormatTime(c.value), c.text);
}

TEST_F(SaveFormatTest, JsonAbsentMembersKeepDefaultsAndNullMeansNone) {
    auto p = ProfileSerializer::FromJson(R"({"Id":"x","State":{"LastMatch3LevelWon":3},"Unknown":5,"_stagesOpened":null})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Id, "x");
    // Here a missing member leaves the constructed value in place, whereas a missing slot in the
    // save file reads as zero or empty. The two readers must not share this rule.
    EXPECT_EQ(p->uuid, -1);                  // construction default, unlike the MessagePack rule
    EXPECT_EQ(p->TutorialStepStarted, -1);
    EXPECT_EQ(p->ProfileVersion, 2);
    EXPECT_EQ(p->AbGroup, "");
    EXPECT_TRUE(p->State->IsMusicOn);        // absent member of a nested record
    EXPECT_EQ(p->State->LastMatch3LevelWon, 3);
    // An explicit null clears an optional member, while leaving the member out keeps its
    // constructed value, as IntVariables shows on the next line.
    EXPECT_FALSE(p->_stagesOpened.has_value());
    EXPECT_TRUE(p->IntVariables.has_value());
    EXPECT_FALSE(p->Wallet);

    // Nothing is converted to fit: null for a number, a negative count, 1 for a flag or text for
    // an integer each make the read throw, as do a root that is no object and text that is cut
    // off.
    for (const char* bad : {"{\"uuid\":null}", "{\"launchCount\":-1}", "{\"LastVisitTime\":\"yesterday\"}",
                            "{\"hasPurchasedOnce\":1}", "[1,2]", "{\"Id\":", "{\"IntVariables\":{\"a\":\"b\"}}"})
        EXPECT_ANY_THROW(ProfileSerializer::FromJson(bad)) << bad;
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing

#include "profile/generated_resolver.h"

namespace Quillmoor::Profile::Testing {
namespace {

TEST(GeneratedResolverTest, ListsTheSaveRecordsOnly) {
    using Serialization::GeneratedResolver;
    // The braced list needs a single type, so GetFormatter must return the same type for different
    // records; a result typed per record would not compile here.
    for (auto found : {GeneratedResolver::GetFormatter<PlayerProfileV3>(), GeneratedResolver::GetFormatter<GameState>(),
                       GeneratedResolver::GetFormatter<Economy::Wallet>(), GeneratedResolver::GetFormatter<IntVariableMap>()})
        EXPECT_TRUE(found);
    EXPECT_EQ(GeneratedResolver::GetFormatter<PlayerProfileV3>()->name, "PlayerProfileV3");
    // Plain values are left to the built-in forms.
    EXPECT_FALSE(GeneratedResolver::GetFormatter<std::int32_t>());
    EXPECT_FALSE(GeneratedResolver::GetFormatter<std::string>());
    EXPECT_FALSE(GeneratedResolver::GetFormatter<Platform::DateTime>());
    // The table has a fixed capacity, so adding a record may mean raising it too.
    EXPECT_LE(GeneratedResolver::Count(), GeneratedResolver::Capacity);
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
