// The level editor: painted layers to a level record and back.

#include "campaign_level_ids.h"
#include "match3/cells/cell.h"
#include "match3/editor/level_editor.h"
#include "match3/editor/level_editor_palette.h"
#include "match3/level/level_loader.h"
#include "match3/modules/feature_modules.h"
#include "support/match3/match3_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quillmoor::Match3 {
namespace {

using namespace BoardEditor;
using namespace Cells::Modules;
using Testing::Match3Test;

// Makes a palette tile of the given class. Without a sprite argument the name doubles as the
// sprite; the invisible blocker and the exit tile pass their own.
template <typename T>
std::shared_ptr<T> Tile(const std::string& name, const std::string& sprite = "") {
    auto t = std::make_shared<T>();
    t->name = name;
    t->sprite = sprite.empty() ? name : sprite;
    return t;
}

// A block tile keeps its type and the actions it refuses in its view data, not in the tile itself.
// Most blocks refuse nothing; "stuck" refuses swaps.
std::shared_ptr<BlockTile> Block(const std::string& name, const char* kind, BlockColor color, ActionType refused = NoAction) {
    auto t = Tile<BlockTile>(name);
    t->blockViewData = std::make_shared<View::BlockViewData>();
    t->blockViewData->blockType = BlockType(kind, color);
    t->blockViewData->restrictionType = refused;
    return t;
}

// Holds an editor wired to fifteen layers and a small palette. The editor keeps plain pointers to
// the layers, so it is declared after them and is destroyed before them.
class Editor : public Match3Test {
public:
    void SetUp() override {
        Match3Test::SetUp();
        // This list and the one below are matched by index. Adding a layer means adding it at the
        // same place in both, or the editor paints and saves through the wrong tilemap.
        Tilemap* layers[] = {&cell, &block, &sofa, &glass, &wood, &grass, &cannon, &iron,
                             &bucket, &booster, &candle, &lock, &lockQuest, &parquet, &meter};
        Tilemap** fields[] = {&editor.cellTilemap, &editor.blockTilemap, &editor.sofaTilemap, &editor.glassTilemap,
                              &editor.woodTilemap, &editor.grassTilemap, &editor.cannonTilemap,
                              &editor.ironWallTilemap, &editor.bucketTilemap, &editor.boosterTilemap,
                              &editor.candleTilemap, &editor.lockTilemap, &editor.lockQuestTilemap,
                              &editor.parquetTilemap, &editor.meterTilemap};
        for (std::size_t i = 0; i < std::size(layers); ++i) *fields[i] = layers[i];
        // SaveLevel writes into this record, so it has to exist before the first save.
        editor.boardData = std::make_shared<BoardData>();

        auto wall = Tile<IronWallTile>("iron");
        // A health of 2 is a value the saved wall can be checked against later.
        wall->restriction.health = 2;
        auto bucketTile = Tile<BucketTile>("bucket-red");
        bucketTile->color = BlockColor::Red;
        auto candleTile = Tile<CandleTile>("candle");
        candleTile->candleIsOn = true;
        auto lockTile = Tile<LockTile>("lock-tile-red");
        lockTile->blockColor = BlockColor::Red;
        auto boosterTile = Tile<BoosterTile>("horizontal");
        boosterTile->boosterType = BoosterType::Horizontal;
        auto sofaTile = Tile<SofaTile>("sofa-a");
        // Two cells wide and one high. The offset of 0.5 must come back as the x translation after
        // a load.
        sofaTile->size = Cells::Point(2, 1);
        sofaTile->offsetPosition = {0.5f, 0, 0};
        // Tiles are found by these names, both when a case paints and when a loaded level is
        // painted back. The cannon is a plain tile with just a name and sprite, with no direction
        // field set here.
        palette = {Tile<CellTile>("background-tile"), Tile<CellTile>("background-tile-booster-host"),
                   Tile<CellTile>("spawner"), Tile<CellTile>("invisible-blocker", "cross"),
                   Tile<CellTile>("exit-tile", "Arrow"), Block("red", BlockIDs::Simple, BlockColor::Red),
                   Block("box", BlockIDs::Box, BlockColor::None),
                   Block("plant", BlockIDs::Plant, BlockColor::None),
                   Block("stuck", BlockIDs::Simple, BlockColor::Red, ActionType::Swap), Tile<CellTile>("glass1"), Tile<CellTile>("wood1"),
                   Tile<CellTile>("grass1"), Tile<CellTile>("cannon-up"), wall, bucketTile, boosterTile, candleTile,
                   lockTile, Tile<CellTile>("lockquest"), Tile<CellTile>("parquet"), Tile<CellTile>("meter-spawner"),
                   sofaTile};
        editor.allTiles = palette;
    }
    // The name is looked up in the editor's palette, so a case can paint only what SetUp put
    // there. Painting an occupied position replaces that layer's tile.
    void Paint(Tilemap& layer, std::int32_t x, std::int32_t y, const std::string& name) {
        layer.SetTile({x, y, 0}, editor.FindTileShared(name));
    }
    // The upper bounds are excluded: Floor(0, 0, 2, 2) paints four cells, (0,0) to (1,1).
    void Floor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        for (std::int32_t x = x0; x < x1; ++x)
            for (std::int32_t y = y0; y < y1; ++y) Paint(cell, x, y, "background-tile");
    }
    // The index is x + y * width, counted from the corner of the painted area. SaveLevel leaves
    // the live cells unset, so Deserialize must run before this is called.
    const Cells::Cell& SavedCell(std::size_t index) { return *editor.boardData->cells->at(index); }

