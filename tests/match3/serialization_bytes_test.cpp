// Byte-exact MessagePack forms of points, block types, modules and cell containers.

#include "core/serialization/message_pack_startup.h"
#include "core/serialization/msgpack_writer.h"
#include "core/serialization/serializable_context.h"
#include "core/serialization/serialization_error.h"
#include "match3/level/level_codec.h"
#include "match3/level/record_forms.h"
#include "match3/modules/block_module.h"
#include "match3/modules/module_codec.h"
#include "support/match3/match3_test.h"

#include <gtest/gtest.h>

namespace Quillmoor::TestKinds {
namespace First {
struct Twin : Core::DI::ISerializableModule {
    void OnRegister(Core::DI::IContext&) override {}
    void Init() override {}
};
}  // namespace First
namespace Second {
// Shares its short name with the type it derives from and differs only in namespace, so a key made
// from the short name alone would clash.
struct Twin : First::Twin {};
}  // namespace Second
// Not an ISerializableModule, so a context that holds it must refuse to serialize.
struct Plain : Core::DI::IModule {
    void OnRegister(Core::DI::IContext&) override {}
    void Init() override {}
};
}  // namespace Quillmoor::TestKinds

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using Serialization::MsgpackWriter;

// Gives the bytes as text; fixed selects the form in which each coordinate has the same width
// whatever its value.
std::string PointBytes(Cells::Point p, bool fixed = false) {
    MsgpackWriter w;
    fixed ? Level::WritePointFixed(w, p) : Level::WritePoint(w, p);
    return Hex(w.Bytes());
}

// The unpacked handle is kept in a local because ReadPoint works on the object it owns.
Cells::Point ReadPointBytes(const std::vector<std::uint8_t>& bytes) {
    auto h = Serialization::UnpackLimited(bytes);
    return Level::ReadPoint(h.get());
}

