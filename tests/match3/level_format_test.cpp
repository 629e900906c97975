// Level records through both stored forms, and the format's own errors.

#include "core/serialization/msgpack_writer.h"
#include "core/serialization/serialization_error.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/level/level_codec.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/module_codec.h"
#include "match3/modules/restriction_module.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;

// Builds a restriction with two unlike locks, one of them with combined action flags, so that a
// lost entry or a mixed-up field shows after a round trip.
Restriction MakeRestriction(std::int32_t health, std::int32_t order) {
    Restriction r;
    r.locks = std::vector<Lock>{{ActionType::Swap | ActionType::Match, Direction::All}, {ActionType::HitBlock, Direction::Top}};
    r.hitType = HitType::Direct | HitType::Indirect;
    r.health = health;
    r.order = order;
    return r;
}

// Adds a module and fills in the members that the modules share. The cell keeps ownership; the
// pointer is returned so that the caller can set the members of its own class.
template <typename T>
T* AddSetUp(Cells::Cell& cell, const char* id, const char* layer, std::int32_t order) {
    T* m = cell.AddModule<T>();
    m->id = id;
    m->layerName = layer;
    m->order = order;
    return m;
}

// A 3 x 2 level with every storable cell kind, a booster host and two sofas.
std::unique_ptr<BoardData> MixedLevel() {
    // Cells are numbered x + 3 * y, so c0 to c2 are the bottom row and c3 to c5 the row above.
    LevelBuilder b(3, 2);
    auto& c0 = b.At(0, 0);
    c0.AddModule<SpawnerModule>()->Setup("spawner");
    auto* glass = AddSetUp<GlassModule>(c0, "glass2", "Glass", 7);
    glass->Restriction = MakeRestriction(2, 7);
    b.Block(0, 0, BlockType(BlockIDs::Simple, BlockColor::Purple), ActionType::Match);
    // Stored apart from the modules, as a list of cell indices; this one gives the index 0.
    c0.IsBoosterHost = true;

    // Slot reuse: wood, grass, candle; grass removed; lock added takes grass's place.
    auto& c1 = b.At(1, 0);
    AddSetUp<WoodIronModule>(c1, "wood1", "Wood", 3)->Restriction = MakeRestriction(1, 3);
    AddSetUp<GrassModule>(c1, "grass1", "Grass", 2);
    auto* candle = AddSetUp<CandleModule>(c1, "candle_on", "CandleView", 9);
    candle->active = true;
    c1.RemoveModule<GrassModule>();
    // Goes into the slot the grass left free, ahead of the candle that was added earlier. Stored
    // order therefore follows slots, not the order of adding.
    auto* lock = AddSetUp<LockModule>(c1, "lock-tile-red", "Lock", 8);
    lock->color = BlockColor::Red;
    lock->Restriction = MakeRestriction(10, 8);

    auto& c2 = b.At(2, 0);
    AddSetUp<BucketModule>(c2, "bucket3", "BucketView", 6)->color = BlockColor::Cyan;
    // The module's order is 11 and its restriction's order is 0, so confusing the two would be
    // noticed.
    AddSetUp<IronWallModule>(c2, "iron-wall", "Wall", 11)->Restriction = MakeRestriction(2, 0);
    AddSetUp<CannonModule>(c2, "cannon", "Spotlight-Cannon", 5)->direction = Direction::Left;

    auto& c3 = b.At(0, 1);
    b.Booster(0, 1, BoosterType::Rainbow);
    AddSetUp<ExitModule>(c3, "exit-tile", "exit-tile", 6);
    AddSetUp<MeterSpawnerModule>(c3, "meter", "meter", 10);

    auto& c4 = b.At(1, 1);
    AddSetUp<LockQuestModule>(c4, "lockQuest-green", "LockQuest", 4)->color = BlockColor::Green;
    AddSetUp<FlowerModule>(c4, "flower1", "Flower", 3)->color = BlockColor::Orange;
    AddSetUp<ParquetModule>(c4, "parquet", "parquet", 1);

    auto& c5 = b.At(2, 1);
    AddSetUp<InvisibleBlocker>(c5, "invisible-blocker", "cell", 0);
    AddSetUp<RestrictionModule>(c5, "restriction", "Cover", 2);
    // Cell 5, from 2 + 1 * 3, has to come back invisible.
    b.Hole(2, 1);

    auto data = b.Build();
    data->width = 3;
    data->height = 2;
    // One sofa lies flat and one stands upright, so swapped width and height or a swapped order
    // would show.
    for (auto [pos, size] : {std::pair{Cells::Point(0, 1), Cells::Point(2, 1)}, {Cells::Point(1, 0), Cells::Point(1, 2)}}) {
        auto sofa = std::make_shared<BoardModules::SofaModule>();
        sofa->id = "sofa_rect";
        sofa->layerName = "Sofa";
        sofa->order = 12;
        sofa->position = pos;
        sofa->size = size;
        data->sofaList->push_back(sofa);
    }
    return data;
}

