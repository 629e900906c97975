#pragma once
// Builds small levels in memory for tests: from rows of letters or cell by cell, with live
// cells ready for a Board.

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Testing {

class LevelBuilder {
public:
    LevelBuilder(std::int32_t width, std::int32_t height);
    // Rows from the top of the board down. Letters: R G C P Y O simple blocks of that colour,
    // r g c p y o meters of that colour, '.' an empty playable cell, '#' a hole, 'H' 'V' 'S'
    // 'X' 'W' boosters (horizontal, vertical, square, cross, rainbow), 'B' a colourless box.
    static LevelBuilder FromRows(const std::vector<std::string>& rows);

    Cells::Cell& At(std::int32_t x, std::int32_t y);
    Cells::Modules::BlockModule* Block(std::int32_t x, std::int32_t y, const BlockType& type,
                                       ActionType refused = NoAction);
    Cells::Modules::BoosterModule* Booster(std::int32_t x, std::int32_t y, Cells::Modules::BoosterType type);
    void Hole(std::int32_t x, std::int32_t y);
    template <typename T>
    T* Add(std::int32_t x, std::int32_t y) {
        return At(x, y).AddModule<T>();
    }
    // A restriction that locks `action` in `direction` (restriction modules and iron walls).
    template <typename T>
    T* Lock(std::int32_t x, std::int32_t y, ActionType action, Direction direction, std::int32_t order = 1) {
        T* m = Add<T>(x, y);
        Restriction r;
        r.locks = std::vector<Match3::Lock>{{action, direction}};
        r.order = order;
        m->Restriction = r;
        m->order = order;
        return m;
    }

    std::unique_ptr<BoardData> Build();

    static BlockType Simple(BlockColor c) { return BlockType(BlockIDs::Simple, c); }

private:
    std::int32_t width_, height_;
    CellList cells_;
};

}  // namespace Quillmoor::Match3::Testing
