/*
 * Keeps a grid of cells, indexed column first, and asks a board view to draw them. Both
 * initializers call Allocate, fill the slots, request the views and finish with BuildAdjacents,
 * which needs every slot filled. Cells taken from a level record are shared with it, so blocks
 * removed and positions set here change the record too. Without a view the grid is still built and
 * can be queried.
 */
#include "online/presentation/online_presentation_board.h"

#include <algorithm>
#include <string>

#include "match3/modules/feature_modules.h"
#include "online/online_log.h"
#include "online/presentation/online_block_clear.h"
#include "online/presentation/online_block_type_registry.h"

namespace Quillmoor::Online {

using Match3::Cells::Point;
using Match3::Cells::Modules::BlockModule;

OnlinePresentationBoard::~OnlinePresentationBoard() {
    Dispose();
}

// Blocks on the old cells are removed before assign lets those cells go. A negative side becomes
// 0, which gives an empty grid whose lookups return null.
void OnlinePresentationBoard::Allocate(IOnlineBoardView* view, std::int32_t width, std::int32_t height) {
    Dispose();
    _view = view;
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _cells.assign(static_cast<std::size_t>(_width),
                  std::vector<std::shared_ptr<Cell>>(static_cast<std::size_t>(_height)));
}

std::shared_ptr<OnlinePresentationBoard::Cell> OnlinePresentationBoard::MakePlainCell(std::int32_t x,
                                                                                      std::int32_t y) const {
    auto cell = std::make_shared<Cell>();
    cell->position = Point(x, y);
    cell->AddModule<Match3::Cells::Modules::VisibleModule>()->Setup("cell");
    cell->IsVisible = true;
    return cell;
}

void OnlinePresentationBoard::InitializeFromBoardData(IOnlineBoardView* view, Match3::BoardData& level) {
    Allocate(view, level.width, level.height);
    static const Match3::CellList kNoCells;
    const Match3::CellList& list = level.cells ? *level.cells : kNoCells;
    const std::size_t wanted = static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height);
    if (list.size() < wanted)
        OnlineLog::Warn("Level board has " + std::to_string(list.size()) + " cells for " +
                        std::to_string(_width) + " x " + std::to_string(_height) +
                        "; the missing ones are plain cells");
    auto* boardView = BoardView();
    for (std::int32_t x = 0; x < _width; ++x) {
        for (std::int32_t y = 0; y < _height; ++y) {
            // The record lists cells row by row while _cells is column first: with width 8, (3, 2)
            // is list entry 8 * 2 + 3 = 19. A null entry is replaced just like a missing one.
            const std::size_t index =
                static_cast<std::size_t>(_width) * static_cast<std::size_t>(y) + static_cast<std::size_t>(x);
            std::shared_ptr<Cell> cell = index < list.size() ? list[index] : nullptr;
            if (!cell) {
                // The plain cell goes into this grid and is not written back to the record.
                cell = MakePlainCell(x, y);
            } else {
                cell->position = Point(x, y);
                // Every block comes from the server.
                while (cell->Contains<BlockModule>()) OnlineBlockClear::RemoveBlockImmediate(*cell);
            }
            _cells[x][y] = cell;
            if (!boardView) continue;
            boardView->CreateCellView(*cell);
            // The cell view makes the views it can; the rest are asked of the board view, so
            // no module is given a second view.
            for (auto* module : cell->GetModules())
                if (module && !module->view && !dynamic_cast<BlockModule*>(module))
                    boardView->CreateView(*module, cell->position);
        }
    }
    BuildAdjacents();
}

void OnlinePresentationBoard::Initialize(IOnlineBoardView* view, const OnlineMatch3LevelConfig& config) {
    Allocate(view, config.width, config.height);
    auto* boardView = BoardView();
    for (std::int32_t x = 0; x < _width; ++x) {
        for (std::int32_t y = 0; y < _height; ++y) {
            _cells[x][y] = MakePlainCell(x, y);
            if (boardView) boardView->CreateCellView(*_cells[x][y]);
        }
    }
    BuildAdjacents();
}

// Neighbours come in the order left, right, y + 1, y - 1, and GetCell drops those off the board,
// so on a larger board (0, 0) gets just (1, 0) and (0, 1).
void OnlinePresentationBoard::BuildAdjacents() {
    std::vector<Cell*> adjacents;
    for (std::int32_t x = 0; x < _width; ++x) {
        for (std::int32_t y = 0; y < _height; ++y) {
            adjacents.clear();
            for (Point p : {Point(x - 1, y), Point(x + 1, y), Point(x, y + 1), Point(x, y - 1)})
                if (Cell* n = GetCell(p)) adjacents.push_back(n);
            _cells[x][y]->SetAdjacents(adjacents);
        }
    }
}

// The bounds test comes before the cast, which would turn -1 into a huge index. BuildAdjacents
// relies on the null for positions off the board.
OnlinePresentationBoard::Cell* OnlinePresentationBoard::GetCell(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return nullptr;
    return _cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

bool OnlinePresentationBoard::HasBlock(std::int32_t x, std::int32_t y) const {
    Cell* cell = GetCell(x, y);
    return cell && cell->Contains<BlockModule>();
}

// Empty both off the board and on a cell without a block.
std::optional<std::int32_t> OnlinePresentationBoard::GetBlockTypeId(std::int32_t x, std::int32_t y) const {
    Cell* cell = GetCell(x, y);
    auto* block = cell ? cell->GetModule<BlockModule>() : nullptr;
    if (!block) return std::nullopt;
    return OnlineBlockTypeRegistry::GetTypeId(block->blockType);
}

// Takes the blocks off but leaves the cells and the size in place, so the board can still be
// queried. Cells shared with a level record can outlive this board and would otherwise keep their
// blocks.
void OnlinePresentationBoard::Dispose() {
    for (auto& column : _cells)
        for (auto& cell : column)
            if (cell && cell->Contains<BlockModule>()) OnlineBlockClear::RemoveBlockImmediate(*cell);
}

}  // namespace Quillmoor::Online