// A copy by value of what a cell must keep. It stays comparable after the cells it was taken from
// are gone.
struct CellShape {
    Cells::Point position;
    std::vector<std::string> modules;  // each module's class and stored members, in cell order
    bool host = false;
    bool visible = false;
    friend bool operator==(const CellShape&, const CellShape&) = default;
};

// A module's class and its stored members.
std::string Stored(const BaseModule& m) {
    // Compares modules through the bytes the writer produces, with the class name in front. A new
    // module class needs no comparison code here, but a member the writer leaves out goes
    // unnoticed.
    Serialization::MsgpackWriter w;
    WriteModuleBody(w, m);
    return m.type + ":" + Hex(w.Bytes());
}

// Reads the live cells, so it can be called before Serialize or after Deserialize, not between
// them.
std::vector<CellShape> Shape(const BoardData& level) {
    std::vector<CellShape> out;
    for (auto& cell : *level.cells) {
        CellShape s{cell->position, {}, cell->IsBoosterHost, cell->IsVisible};
        for (auto* m : cell->GetModules()) s.modules.push_back(Stored(*m));
        out.push_back(s);
    }
    return out;
}

// The same snapshot for sofas, which belong to the level and not to a cell.
std::vector<std::string> SofaShape(const BoardData& level) {
    std::vector<std::string> out;
    for (auto& s : *level.sofaList) out.push_back(Stored(*s));
    return out;
}

// The parameter picks the stored form: false for JSON, true for MessagePack. The TEST_F cases
// share the fixture but have no parameter, so they must not call GetParam.
class LevelFormat : public Match3Test, public ::testing::WithParamInterface<bool> {};

TEST_P(LevelFormat, SurvivesSerializeAndDeserialize) {
    auto level = MixedLevel();
    auto before = Shape(*level);
    auto sofasBefore = SofaShape(*level);
    std::vector<Cells::Modules::BaseModule*> originals;
    for (auto& c : *level->cells)
        for (auto* m : c->GetModules()) originals.push_back(m);
    // Keeps the old cells and their modules alive. Once they were freed, a new module could get an
    // old address and the pointer check below would fail without cause.
    auto keepAlive = *level->cells;

    // Visible module, wood, lock, candle: the lock is at index 2, where the grass had been.
    ASSERT_EQ(before[1].modules.size(), 4u);
    EXPECT_NE(before[1].modules[2].find("LockModule"), std::string::npos) << "the lock reuses the grass's slot";

    level->Serialize();
    // Serialize moves the level into its stored form and drops the live lists, so nothing may read
    // them until Deserialize has run.
    EXPECT_FALSE(level->cells.has_value());
    EXPECT_FALSE(level->sofaList.has_value());
    EXPECT_EQ(*level->boosterHostCells, std::vector<std::int32_t>{0});

    level->Deserialize(GetParam());
    EXPECT_EQ(Shape(*level), before);
    EXPECT_EQ(SofaShape(*level), sofasBefore);
    for (auto& c : *level->cells)
        for (auto* m : c->GetModules())
            EXPECT_EQ(std::find(originals.begin(), originals.end(), m), originals.end()) << "modules are new objects";
    EXPECT_FALSE((*level->cells)[5]->IsVisible);
}

