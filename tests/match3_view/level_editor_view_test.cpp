// The level editor scene draws its layers with the game's art: a headless frame of level 57
// shows its chains, glass and pieces at their cells, and the level still saves back unchanged.

#include "match3/cells/cell.h"
#include "match3/editor/level_editor_palette.h"
#include "match3/level/level_loader.h"
#include "match3/modules/block_module.h"
#include "match3/modules/restriction_module.h"
#include "match3_view/look/editor_art.h"
#include "match3_view/match3_debug_scene.h"
#include "platform/files/file_io.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace Quillmoor::Match3::View::Testing {
namespace {

// Checks the editor's drawing from two sides: the art name chosen for a palette tile, and the
// pixels of a rendered frame. The second test works out from the level data where a cell should
// appear, measures how much of that square has the expected colour, then saves with S and compares
// the file with the built-in level. Expectations come from a separately loaded copy of level 57,
// so an editor that misreads the level cannot agree with itself.
class LevelEditorView : public BoardLookTest {};

TEST_F(LevelEditorView, TilesAreDrawnWithTheLooksArt) {
    auto loaded = Level::LevelLibrary::Load("57");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    // Loading may leave the cells undecoded; they are built here just when absent, so cells
    // already present are not built twice.
    if (!loaded.level->cells) loaded.level->Deserialize(false);
    const auto palette = BoardEditor::PaletteFromLevel(*loaded.level);
    std::map<std::string, std::string> art;
    for (const auto& tile : palette) art[tile->name] = Drawn::EditorArtName(*tile, BuiltInLook());
    struct Row {
        const char* tile;
        const char* art;
    };
    for (const Row& row : {Row{"background-tile", "background-tile"}, Row{"glass1", "glass1"},
                           Row{"simple-red", "simple-red"}, Row{"simple-purple", "simple-purple"},
                           Row{"lock-goal", "lock-goal"}}) {
        // The presence check comes first because operator[] on a map inserts an empty entry for a
        // missing name, which would hide that the palette lacks the tile.
        ASSERT_TRUE(art.count(row.tile)) << row.tile;
        EXPECT_EQ(art[row.tile], row.art) << row.tile;
    }
    // The chains are named by their colour; they all draw the chain tile.
    int chains = 0;
    for (const auto& [name, sprite] : art)
        if (name.rfind("lock-tile", 0) == 0) {
            EXPECT_EQ(sprite, "lock-tile") << name;
            ++chains;
        }
    // Without a chain in the palette the loop above would check nothing and still pass.
    EXPECT_GT(chains, 0);
}

// Share of the cell's pixels within `tolerance` of the colour.
double Share(const Platform::Image& frame, int x0, int y0, int size, Platform::Color c, float tolerance = 0.08f) {
    int n = 0, total = 0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) {
            // Pixels outside the frame are left out of the total too, so a cell cut off by the
            // edge is judged by its visible part.
            if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) continue;
            ++total;
            const auto p = frame.GetPixel(x, y);
            // The comparison adds 1 or 0. All three channels must be close at once, and alpha is
            // ignored.
            n += std::abs(p.r - c.r) < tolerance && std::abs(p.g - c.g) < tolerance && std::abs(p.b - c.b) < tolerance;
        }
    // A cell wholly outside the frame gives 0, not a division by zero, and so fails any of the
    // thresholds below.
    return total ? static_cast<double>(n) / total : 0;
}

