#pragma once
// One swap request, and the verdict on a swap.

#include "match3/cells/enums.h"

#include <cstdint>

namespace Quillmoor::Match3 {

enum class SwapResponse : std::int32_t {
    Success = 0,
    InvalidBlock = 1,
    IgnoredBlockID = 2,
    NotAdjacent = 3,
    WontMatch = 4,
    Restricted = 5,
    InvalidDirection = 6,
    BoosterActivated = 7,
    BoosterCombo = 8
};

namespace Cells {
class Cell;
}

struct SwapData {
    Cells::Cell* cell = nullptr;
    Cells::Cell* otherCell = nullptr;
    Direction direction = Direction::None;
    SwapResponse boosterResponse = SwapResponse::Success;
};

}  // namespace Quillmoor::Match3
