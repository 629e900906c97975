/*
 * Works out which cell refills which when blocks fall. A BoardFlow cuts the board into vertical
 * chains under spawners, chains up the visible cells left over, lets fed chains adopt unfed ones
 * diagonally, and finally adds links around invisible blockers. Each Flow then looks for a
 * provider in its own column first and in its (provider, receiver) links second. The BoardFlow
 * owns its flows, while the static lists belong to whichever one was built last. ReadShape,
 * BuiltFor and Reuse let a graph serve again while the shape is unchanged.
 */
#include "match3/behaviours/board_flow.h"

#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"

#include <algorithm>
#include <cstdio>

namespace Quillmoor::Match3 {

using Cells::Cell;
using namespace Cells::Modules;

const FlowColor Flow::RandomColors[8] = {{0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 235, 4},
                                         {255, 0, 0},   {0, 0, 255}, {0, 0, 0},     {255, 255, 255}};

// The index moves before it is used, so after ResetStatics the first flow takes entry 1, {0, 255,
// 0}, and the eighth wraps round to entry 0. Reuse repeats this rule and must change with it.
Flow::Flow() {
    colorIndex += 1;
    _color = RandomColors[static_cast<std::uint32_t>(colorIndex) % 8];
}

void Flow::AddCell(Cell* cell) {
    Cells.push_back(cell);
    cell->flow = this;
}

void Flow::AddFlow(Flow* flow) {
    flow->_color = _color;
    subFlows.push_back(flow);
}

// Walks back from `cell` towards the top of the chain, so the nearest visible occupant above wins.
// Links from outside count only when the column has none; the first one whose receiver is `cell`
// is taken.
Cell* Flow::GetCellProvider(Cell* cell, bool includeProvider) const {
    auto it = std::find(Cells.begin(), Cells.end(), cell);
    if (it != Cells.end()) {
        for (auto i = it; i != Cells.begin();) {
            --i;
            if ((*i)->IsVisible && (*i)->HasTileOccupant()) return *i;
        }
    }
    if (!includeProvider) return nullptr;
    for (auto& in : Incommings)
        if (in.second == cell) return in.first;
    return nullptr;
}

Cell* Flow::ProviderOf(std::size_t index, bool includeProvider) const {
    for (std::size_t i = index; i-- > 0;)
        if (Cells[i]->IsVisible && Cells[i]->HasTileOccupant()) return Cells[i];
    return OutsideProviderOf(index, includeProvider);
}

Cell* Flow::OutsideProviderOf(std::size_t index, bool includeProvider) const {
    if (!includeProvider) return nullptr;
    for (auto& in : Incommings)
        if (in.second == Cells[index]) return in.first;
    return nullptr;
}

std::string Flow::ToString() const {
    char head[48];
    std::snprintf(head, sizeof head, "<color=#%02X%02X%02X> => ", _color.r, _color.g, _color.b);
    std::string text = head;
    for (auto* c : Cells) text += c->position.ToString() + " ";
    return text + "</color>";
}

// ---- board flow ----

BoardFlow::BoardFlow(Board& board) : _board(board) { CreateFlows(); }

BoardFlow::~BoardFlow() {
    // A newer BoardFlow may have taken over the static lists before this one dies, and clearing
    // them then would wipe its graph. While this one owns them they must be emptied, as they point
    // into _owned.
    if (_staticsOwner == this) ResetStatics();
}

void BoardFlow::ResetStatics() {
    _flows.clear();
    _subFlows.clear();
    _subFlowIterateCount = 0;
    _staticsOwner = nullptr;
    Flow::ResetStatics();
}

Flow* BoardFlow::NewFlow() {
    // Flows sit behind unique_ptr so that the raw pointers in cells, lists and subFlows stay valid
    // while _owned grows.
    _owned.push_back(std::make_unique<Flow>());
    _owned.back()->Cells.reserve(static_cast<std::size_t>(_board.Height()));  // a flow is one column at most
    return _owned.back().get();
}

std::vector<Flow*> BoardFlow::GetFlows() const {
    std::vector<Flow*> all = _rootFlows;
    all.insert(all.end(), _subFlows.begin(), _subFlows.end());
    return all;
}

namespace {
// One cell's word of the shape.
[[gnu::always_inline]] inline std::uint16_t ShapeOf(const Cell* c) {
    // Most cells hold only a background and a block or booster: their word is their visibility.
    constexpr std::uint32_t shaping = (1u << SpawnerModule::kKind) | (1u << ExitModule::kKind) |
                                      (1u << CannonModule::kKind) | (1u << InvisibleBlocker::kKind) |
                                      (1u << IronWallModule::kKind);
    // A new condition read while building the graph needs a bit here and, if it comes from a
    // module, a place in `shaping`; otherwise BuiltFor would accept a graph that no longer fits. A
    // visible spawner with none of the other traits reads 1 | 2 = 3.
    if (!(c->context.KindBits() & shaping) && !c->context.HasRestrictions())
        return static_cast<std::uint16_t>(c->IsVisible ? 1u : 0u);
    auto bit = [](bool b, int n) { return static_cast<std::uint16_t>(static_cast<unsigned>(b) << n); };
    std::uint16_t w = bit(c->IsVisible, 0) | bit(c->Contains<SpawnerModule>(), 1) | bit(c->Contains<ExitModule>(), 2) |
                      bit(c->Contains<CannonModule>(), 3) | bit(c->Contains<InvisibleBlocker>(), 4);
    if (c->context.HasRestrictions() || c->Contains<IronWallModule>()) {
        // Bits 5 to 7 are the locks CanTradeBlock reads itself, bits 8 to 11 the side locks
        // CornerClosedByWalls asks for with the extra `true`.
        w |= bit(c->IsLocked(ActionType::Move, Direction::Bottom), 5) |
             bit(c->IsLocked(ActionType::Move, Direction::Top), 6) |
             bit(c->IsLocked(ActionType::Move, Direction::Center), 7) |
             bit(c->IsLocked(ActionType::Move, Direction::Left, true), 8) |
             bit(c->IsLocked(ActionType::Move, Direction::Right, true), 9) |
             bit(c->IsLocked(ActionType::Move, Direction::Top, true), 10) |
             bit(c->IsLocked(ActionType::Move, Direction::Bottom, true), 11);
    }
    return w;
}
}  // namespace

void BoardFlow::ReadShape(const std::vector<Cell*>& grid, std::vector<std::uint16_t>& shape) {
    // Read before every fall: one pass writing in place.
    shape.resize(grid.size());
    std::uint16_t* out = shape.data();
    for (const Cell* c : grid) *out++ = ShapeOf(c);
}

void BoardFlow::Reuse() {
    // As if every flow were made again in the same order and adopted again in the same order.
    std::int32_t index = Flow::colorIndex;
    for (auto& flow : _owned) {
        index += 1;
        flow->_color = Flow::RandomColors[static_cast<std::uint32_t>(index) % 8];
    }
    Flow::colorIndex = index;
    // Replayed in the order of adoption once every flow has its own colour, so a child that became
    // a parent later passes on the colour it inherited.
    for (auto& [parent, child] : _adoptions) child->_color = parent->_color;
}

void BoardFlow::CreateFlows() {
    ReadShape(_board.Grid(), _shape);
    _staticsOwner = this;
    _flows.clear();
    _subFlows.clear();
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            // Only visible cells lose their old link, so code reading `flow` has to test IsVisible
            // first, as the steps below do.
            if (c->IsVisible) c->flow = nullptr;
        }
    CreateFlowFromSpawner();
    CreateOrphanedFlows();
    _subFlowIterateCount = _board.Width();
    while (_subFlowIterateCount > 0) {
        // A pass that adopts nothing leaves the graph as it found it, and so would every later one.
        if (!SetOrphanFlowsProvider()) _subFlowIterateCount = 1;
        --_subFlowIterateCount;
    }
    UpdateInvisibleBlockerFlows();
    MarkFeedingFlows();
    _allFlows = GetFlows();
}

