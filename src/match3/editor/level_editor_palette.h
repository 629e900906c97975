#pragma once
// A palette made from a level itself: one tile of the right class for every module id the
// level uses (with that module's data), so the level can be painted, edited and saved
// without an authored board look.

#include "match3/editor/level_editor.h"

#include <memory>
#include <vector>

namespace Quillmoor::Match3::BoardEditor {

// The level must be deserialised. The cell-layer tiles ("background-tile", "spawner",
// "invisible-blocker", "exit-tile", "background-tile-booster-host") are always there.
std::vector<std::shared_ptr<CellTile>> PaletteFromLevel(const BoardData& level);

// The fifteen layers of an editor, owned together, with the names and drawing orders the
// modules use.
struct EditorLayers {
    Tilemap cell{"cell", 0}, block{"Block", 4}, sofa{"Sofa", 7}, glass{"glass", 8}, wood{"wood", 9},
        grass{"grass", 3}, cannon{"Spotlight-Cannon", 10}, ironWall{"IronWall", 11}, bucket{"BucketView", 5},
        booster{"BoosterView", 5}, candle{"CandleView", 6}, lock{"lock-tile", 12}, lockQuest{"LockQuest", 13},
        parquet{"Parquet", 1}, meter{"Meter", 2};
    void Attach(BoardEditor& editor);
};

}  // namespace Quillmoor::Match3::BoardEditor
