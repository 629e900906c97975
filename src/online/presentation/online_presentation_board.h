#pragma once
// OnlinePresentationBoard: the view-only grid an online match is shown on. The same cells,
// modules and views as an offline level, without the offline board's machine: the server
// decides, the replay, the booster visuals and the input gate change the cells, the board only
// holds them (first index x, rows growing upward) and knows their neighbours.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_board_view.h"

namespace Quillmoor::Online {

class OnlinePresentationBoard {
public:
    using Cell = Match3::Cells::Cell;
    using CellGrid = std::vector<std::vector<std::shared_ptr<Cell>>>;

    OnlinePresentationBoard() = default;
    OnlinePresentationBoard(const OnlinePresentationBoard&) = delete;
    OnlinePresentationBoard& operator=(const OnlinePresentationBoard&) = delete;
    // Takes the blocks out first, so no block keeps a link to a cell that is gone.
    ~OnlinePresentationBoard();

    // From the level's own cells: their blocks are dropped (the server's blocks come later),
    // every other module keeps its cell and gets its view. A cell list shorter than
    // width x height gets plain visible cells for the missing indices (with a warning); cells
    // past width x height are ignored.
    void InitializeFromBoardData(IOnlineBoardView* view, Match3::BoardData& level);
    // Plain visible cells (a visibility module with the id "cell") of the configuration's size.
    void Initialize(IOnlineBoardView* view, const OnlineMatch3LevelConfig& config);

    // None outside the board.
    Cell* GetCell(std::int32_t x, std::int32_t y) const;
    Cell* GetCell(Match3::Cells::Point p) const { return GetCell(p.x, p.y); }
    bool HasBlock(std::int32_t x, std::int32_t y) const;
    // None without cell or block; else the registry's id of the block's type (0 when unknown).
    std::optional<std::int32_t> GetBlockTypeId(std::int32_t x, std::int32_t y) const;
    // Removes every block (its view disposed); boosters and other modules stay.
    void Dispose();

    const CellGrid& Cells() const { return _cells; }
    std::int32_t Width() const { return _width; }
    std::int32_t Height() const { return _height; }
    // The engine's view of the board (nullptr without one).
    Match3::View::IBoardView* BoardView() const { return _view ? _view->Board() : nullptr; }
    IOnlineBoardView* OnlineView() const { return _view; }

private:
    void Allocate(IOnlineBoardView* view, std::int32_t width, std::int32_t height);
    std::shared_ptr<Cell> MakePlainCell(std::int32_t x, std::int32_t y) const;
    void BuildAdjacents();

    CellGrid _cells;
    std::int32_t _width = 0;
    std::int32_t _height = 0;
    IOnlineBoardView* _view = nullptr;
};

}  // namespace Quillmoor::Online
