#pragma once
// The level editor: converts a stack of painted tilemap layers (one per kind of cell content)
// into a level record and back. Saving builds the record's cells and sofas from the tiles and
// lets the record write both stored forms; loading paints the layers from a record.

#include "match3/editor/level_editor_tiles.h"
#include "match3/level/board_data.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Match3 {
class PuzzleController;
}

namespace Quillmoor::Match3::BoardEditor {

// An authoring error: a tile of the wrong class on a typed layer, or a required layer unset.
class LevelEditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BoardEditor {
public:
    // Layers; the ones marked "may be unset" are skipped when null.
    Tilemap* cellTilemap = nullptr;
    Tilemap* blockTilemap = nullptr;
    Tilemap* sofaTilemap = nullptr;
    Tilemap* glassTilemap = nullptr;      // may be unset
    Tilemap* woodTilemap = nullptr;       // may be unset
    Tilemap* grassTilemap = nullptr;      // may be unset
    Tilemap* cannonTilemap = nullptr;     // may be unset
    Tilemap* ironWallTilemap = nullptr;   // may be unset
    Tilemap* bucketTilemap = nullptr;     // may be unset
    Tilemap* boosterTilemap = nullptr;
    Tilemap* candleTilemap = nullptr;     // may be unset
    Tilemap* lockTilemap = nullptr;       // may be unset
    Tilemap* lockQuestTilemap = nullptr;  // may be unset
    Tilemap* parquetTilemap = nullptr;
    Tilemap* meterTilemap = nullptr;

    PuzzleController* puzzleController = nullptr;
    std::shared_ptr<BoardData> boardData;
    // Every palette tile, searched by asset name when loading.
    std::vector<std::shared_ptr<CellTile>> allTiles;

    // Throws LevelEditorError for an authoring error; the record then keeps its stored forms.
    void SaveLevel();
    void LoadLevel(bool withMessagePack);
    void LoadLevel_MessagePack() { LoadLevel(true); }
    void LoadLevel_Json() { LoadLevel(false); }
    void ResaveLevel();
    void ClearLevel();
    bool IsValidBoosterPlacement(TilePosition position) const;
    // What the editor scene does at start with a record assigned: save it, then play it.
    void SaveAndTestPlay();

    std::vector<Tilemap*> AllLayers() const;
    const CellTile* FindTile(const std::string& name) const;
    std::shared_ptr<CellTile> FindTileShared(const std::string& name) const;
};

}  // namespace Quillmoor::Match3::BoardEditor
