/*
 * Renders a match record as one line of text, where a null cell leaves only its separator behind.
 */
#include "match3/board/match_info.h"

#include "match3/cells/cell.h"

namespace Quillmoor::Match3 {

std::string MatchInfo::ToString() const {
    std::string s = "MatchInfo: " + Match3::ToString(matchType) + " " + (OriginCell ? OriginCell->ToString() : "") + " -> ";
    for (auto* c : MatchedCells) s += (c ? c->ToString() : "") + ", ";
    return s;
}

}  // namespace Quillmoor::Match3
