#include "match3/board/match_predictor.h"

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"

#include <algorithm>

namespace Quillmoor::Match3 {

using Cells::Cell;
using Cells::Modules::BlockModule;
using Cells::Modules::BoosterModule;

MatchPredictor::MatchPredictor(Board& board)
    : _board(board), _otherCellsInPossibleMatch(std::make_shared<std::vector<Cell*>>()) {}

std::int32_t MatchPredictor::Left(std::int32_t x, std::int32_t n) const { return std::max(0, x - n); }
std::int32_t MatchPredictor::Down(std::int32_t y, std::int32_t n) const { return std::max(0, y - n); }
std::int32_t MatchPredictor::Right(std::int32_t x, std::int32_t n) const { return std::min(_board.Width() - 1, x + n); }
std::int32_t MatchPredictor::Top(std::int32_t y, std::int32_t n) const { return std::min(_board.Height() - 1, y + n); }

bool MatchPredictor::AreMatch(const BlockType& type, const BlockType& a, const BlockType& b, const BlockType& c) {
    return type.CanMatchWith(a) && type.CanMatchWith(b) && type.CanMatchWith(c);
}

// Sets the two cells' blocks for one tried swap, and clears them again on the way out.
class MatchPredictor::TrySwap {
public:
    TrySwap(MatchPredictor& p, const Cell& a, const BlockModule* holdsA, const Cell& b, const BlockModule* holdsB)
        : _p(p) {
        // Each tried cell's kind is asked several times a try (the windows overlap).
        _p._triedA = {&a, holdsA, _p.GridIndex(a), &_p.Filtered(a, holdsA)};
        _p._triedB = {&b, holdsB, _p.GridIndex(b), &_p.Filtered(b, holdsB)};
        // Inside a scan the padded colours read the tried cells in their tried colours.
        if (_p._scans > 0) {
            _padB = Paint(_p._triedB);
            _padA = Paint(_p._triedA);
        }
    }
    ~TrySwap() {
        if (_padA) *_padA = _wasA;
        if (_padB) *_padB = _wasB;
        _p._triedA = _p._triedB = {};
    }
    TrySwap(const TrySwap&) = delete;
    TrySwap& operator=(const TrySwap&) = delete;

private:
    BlockColor* Paint(const Tried& tried) {
        if (tried.index < 0) return nullptr;
        const std::int32_t h = _p._board.Height();
        BlockColor* at = _p._padded.data() + (tried.index / h + kPad) * (h + 2 * kPad) + tried.index % h + kPad;
        (&tried == &_p._triedA ? _wasA : _wasB) = *at;
        *at = tried.kind->color;
        return at;
    }

