#pragma once
// Result records of matching and of a level: one match of the current move, the outcome of a
// level and the state after a move.

#include "match3/cells/enums.h"
#include "match3/views/view_data.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3 {

struct MatchInfo {
    std::vector<Cells::Cell*> MatchedCells;  // in scan order
    Cells::Cell* OriginCell = nullptr;       // where a booster made from this match goes
    MatchType matchType = MatchType::None;

    // "MatchInfo: Horizontal ((0,0)_Horizontal) -> ((0,0)_Horizontal), ((1,0)_Horizontal), "
    std::string ToString() const;
};

using MatchInfoList = std::vector<MatchInfo>;

struct Match3Result {
    WinStatus winStatus = WinStatus::Win;
    std::shared_ptr<std::vector<View::QuestData>> RemainingQuests;  // the live goals themselves
    std::int32_t RemainingMoves = 0;
    std::int32_t TotalCoupons = 0;
};

struct MoveData {
    std::vector<View::QuestData> RemainingQuests;  // copies
    MatchInfoList* MatchInfos = nullptr;           // the board's list itself
    std::int32_t RemainingMoves = 0;
    std::int32_t TotalCoupons = 0;
};

}  // namespace Quillmoor::Match3