void BoardFlow::MarkFeedingFlows() {
    std::vector<const Cell*> providers;
    for (auto& flow : _owned)
        for (auto& in : flow->Incommings) providers.push_back(in.first);
    for (auto& flow : _owned)
        for (Cell* c : flow->Cells)
            if (std::find(providers.begin(), providers.end(), c) != providers.end()) {
                flow->_feedsAnother = true;
                break;
            }
}

namespace {
bool IsFree(const Cell* c) { return !c->Contains<ExitModule>() && !c->Contains<CannonModule>(); }
}  // namespace

// y grows upwards, so the receiver must have the smaller one. Straight down needs the provider's
// bottom and the receiver's top unlocked; a diagonal needs both centres unlocked and an open
// corner. Visibility is not tested, so a chain may run on through hidden cells.
bool BoardFlow::CanTradeBlock(const Cell* p, const Cell* r) const {
    if (!p || !r || !IsFree(p) || !IsFree(r)) return false;
    if (r->position.y >= p->position.y) return false;
    const std::int32_t dx = p->position.x - r->position.x;
    if (dx == 0) return !p->IsLocked(ActionType::Move, Direction::Bottom) && !r->IsLocked(ActionType::Move, Direction::Top);
    if (dx != 1 && dx != -1) return false;
    if (p->IsLocked(ActionType::Move, Direction::Center) || r->IsLocked(ActionType::Move, Direction::Center)) return false;
    return !CornerClosedByWalls(p, r);
}

