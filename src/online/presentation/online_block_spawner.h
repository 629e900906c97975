#pragma once
// OnlineBlockSpawner: puts a block of a server type into a presentation cell.

#include <cstdint>

#include "match3/cells/cell.h"
#include "match3/views/view_data.h"

namespace Quillmoor::Online {

class OnlineBlockSpawner {
public:
    using Cell = Match3::Cells::Cell;
    using BlockModule = Match3::Cells::Modules::BlockModule;

    // CreateBlock with the registry's resolution of the id.
    static BlockModule* CreateBlockFromTypeId(Cell& cell, std::int32_t typeId,
                                              const Match3::View::BoardViewData& viewData);
    // The cell's block of that type: a shown block of the same type is kept as it is (no
    // flicker), any other is replaced. The restriction type comes from the look's entry of that
    // type. nullptr when the cell takes no block (it holds a booster).
    static BlockModule* CreateBlock(Cell& cell, const Match3::BlockType& type,
                                    const Match3::View::BoardViewData& viewData);
};

}  // namespace Quillmoor::Online
