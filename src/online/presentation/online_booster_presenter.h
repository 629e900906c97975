#pragma once
// OnlineBoosterPresenter: booster visuals in presentation cells by the server's booster names
// ("horizontal", "vertical", "square", "cross", "rainbow", "bomb", any letter case; "jumbo"
// makes the cell's block a jumbo block; any other name shows nothing), and the effects of a
// booster's activation and of a combo.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "match3/cells/cell.h"
#include "online/online_json.h"
#include "online/presentation/online_board_view.h"

namespace Quillmoor::Online {

class OnlineBoosterPresenter {
public:
    using Cell = Match3::Cells::Cell;
    using Point = Match3::Cells::Point;
    using BoosterType = Match3::Cells::Modules::BoosterType;
    using Completion = std::function<void()>;
    // Asked before every stage that follows an effect; false stops the stages without a word.
    using ContinueCheck = std::function<bool()>;

    // None for "jumbo" and every name outside the table.
    static BoosterType ParseBoosterType(std::string_view name);
    static bool IsJumboName(std::string_view name);

    // Nothing for a missing cell, an empty name or a missing board view.
    static void AttachBoosterVisual(Cell* cell, std::string_view name, Match3::View::IBoardView* boardView,
                                    bool playSound);
    // The cell's block, when there is one, becomes a jumbo block showing the count.
    static void AttachJumboVisual(Cell* cell, std::int32_t count);
    // The booster's view disposed and the booster removed; a jumbo block goes back to plain.
    static void RemoveBoosterVisual(Cell* cell);
    // Entries that are arrays of at least two integers, in order; the rest skipped.
    static std::vector<Point> ParseAffectedCells(const Json* cells);

    static void PlayActivation(IOnlineBoardView* view, std::string_view boosterName, Point origin,
                               const std::vector<Point>& affected, Completion onDone,
                               ContinueCheck canContinue);
    // "trail" when either name is exactly "rainbow", else "cross".
    static void PlayCombo(IOnlineBoardView* view, std::string_view nameA, std::string_view nameB,
                          Point origin, Completion onDone);
};

}  // namespace Quillmoor::Online
