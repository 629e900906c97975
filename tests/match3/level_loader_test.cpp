// The load boundary: records from outside are checked whole and refused with a clear error;
// built-in levels are found by id only.

#include "match3/cells/cell.h"
#include "match3/level/base64.h"
#include "match3/level/level_codec.h"
#include "match3/level/level_loader.h"
#include "match3/modules/module_codec.h"
#include "platform/resources/resources.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Json = nlohmann::ordered_json;

// Builds one valid level record, checks that it loads from either cell form, then spoils it in one
// way at a time and expects no level and a telling error. The record holds its cells twice, as
// JSON text in cellDataJson and as base64 MessagePack in cellsData. The bytes flag picks the form
// that is read, so a case must spoil the form it loads. The last tests load the built-in levels by
// id in both forms and compare the results.
Json GoodRecord() {
    // The last string is the bottom row, y 0, and cells are numbered along x first. With three
    // columns the hole at (1,0) is cell 1 and the glass at (1,1) is 1 * 3 + 1 = cell 4; the tests
    // below rely on these indexes.
    auto b = LevelBuilder::FromRows({"RGC", "G#R"});
    b.At(0, 0).IsBoosterHost = true;
    b.Lock<GlassModule>(1, 1, ActionType::Swap, Direction::All);
    auto level = b.Build();
    level->index = 7;
    level->reward = 125;
    auto kind = std::make_shared<View::BlockViewData>();
    kind->blockType = LevelBuilder::Simple(BlockColor::Red);
    level->blockTypes.push_back(kind);
    auto goal = std::make_shared<View::BlockQuestView>();
    goal->blockViewData = kind;
    goal->count = 12;
    level->questData.questDatas.push_back(goal);
    level->questData.totalMoves = 20;
    auto keep = *level->cells;
    level->Serialize();
    return Level::BoardDataToRecord(*level);
}

class LevelLoad : public Match3Test {};

TEST_F(LevelLoad, AGoodRecordLoadsFromEitherForm) {
    for (bool bytes : {false, true}) {
        auto result = Level::LevelLoader::LoadRecordText(GoodRecord().dump(), bytes);
        ASSERT_TRUE(result.Ok()) << result.error;
        auto& level = *result.level;
        EXPECT_EQ(level.index, 7);
        EXPECT_EQ(level.reward, 125u);
        EXPECT_EQ(level.cells->size(), 6u);
        EXPECT_TRUE((*level.cells)[0]->IsBoosterHost);
        EXPECT_FALSE((*level.cells)[1]->IsVisible) << "the hole";
        EXPECT_NE((*level.cells)[4]->GetModule<GlassModule>(), nullptr);
        ASSERT_EQ(level.questData.questDatas.size(), 1u);
        EXPECT_EQ(level.questData.questDatas[0]->QuestName(), "simple-red");
        EXPECT_EQ(level.questData.totalMoves, 20);
        EXPECT_TRUE(level.PreGameRainbow);
    }
}

struct BadCase {
    const char* name;
    std::function<void(Json&)> spoil;
    bool bytes;
    // A fragment looked for anywhere in the error, to show that the record was refused for the
    // intended reason.
    const char* errorPart;
};

class BadRecords : public Match3Test, public ::testing::WithParamInterface<BadCase> {};

// cellDataJson is a string that itself holds JSON text, so this parses a separate copy; edits
// reach the record only through SetCells.
Json Cells(const Json& record) { return Json::parse(record["cellDataJson"].get<std::string>()); }
// Rewrites the JSON form only. cellsData keeps its old content, so the cases that use this load
// with bytes false.
void SetCells(Json& record, const Json& cells) { record["cellDataJson"] = cells.dump(); }
// Returns a reference into cells, so assigning through it edits the caller's document. A non-const
// operator[] adds a null entry for a missing key, so cls must name a module the cell really has.
Json& FirstModuleOf(Json& cells, std::size_t cell, const char* cls) {
    return cells[cell]["context"]["serializedModules"][std::string("Quillmoor.Match3.Cells.Modules.") + cls];
}

TEST_P(BadRecords, AreRefusedWhole) {
    auto record = GoodRecord();
    GetParam().spoil(record);
    auto result = Level::LevelLoader::LoadRecordText(record.dump(), GetParam().bytes);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.level, nullptr);
    EXPECT_NE(result.error.find(GetParam().errorPart), std::string::npos) << result.error;
}