INSTANTIATE_TEST_SUITE_P(BothForms, LevelFormat, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MessagePack" : "Json"; });

TEST_F(LevelFormat, JsonNamesModulesByFullClassNameInOrder) {
    auto level = MixedLevel();
    level->Serialize();
    // The ordered parser keeps keys as they were written; the default one would sort them and hide
    // a wrong order.
    auto cells = nlohmann::ordered_json::parse(level->cellDataJson);
    auto& mods = cells[1]["context"]["serializedModules"];
    std::vector<std::string> keys;
    for (auto& [k, v] : mods.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Quillmoor.Match3.Cells.Modules.VisibleModule",
                                              "Quillmoor.Match3.Cells.Modules.WoodIronModule",
                                              "Quillmoor.Match3.Cells.Modules.LockModule",
                                              "Quillmoor.Match3.Cells.Modules.CandleModule"}));
    // The key is the full class name, while the type inside the module is the short one.
    EXPECT_EQ(mods["Quillmoor.Match3.Cells.Modules.LockModule"]["type"], "LockModule");
    EXPECT_EQ(cells[0]["position"], (nlohmann::ordered_json{{"x", 0}, {"y", 0}}));
    auto sofas = nlohmann::ordered_json::parse(level->sofaDataJson);
    EXPECT_EQ(sofas[0]["type"], "SofaModule");
    EXPECT_EQ(level->sofaDataJson.find('\n'), std::string::npos);
}

TEST_F(LevelFormat, SofasOfAJsonOnlyLevelAreKept) {
    auto level = MixedLevel();
    level->Serialize();
    // Removes the MessagePack sofas and leaves the JSON ones, which the next load must fall back
    // on.
    level->sofaData.clear();
    level->Deserialize(false);
    EXPECT_EQ(level->sofaList->size(), 2u);
    // With neither form left, the sofa list is present but empty, and the cells still load with
    // their host flag.
    level->sofaDataJson.clear();
    level->Deserialize(false);
    EXPECT_TRUE(level->sofaList->empty());
    EXPECT_TRUE((*level->cells)[0]->IsBoosterHost);
}

// Without live cells there is nothing to store, so an existing record must stay. Otherwise a
// second Serialize in a row would wipe what the first one wrote.
TEST_F(LevelFormat, SerializeWithoutCellsChangesNothing) {
    BoardData level;
    level.cellDataJson = "kept";
    level.Serialize();
    EXPECT_EQ(level.cellDataJson, "kept");
    EXPECT_FALSE(level.boosterHostCells.has_value());
}

// Wraps one module in a single cell at (0,0). The key ends in a made-up class name on purpose: the
// type member inside decides which module is built.
std::string CellJsonWithModule(const std::string& moduleJson) {
    return R"([{"position":{"x":0,"y":0},"context":{"serializedModules":{"Quillmoor.Match3.Cells.Modules.X":)" +
           moduleJson + "}}}]";
}

// Runs the call and returns the message of what it threw, or an empty string if it threw nothing.
// Comparing with an empty string thus asks whether it failed at all.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(LevelFormat, JsonModuleTypesAreAClosedCaseSensitiveList) {
    // One name is not on the list, one differs from BlockModule only in the case of its first
    // letter, and one is no module name at all.
    for (const char* type : {"JumboBoosteroModule", "blockModule", "Nothing"}) {
        BoardData level;
        level.cellDataJson = CellJsonWithModule(std::string(R"({"type":")") + type + R"(","id":"x"})");
        EXPECT_EQ(ErrorOf([&] { level.Deserialize(false); }),
                  std::string("[custom json formatter][basemodule] Target module: ") + type + " not found");
        // A failed read must not leave a partly filled level behind.
        EXPECT_FALSE(level.cells.has_value());
    }
    BoardData noType;
    noType.cellDataJson = CellJsonWithModule(R"({"id":"x"})");
    EXPECT_NE(ErrorOf([&] { noType.Deserialize(false); }), "");
}

TEST_F(LevelFormat, JsonKeepsConstructorDefaultsForMissingMembers) {
    BoardData level;
    // Layer name and order are missing here, so the values of the constructor, "Block" and 4, must
    // remain. Colour 2 reads as green.
    level.cellDataJson = CellJsonWithModule(R"({"type":"BlockModule","blockType":{"id":"simple","color":2}})");
    level.Deserialize(false);
    auto* block = (*level.cells)[0]->GetModule<BlockModule>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->layerName, std::optional<std::string>("Block"));
    EXPECT_EQ(block->order, 4);
    EXPECT_EQ(block->blockType, BlockType("simple", BlockColor::Green));
}

// Writes one cell at (0,0) with two modules: a valid visible module and whatever writeUnion adds.
// The map announces two entries, so writeUnion has to write exactly one value or the rest is read
// out of step.
std::vector<std::uint8_t> CellsWithUnion(const std::function<void(Serialization::MsgpackWriter&)>& writeUnion) {
    Serialization::MsgpackWriter w;
    w.Array(1);
    w.Array(3);
    w.Nil();
    w.Array(2);
    w.Int(0);
    w.Int(0);
    w.Array(1);
    w.Map(2);
    w.Str("Quillmoor.Match3.Cells.Modules.VisibleModule");
    w.Array(2);
    // A module is stored as a pair: a number that selects the class, then an array with its
    // members in fixed order.
    w.FixInt32(2);
    w.Array(3);
    w.Str("background-tile");
    w.Str("cell");
    w.Int(0);
    w.Str("Quillmoor.Match3.Cells.Modules.Other");
    writeUnion(w);
    return w.Bytes();
}