    // The name and number of a layer end up as layerName and order of the modules saved from it,
    // so changing one here changes what the cases expect.
    Tilemap cell{"cell", 0}, block{"Block", 4}, sofa{"Sofa", 7}, glass{"glass", 8}, wood{"wood", 9},
        grass{"grass", 3}, cannon{"Spotlight-Cannon", 10}, iron{"IronWall", 11}, bucket{"BucketView", 5},
        booster{"BoosterView", 5}, candle{"CandleView", 6}, lock{"lock-tile", 12}, lockQuest{"LockQuest", 13},
        parquet{"Parquet", 1}, meter{"Meter", 2};
    std::vector<std::shared_ptr<CellTile>> palette;
    ::Quillmoor::Match3::BoardEditor::BoardEditor editor;
};

TEST_F(Editor, PaintedAreaSetsSizeOffsetAndCellIndices) {
    // Covers x from -2 to 4 and y from 1 to 8. That gives a width of 7, a height of 8, 56 cells
    // and an offset of (-2,1).
    Floor(-2, 1, 5, 9);
    Paint(block, -2, 1, "red");
    // Relative to the offset this is (6,0), hence index 6. The glass below becomes (0,1), hence
    // index 7.
    Paint(block, 4, 1, "box");
    Paint(glass, -2, 2, "glass1");
    cell.SetTile({0, 5, 0}, nullptr);  // a hole inside the area
    editor.SaveLevel();

    const auto& level = *editor.boardData;
    EXPECT_EQ(level.width, 7);
    EXPECT_EQ(level.height, 8);
    EXPECT_EQ(level.boardOffset, Cells::Point(-2, 1));
    // Reads the JSON form back into live cells, since the save left only stored data.
    editor.boardData->Deserialize(false);
    ASSERT_EQ(level.cells->size(), 56u);
    EXPECT_EQ(SavedCell(0).GetModule<BlockModule>()->IdOrEmpty(), "red");
    EXPECT_EQ(SavedCell(0).GetModule<BlockModule>()->blockType, BlockType(BlockIDs::Simple, BlockColor::Red));
    EXPECT_EQ(SavedCell(6).GetModule<BlockModule>()->IdOrEmpty(), "box");
    EXPECT_EQ(SavedCell(7).GetModule<GlassModule>()->IdOrEmpty(), "glass1");
    // Saved positions count from the area's corner, not from the tilemap's origin.
    EXPECT_EQ(SavedCell(7).position, Cells::Point(0, 1));
    // The hole at (0,5) becomes (2,4), index 30. It keeps its place as a cell without modules;
    // dropping it would shift the index of each later cell.
    EXPECT_TRUE(SavedCell(2 + 4 * 7).GetModules().empty());
    EXPECT_EQ(SavedCell(1).GetModule<VisibleModule>()->IdOrEmpty(), "background-tile");
}

