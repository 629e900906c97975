// The online level records: the server's type ids to local colours, and the level catalogue.

#include <gtest/gtest.h>

#include "match3/cells/cell.h"
#include "match3/match3_statics.h"
#include "match3/modules/restriction_module.h"
#include "match3/views/board_view_data_loader.h"
#include "online/online_match3_level_config.h"
#include "platform/files/file_io.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "support/temp_dir.h"

namespace Quillmoor::Online {
namespace {

using Match3::BlockColor;
using Match3::BlockType;

// A look entry with only its block type filled in, enough for the colour search and nothing more.
std::shared_ptr<Match3::View::BlockViewData> Look(const char* id, BlockColor c) {
    auto e = std::make_shared<Match3::View::BlockViewData>();
    e->blockType = BlockType(id, c);
    return e;
}

TEST(OnlineLevelConfig, AServerTypeIdResolvesToTheSimpleLookOfItsColour) {
    const auto look = Match3::View::LoadBoardViewData();
    const OnlineMatch3LevelConfig config;
    const BlockType cyan = config.ResolveBlockType(2, look);
    EXPECT_EQ(cyan, BlockType("simple", BlockColor::Cyan));
    // The default table holds ids 1 to 6, so 9 has no row and comes out as red.
    EXPECT_EQ(config.ResolveBlockType(9, look), BlockType("simple", BlockColor::Red));
    EXPECT_EQ(config.ResolveBlockType(6, look), BlockType("simple", BlockColor::Orange));

    // Another kind of that colour listed first is passed over; no simple look of it gives a bare type.
    Match3::View::BoardViewData mine;
    // Neither entry fits id 2: the first has the colour but the wrong kind, the second the kind
    // but the wrong colour.
    mine.blockViewData.blockViewDatas = {Look("meter", BlockColor::Cyan), Look("simple", BlockColor::Red)};
    const BlockType bare = config.ResolveBlockType(2, mine);
    EXPECT_EQ(bare.IdOrEmpty(), "simple");
    EXPECT_EQ(bare.color, BlockColor::Cyan);
    // Now a full match exists, but in third place, behind the cyan meter.
    mine.blockViewData.blockViewDatas.push_back(Look("simple", BlockColor::Cyan));
    EXPECT_EQ(config.ResolveBlockType(2, mine), mine.blockViewData.blockViewDatas.back()->blockType);

    OnlineMatch3LevelConfig twice;
    // With a repeated id the first row wins. `mine` holds no simple green look, so the colour
    // comes back on a bare type.
    twice.blockTypes = {{4, BlockColor::Green}, {4, BlockColor::Purple}};
    EXPECT_EQ(twice.ResolveBlockType(4, mine).color, BlockColor::Green);
}

TEST(OnlineLevelConfig, TheRecordHoldsTheFreshDefaults) {
    auto loaded = OnlineMatch3LevelConfig::LoadDefault();
    ASSERT_TRUE(loaded);
    const OnlineMatch3LevelConfig fresh;
    EXPECT_EQ(loaded->levelId, "online_basic");
    // The shipped record and the defaults in code are checked against the same values, so changing
    // one without the other fails here.
    EXPECT_EQ(loaded->levelId, fresh.levelId);
    EXPECT_EQ(std::tie(loaded->width, loaded->height, loaded->blockTypeCount, loaded->turnsPerPlayer, loaded->targetScore),
              std::make_tuple(8, 8, 6, 15, 1500));
    // Fatal on purpose, as the loop below indexes six rows.
    ASSERT_EQ(loaded->blockTypes.size(), 6u);
    const BlockColor order[] = {BlockColor::Red, BlockColor::Cyan, BlockColor::Green,
                                BlockColor::Yellow, BlockColor::Purple, BlockColor::Orange};
    for (std::size_t i = 0; i < 6; ++i) {
        // Type ids count from one: row 0 is id 1, red, and row 5 is id 6, orange.
        EXPECT_EQ(loaded->blockTypes[i].typeId, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(loaded->blockTypes[i].color, order[i]);
        EXPECT_EQ(fresh.blockTypes[i].color, order[i]);
    }
    // Members a record lacks keep the defaults; rows it cannot read are left out.
    auto partial = OnlineMatch3LevelConfig::FromRecord(
        Json::parse(R"({"width":9,"blockTypes":[{"typeId":3,"color":"Cyan"},{"typeId":"x","color":"Red"},{"typeId":4,"color":2}]})"));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->width, 9);
    EXPECT_EQ(partial->height, 8);
    // Of the three rows the middle one goes, its id being text. The row for id 4 therefore moves
    // up to index 1.
    ASSERT_EQ(partial->blockTypes.size(), 2u);
    // A colour may be written as a name or as a number; 2 reads as green.
    EXPECT_EQ(partial->blockTypes[1].color, BlockColor::Green);
    // A record that is not an object gives no config at all, rather than one made of defaults.
    EXPECT_FALSE(OnlineMatch3LevelConfig::FromRecord(Json::array()));
}

class OnlineLevelCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        Match3::ResetMatch3Statics();
        // Keeps the message text alone. The sink captures this fixture, so `TearDown` must take it
        // away before `log` is destroyed.
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        Platform::Diag::SetSink(nullptr);
        Match3::ResetMatch3Statics();
    }
    std::vector<std::string> log;
};