    MatchPredictor& _p;
    BlockColor* _padA = nullptr;
    BlockColor* _padB = nullptr;
    BlockColor _wasA = BlockColor::None, _wasB = BlockColor::None;
};

// Inline: the board scan asks it of every cell.
[[gnu::always_inline]] inline const BlockType& MatchPredictor::Filtered(const Cell& cell, const BlockModule* block) const {
    // Locks, a block that refuses matching and cannons keep a cell out of any match.
    if (!block || HasAll(block->restrictionType, ActionType::Match) || cell.Contains<Cells::Modules::CannonModule>() ||
        cell.IsLocked(ActionType::Match, Direction::Center))
        return BlockType::None();
    return block->blockType;
}

const BlockType& MatchPredictor::FilteredType(std::int32_t x, std::int32_t y) const {
    Cell* cell = _board.CellAt(x, y);
    if (!cell) return BlockType::None();
    if (cell == _triedA.cell) return *_triedA.kind;
    if (cell == _triedB.cell) return *_triedB.kind;
    if (_scans > 0) return *_kinds[static_cast<std::size_t>(x) * static_cast<std::size_t>(_board.Height()) + y];
    return Filtered(*cell, cell->GetModule<BlockModule>());
}

std::int32_t MatchPredictor::GridIndex(const Cell& cell) const {
    // The index the scan's grid has for the cell (-1 for a cell that is not where it says).
    const auto& p = cell.position;
    return _board.CellAt(p.x, p.y) == &cell ? p.x * _board.Height() + p.y : -1;
}

MatchPredictor::BoardScan::BoardScan(MatchPredictor& predictor) : _predictor(predictor) {
    if (_predictor._scans++ > 0) return;
    const std::int32_t w = _predictor._board.Width(), h = _predictor._board.Height();
    auto& kinds = _predictor._kinds;
    auto& colors = _predictor._colors;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The checks after a fall, after the meters and after the reshuffle check often see the
    // same board.
    const std::uint64_t writes = Cells::CellContext::Writes();
    const auto& grid = _predictor._board.Grid();
    Cell* const* cells = grid.data();
    const BlockType** kindOut = kinds.data();
    BlockColor* colourOut = colors.data();
    if (_predictor._gridKept && _predictor._gridWrites == writes && kinds.size() == n) {
        // A lock is plain data of its module, changed without a write: cells that hold a lock
        // or a wall are read again. Only those that held one when the grid was taken: a lock or
        // a wall comes and goes with its module, which is a write.
        bool changed = false;
        for (const std::uint32_t i : _predictor._guarded) {
            const Cell* cell = cells[i];
            if (!cell || !(cell->context.HasRestrictions() || cell->Contains<Cells::Modules::IronWallModule>())) continue;
            const BlockType* kind = &_predictor.Filtered(*cell, cell->GetModule<BlockModule>());
            if (kind == kindOut[i] && kind->color == colourOut[i]) continue;
            kindOut[i] = kind;
            colourOut[i] = kind->color;
            changed = true;
        }
        if (changed) {
            ++_predictor._gridVersion;
            _predictor._windowKept = false;
            _predictor.PadColours();
        }
        return;
    }
    _predictor._gridKept = true;
    _predictor._gridWrites = Cells::CellContext::ObserveWrites();
    ++_predictor._gridVersion;
    _predictor._windowKept = false;
    kinds.resize(n);
    colors.resize(n);
    kindOut = kinds.data();
    colourOut = colors.data();
    // Every entry is written: the grid is in the scan's own order.
    const BlockType* none = &BlockType::None();
    auto& guarded = _predictor._guarded;
    guarded.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Cell* cell = cells[i];
        const BlockType* kind = cell ? &_predictor.Filtered(*cell, cell->GetModule<BlockModule>()) : none;
        kindOut[i] = kind;
        colourOut[i] = kind->color;
        if (cell && (cell->context.HasRestrictions() || cell->Contains<Cells::Modules::IronWallModule>()))
            guarded.push_back(static_cast<std::uint32_t>(i));
    }
    _predictor.PadColours();
}

MatchPredictor::BoardScan::~BoardScan() { --_predictor._scans; }

void MatchPredictor::PadColours() {
    const std::size_t w = static_cast<std::size_t>(_board.Width()), h = static_cast<std::size_t>(_board.Height());
    const std::size_t ph = h + 2 * kPad;
    _padded.assign((w + 2 * kPad) * ph, kOffBoard);
    for (std::size_t x = 0; x < w; ++x)
        std::copy_n(_colors.data() + x * h, h, _padded.data() + (x + kPad) * ph + kPad);
}

bool MatchPredictor::RowWindow(std::int32_t a, std::int32_t b, std::int32_t row, const BlockType& type) {
    std::int32_t count = 0;
    for (std::int32_t x = a; x <= b; ++x) {
        if (type.CanMatchWith(FilteredType(x, row)) && ++count == 3) {
            for (std::int32_t i = a; i <= b; ++i) _otherCellsInPossibleMatch->push_back(_board.CellAt(i, row));
            return true;
        }
    }
    return false;
}

