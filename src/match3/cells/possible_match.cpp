#include "match3/cells/possible_match.h"

#include "match3/cells/cell.h"

namespace Quillmoor::Match3 {

std::string PossibleMatch::ToString() const {
    std::string others;
    if (otherCells)
        for (auto* c : *otherCells)
            if (c) others += c->position.ToString() + ",";
    return (mainCell ? mainCell->position.ToString() : std::string()) + " -> " + Match3::ToString(direction) +
           " - (" + others + ")";
}

}  // namespace Quillmoor::Match3