// The values sit on the edges of the integer sizes: 127 and -32 are the last that fit in one byte,
// -33 and -129 the first that need the next signed size, 65535 the last in 16 unsigned bits. Each
// point is also read back, so writer and reader must agree.
TEST(MessagePackBytes, PointsUseTheShortestIntegerForms) {
    struct Case {
        Cells::Point p;
        const char* bytes;
    } cases[] = {
        {{3, -2}, "92 03 fe"},
        {{200, 5}, "92 cc c8 05"},
        {{0, 0}, "92 00 00"},
        {{-33, 70000}, "92 d0 df ce 00 01 11 70"},
        {{127, -32}, "92 7f e0"},
        {{65535, -129}, "92 cd ff ff d1 ff 7f"},
        {{-40000, 2147483647}, "92 d2 ff ff 63 c0 ce 7f ff ff ff"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(PointBytes(c.p), c.bytes) << c.p.ToString();
        MsgpackWriter w;
        Level::WritePoint(w, c.p);
        EXPECT_EQ(ReadPointBytes(w.Bytes()), c.p);
    }
}

// Each coordinate takes five bytes here, even 3, which takes one in the short form. The reader
// must accept both, as the value does not depend on the width.
TEST(MessagePackBytes, FixedPointFormReadsLikeTheShortOne) {
    EXPECT_EQ(PointBytes({3, -2}, true), "92 d2 00 00 00 03 d2 ff ff ff fe");
    MsgpackWriter w;
    Level::WritePointFixed(w, {200, 5});
    EXPECT_EQ(ReadPointBytes(w.Bytes()), Cells::Point(200, 5));
}

// Extra elements are ignored and a missing second coordinate becomes 0, so {7} reads as (7, 0).
// Nil is refused with an exact message, which is why the error is caught by hand.
TEST(MessagePackBytes, PointReadingIsLenientAboutLengthButNotNil) {
    EXPECT_EQ(ReadPointBytes({0x93, 0x01, 0x02, 0x03}), Cells::Point(1, 2));
    EXPECT_EQ(ReadPointBytes({0x91, 0x07}), Cells::Point(7, 0));
    try {
        ReadPointBytes({0xc0});
        FAIL() << "nil point accepted";
    } catch (const Serialization::SerializationError& e) {
        EXPECT_STREQ(e.what(), "typecode is null, struct not supported");
    }
}

// Headers change at 32 and 256 bytes. Cutting the output to three bytes leaves the header and,
// where it is shorter, the first letters.
TEST(MessagePackBytes, StringsUseStr8From32Bytes) {
    auto header = [](std::size_t n) {
        MsgpackWriter w;
        w.Str(std::string(n, 'a'));
        auto b = w.Bytes();
        b.resize(std::min<std::size_t>(b.size(), 3));
        return Hex(b);
    };
    EXPECT_EQ(header(31), "bf 61 61");
    EXPECT_EQ(header(32), "d9 20 61");
    EXPECT_EQ(header(255), "d9 ff 61");
    EXPECT_EQ(header(256), "da 01 00");
}

// The outer pair holds the integer 1 in the fixed five-byte form and then the module's body. A
// one-byte 1 would mean the same to a reader but would change the stored bytes.
TEST(MessagePackBytes, BlockModuleUnionMatchesTheStoredExample) {
    Cells::Modules::BlockModule block;
    block.id = "simple";
    block.blockType = BlockType(BlockIDs::Simple, BlockColor::Red);
    MsgpackWriter w;
    Cells::Modules::WriteModuleUnion(w, &block);
    EXPECT_EQ(Hex(w.Bytes()), "92 d2 00 00 00 01 95 a6 " + HexOf("simple") + " a5 " + HexOf("Block") + " 04 92 a6 " +
                                  HexOf("simple") + " 01 00");
}

TEST(MessagePackBytes, ContextsAsStored) {
    // The context knows its modules only as IModule, while the module codec needs a BaseModule, so
    // the callback casts between them.
    auto write = [](const Core::DI::SerializableContext* c) {
        MsgpackWriter w;
        Core::DI::WriteSerializableContext(w, c, [](MsgpackWriter& mw, const Core::DI::IModule& m) {
            Cells::Modules::WriteModuleUnion(mw, dynamic_cast<const Cells::Modules::BaseModule*>(&m));
        });
        return Hex(w.Bytes());
    };
    // A null context and an empty one stay distinct: nil for the first, an array around an empty
    // map for the second.
    EXPECT_EQ(write(nullptr), "c0");
    Core::DI::SerializableContext empty;
    EXPECT_EQ(write(&empty), "91 80");

    Core::DI::SerializableContext one;
    auto block = std::make_shared<Cells::Modules::BlockModule>();
    block->Setup(BlockType(BlockIDs::Simple, BlockColor::Red));
    one.AddInstance(block);
    // Fills the serialized modules from the live ones, so it has to run before the context is
    // written.
    one.Serialize();
    const std::string name = "Quillmoor.Match3.Cells.Modules.BlockModule";
    // The expected bytes below spell out the length as 2a, which is 42. This stops the test early
    // if the name and that byte no longer agree; at over 31 bytes the name also needs the longer
    // header.
    ASSERT_EQ(name.size(), 0x2au);
    MsgpackWriter body;
    Cells::Modules::WriteModuleUnion(body, block.get());
    EXPECT_EQ(write(&one), "91 81 d9 2a " + HexOf(name) + " " + Hex(body.Bytes()));
}

// The array has three elements, but the cell sets only a position and a context. The leading nil
// keeps the other two in their places.
TEST(MessagePackBytes, CellDataStartsWithNil) {
    Cells::CellData cell;
    cell.position = {2, 1};
    cell.context = std::make_unique<Core::DI::SerializableContext>();
    MsgpackWriter w;
    Level::WriteCellData(w, cell);
    EXPECT_EQ(Hex(w.Bytes()), "93 c0 92 02 01 91 80");
}

// Second is added before First and must stay first, so sorting the keys would fail here.
// Deserialize must then give back both modules, not one.
TEST(SerializableContext, KeysAreFullNamesInLiveOrder) {
    Core::DI::SerializableContext context;
    context.AddInstance(std::make_shared<TestKinds::Second::Twin>());
    context.AddInstance(std::make_shared<TestKinds::First::Twin>());
    context.Serialize();
    std::vector<std::string> keys;
    context.serializedModules.ForEach([&](const std::string& k, const Core::DI::ModulePtr&) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<std::string>{"Quillmoor.TestKinds.Second.Twin", "Quillmoor.TestKinds.First.Twin"}));
    context.Deserialize();
    EXPECT_EQ(context.Count(), 2u);

    Core::DI::SerializableContext plain;
    plain.AddInstance(std::make_shared<TestKinds::Plain>());
    EXPECT_THROW(plain.Serialize(), std::logic_error);
}

// Registration is static and another test in this program may already have done it, so it is reset
// first. Two calls to Initialize must then leave the count at 1.
TEST(MessagePackStartup, RegistersOnce) {
    Serialization::MessagePackStartup::ResetForTests();
    Serialization::MessagePackStartup::Initialize();
    Serialization::MessagePackStartup::Initialize();
    EXPECT_TRUE(Serialization::MessagePackStartup::serializerRegistered());
    EXPECT_EQ(Serialization::MessagePackStartup::RegistrationCount(), 1);
    Serialization::MessagePackHelper::ConfigMessagePack();
    EXPECT_TRUE(Serialization::MessagePackHelper::ConfigDone());
}

}  // namespace
}  // namespace Quillmoor::Match3