TEST_F(LevelFormat, MessagePackUnionRules) {
    // An unknown key and a nil module leave the entry out.
    for (auto write : std::vector<std::function<void(Serialization::MsgpackWriter&)>>{
             [](auto& w) {
                 w.Array(2);
                 // No module class has the number 25. The entry is skipped together with its body,
                 // which leaves just the visible module.
                 w.FixInt32(25);
                 w.Array(3);
                 w.Str("x");
                 w.Str("y");
                 w.Int(1);
             },
             [](auto& w) { w.Nil(); }}) {
        BoardData level;
        level.cellsData = CellsWithUnion(write);
        level.Deserialize(true);
        ASSERT_EQ(level.cells->size(), 1u);
        EXPECT_EQ((*level.cells)[0]->GetModules().size(), 1u);
        EXPECT_TRUE((*level.cells)[0]->IsVisible);
    }
    // A union that is not a pair fails.
    BoardData bad;
    bad.cellsData = CellsWithUnion([](auto& w) {
        // Three elements where a pair is required. Unlike an unknown number, this is an error, and
        // the level gets no cells.
        w.Array(3);
        w.FixInt32(1);
        w.Nil();
        w.Nil();
    });
    EXPECT_EQ(ErrorOf([&] { bad.Deserialize(true); }),
              "Invalid Union data was detected. Type:global::Quillmoor.Match3.Cells.Modules.BaseModule");
    EXPECT_FALSE(bad.cells.has_value());
}

TEST_F(LevelFormat, ShortMessagePackBodiesReadAsEmpty) {
    BoardData level;
    level.cellsData = CellsWithUnion([](auto& w) {
        w.Array(2);
        w.FixInt32(1);
        // Only id, layer name and order are given; block type and refused actions are cut off and
        // must read as empty values.
        w.Array(3);
        w.Str("simple-red");
        w.Nil();
        w.Int(9);
    });
    level.Deserialize(true);
    auto* block = (*level.cells)[0]->GetModule<BlockModule>();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->blockType.id.has_value());
    EXPECT_EQ(block->blockType.color, BlockColor::None);
    EXPECT_EQ(block->restrictionType, NoAction);
    EXPECT_EQ(block->order, 9);
    // The nil layer name replaces the constructor's "Block". JSON differs: a member missing there
    // keeps its default.
    EXPECT_FALSE(block->layerName.has_value()) << "every known member is assigned, defaults included";
}

TEST_F(LevelFormat, NilValueTypesFail) {
    BoardData level;
    level.cellsData = CellsWithUnion([](auto& w) {
        w.Array(2);
        w.FixInt32(1);
        w.Array(5);
        w.Str("simple");
        w.Str("Block");
        w.Int(4);
        // Nil is accepted for a text member such as the layer name, but a block type is a plain
        // value and cannot be nil, so the read fails.
        w.Nil();  // block type
        w.Int(0);
    });
    EXPECT_EQ(ErrorOf([&] { level.Deserialize(true); }), "typecode is null, struct not supported");
    BoardData nilPoint;
    nilPoint.cellsData = {0x91, 0x93, 0xc0, 0xc0, 0x91, 0x80};
    EXPECT_EQ(ErrorOf([&] { nilPoint.Deserialize(true); }), "typecode is null, struct not supported");
}

TEST_F(LevelFormat, DuplicateModuleClassesInOneCellFail) {
    BoardData level;
    // The keys "A" and "B" differ, yet both entries are glass modules. A cell holds one module of
    // a class, so the clash is found by class and not by key.
    level.cellDataJson = R"([{"position":{"x":0,"y":0},"context":{"serializedModules":{
        "A":{"type":"GlassModule"},"B":{"type":"GlassModule"}}}}])";
    EXPECT_NE(ErrorOf([&] { level.Deserialize(false); }).find("An item with the same key has already been added"),
              std::string::npos);
    EXPECT_FALSE(level.cells.has_value());
}

}  // namespace
}  // namespace Quillmoor::Match3