TEST_F(Editor, BoosterTileIsSavedOnlyWhereABoosterMayStand) {
    // Each case paints what shares the cell with the booster, and says whether the booster may be
    // saved there.
    struct Case {
        const char* name;
        std::function<void(Editor&)> paint;
        bool saved;
    } cases[] = {
        {"on a simple block", [](Editor& e) { e.Paint(e.block, 0, 0, "red"); }, true},
        {"under glass", [](Editor& e) { e.Paint(e.block, 0, 0, "red"); e.Paint(e.glass, 0, 0, "glass1"); }, false},
        {"under a lock", [](Editor& e) { e.Paint(e.block, 0, 0, "red"); e.Paint(e.lock, 0, 0, "lock-tile-red"); }, false},
        {"on a box", [](Editor& e) { e.Paint(e.block, 0, 0, "box"); }, true},
        {"on a plant", [](Editor& e) { e.Paint(e.block, 0, 0, "plant"); }, false},
        {"on a block that refuses swaps", [](Editor& e) { e.Paint(e.block, 0, 0, "stuck"); }, false},
        {"without a block", [](Editor&) {}, false},
    };
    for (const auto& c : cases) {
        // Clears the tiles of the previous case, which could otherwise decide this one.
        editor.ClearLevel();
        Floor(0, 0, 2, 2);
        c.paint(*this);
        // The tile is painted in refused places too. The refusal shows in the placement check and
        // in the record, and the two must agree.
        Paint(booster, 0, 0, "horizontal");
        EXPECT_EQ(editor.IsValidBoosterPlacement({0, 0, 0}), c.saved) << c.name;
        editor.SaveLevel();
        editor.boardData->Deserialize(false);
        auto* saved = SavedCell(0).GetModule<BoosterModule>();
        // Stops here on a mismatch, so the reads below run only on a module that was expected and
        // found.
        ASSERT_EQ(saved != nullptr, c.saved) << c.name;
        if (saved) {
            EXPECT_EQ(saved->BoosterType, BoosterType::Horizontal);
            EXPECT_EQ(saved->IdOrEmpty(), "horizontal");
        }
    }
}

TEST_F(Editor, SaveThenLoadPaintsEveryModuleBack) {
    Floor(0, 0, 6, 4);
    // Replaces the background tile at (0,0), because both belong to the cell layer. The next three
    // lines do the same.
    Paint(cell, 0, 0, "spawner");
    Paint(cell, 1, 0, "invisible-blocker");
    Paint(cell, 2, 0, "exit-tile");
    Paint(cell, 3, 0, "background-tile-booster-host");
    Paint(block, 0, 1, "red");
    // Stands on a simple block with nothing over it, so the save keeps it. Anywhere refused, the
    // round trip would lose it.
    Paint(booster, 0, 1, "horizontal");
    Paint(block, 1, 1, "box");
    Paint(glass, 1, 1, "glass1");
    Paint(wood, 2, 1, "wood1");
    Paint(grass, 3, 1, "grass1");
    Paint(cannon, 4, 1, "cannon-up");
    Paint(iron, 5, 1, "iron");
    Paint(bucket, 0, 2, "bucket-red");
    Paint(candle, 1, 2, "candle");
    Paint(block, 2, 2, "red");
    Paint(lock, 2, 2, "lock-tile-red");
    Paint(lockQuest, 3, 2, "lockquest");
    Paint(parquet, 4, 2, "parquet");
    Paint(meter, 5, 2, "meter-spawner");
    Paint(sofa, 0, 3, "sofa-a");

    std::vector<std::map<TilePosition, std::string>> painted;
    // Records each layer as positions and tile names. Names are compared rather than pointers, so
    // only what is painted where counts.
    auto snapshot = [&] {
        std::vector<std::map<TilePosition, std::string>> out;
        for (Tilemap* layer : editor.AllLayers()) {
            std::map<TilePosition, std::string> names;
            for (const auto& [p, t] : layer->Tiles()) names[p] = t->name;
            out.push_back(std::move(names));
        }
        return out;
    };
    painted = snapshot();
    editor.SaveLevel();
    // Exactly one cell was painted with the booster host tile, at (3,0).
    EXPECT_TRUE(editor.boardData->boosterHostCells && editor.boardData->boosterHostCells->size() == 1);

    // One save fills both stored forms, and each must paint the same level back.
    for (bool messagePack : {false, true}) {
        editor.LoadLevel(messagePack);
        EXPECT_EQ(snapshot(), painted) << (messagePack ? "MessagePack" : "JSON");
        // The snapshot holds names only, so the sofa's placement needs its own check. The x
        // translation is the 0.5 offset set on its tile.
        auto placement = sofa.Placement({0, 3, 0});
        ASSERT_TRUE(placement);
        EXPECT_FLOAT_EQ(placement->translation[0], 0.5f);
        EXPECT_FLOAT_EQ(placement->scale[2], 0.0f);
    }
    // Resaving rewrites the same record.
    const std::string json = editor.boardData->cellDataJson;
    editor.ResaveLevel();
    // Compared as text, so the order of cells and modules must stay the same as well as their
    // content.
    EXPECT_EQ(editor.boardData->cellDataJson, json);
}