// Looks at the 2x2 square round a diagonal step: with P at (2, 5) and R at (3, 4), A is (3, 5), B
// is (2, 4) and `toward` is Left. Each pair of walls below shuts both edges out of P, both edges
// into R, or the two horizontal edges. A and B may be off the board or hidden, and then add no
// wall.
bool BoardFlow::CornerClosedByWalls(const Cell* P, const Cell* R) const {
    const bool fromLeft = P->position.x < R->position.x;
    const Direction toward = fromLeft ? Direction::Left : Direction::Right;
    const Direction away = fromLeft ? Direction::Right : Direction::Left;
    const Cell* A = _board.CellAt(R->position.x, R->position.y + 1);
    const Cell* B = _board.CellAt(P->position.x, R->position.y);
    auto wall = [](const Cell* c, Direction side, bool needsPlayable) {
        if (!c || (needsPlayable && !c->IsVisible)) return false;
        return c->IsLocked(ActionType::Move, side, true);
    };
    auto wP = [&](Direction s) { return wall(P, s, false); };
    auto wR = [&](Direction s) { return wall(R, s, false); };
    auto wA = [&](Direction s) { return wall(A, s, true); };
    auto wB = [&](Direction s) { return wall(B, s, true); };
    const Direction top = Direction::Top, bottom = Direction::Bottom;
    return (wP(bottom) && wA(toward)) || (wB(top) && wA(toward)) || (wB(top) && wP(away)) ||
           (wA(bottom) && wR(toward)) || (wB(away) && wA(bottom)) || (wB(away) && wR(top)) ||
           (wR(top) && wB(top)) || (wR(top) && wP(bottom)) || (wA(bottom) && wB(top)) ||
           (wA(bottom) && wP(bottom));
}

void BoardFlow::CreateFlowFromSpawner() {
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* spawner = _board.CellAt(x, y);
            if (!spawner->Contains<SpawnerModule>()) continue;
            Flow* flow = NewFlow();
            spawner->flow = flow;
            _flows.push_back(flow);
            _rootFlows.push_back(flow);
            Cell* below = _board.CellAt(x, y - 1);
            FillFlowCellsTillBlocker(*flow, below);
            // The same test decided whether the fill took `below`, so a spawner's flow starts out
            // either with cells and this link or with neither.
            if (below && CanTradeBlock(spawner, below)) flow->Incommings.emplace_back(spawner, below);
        }
}

void BoardFlow::FillFlowCellsTillBlocker(Flow& flow, Cell* start) {
    for (Cell* c = start; c; c = _board.CellAt(c->position.x, c->position.y - 1)) {
        Cell* above = _board.CellAt(c->position.x, c->position.y + 1);
        if (!CanTradeBlock(above, c)) break;
        flow.AddCell(c);
    }
}

void BoardFlow::CreateOrphanedFlows() {
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = _board.Height() - 1; y >= 0; --y) {
            Cell* c = _board.CellAt(x, y);
            if (!c->IsVisible || c->flow) continue;
            Flow* flow = NewFlow();
            _subFlows.push_back(flow);
            flow->AddCell(c);
            FillFlowCellsTillBlocker(*flow, _board.CellAt(x, y - 1));
        }
}

