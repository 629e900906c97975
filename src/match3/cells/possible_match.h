#pragma once
// A move that would make a match: the hint the swap state shows.

#include "match3/cells/enums.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3 {

class PossibleMatch {
public:
    Cells::Cell* mainCell = nullptr;
    Direction direction = Direction::None;
    // The predictor's working list itself, shared: the next prediction empties it.
    std::shared_ptr<std::vector<Cells::Cell*>> otherCells;

    // "(3,4) -> Right - ((3,5),(3,6),)"
    std::string ToString() const;
};

}  // namespace Quillmoor::Match3