TEST_F(Editor, SavedModulesCarryTheirTileData) {
    Floor(0, 0, 3, 1);
    Paint(bucket, 0, 0, "bucket-red");
    Paint(candle, 1, 0, "candle");
    Paint(iron, 2, 0, "iron");
    // Shares (2,0) with the iron wall. They are on different layers, so the cell must end up with
    // both modules.
    Paint(cannon, 2, 0, "cannon-up");
    editor.SaveLevel();
    editor.boardData->Deserialize(false);
    auto* b = SavedCell(0).GetModule<BucketModule>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->color, BlockColor::Red);
    // Layer name and order come from the tilemap, while the colour comes from the tile.
    EXPECT_EQ(b->layerName, "BucketView");
    EXPECT_EQ(b->order, 5);
    auto* c = SavedCell(1).GetModule<CandleModule>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->active);
    EXPECT_EQ(c->layerName, "CandleView");
    auto* w = SavedCell(2).GetModule<IronWallModule>();
    // The restriction may be absent, so it is checked before its health is read.
    ASSERT_TRUE(w && w->Restriction);
    EXPECT_EQ(w->Restriction->health, 2);
    EXPECT_EQ(w->layerName, "IronWall");
    EXPECT_EQ(w->order, 11);
    EXPECT_EQ(SavedCell(2).GetModule<CannonModule>()->direction, Direction::Top);
}

TEST_F(Editor, WrongTileClassFailsTheSaveAndKeepsTheRecord) {
    Floor(0, 0, 2, 2);
    Paint(block, 0, 0, "red");
    editor.SaveLevel();
    // A full copy of the good record, against which every failed save is compared.
    const BoardData before = *editor.boardData;

    Tilemap* typed[] = {&block, &bucket, &booster, &candle, &lock, &sofa};
    for (Tilemap* layer : typed) {
        editor.ClearLevel();
        Floor(0, 0, 3, 3);
        // A plain cell tile lacks the data that these six layers need to build their modules.
        layer->SetTile({1, 1, 0}, Tile<CellTile>("plain"));
        EXPECT_THROW(editor.SaveLevel(), LevelEditorError) << layer->Name();
        // The level on screen is now 3 x 3 while the record was saved at 2 x 2. Unchanged data and
        // a width still at 2 show that the failed save wrote no part of the new level.
        EXPECT_EQ(editor.boardData->cellDataJson, before.cellDataJson);
        EXPECT_EQ(editor.boardData->cellsData, before.cellsData);
        EXPECT_EQ(editor.boardData->width, 2);
        EXPECT_FALSE(editor.boardData->cells);
    }
}

}  // namespace
}  // namespace Quillmoor::Match3

namespace Quillmoor::Match3 {
namespace {

// Every built-in level can be opened in the editor and saved again without losing or changing a
// module: the campaign writer and the editor must agree on every tile.
class EditorCampaign : public Testing::Match3Test {};

// Takes every level through the editor and compares the result with what the level itself would
// store.
TEST_F(EditorCampaign, EveryBuiltInLevelSurvivesLoadAndSave) {
    Level::LevelLibrary::ResetForTests();
    for (const auto& id : Testing::CampaignLevelIds()) {
        auto loaded = Level::LevelLibrary::Load(id);
        ASSERT_TRUE(loaded.Ok()) << id << ": " << loaded.error;
        // The stored form as live cells give it (members a reader ignores are left out).
        auto stored = Level::LevelLibrary::Load(id);
        // Serializing the live cells puts the reference through the same writer, so differences in
        // the source text do not count.
        stored.level->Serialize();
        const auto cells = nlohmann::json::parse(stored.level->cellDataJson);
        const auto sofas = stored.level->sofaDataJson;
        ::Quillmoor::Match3::BoardEditor::BoardEditor editor;
        ::Quillmoor::Match3::BoardEditor::EditorLayers layers;
        // The editor takes over ownership, and loaded.level is empty from here on.
        editor.boardData = std::shared_ptr<BoardData>(loaded.level.release());
        layers.Attach(editor);
        // The palette is built from the level's own content, so the record has to be in place
        // first and the palette set before LoadLevel looks tiles up.
        editor.allTiles = ::Quillmoor::Match3::BoardEditor::PaletteFromLevel(*editor.boardData);
        editor.LoadLevel(false);
        editor.SaveLevel();
        // Compared as unordered objects: the editor adds a cell's modules in its own layer order.
        const auto saved = nlohmann::json::parse(editor.boardData->cellDataJson);
        // The difference is cut to 600 characters to keep a failure readable.
        EXPECT_TRUE(saved == cells) << "level " << id << ": " << nlohmann::json::diff(cells, saved).dump().substr(0, 600);
        // Sofas are compared as text, so their order and member order must survive too.
        EXPECT_EQ(editor.boardData->sofaDataJson, sofas) << "level " << id;
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
