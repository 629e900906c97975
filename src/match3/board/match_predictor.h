#pragma once
// Tells whether a swap would make a match, and whether a match already stands at a cell. A swap
// is tried in the predictor's eyes only: the two cells are read as holding each other's blocks,
// and the board's modules never move. A found move becomes the board's hint.

#include "match3/cells/block_type.h"

#include <memory>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
namespace Modules {
class BlockModule;
class BoosterModule;
}
}

namespace Quillmoor::Match3 {
class Board;

class MatchPredictor {
public:
    explicit MatchPredictor(Board& board);

    // While one lives, the predictor reads each cell's kind from a grid taken when it was made:
    // for callers that ask about many cells of a board they do not change meanwhile (the
    // predictor's own answers change nothing it reads). Nested scans share the outer grid, and
    // a scan of a board no cell write has touched since the last one reuses its grid.
    class BoardScan {
    public:
        explicit BoardScan(MatchPredictor& predictor);
        ~BoardScan();
        BoardScan(const BoardScan&) = delete;
        BoardScan& operator=(const BoardScan&) = delete;

    private:
        MatchPredictor& _predictor;
    };

    bool WillMatchBySwap(Cells::Cell& cell, Cells::Cell& otherCell);
    bool WillMatchAfterBoosterSwap(Cells::Cell& cell, Cells::Cell& otherCell);
    bool WouldMatchAtCell(Cells::Cell& cell);
    bool WallBetweenCells(const Cells::Cell& cell, const Cells::Cell& otherCell) const;
    void SetPossibleMatch(Cells::Cell& cell, Cells::Cell& otherCell, bool found);
    bool IsMatch(Cells::Cell& cell);
    // Inside a BoardScan: the grid index ([x * height + y]) of the first cell that starts a line
    // of three or a square of one colour. IsMatch is false for every cell before it, since each
    // match lies in such a window and a window starts at its lowest index; -1 when there is
    // none, so IsMatch is false everywhere. Outside a scan 0, which proves nothing.
    std::int32_t FirstOpenWindow() const;
    // Inside a BoardScan: changes whenever the scan's grid changes.
    std::uint64_t GridVersion() const { return _gridVersion; }
    BlockType GetBlockType(std::int32_t x, std::int32_t y) const { return FilteredType(x, y); }
    const BlockType& FilteredType(std::int32_t x, std::int32_t y) const;

    bool WillMatchHorizontal(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchVertical(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchSqure(std::int32_t ox, std::int32_t oy, const BlockType& type) const;
    bool WillMatchHorizontalMid(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchToLeft(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchToRight(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchVerticalMid(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchToBottom(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchToTop(std::int32_t ox, std::int32_t oy, const BlockType& type);
    bool WillMatchSqureBottomLeft(std::int32_t ox, std::int32_t oy, const BlockType& type) const;
    bool WillMatchSqureBottomRight(std::int32_t ox, std::int32_t oy, const BlockType& type) const;
    bool WillMatchSqureTopLeft(std::int32_t ox, std::int32_t oy, const BlockType& type) const;
    bool WillMatchSqureTopRight(std::int32_t ox, std::int32_t oy, const BlockType& type) const;

    std::int32_t Left(std::int32_t x, std::int32_t n) const;
    std::int32_t Down(std::int32_t y, std::int32_t n) const;
    std::int32_t Right(std::int32_t x, std::int32_t n) const;
    std::int32_t Top(std::int32_t y, std::int32_t n) const;
    static bool AreMatch(const BlockType& type, const BlockType& a, const BlockType& b, const BlockType& c);

    const std::vector<Cells::Cell*>& WorkingList() const { return *_otherCellsInPossibleMatch; }

private:
    // While a swap is tried: the two cells and the block each holds in the predictor's eyes.
    struct Tried {
        const Cells::Cell* cell = nullptr;
        const Cells::Modules::BlockModule* block = nullptr;
        std::int32_t index = -1;  // in the scan's grid
        const BlockType* kind = nullptr;  // Filtered(*cell, block), worked out once per try
    };
    std::int32_t GridIndex(const Cells::Cell& cell) const;
    std::int32_t FindFirstOpenWindow() const;
    class TrySwap;
    const BlockType& Filtered(const Cells::Cell& cell, const Cells::Modules::BlockModule* block) const;
    bool WouldMatchHolding(const Cells::Cell& cell, const Cells::Modules::BlockModule* block);
    bool Candidate(std::int32_t ox, std::int32_t oy, const BlockType& type);
    // Inside a scan, for a swap of plain blocks: false when moving a block of `colour` to `at`,
    // with `from` then holding `fromHolds`, lines up no three of the colour (so no match).
    bool ColoursMayLineUp(const Cells::Cell& at, BlockColor colour, const Cells::Cell& from,
                          const Cells::Modules::BlockModule* fromHolds) const;
    bool RowWindow(std::int32_t a, std::int32_t b, std::int32_t row, const BlockType& type);
    bool ColumnWindow(std::int32_t a, std::int32_t b, std::int32_t column, const BlockType& type);
    bool SquareAt(std::int32_t ox, std::int32_t oy, std::int32_t dx, std::int32_t dy, const BlockType& type) const;

    Board& _board;
    Tried _triedA, _triedB;
    std::int32_t _scans = 0;
    std::vector<const BlockType*> _kinds;  // the scan's grid, column by column
    std::vector<BlockColor> _colors;        // their colours, which settle most questions
    // The colours again inside a border of kPad cells of no colour: [(x + kPad) * (height +
    // 2 * kPad) + y + kPad], for looks at neighbours without bounds checks.
    static constexpr std::int32_t kPad = 2;
    static constexpr BlockColor kOffBoard = static_cast<BlockColor>(0xFF);
    std::vector<BlockColor> _padded;
    void PadColours();
    // The cell writes' count the grid was taken at, and the first open window found in it.
    std::uint64_t _gridWrites = 0;
    std::uint64_t _gridVersion = 0;  // changes whenever the grid does
    bool _gridKept = false;
    // The grid indices of the cells that held a restriction or a wall when the grid was taken.
    std::vector<std::uint32_t> _guarded;
    mutable bool _windowKept = false;
    mutable std::int32_t _window = -1;
    std::shared_ptr<std::vector<Cells::Cell*>> _otherCellsInPossibleMatch;
};

}  // namespace Quillmoor::Match3