bool MatchPredictor::ColumnWindow(std::int32_t a, std::int32_t b, std::int32_t column, const BlockType& type) {
    std::int32_t count = 0;
    for (std::int32_t y = a; y <= b; ++y) {
        if (type.CanMatchWith(FilteredType(column, y)) && ++count == 3) {
            for (std::int32_t i = a; i <= b; ++i) _otherCellsInPossibleMatch->push_back(_board.CellAt(column, i));
            return true;
        }
    }
    return false;
}

bool MatchPredictor::WillMatchHorizontalMid(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    std::int32_t a = Left(ox, 1);
    return RowWindow(a, Right(a, 2), oy, type);
}
bool MatchPredictor::WillMatchToLeft(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    std::int32_t a = Left(ox, 2);
    return RowWindow(a, Right(a, 2), oy, type);
}
bool MatchPredictor::WillMatchToRight(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    std::int32_t b = Right(ox, 2);
    return RowWindow(Left(b, 2), b, oy, type);
}
bool MatchPredictor::WillMatchVerticalMid(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    std::int32_t a = Down(oy, 1);
    return ColumnWindow(a, Top(a, 2), ox, type);
}
bool MatchPredictor::WillMatchToBottom(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    std::int32_t a = Down(oy, 2);
    return ColumnWindow(a, Top(a, 2), ox, type);
}
bool MatchPredictor::WillMatchToTop(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    std::int32_t b = Top(oy, 2);
    return ColumnWindow(Down(b, 2), b, ox, type);
}

bool MatchPredictor::WillMatchHorizontal(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    return WillMatchHorizontalMid(ox, oy, type) || WillMatchToLeft(ox, oy, type) || WillMatchToRight(ox, oy, type);
}
bool MatchPredictor::WillMatchVertical(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    return WillMatchVerticalMid(ox, oy, type) || WillMatchToBottom(ox, oy, type) || WillMatchToTop(ox, oy, type);
}

bool MatchPredictor::SquareAt(std::int32_t ox, std::int32_t oy, std::int32_t dx, std::int32_t dy,
                              const BlockType& type) const {
    std::int32_t nx = dx < 0 ? Left(ox, 1) : Right(ox, 1);
    std::int32_t ny = dy < 0 ? Down(oy, 1) : Top(oy, 1);
    if (nx == ox || ny == oy) return false;  // the square would leave the board
    return AreMatch(type, FilteredType(nx, ny), FilteredType(nx, oy), FilteredType(ox, ny));
}

bool MatchPredictor::WillMatchSqureBottomLeft(std::int32_t ox, std::int32_t oy, const BlockType& t) const {
    return SquareAt(ox, oy, -1, -1, t);
}
bool MatchPredictor::WillMatchSqureBottomRight(std::int32_t ox, std::int32_t oy, const BlockType& t) const {
    return SquareAt(ox, oy, 1, -1, t);
}
bool MatchPredictor::WillMatchSqureTopLeft(std::int32_t ox, std::int32_t oy, const BlockType& t) const {
    return SquareAt(ox, oy, -1, 1, t);
}
bool MatchPredictor::WillMatchSqureTopRight(std::int32_t ox, std::int32_t oy, const BlockType& t) const {
    return SquareAt(ox, oy, 1, 1, t);
}
bool MatchPredictor::WillMatchSqure(std::int32_t ox, std::int32_t oy, const BlockType& type) const {
    return WillMatchSqureBottomLeft(ox, oy, type) || WillMatchSqureBottomRight(ox, oy, type) ||
           WillMatchSqureTopLeft(ox, oy, type) || WillMatchSqureTopRight(ox, oy, type);
}