TEST_F(OnlineLevelCatalog, ContainsIsExact) {
    OnlineMatch3LevelCatalog catalog;
    EXPECT_EQ(catalog.levelIds, std::vector<std::string>{"Match3Level_0001"});
    // The empty id is listed on purpose: `Contains` must still answer false for it.
    catalog.levelIds = {"online_basic", ""};
    for (auto [id, in] : std::vector<std::pair<std::string, bool>>{
             {"online_basic", true}, {"Online_Basic", false}, {"online_basic ", false}, {"", false}, {"online", false}})
        EXPECT_EQ(catalog.Contains(id), in) << "'" << id << "'";
}

TEST_F(OnlineLevelCatalog, EachCatalogueLevelLoadsWithItsBoard) {
    auto catalog = OnlineMatch3LevelCatalog::LoadDefault();
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->levelIds, (std::vector<std::string>{"online_basic", "online_mask", "online_glass"}));
    // What one catalogue level should hold, `side` being the playable width and height without the
    // spawner row. Glass is counted by the health left on it.
    struct Expect {
        std::int32_t side;
        int hiddenCorners;
        int glass1, glass2;
    };
    // In the order of the ids checked above: a plain 8 by 8, a 9 by 9 with four hidden cells, and
    // an 8 by 8 with twelve cells of each glass strength.
    const Expect expected[] = {{8, 0, 0, 0}, {9, 4, 0, 0}, {8, 0, 12, 12}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& id = catalog->levelIds[i];
        auto board = catalog->LoadBoardData(id);
        ASSERT_TRUE(board) << id;
        ASSERT_TRUE(board->cells) << id;
        EXPECT_EQ(board->width, expected[i].side) << id;
        EXPECT_EQ(board->height, expected[i].side + 1) << id << ": a hidden spawner row on top";
        EXPECT_TRUE(board->questData.questDatas.empty()) << id;
        EXPECT_EQ(board->blockTypes.size(), 6u) << id;
        int hidden = 0, glass1 = 0, glass2 = 0;
        // `top` is the last playable row. On an 8 by 8 level the board has 9 rows and the count
        // covers 0 to 7, so the spawner row's hidden cells do not add to `hidden`.
        const std::int32_t w = board->width, top = expected[i].side - 1;
        for (std::int32_t y = 0; y <= top; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                // Cells are stored row by row: on a board 9 wide, x 2 and y 1 is index 11.
                const auto& cell = (*board->cells)[static_cast<std::size_t>(w * y + x)];
                hidden += !cell->IsVisible;
                if (auto* glass = cell->GetModule<Match3::Cells::Modules::GlassModule>())
                    (glass->Health() == 1 ? glass1 : glass2)++;
            }
        EXPECT_EQ(hidden, expected[i].hiddenCorners) << id;
        EXPECT_EQ(glass1, expected[i].glass1) << id;
        EXPECT_EQ(glass2, expected[i].glass2) << id;
    }
}

