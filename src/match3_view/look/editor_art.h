#pragma once
// What the level editor draws for a tile it holds: the look's sprite by the tile's or piece's
// id. Cells, glass, wood, chains and sofas are the look's tiles; pieces their block look;
// boosters, buckets, candles, cannons, lock quests and exits the art of their shells. Empty
// when the look has nothing for it (the editor then outlines the cell).

#include "match3/editor/level_editor_tiles.h"
#include "match3/views/view_data.h"

#include <string>

namespace Quillmoor::Match3::View::Drawn {

std::string EditorArtName(const BoardEditor::CellTile& tile, const BoardViewData& look);

}  // namespace Quillmoor::Match3::View::Drawn