bool MatchPredictor::Candidate(std::int32_t ox, std::int32_t oy, const BlockType& type) {
    // The same windows in the same order as WillMatchHorizontal, WillMatchVertical and
    // WillMatchSqure, with each cell's verdict worked out once (the windows overlap) and
    // neighbours asked first: one that does not match rules out every window through it, and
    // squares ask the same neighbours. Every cell asked here lies on the board.
    const std::int32_t width = _board.Width(), height = _board.Height();
    const bool scan = _scans > 0;
    if (scan) {
        // Colours first: a kind of another colour never matches, so a match needs three of the
        // colour in a row or a column through the cell, or a square beside it (the tried cells
        // in the colour of the block each holds for the try). Most cells have neither, and then
        // no window below is asked.
        const auto colour = type.color;
        // The padded colours hold the tried cells' colours while a swap is tried (TrySwap).
        const std::int32_t ph = height + 2 * kPad;
        const BlockColor* centre = _padded.data() + (ox + kPad) * ph + oy + kPad;
        auto hue = [&](std::int32_t dx, std::int32_t dy) __attribute__((always_inline)) {
            return centre[dx * ph + dy] == colour;
        };
        const bool l1 = hue(-1, 0), r1 = hue(1, 0), d1 = hue(0, -1), u1 = hue(0, 1);
        if (!l1 && !r1 && !d1 && !u1) return false;
        const bool lines = (l1 && (r1 || hue(-2, 0))) || (r1 && hue(2, 0)) || (d1 && (u1 || hue(0, -2))) ||
                           (u1 && hue(0, 2));
        if (!lines && !((l1 && d1 && hue(-1, -1)) || (r1 && d1 && hue(1, -1)) || (l1 && u1 && hue(-1, 1)) ||
                        (r1 && u1 && hue(1, 1))))
            return false;
    }
    auto matches = [&](std::int32_t x, std::int32_t y) __attribute__((always_inline)) {
        if (!scan) return type.CanMatchWith(FilteredType(x, y));
        const std::int32_t i = x * height + y;
        if (i == _triedA.index) return type.CanMatchWith(*_triedA.kind);
        if (i == _triedB.index) return type.CanMatchWith(*_triedB.kind);
        return _colors[static_cast<std::size_t>(i)] == type.color && type.CanMatchWith(*_kinds[static_cast<std::size_t>(i)]);
    };
    std::int8_t row[5] = {-1, -1, -1, -1, -1}, column[5] = {-1, -1, -1, -1, -1};
    auto inRow = [&](std::int32_t x) __attribute__((always_inline)) {
        std::int8_t& f = row[x - ox + 2];
        if (f < 0) f = matches(x, oy) ? 1 : 0;
        return f != 0;
    };
    auto inColumn = [&](std::int32_t y) __attribute__((always_inline)) {
        if (y == oy) return inRow(ox);
        std::int8_t& f = column[y - oy + 2];
        if (f < 0) f = matches(ox, y) ? 1 : 0;
        return f != 0;
    };
    // Every window and every square holds a neighbour beside or above or below the cell: when
    // none of those four matches, nothing does.
    const bool left1 = ox > 0 && inRow(ox - 1), right1 = ox + 1 < width && inRow(ox + 1);
    const bool down1 = oy > 0 && inColumn(oy - 1), up1 = oy + 1 < height && inColumn(oy + 1);
    if (!left1 && !right1 && !down1 && !up1) return false;
    // A window of three matching cells (always through the moved cell) is a match; a narrower
    // one, at a board's edge, is not.
    // Cells of windows lie on the board: read from the grid without bounds checks.
    Cell* const* grid = _board.Grid().data();
    auto& found = *_otherCellsInPossibleMatch;
    auto rowWindow = [&](std::int32_t a, std::int32_t b) __attribute__((always_inline)) {
        if (b - a < 2) return false;
        for (std::int32_t x = ox - 1; x >= a; --x)
            if (!inRow(x)) return false;
        for (std::int32_t x = ox + 1; x <= b; ++x)
            if (!inRow(x)) return false;
        if (!inRow(ox)) return false;
        for (std::int32_t x = a; x <= b; ++x) found.push_back(grid[x * height + oy]);
        return true;
    };
    auto columnWindow = [&](std::int32_t a, std::int32_t b) __attribute__((always_inline)) {
        if (b - a < 2) return false;
        for (std::int32_t y = oy - 1; y >= a; --y)
            if (!inColumn(y)) return false;
        for (std::int32_t y = oy + 1; y <= b; ++y)
            if (!inColumn(y)) return false;
        if (!inColumn(oy)) return false;
        for (std::int32_t y = a; y <= b; ++y) found.push_back(grid[ox * height + y]);
        return true;
    };
    const std::int32_t mid = Left(ox, 1), left = Left(ox, 2), right = Right(ox, 2);
    if (rowWindow(mid, Right(mid, 2)) || rowWindow(left, Right(left, 2)) || rowWindow(Left(right, 2), right))
        return true;
    const std::int32_t vmid = Down(oy, 1), bottom = Down(oy, 2), top = Top(oy, 2);
    if (columnWindow(vmid, Top(vmid, 2)) || columnWindow(bottom, Top(bottom, 2)) ||
        columnWindow(Down(top, 2), top))
        return true;
    // Squares: bottom left, bottom right, top left, top right; the moved cell itself is not asked.
    const std::int32_t xs[2] = {Left(ox, 1), Right(ox, 1)}, ys[2] = {Down(oy, 1), Top(oy, 1)};
    for (std::int32_t y : ys)
        for (std::int32_t x : xs) {
            if (x == ox || y == oy) continue;
            if (inRow(x) && inColumn(y) && matches(x, y)) return true;
        }
    return false;
}