TEST_F(OnlineLevelCatalog, AnyLevelRecordLoadsWhetherListedOrNot) {
    OnlineMatch3LevelCatalog catalog;
    catalog.levelIds = {"online_basic"};
    // Not in `levelIds`, yet it loads: the list answers `Contains` and does not limit loading.
    auto campaign = catalog.LoadBoardData("12");
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->index, 12);
    EXPECT_FALSE(catalog.LoadBoardData(""));
    // Checked before the next load, because an empty id fails silently while an unknown one logs a
    // line.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(catalog.LoadBoardData("nope"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "[OnlineMatch3] Level not found in Resources: Match3/LevelData/nope");
}

// The catalogue keeps the last record it parsed: each load must still be a board of its own and
// follow the file as it is now.
TEST_F(OnlineLevelCatalog, ReloadingALevelGivesAFreshBoardOfTheFileAsItIsNow) {
    // Read before the asset root moves to the temporary folder, which does not hold this level.
    const auto original = Platform::Resources::TryLoadText("Match3/LevelData/online_mask");
    ASSERT_TRUE(original);
    TestSupport::TempDir root("online-levels");
    const auto folder = root.Path() / std::string(Platform::Resources::RecordsFolder) / "Match3" / "LevelData";
    std::filesystem::create_directories(folder);
    const auto file = folder / ("m" + std::string(Platform::Resources::RecordExtension));
    const auto write = [&file](std::string_view text) { ASSERT_TRUE(Platform::Files::WriteText(file, text).ok); };
    Platform::Resources::SetAssetRoot(root.Path());
    // The destructor puts the resources back on every way out, a failed `ASSERT` included, so
    // later tests do not look in the temporary folder. Declared after `root`, it also runs before
    // that folder object is destroyed.
    struct RestoreRoot {
        ~RestoreRoot() { Platform::Resources::ResetForTests(); }
    } restore;
    // One catalogue serves all the loads below; a new one each time would have no kept record to
    // put to the test.
    OnlineMatch3LevelCatalog catalog;

    write(*original);
    auto first = catalog.LoadBoardData("m");
    auto second = catalog.LoadBoardData("m");
    ASSERT_TRUE(first && second && first->cells && second->cells);
    // Different cell pointers show that the boards share no cell here; flipping one and reading
    // the other shows it again by value.
    EXPECT_NE((*first->cells)[10], (*second->cells)[10]);
    const bool shown = (*second->cells)[10]->IsVisible;
    (*first->cells)[10]->IsVisible = !shown;
    EXPECT_EQ((*second->cells)[10]->IsVisible, shown);

    std::string changed = *original;
    // Must match the record's text exactly, space included. The replacement has the same length,
    // so only the content of the file changes, not its size.
    const std::string index = "\"index\": 0";
    const auto at = changed.find(index);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, index.size(), "\"index\": 7");
    write(changed);
    auto third = catalog.LoadBoardData("m");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->index, 7);

    // Cut off after the key. The load must fail and say so, not fall back on the record parsed
    // before.
    write("{\"width\": ");
    EXPECT_FALSE(catalog.LoadBoardData("m"));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("refused"), std::string::npos) << log.back();
    // A refused text must not stick: once the file is whole again the level loads, with index 0
    // and not the 7 of the last good load.
    write(*original);
    auto again = catalog.LoadBoardData("m");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->index, 0);
}

}  // namespace
}  // namespace Quillmoor::Online
