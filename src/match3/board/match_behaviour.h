#pragma once
// Scans the settled board for matches: lines of three or more, 2x2 squares and plants on exits.

#include "match3/cells/block_type.h"
#include "match3/cells/point.h"

#include <functional>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3 {
class Board;

class MatchBehaviour {
public:
    explicit MatchBehaviour(Board& board) : _board(board) {}

    // Appends every match to the board's MatchInfos (never empties it), then calls onSuccess
    // when the list is not empty and onFailed when it is.
    void CheckMatches(const std::function<void()>& onSuccess, const std::function<void()>& onFailed);

    void CheckPlantToExit(std::int32_t x, std::int32_t y);
    void CheckHorizontalMatches(std::int32_t x, std::int32_t y, const BlockType& type);
    void CheckVerticalMatches(std::int32_t x, std::int32_t y, const BlockType& type);
    void CheckSquareMatch(std::int32_t x, std::int32_t y, const BlockType& type);
    Cells::Cell* CheckMatchAndStore(Cells::Point point, const BlockType& type, Cells::Cell* origin,
                                    std::vector<Cells::Cell*>& cells);
    void AddToMatchInfos(Cells::Cell* origin, std::vector<Cells::Cell*> cells, MatchType type);
    Cells::Cell* GetSwappedOrigin(Cells::Cell* cell, Cells::Cell* origin) const;

private:
    // What the scan asks of a cell, read once per CheckMatches: nothing it asks changes while
    // it runs (it only marks match types and adds records).
    struct Seen {
        const BlockType* kind = nullptr;
        Cells::Cell* cell = nullptr;
        BlockColor color = BlockColor::None;
        bool blocked = true;  // refuses or is locked against matching
        bool booster = false;
        bool exit = false;
    };
    void ReadGrid();
    // CheckMatches' walk over the grid: the same checks in the same order as the Check* methods.
    void ScanGrid();
    static bool SeenStops(const Seen& seen, const BlockType& type) {
        return seen.color != type.color || seen.blocked || !type.CanMatchWith(*seen.kind);
    }
    bool StopsAt(const Cells::Cell* cell, std::int32_t x, std::int32_t y, const BlockType& type) const;
    bool BoosterAt(const Cells::Cell* cell, std::int32_t x, std::int32_t y) const;
    void CheckRun(Cells::Cell* start, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy,
                  const BlockType& type, MatchType matchType);
    [[gnu::noinline]] void GatherRun(Cells::Cell* start, std::int32_t x, std::int32_t y, std::int32_t dx,
                                     const BlockType& type, MatchType matchType);
    Board& _board;
    std::vector<Cells::Cell*> _run;
    std::vector<Seen> _grid;  // [x * height + y] while CheckMatches runs
    bool _gridRead = false;
};

}  // namespace Quillmoor::Match3