bool MatchPredictor::ColoursMayLineUp(const Cell& at, BlockColor colour, const Cell& from,
                                      const BlockModule* fromHolds) const {
    // Candidate's first look before the try is set up: `from` read as holding its new block's
    // own colour (a lock there could only take the colour away) and every other cell as the
    // scan saw it. When this finds no three of the colour, neither does Candidate.
    // On the padded grid: a cell off the board has no colour, with no bounds to check.
    const std::int32_t ph = _board.Height() + 2 * kPad;
    const BlockColor* centre = _padded.data() + (at.position.x + kPad) * ph + at.position.y + kPad;
    const BlockColor* fromAt = _padded.data() + (from.position.x + kPad) * ph + from.position.y + kPad;
    const bool fromHue = fromHolds && fromHolds->blockType.color == colour;
    // Inline: a call per neighbour would cost more than the look itself.
    auto hue = [&](std::int32_t dx, std::int32_t dy) __attribute__((always_inline)) {
        const BlockColor* c = centre + dx * ph + dy;
        return *c == colour || (c == fromAt && fromHue);
    };
    const bool l1 = hue(-1, 0), r1 = hue(1, 0), d1 = hue(0, -1), u1 = hue(0, 1);
    if (!l1 && !r1 && !d1 && !u1) return false;
    if ((l1 && (r1 || hue(-2, 0))) || (r1 && hue(2, 0)) || (d1 && (u1 || hue(0, -2))) || (u1 && hue(0, 2)))
        return true;
    return (l1 && d1 && hue(-1, -1)) || (r1 && d1 && hue(1, -1)) || (l1 && u1 && hue(-1, 1)) ||
           (r1 && u1 && hue(1, 1));
}

bool MatchPredictor::IsMatch(Cell& cell) {
    const BlockType& type = FilteredType(cell.position.x, cell.position.y);
    if (type == BlockType::None()) return false;
    return Candidate(cell.position.x, cell.position.y, type);
}

std::int32_t MatchPredictor::FirstOpenWindow() const {
    if (_scans == 0) return 0;
    if (!_windowKept) {
        _window = FindFirstOpenWindow();
        _windowKept = true;
    }
    return _window;
}