// googletest needs the case names to be unique and made of letters, digits or underscores. In the
// first case the six cells stay while the size asks for 2 * 2 = 4.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecords,
    ::testing::Values(
        BadCase{"CellCountDiffersFromSize", [](Json& r) { r["width"] = 2; }, false, "6 cells for a 2 x 2 board"},
        BadCase{"TooLarge", [](Json& r) { r["width"] = 1000; }, false, "outside 1 to 32"},
        BadCase{"NoSize", [](Json& r) { r["height"] = 0; }, true, "outside 1 to 32"},
        BadCase{"ColourOutOfRange",
                [](Json& r) {
                    auto c = Cells(r);
                    FirstModuleOf(c, 0, "BlockModule")["blockType"]["color"] = 9;
                    SetCells(r, c);
                },
                false, "colour 9 out of range"},
        BadCase{"DirectionOutOfRange",
                [](Json& r) {
                    auto c = Cells(r);
                    FirstModuleOf(c, 4, "GlassModule")["Restriction"]["locks"][0]["direction"] = 2;
                    SetCells(r, c);
                },
                false, "direction flags 2 out of range"},
        BadCase{"UnknownModuleType",
                [](Json& r) {
                    auto c = Cells(r);
                    // The key still says BlockModule; only the type inside the entry changes, and
                    // that is the name the error reports.
                    FirstModuleOf(c, 0, "BlockModule")["type"] = "ScriptModule";
                    SetCells(r, c);
                },
                false, "Target module: ScriptModule not found"},
        BadCase{"WrongMemberType",
                [](Json& r) {
                    auto c = Cells(r);
                    FirstModuleOf(c, 0, "BlockModule")["order"] = "4";
                    SetCells(r, c);
                },
                false, "\"order\" must be a 32-bit integer"},
        BadCase{"NestedTooDeeply",
                [](Json& r) { r["cellDataJson"] = std::string(200, '[') + std::string(200, ']'); },
                false, "nested too deeply"},
        BadCase{"MalformedJsonText", [](Json& r) { r["cellDataJson"] = "[{\"position\":"; }, false, "malformed"},
        BadCase{"TruncatedBytes",
                [](Json& r) {
                    // Cut after decoding and encoded again, so the base64 stays valid and the
                    // failure comes from reading the MessagePack.
                    auto bytes = *Level::Base64Decode(r["cellsData"].get<std::string>());
                    bytes.resize(bytes.size() / 2);
                    r["cellsData"] = Level::Base64Encode(bytes);
                },
                true, "MessagePack"},
        BadCase{"DeepBytes",
                [](Json& r) {
                    // In MessagePack 0x91 opens an array of one element and 0xc0 is nil. A nil
                    // inside 100 arrays is well-formed, so the expected error is about depth, not
                    // syntax.
                    std::vector<std::uint8_t> deep(100, 0x91);
                    deep.push_back(0xc0);
                    r["cellsData"] = Level::Base64Encode(deep);
                },
                true, "nested too deeply"},
        BadCase{"BadBase64", [](Json& r) { r["cellsData"] = "!!!"; }, true, "not valid base64"},
        BadCase{"HostOffTheBoard", [](Json& r) { r["boosterHostCells"] = Json::array({0, 99}); }, false,
                "booster-host cell 99"},
        BadCase{"CellOutOfPlace",
                [](Json& r) {
                    auto c = Cells(r);
                    // A cell's position must agree with its index: on this board of three columns
                    // cell 2 belongs at (2,0).
                    c[2]["position"]["x"] = 7;
                    SetCells(r, c);
                },
                false, "cell 2 says it stands at (7,0)"},
        BadCase{"NotARecord", [](Json& r) { r = Json::array(); }, false, "must be an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelLoad, BuiltInLevelsAreFoundByIdOnly) {
    Level::LevelLibrary::ResetForTests();
    auto ids = Level::LevelLibrary::Ids();
    // Without this floor an empty id list would let the loop below pass without loading anything.
    ASSERT_GE(ids.size(), 2u) << "the test levels under assets/records/Match3/LevelData";
    for (auto& id : ids) {
        for (bool bytes : {false, true}) {
            auto result = Level::LevelLibrary::Load(id, bytes);
            EXPECT_TRUE(result.Ok()) << id << ": " << result.error;
        }
    }
    // Path-like strings, an empty id and a directory name must get the same answer as an unknown
    // id.
    for (const char* bad : {"../GameSetting/GameData_Default", "", "nope", "/etc/passwd", "LevelData"}) {
        auto result = Level::LevelLibrary::Load(bad);
        EXPECT_FALSE(result.Ok()) << bad;
        EXPECT_NE(result.error.find("no built-in level"), std::string::npos) << result.error;
    }
}

TEST_F(LevelLoad, BuiltInFormsAgree) {
    Level::LevelLibrary::ResetForTests();
    for (auto& id : Level::LevelLibrary::Ids()) {
        auto a = Level::LevelLibrary::Load(id, false);
        auto b = Level::LevelLibrary::Load(id, true);
        ASSERT_TRUE(a.Ok() && b.Ok());
        ASSERT_EQ(a.level->cells->size(), b.level->cells->size());
        for (std::size_t i = 0; i < a.level->cells->size(); ++i) {
            auto ma = (*a.level->cells)[i]->GetModules();
            auto mb = (*b.level->cells)[i]->GetModules();
            ASSERT_EQ(ma.size(), mb.size()) << id << " cell " << i;
            // Modules are compared by position, so both forms must agree on the order of a cell's
            // modules as well as on their content.
            for (std::size_t k = 0; k < ma.size(); ++k) EXPECT_EQ(ModuleToJson(*ma[k]), ModuleToJson(*mb[k]));
        }
        EXPECT_EQ(a.level->sofaList->size(), b.level->sofaList->size());
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
