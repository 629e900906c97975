#pragma once
// The flow graph of one board: which cell refills which, straight from above, diagonally from
// a neighbouring flow, or around invisible blockers. It depends only on the board's shape (which
// cells are playable, spawners, exits, cannons, blockers and the locks on moving), so a fall may
// keep the graph it had while that shape stays the same.

#include "match3/cells/point.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3 {
class Board;

struct FlowColor {
    std::uint8_t r = 0, g = 0, b = 0;
};

// One vertical chain of cells that blocks fall along, top cell first.
class Flow {
public:
    using Incomming = std::pair<Cells::Cell*, Cells::Cell*>;  // (provider, receiver)

    Flow();

    std::vector<Cells::Cell*> Cells;
    std::vector<Incomming> Incommings;
    std::vector<Flow*> subFlows;

    void AddCell(Cells::Cell* cell);
    void AddFlow(Flow* flow);
    // The cell a block comes from to fill `cell`, or nullptr.
    Cells::Cell* GetCellProvider(Cells::Cell* cell, bool includeProvider) const;
    // The same for the flow's own cell at `index` (a flow holds a cell once).
    Cells::Cell* ProviderOf(std::size_t index, bool includeProvider) const;
    // ProviderOf's answer when no cell above `index` holds a visible occupant: the provider
    // from outside the flow, if any.
    Cells::Cell* OutsideProviderOf(std::size_t index, bool includeProvider) const;
    FlowColor Color() const { return _color; }
    std::string ToString() const;
    // Whether a cell of this flow feeds another flow (or the same one from outside): only then
    // can another flow's fall empty one of its cells.
    bool FeedsAnother() const { return _feedsAnother; }
    // How many cells at the flow's bottom the fall's stretch `knownIn` found occupied or hidden.
    std::uint64_t knownIn = 0;
    std::size_t fullBelow = 0;

    static constexpr float offset = 0.5f;
    static const FlowColor RandomColors[8];
    static inline std::int32_t colorIndex = 0;
    static void ResetStatics() { colorIndex = 0; }

private:
    friend class BoardFlow;
    FlowColor _color;
    bool _feedsAnother = false;
};

class BoardFlow {
public:
    explicit BoardFlow(Board& board);
    ~BoardFlow();
    BoardFlow(const BoardFlow&) = delete;
    BoardFlow& operator=(const BoardFlow&) = delete;

    // The flows under spawners followed by the orphan flows nothing adopted.
    std::vector<Flow*> GetFlows() const;
    // The same list without a copy while this graph is the current one (nullptr otherwise).
    const std::vector<Flow*>* CurrentFlows() const { return _staticsOwner == this ? &_allFlows : nullptr; }
    // Whether a block may pass from the provider cell to the receiver cell.
    bool CanTradeBlock(const Cells::Cell* provider, const Cells::Cell* receiver) const;

    const std::vector<Flow*>& RootFlows() const { return _rootFlows; }
    static const std::vector<Flow*>& AllFlows() { return _flows; }
    static const std::vector<Flow*>& SubFlows() { return _subFlows; }
    static void ResetStatics();

    // The board's shape as the graph reads it, one word per cell, from the board's grid in its
    // own order ([x * height + y], every cell present).
    static void ReadShape(const std::vector<Cells::Cell*>& grid, std::vector<std::uint16_t>& shape);
    // Whether this graph is the current one and was built for `shape`.
    bool BuiltFor(const std::vector<std::uint16_t>& shape) const { return _staticsOwner == this && shape == _shape; }
    // Keeps this graph for another fall: the flows take the colours a rebuild would have given them.
    void Reuse();

private:
    void CreateFlows();
    void CreateFlowFromSpawner();
    void FillFlowCellsTillBlocker(Flow& flow, Cells::Cell* start);
    void CreateOrphanedFlows();
    // Each returns whether a flow was adopted.
    bool SetOrphanFlowsProvider();
    bool OfferDiagonal(Flow& flow, std::int32_t h);
    bool SetDownNeighborProvider(Cells::Cell* offering, Cells::Cell* neighbour);
    void UpdateInvisibleBlockerFlows();
    void MarkFeedingFlows();
    bool CornerClosedByWalls(const Cells::Cell* p, const Cells::Cell* r) const;
    Flow* NewFlow();

    Board& _board;
    std::vector<std::unique_ptr<Flow>> _owned;
    std::vector<Flow*> _rootFlows;
    std::vector<Flow*> _allFlows;  // GetFlows() as CreateFlows left it
    std::vector<std::uint16_t> _shape;
    std::vector<std::pair<Flow*, Flow*>> _adoptions;    // (parent, child) in the order they were made
    // One board's flows at a time.
    static inline std::vector<Flow*> _flows;
    static inline std::vector<Flow*> _subFlows;
    static inline std::int32_t _subFlowIterateCount = 0;
    static inline const BoardFlow* _staticsOwner = nullptr;
};

}  // namespace Quillmoor::Match3