std::int32_t MatchPredictor::FindFirstOpenWindow() const {
    const std::int32_t w = _board.Width(), h = _board.Height();
    const BlockType* none = &BlockType::None();
    const BlockColor* colours = _colors.data();
    const BlockType* const* kinds = _kinds.data();
    const std::size_t hh = static_cast<std::size_t>(h);
    // A match at a cell needs its own kind (not None) and the colour on every cell of a window
    // of three or of a square through it.
    auto open = [&](std::size_t a, std::size_t b, std::size_t c) {
        return colours[a] == colours[b] && colours[a] == colours[c] &&
               (kinds[a] != none || kinds[b] != none || kinds[c] != none);
    };
    for (std::int32_t x = 0; x < w; ++x) {
        const bool hasRight = x + 1 < w;
        const std::size_t column = static_cast<std::size_t>(x) * hh;
        for (std::int32_t y = 0; y < h; ++y) {
            const std::size_t i = column + static_cast<std::size_t>(y);
            const BlockColor colour = colours[i];
            // Every window from here holds the cell above or the one to the right: most cells
            // differ in colour from both.
            const bool up = y + 1 < h && colour == colours[i + 1];
            const bool right = hasRight && colour == colours[i + hh];
            if (!up && !right) continue;
            if (up && y + 2 < h && open(i, i + 1, i + 2)) return static_cast<std::int32_t>(i);
            if (right && x + 2 < w && open(i, i + hh, i + 2 * hh)) return static_cast<std::int32_t>(i);
            if (up && right) {
                const std::size_t b = i + 1, c = i + hh, d = i + hh + 1;
                if (colour == colours[d] &&
                    (kinds[i] != none || kinds[b] != none || kinds[c] != none || kinds[d] != none))
                    return static_cast<std::int32_t>(i);
            }
        }
    }
    return -1;
}

bool MatchPredictor::WouldMatchAtCell(Cell& cell) { return WouldMatchHolding(cell, cell.GetModule<BlockModule>()); }

bool MatchPredictor::WouldMatchHolding(const Cell& cell, const BlockModule* block) {
    if (!block) return false;
    return Candidate(cell.position.x, cell.position.y, block->blockType);
}

bool MatchPredictor::WallBetweenCells(const Cell& cell, const Cell& otherCell) const {
    auto* a = cell.GetModule<Cells::Modules::IronWallModule>();
    auto* b = otherCell.GetModule<Cells::Modules::IronWallModule>();
    auto has = [](Cells::Modules::IronWallModule* wall, Direction d) {
        return wall && wall->Restriction && wall->Restriction->Contains(ActionType::Swap, d);
    };
    const auto& p = cell.position;
    const auto& q = otherCell.position;
    if (q.x == p.x + 1) return has(a, Direction::Right) || has(b, Direction::Left);
    if (q.x == p.x - 1) return has(a, Direction::Left) || has(b, Direction::Right);
    if (q.y == p.y + 1) return has(a, Direction::Top) || has(b, Direction::Bottom);
    if (q.y == p.y - 1) return has(a, Direction::Bottom) || has(b, Direction::Top);
    return false;
}

bool MatchPredictor::WillMatchBySwap(Cell& cell, Cell& otherCell) {
    _otherCellsInPossibleMatch->clear();
    if (&cell == &otherCell || !cell.IsVisible || !otherCell.IsVisible) return false;
    if (cell.IsLocked(ActionType::Swap, Direction::All) || otherCell.IsLocked(ActionType::Swap, Direction::All))
        return false;
    // Most cells hold no wall: those are not asked for one.
    if ((cell.Contains<Cells::Modules::IronWallModule>() || otherCell.Contains<Cells::Modules::IronWallModule>()) &&
        WallBetweenCells(cell, otherCell))
        return false;

    bool boosterA = cell.Contains<BoosterModule>();
    bool boosterB = otherCell.Contains<BoosterModule>();
    bool answer;
    if (boosterA && boosterB) {
        answer = true;  // any two boosters combine
    } else if (boosterA || boosterB) {
        answer = WillMatchAfterBoosterSwap(cell, otherCell);
    } else {
        auto* block = cell.GetModule<BlockModule>();
        if (!block) return false;
        auto* otherBlock = otherCell.GetModule<BlockModule>();
        // The cells remember the types an exchange there and back would have left them.
        cell.SetPreviousBlockType(otherBlock ? otherBlock->blockType : block->blockType);
        otherCell.SetPreviousBlockType(block->blockType);
        if (_scans > 0 && !ColoursMayLineUp(otherCell, block->blockType.color, cell, otherBlock)) {
            answer = false;
        } else {
            TrySwap tried(*this, cell, otherBlock, otherCell, block);
            answer = Candidate(otherCell.position.x, otherCell.position.y, block->blockType);
        }
    }
    if (answer) SetPossibleMatch(cell, otherCell, true);
    return answer;
}