bool BoardFlow::SetOrphanFlowsProvider() {
    // Adoption appends to _flows and subFlows during these loops, so both are read by index.
    // _flows is read up to its starting size, subFlows up to its present one, which lets a flow
    // adopted in this pass offer its cells on the rows still to come.
    const std::size_t count = _flows.size();
    bool adopted = false;
    for (std::int32_t h = _board.Height() - 1; h >= 0; --h)
        for (std::size_t i = 0; i < count; ++i) {
            Flow* flow = _flows[i];
            adopted |= OfferDiagonal(*flow, h);
            for (std::size_t s = 0; s < flow->subFlows.size(); ++s) adopted |= OfferDiagonal(*flow->subFlows[s], h);
        }
    return adopted;
}

bool BoardFlow::OfferDiagonal(Flow& flow, std::int32_t h) {
    // An unfed flow has nothing to hand on, and cells above the point where blocks enter do not
    // offer either.
    if (flow.Incommings.empty() || flow.Incommings.front().second->position.y < h) return false;
    // A flow's cells run down one column a row at a time (FillFlowCellsTillBlocker), so the
    // cell at height h sits at its distance from the top; anything else is walked.
    Cell* offering = nullptr;
    if (!flow.Cells.empty()) {
        // With the top cell at y 7 and h 5 the index is 2; five cells in one unbroken run end at y
        // 3 = 7 - 5 + 1, which the last condition checks.
        const std::int64_t i = std::int64_t(flow.Cells.front()->position.y) - h;
        if (i >= 0 && i < std::int64_t(flow.Cells.size()) && flow.Cells[std::size_t(i)]->position.y == h &&
            flow.Cells.back()->position.y == flow.Cells.front()->position.y - std::int32_t(flow.Cells.size()) + 1) {
            offering = flow.Cells[std::size_t(i)];
        } else {
            for (Cell* c : flow.Cells)
                if (c->position.y == h) {
                    offering = c;
                    break;
                }
        }
    }
    if (!offering || !offering->IsVisible) return false;
    bool adopted = SetDownNeighborProvider(offering, _board.CellAt(offering->position.x - 1, h - 1));
    adopted |= SetDownNeighborProvider(offering, _board.CellAt(offering->position.x + 1, h - 1));
    return adopted;
}

bool BoardFlow::SetDownNeighborProvider(Cell* offering, Cell* neighbour) {
    if (!neighbour || !neighbour->IsVisible || !neighbour->flow) return false;
    Flow* target = neighbour->flow;
    // The first provider wins. As the offering flow has a link itself, this also keeps two flows
    // from adopting each other.
    if (!target->Incommings.empty() || !CanTradeBlock(offering, neighbour)) return false;
    target->Incommings.emplace_back(offering, neighbour);
    offering->flow->AddFlow(target);
    _adoptions.emplace_back(offering->flow, target);
    _subFlows.erase(std::remove(_subFlows.begin(), _subFlows.end(), target), _subFlows.end());
    if (std::find(_flows.begin(), _flows.end(), target) == _flows.end()) _flows.push_back(target);
    return true;
}

// The cell above a hidden blocker feeds the open cells to its left and right. Links are appended
// even when the side's flow is already fed, so one flow can hold several, and an orphan linked
// here stays in _subFlows.
void BoardFlow::UpdateInvisibleBlockerFlows() {
    auto open = [](const Cell* c) { return c && c->IsVisible && !c->IsLocked(ActionType::Move, Direction::Center); };
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            if (c->IsVisible || !c->Contains<InvisibleBlocker>()) continue;
            Cell* up = _board.CellAt(x, y + 1);
            if (!open(up) || !up->flow || up->flow->Incommings.empty()) continue;
            for (Cell* side : {_board.CellAt(x - 1, y), _board.CellAt(x + 1, y)}) {
                if (!open(side) || !side->flow || side->Contains<CannonModule>()) continue;
                side->flow->Incommings.emplace_back(up, side);
            }
        }
}

}  // namespace Quillmoor::Match3