TEST_F(LevelEditorView, AFrameOfLevel57ShowsItsChainsGlassAndPiecesAndItSavesBackUnchanged) {
    TestSupport::TempDir dir;
    RegisterLevelEditorScene(engine(), "57", dir.Path().string());
    scenes().LoadScene(kLevelEditorScene);
    RunFrames(3);
    const Platform::Image frame = host().CaptureFrame();
    ASSERT_FALSE(frame.empty());

    auto loaded = Level::LevelLibrary::Load("57");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    if (!loaded.level->cells) loaded.level->Deserialize(false);
    const BoardData& level = *loaded.level;
    // The editor's layout: 64 px cells, the painted area and a cell of margin centred.
    const int cell = 64;
    // The offset cancels out: the leftmost painted column always lands one cell inside the centred
    // area. For a 720 px frame and 8 columns, (720 - 640) / 2 is 40; with offset 0, column 0
    // starts at 104, and with offset 2, ox is -24 and column 2 starts at 104.
    const int ox = (frame.width() - cell * (level.width + 2)) / 2 - cell * (level.boardOffset.x - 1);
    // Cell rows count upwards while image rows count downwards, so oy is the bottom edge of row 0
    // and cellY steps up from it. For a 1280 px frame, 9 rows and offset 0, oy is 288 + 640 = 928,
    // and row 0 covers 864 to 928.
    const int oy = (frame.height() - cell * (level.height + 2)) / 2 + cell * (level.height + level.boardOffset.y + 1);
    auto cellX = [&](int x) { return ox + cell * x; };
    auto cellY = [&](int y) { return oy - cell * (y + 1); };

    const auto red = Platform::Color::FromRGBA8(0xE8, 0x50, 0x5B);
    const auto chain = Platform::Color::FromRGBA8(0xD8, 0xDC, 0xE6);
    const auto glassEdge = Platform::Color::FromRGBA8(0x5B, 0x8D, 0xEF);
    int redCells = 0, chainCells = 0, glassCells = 0;
    for (const auto& c : *level.cells) {
        if (!c) continue;
        const int x = cellX(c->position.x), y = cellY(c->position.y);
        // Glass and chains hide part of the piece, so the red share is measured on uncovered
        // pieces alone.
        const bool covered = c->GetModule<Cells::Modules::GlassModule>() || c->GetModule<Cells::Modules::LockModule>() ||
                             c->GetModule<Cells::Modules::LockQuestModule>();
        auto* block = c->GetModule<Cells::Modules::BlockModule>();
        if (block && block->blockType.color == BlockColor::Red && !covered) {
            // A 64 px cell has 4096 pixels, so the piece needs at least 820 matching ones. The
            // chain and glass art covers less of the cell, hence their lower shares and wider
            // tolerance.
            EXPECT_GT(Share(frame, x, y, cell, red), 0.2) << "a red piece at " << c->position.ToString();
            ++redCells;
        }
        if (c->GetModule<Cells::Modules::LockModule>()) {
            EXPECT_GT(Share(frame, x, y, cell, chain, 0.1f), 0.05) << "a chain at " << c->position.ToString();
            ++chainCells;
        }
        // A chain over glass may hide the glass edge, so such cells count as chains and not as
        // glass.
        if (c->GetModule<Cells::Modules::GlassModule>() && !c->GetModule<Cells::Modules::LockModule>()) {
            EXPECT_GT(Share(frame, x, y, cell, glassEdge, 0.1f), 0.03) << "glass at " << c->position.ToString();
            ++glassCells;
        }
    }
    // These counts keep the loop from passing on a level that has none of the things it looks for.
    EXPECT_GT(redCells, 0);
    EXPECT_GT(chainCells, 0);
    EXPECT_GT(glassCells, 0);

    // S saves; the cells come back as the built-in level stores them.
    host().PressKey(Platform::KeyCode::S);
    Step();
    host().ReleaseKey(Platform::KeyCode::S);
    Step();
    std::ifstream in(dir / "level-57.json");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    auto saved = Level::LevelLoader::LoadRecordText(text.str());
    ASSERT_TRUE(saved.Ok()) << saved.error;
    // Both sides go through the same Serialize before they are compared, so differences in how the
    // file and the built-in record were written do not matter.
    saved.level->Serialize();
    auto stored = Level::LevelLibrary::Load("57");
    stored.level->Serialize();
    // Parsed values are compared, not text, so spacing and the order of keys inside an object
    // cannot fail the test. The sofa data below must match as text.
    EXPECT_TRUE(nlohmann::json::parse(saved.level->cellDataJson) == nlohmann::json::parse(stored.level->cellDataJson));
    EXPECT_EQ(saved.level->sofaDataJson, stored.level->sofaDataJson);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