bool MatchPredictor::WillMatchAfterBoosterSwap(Cell& cell, Cell& otherCell) {
    auto* blockA = cell.GetModule<BlockModule>();
    auto* blockB = otherCell.GetModule<BlockModule>();
    if (!blockA && !blockB) return false;
    auto* boosterA = cell.GetModule<BoosterModule>();
    auto* boosterB = otherCell.GetModule<BoosterModule>();
    bool answer;
    if (boosterA && boosterB) {
        // Two boosters change places; the blocks stay where they are.
        boosterA->SetData(boosterA->BoosterType, cell.position, false, nullptr, false, false);
        boosterB->SetData(boosterB->BoosterType, otherCell.position, false, nullptr, false, false);
        answer = WouldMatchAtCell(cell) || WouldMatchAtCell(otherCell);
    } else if (boosterA || boosterB) {
        // The booster and the other cell's block change places.
        Cell& boosterCell = boosterA ? cell : otherCell;
        Cell& blockCell = boosterA ? otherCell : cell;
        BoosterModule& booster = boosterA ? *boosterA : *boosterB;
        const BlockModule* block = blockCell.GetModule<BlockModule>();
        if (block) {
            boosterCell.SetPreviousBlockType(block->blockType);
            blockCell.SetPreviousBlockType(block->blockType);
        }
        // Where the booster was put back: it answers from its own cell, idle.
        booster.SetData(booster.BoosterType, boosterCell.position, false, nullptr, false, false);
        TrySwap tried(*this, boosterCell, block, blockCell, nullptr);
        answer = WouldMatchHolding(cell, &cell == &boosterCell ? block : nullptr) ||
                 WouldMatchHolding(otherCell, &otherCell == &boosterCell ? block : nullptr);
    } else {
        // No booster: the blocks change places.
        TrySwap tried(*this, cell, blockB, otherCell, blockA);
        if (blockA) {
            cell.SetPreviousBlockType(blockB ? blockB->blockType : blockA->blockType);
            otherCell.SetPreviousBlockType(blockA->blockType);
        } else {
            cell.SetPreviousBlockType(blockB->blockType);
            otherCell.SetPreviousBlockType(blockB->blockType);
        }
        answer = WouldMatchHolding(cell, blockB) || WouldMatchHolding(otherCell, blockA);
    }
    SetPossibleMatch(cell, otherCell, answer);
    return answer;
}

void MatchPredictor::SetPossibleMatch(Cell& cell, Cell& otherCell, bool found) {
    if (!found) return;
    auto& list = *_otherCellsInPossibleMatch;
    if (auto it = std::find(list.begin(), list.end(), &otherCell); it != list.end()) list.erase(it);
    if (auto it = std::find(list.begin(), list.end(), &cell); it != list.end()) list.erase(it);
    const auto& p = cell.position;
    const auto& q = otherCell.position;
    Direction direction;
    if (q.x == p.x + 1) direction = Direction::Right;
    else if (p.x == q.x + 1) direction = Direction::Left;
    else if (q.y == p.y + 1) direction = Direction::Top;
    else if (p.y == q.y + 1) direction = Direction::Bottom;
    else return;
    // The board's hint is refilled in place when nobody else holds it (no one can tell the
    // difference); one someone keeps is left as it was.
    std::shared_ptr<PossibleMatch> hint = _board.GetPossibleMatch();
    if (!hint || hint.use_count() > 2) hint = std::make_shared<PossibleMatch>();
    hint->mainCell = &cell;
    hint->direction = direction;
    hint->otherCells = _otherCellsInPossibleMatch;
    _board.SetPossibleMatch(std::move(hint));
}

}  // namespace Quillmoor::Match3
