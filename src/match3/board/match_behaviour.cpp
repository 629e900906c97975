/*
 * Finds matches on the board and appends a record of each to its MatchInfos. CheckMatches copies
 * what the scan needs into a grid of Seen, walks it column by column, looking right and up from
 * each cell, then calls one of two callbacks. Lines, squares and plants all end in
 * AddToMatchInfos, which marks the cells and stores the record. Later cells read those marks so as
 * not to start the same match again. Called on their own, the Check methods ask the live cells,
 * because _gridRead is then false.
 */
#include "match3/board/match_behaviour.h"

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/states/match_state.h"

namespace Quillmoor::Match3 {

using Cells::Cell;

namespace {
// Asked for every neighbour the scan looks at. The kind first: it stops most runs.
[[gnu::always_inline]] inline bool Stops(Cell& cell, const BlockType& type) {
    return !type.CanMatchWith(cell.BlockTypeRef()) || cell.IsRestrictedBlock(ActionType::Match) ||
           cell.IsLocked(ActionType::Match, Direction::All);
}
}  // namespace

void MatchBehaviour::ReadGrid() {
    // The board's grid is in this grid's order.
    const auto& cells = _board.Grid();
    _grid.resize(cells.size());
    for (std::size_t i = 0, n = cells.size(); i < n; ++i) {
        Seen& s = _grid[i];
        Cell* c = cells[i];
        if (!c) {
            // A hole in the board is stored as blocked, so SeenStops ends lines and squares there
            // without a null check.
            s = Seen{&BlockType::None(), nullptr, BlockType::None().color, true, false, false};
            continue;
        }
        s.kind = &c->BlockTypeRef();
        s.cell = c;
        s.color = s.kind->color;
        s.blocked = c->IsRestrictedBlock(ActionType::Match) || c->IsLocked(ActionType::Match, Direction::All);
        s.booster = c->Contains<Cells::Modules::BoosterModule>();
        s.exit = c->Contains<Cells::Modules::ExitModule>();
    }
}

void MatchBehaviour::ScanGrid() {
    const std::int32_t w = _board.Width(), h = _board.Height();
    // One step right is a whole column further in the grid, one step up is 1: with height 8, cell
    // (2,3) is entry 19, its right neighbour 27 and the one above 20.
    const std::size_t column = static_cast<std::size_t>(h);
    const bool skipBoosters = BoardStates::MatchState::CommingFromSwap;
    const BlockType& none = BlockType::None();
    // A line from cell i: measured on the grid, gathered (rarely) by GatherRun.
    auto run = [&](Cell* start, std::size_t i, std::int32_t x, std::int32_t y, std::int32_t dx, const BlockType& type,
                   MatchType matchType) {
        const std::int32_t end = dx ? w : h;
        const std::size_t step = dx ? column : 1;
        std::int32_t found = 1;
        std::size_t at = i + step;
        for (std::int32_t k = (dx ? x : y) + 1; k < end && found < 3; ++k, at += step) {
            const Seen& c = _grid[at];
            // A skipped booster neither counts nor breaks the line: red, booster, red, red still
            // makes three.
            if (skipBoosters && c.booster) continue;
            if (SeenStops(c, type)) break;
            ++found;
        }
        if (found >= 3) GatherRun(start, x, y, dx, type, matchType);
    };
    for (std::int32_t x = 0; x < w; ++x) {
        for (std::int32_t y = 0; y < h; ++y) {
            const std::size_t i = static_cast<std::size_t>(x) * column + y;
            Cell* cell = _grid[i].cell;
            if (!cell) continue;
            // Asked before the colour filter below, because an exit needs no neighbour of its own
            // colour.
            if (_grid[i].exit) CheckPlantToExit(x, y);
            // A line or a square from here needs the next cell up or to the right in the colour
            // (or a booster passed over there): most cells have neither and start nothing.
            const BlockColor colour = _grid[i].color;
            auto next = [&](const Seen& n) { return n.color == colour || (skipBoosters && n.booster); };
            if (!(x + 1 < w && next(_grid[i + column])) && !(y + 1 < h && next(_grid[i + 1]))) continue;
            const BlockType& type = *_grid[i].kind;
            if (Board::IsIgnoredBlockType(type, none)) continue;
            // The mark is read from the cell, not the grid, because it changes during the scan. In
            // a run of four from x = 0 the first cell records all four; without this test x = 1
            // would record the last three again. Marks are per type, so lines can still cross.
            if (!HasAny(cell->MatchType, MatchType::Horizontal)) run(cell, i, x, y, 1, type, MatchType::Horizontal);
            if (!HasAny(cell->MatchType, MatchType::Vertical)) run(cell, i, x, y, 0, type, MatchType::Vertical);
            // Only a whole square counts: stop at the first neighbour that does not match.
            if (x == w - 1 || y == h - 1 || HasAny(cell->MatchType, MatchType::Square)) continue;
            const Seen& right = _grid[i + column];
            if (!right.cell || SeenStops(right, type)) continue;
            const Seen& corner = _grid[i + column + 1];
            if (!corner.cell || SeenStops(corner, type)) continue;
            const Seen& up = _grid[i + 1];
            if (!up.cell || SeenStops(up, type)) continue;
            Cell* origin = GetSwappedOrigin(up.cell, GetSwappedOrigin(corner.cell, GetSwappedOrigin(right.cell, cell)));
            _run.assign({cell, right.cell, corner.cell, up.cell});
            AddToMatchInfos(origin, _run, MatchType::Square);
        }
    }
}

bool MatchBehaviour::StopsAt(const Cell* cell, std::int32_t x, std::int32_t y, const BlockType& type) const {
    if (!_gridRead) return Stops(*const_cast<Cell*>(cell), type);
    return SeenStops(_grid[static_cast<std::size_t>(x) * _board.Height() + y], type);
}

bool MatchBehaviour::BoosterAt(const Cell* cell, std::int32_t x, std::int32_t y) const {
    if (!_gridRead) return cell->Contains<Cells::Modules::BoosterModule>();
    return _grid[static_cast<std::size_t>(x) * _board.Height() + y].booster;
}

void MatchBehaviour::CheckMatches(const std::function<void()>& onSuccess, const std::function<void()>& onFailed) {
    ReadGrid();
    _gridRead = true;
    ScanGrid();
    // Dropped before the callbacks run: they may change the board, and a check made from there has
    // to see the live cells.
    _gridRead = false;
    if (!_board.MatchInfos().empty()) {
        if (onSuccess) onSuccess();
    } else if (onFailed) {
        onFailed();
    }
}

// Does not test that (x, y) is an exit; ScanGrid does that first. The block above counts as the
// plant when it refuses HitBlock, and that one cell is the whole match.
void MatchBehaviour::CheckPlantToExit(std::int32_t x, std::int32_t y) {
    if (!_board.IsInBounds(x, y + 1)) return;
    Cell* above = _board.CellAt(x, y + 1);
    if (above && above->IsRestrictedBlock(ActionType::HitBlock))
        AddToMatchInfos(above, {above}, MatchType::ExittingPlant);
}


// A run is first measured, and gathered in a scratch list only when it is long enough to count
// (most runs stop at the first neighbour).
void MatchBehaviour::CheckHorizontalMatches(std::int32_t x, std::int32_t y, const BlockType& type) {
    Cell* start = _board.CellAt(x, y);
    if (HasAny(start->MatchType, MatchType::Horizontal)) return;
    CheckRun(start, x, y, 1, 0, type, MatchType::Horizontal);
}

void MatchBehaviour::CheckVerticalMatches(std::int32_t x, std::int32_t y, const BlockType& type) {
    Cell* start = _board.CellAt(x, y);
    if (HasAny(start->MatchType, MatchType::Vertical)) return;
    CheckRun(start, x, y, 0, 1, type, MatchType::Vertical);
}

// dx alone picks the direction: nonzero walks along the row, 0 up the column. The start counts as
// the first cell and is not tested itself.
void MatchBehaviour::CheckRun(Cell* start, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t,
                              const BlockType& type, MatchType matchType) {
    const bool skipBoosters = BoardStates::MatchState::CommingFromSwap;
    const std::int32_t end = dx ? _board.Width() : _board.Height();
    std::int32_t found = 1;
    for (std::int32_t i = (dx ? x : y) + 1; i < end && found < 3; ++i) {
        const std::int32_t cx = dx ? i : x, cy = dx ? y : i;
        Cell* c = _board.CellAt(cx, cy);
        if (skipBoosters && BoosterAt(c, cx, cy)) continue;
        if (StopsAt(c, cx, cy, type)) break;
        ++found;
    }
    if (found >= 3) GatherRun(start, x, y, dx, type, matchType);
}

// Measuring stops at three, but this goes on to the end of the run, so five in a row become one
// match of five. The caller has already found at least three.
void MatchBehaviour::GatherRun(Cell* start, std::int32_t x, std::int32_t y, std::int32_t dx, const BlockType& type,
                               MatchType matchType) {
    const bool skipBoosters = BoardStates::MatchState::CommingFromSwap;
    const std::int32_t end = dx ? _board.Width() : _board.Height();
    std::vector<Cell*>& cells = _run;
    cells.assign(1, start);
    Cell* origin = start;
    for (std::int32_t i = (dx ? x : y) + 1; i < end; ++i) {
        const std::int32_t cx = dx ? i : x, cy = dx ? y : i;
        Cell* c = _board.CellAt(cx, cy);
        if (skipBoosters && BoosterAt(c, cx, cy)) continue;
        if (StopsAt(c, cx, cy, type)) break;
        origin = GetSwappedOrigin(c, origin);
        cells.push_back(c);
    }
    AddToMatchInfos(origin, cells, matchType);
}

void MatchBehaviour::CheckSquareMatch(std::int32_t x, std::int32_t y, const BlockType& type) {
    // Boosters are not passed over in a square, even after a swap: all four places must match.
    if (x == _board.Width() - 1 || y == _board.Height() - 1) return;
    Cell* start = _board.CellAt(x, y);
    if (HasAny(start->MatchType, MatchType::Square)) return;
    // Only a whole square counts: stop at the first neighbour that does not match.
    Cell* right = _board.CellAt(x + 1, y);
    if (!right || StopsAt(right, x + 1, y, type)) return;
    Cell* corner = _board.CellAt(x + 1, y + 1);
    if (!corner || StopsAt(corner, x + 1, y + 1, type)) return;
    Cell* up = _board.CellAt(x, y + 1);
    if (!up || StopsAt(up, x, y + 1, type)) return;
    Cell* origin = GetSwappedOrigin(up, GetSwappedOrigin(corner, GetSwappedOrigin(right, start)));
    _run.assign({start, right, corner, up});
    AddToMatchInfos(origin, _run, MatchType::Square);
}

// Appends the cell at point if it is there and matches, and returns the origin updated for it;
// otherwise list and origin stay as they were.
Cell* MatchBehaviour::CheckMatchAndStore(Cells::Point point, const BlockType& type, Cell* origin,
                                         std::vector<Cell*>& cells) {
    Cell* c = _board.CellAt(point.x, point.y);
    if (!c || Stops(*c, type)) return origin;
    origin = GetSwappedOrigin(c, origin);
    cells.push_back(c);
    return origin;
}

// Called cell by cell, each result being the origin for the next call. An origin that was swapped
// stays; otherwise a swapped cell takes over, and null means none so far. For (0,0), (1,0), (2,0)
// with (2,0) swapped: (0,0), then null, then (2,0).
Cell* MatchBehaviour::GetSwappedOrigin(Cell* cell, Cell* origin) const {
    const auto& swap = _board.LastValidSwap();
    Cell* a = swap ? swap->cell : nullptr;
    Cell* b = swap ? swap->otherCell : nullptr;
    if (origin == a || origin == b) return origin;
    if (cell == a || cell == b) return cell;
    return nullptr;
}

// A plant needs at least one cell, a line three and a square exactly four; other lists are dropped
// without a record.
void MatchBehaviour::AddToMatchInfos(Cell* origin, std::vector<Cell*> cells, MatchType type) {
    if (type == MatchType::ExittingPlant) {
        if (cells.empty()) return;
    } else if (cells.size() < 3) {
        return;
    }
    if (type == MatchType::Square && cells.size() != 4) return;
    for (Cell* c : cells) {
        if (c->IsLocked(ActionType::Match, Direction::Center)) return;
        c->AddMatchType(type);
    }
    // No cell of the match was swapped, as when there was no swap at all: the first one scanned
    // serves instead.
    if (!origin) origin = cells.front();
    MatchInfo info;
    info.MatchedCells = std::move(cells);
    info.OriginCell = origin;
    info.matchType = type;
    _board.MatchInfos().push_back(std::move(info));
}

}  // namespace Quillmoor::Match3
