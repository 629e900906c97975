/*
 * Turns level data into a board ready for play. CreateBoard ties authored blocks to their cells,
 * fills the empty fed cells while trying to avoid ready-made matches, links neighbours, and then
 * sets up iron walls, lock quests and coupons. Boosters wait until the view has finished showing,
 * and the caller's callback runs last. The fill reads each cell's flow, so the flow graph has to
 * exist beforehand. Kinds and coupons come from one random source, so changing the number or order
 * of draws changes what later ones yield.
 */
#include "match3/behaviours/create_behaviour.h"

#include "match3/behaviours/block_factory.h"
#include "match3/behaviours/board_flow.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/modules/feature_modules.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/views/i_board_view.h"
#include "match3/views/i_module_views.h"

#include <algorithm>
#include <utility>

namespace Quillmoor::Match3 {

using Cells::Cell;
using namespace Cells::Modules;

// Everything but the view is held by reference and must outlive this object. The view may be null,
// and every use tests for that.
CreateBehaviour::CreateBehaviour(Board& board, View::IBoardView* boardView, BlockFactory& factory,
                                 BoardData& boardData, Platform::SeededRandom& random)
    : _board(board), _boardData(boardData), _boardView(boardView), _blockFactory(factory), _random(random) {}

void CreateBehaviour::CreateBoard(std::function<void()> onFinished) {
    onCreateBoardFinished = std::move(onFinished);
    if (_boardView) {
        _boardView->SetBoardData(_boardData);
        _boardView->Hide();
    }
    _board.CreateSofaViews();
    CreateInitialBlocks();
    CreateBlocksForEmptyCells();
    // Has to come before CreateLockCellQuests, whose flood walks Adjacents. Coupons come after the
    // fill because they are counted and placed on blocks that already exist.
    SetAdjacent();
    SetIronWallNeighbours();
    CreateLockCellQuests();
    if (PuzzleController::IsCouponEvent) SetCoupons();
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            if (auto* block = c->GetModule<BlockModule>(); block && c->IsVisible) c->EnsureModuleView(block);
        }
    // With a view the rest waits for its callback, which captures `this`, so this object has to
    // live until then. Without one, onFinished runs before CreateBoard returns.
    if (_boardView) _boardView->Show([this] { BoardViewShowComplete(); });
    else BoardViewShowComplete();
}

bool CreateBehaviour::CanHoldCreatedBlock(const Cell& cell) const {
    return cell.IsVisible && !cell.Contains<CannonModule>() && !cell.Contains<BoosterModule>();
}

void CreateBehaviour::CreateInitialBlocks() {
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            auto* block = c->GetModule<BlockModule>();
            // Every block learns its host before the cell view is made, also in cells that the
            // checks below pass over.
            if (block) block->BindHostCell(c);
            if (_boardView) _boardView->CreateCellView(*c);
            if (!block || !CanHoldCreatedBlock(*c)) continue;
            // A spawn lock leaves the block merely bound, as above; cells with a LockModule or
            // LockQuestModule still get theirs registered.
            if (c->IsLocked(ActionType::Spawn, Direction::Center) && !c->Contains<LockModule>() &&
                !c->Contains<LockQuestModule>())
                continue;
            // Register the authored block with its cell (its input and host link).
            auto owned = c->RemoveModule<BlockModule>();
            c->AddBlock(owned);
        }
}

void CreateBehaviour::CreateBlocksForEmptyCells() {
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            if (!CanHoldCreatedBlock(*c) || c->IsLocked(ActionType::Spawn, Direction::Center)) continue;
            if (!c->flow || c->flow->Incommings.empty() || c->Contains<BlockModule>()) continue;
            CreateInitialBlockModule(*c);
        }
}

// Puts the kinds in a random order and takes the first that HasSimilar does not object to. When it
// objects to all, the first of the order is used, so a match can still appear. Draws of 40, 10 and
// 25 for kinds 1, 2 and 3 give the order 2, 3, 1. One number is drawn per kind, whichever is
// chosen.
void CreateBehaviour::CreateInitialBlockModule(Cell& cell) {
    if (allBlockTypes.empty()) allBlockTypes = _blockFactory.GetLevelBlockTypes();
    if (allBlockTypes.empty()) return;
    // The kinds in a random order: one draw each, sorted stably by draw (an insertion sort; a
    // level has a handful of kinds).
    auto& keyed = _shuffled;
    keyed.clear();
    for (auto& t : allBlockTypes) {
        const std::pair<std::int32_t, const BlockType*> entry{_random.Next(), &t};
        keyed.push_back(entry);
        std::size_t at = keyed.size() - 1;
        for (; at > 0 && entry.first < keyed[at - 1].first; --at) keyed[at] = keyed[at - 1];
        keyed[at] = entry;
    }
    const BlockType* chosen = keyed.front().second;
    for (auto& [key, type] : keyed) {
        if (*type == BlockType::None()) continue;
        if (!HasSimilar(cell.position.x, cell.position.y, *type)) {
            chosen = type;
            break;
        }
    }
    _blockFactory.CreateBlock(cell, *chosen, false);
}

// Inline: the initial fill asks it a dozen times per cell.
[[gnu::always_inline]] inline bool CreateBehaviour::SameAt(std::int32_t x, std::int32_t y,
                                                           const BlockType& type) const {
    Cell* c = _board.CellAt(x, y);
    if (!c) return false;
    auto* block = c->GetModule<BlockModule>();
    // The colour first: most neighbours differ there.
    return block && block->blockType.color == type.color && block->blockType == type;
}

// Tells whether `type` placed here would complete three in a line or a 2x2 square. The guards keep
// the lines on the board: with a width of 9, x may be at most 6 to look two cells to the right.
// The squares are reached only when x and y are both above 0.
bool CreateBehaviour::HasSimilar(std::int32_t x, std::int32_t y, const BlockType& type) const {
    const std::int32_t w = _board.Width(), h = _board.Height();
    // Each neighbour is read once (the lines and squares below share them); out of the board
    // reads as different.
    std::int8_t seen[5][5];
    for (auto& row : seen)
        for (auto& f : row) f = -1;
    auto same = [&](std::int32_t dx, std::int32_t dy) {
        // Offsets run from -2 to 2, so adding 2 gives 0 to 4; -1 marks a neighbour not read yet.
        std::int8_t& f = seen[dx + 2][dy + 2];
        if (f < 0) f = SameAt(x + dx, y + dy, type) ? 1 : 0;
        return f != 0;
    };
    if (x >= 2 && same(-2, 0) && same(-1, 0)) return true;
    if (x <= w - 3 && same(1, 0) && same(2, 0)) return true;
    if (x >= 1 && x <= w - 2 && same(-1, 0) && same(1, 0)) return true;
    if (y >= 2 && same(0, -2) && same(0, -1)) return true;
    if (y <= h - 3 && same(0, 1) && same(0, 2)) return true;
    if (y == 0) return false;
    if (y <= h - 2 && same(0, -1) && same(0, 1)) return true;
    if (x == 0) return false;
    // BlockIsInSquare, from the neighbours already read.
    return (same(-1, 0) && same(0, -1) && same(-1, -1)) || (same(1, 0) && same(0, -1) && same(1, -1)) ||
           (same(-1, 0) && same(-1, 1) && same(0, 1)) || (same(1, 0) && same(1, 1) && same(0, 1));
}

// Each of the four 2x2 squares containing the cell counts when its other three blocks are of
// `type`. HasSimilar holds the same test over its cache, so the two have to change together.
bool CreateBehaviour::BlockIsInSquare(std::int32_t x, std::int32_t y, const BlockType& type) const {
    auto same = [&](std::int32_t dx, std::int32_t dy) { return SameAt(x + dx, y + dy, type); };
    return (same(-1, 0) && same(0, -1) && same(-1, -1)) || (same(1, 0) && same(0, -1) && same(1, -1)) ||
           (same(-1, 0) && same(-1, 1) && same(0, 1)) || (same(1, 0) && same(1, 1) && same(0, 1));
}

void CreateBehaviour::SetAdjacent() {
    // Written in place (at most four, the room a cell keeps for them): left, right, above, below.
    const std::int32_t w = _board.Width(), h = _board.Height();
    const auto& grid = _board.Grid();
    auto visibleAt = [&](std::int32_t x, std::int32_t y) -> Cell* {
        // Bounds have to be tested before indexing: with a height of 9, (2, -1) would give 2 * 9 -
        // 1 = 17, which is the cell (1, 8).
        if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
        Cell* n =
            grid[static_cast<std::size_t>(x) * static_cast<std::size_t>(h) + static_cast<std::size_t>(y)];
        return n && n->IsVisible ? n : nullptr;
    };
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y) {
            Cell* c =
                grid[static_cast<std::size_t>(x) * static_cast<std::size_t>(h) + static_cast<std::size_t>(y)];
            if (!c->IsVisible) continue;
            auto& adjacents = c->Adjacents;
            adjacents.clear();
            for (Cell* n :
                 {visibleAt(x - 1, y), visibleAt(x + 1, y), visibleAt(x, y + 1), visibleAt(x, y - 1)})
                if (n) adjacents.push_back(n);
        }
}

void CreateBehaviour::SetIronWallNeighbours() {
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            auto* wall = _board.CellAt(x, y)->GetModule<IronWallModule>();
            if (!wall || !wall->Restriction || !wall->Restriction->locks || wall->Restriction->locks->empty()) continue;
            // Only the first lock's direction picks the neighbour. A wall facing the board's edge,
            // or one locked at the centre, gets none.
            const Direction side = wall->Restriction->locks->front().direction;
            Cell* n = nullptr;
            if (side == Direction::Top) n = _board.CellAt(x, y + 1);
            else if (side == Direction::Left) n = _board.CellAt(x - 1, y);
            else if (side == Direction::Bottom) n = _board.CellAt(x, y - 1);
            else if (side == Direction::Right) n = _board.CellAt(x + 1, y);
            if (n) wall->SetNeighbour(n);
        }
}

void CreateBehaviour::CreateLockCellQuests() {
    for (auto& pair : _boardData.lockQuestPairs) {
        Cell* origin = _board.CellAt(pair.position);
        if (!origin) continue;
        auto* quest = origin->GetModule<LockQuestModule>();
        if (!quest) continue;
        quest->SetColor(pair.color);
        quest->SetInitialCount(pair.count);
        // The lock shows its colour and count from the start.
        if (auto* v = dynamic_cast<View::ILockModuleQuestView*>(quest->view.get())) {
            v->SetColor(pair.color);
            v->SetCount(pair.count);
        }
        quest->AddCell(origin);
        // Flood over neighbours through the locks of the same colour.
        std::vector<Cell*> frontier{origin};
        // Goes depth first. Neighbours list each other, so the loop can end only if AddCell
        // returns false for a cell the quest already has.
        while (!frontier.empty()) {
            Cell* c = frontier.back();
            frontier.pop_back();
            for (Cell* n : c->Adjacents) {
                auto* lock = n ? n->GetModule<LockModule>() : nullptr;
                if (lock && lock->color == pair.color && quest->AddCell(n)) frontier.push_back(n);
            }
        }
    }
}

void CreateBehaviour::SetCoupons() {
    // Both limits can be drawn, as Next leaves out its upper bound. This draw is spent even when
    // no coupon is placed afterwards.
    const std::int32_t n = _random.Next(Setting::MinInitCoupons, Setting::MaxInitCoupons + 1);
    auto simpleBlock = [](Cell* c) -> BlockModule* {
        auto* block = c ? c->GetModule<BlockModule>() : nullptr;
        return block && block->IdOrEmpty().find(BlockIDs::Simple) != std::string::npos ? block : nullptr;
    };
    std::int32_t eligible = 0;
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            if (c->IsVisible && !c->IsLocked(ActionType::Swap, Direction::Center) && simpleBlock(c)) ++eligible;
        }
    // All or nothing: with 4 fitting blocks and 5 coupons drawn, none is placed.
    if (eligible < n) return;
    for (std::int32_t i = 0; i < n; ++i) {
        // Random cells are tried until one fits. A coupon that finds none in 1001 tries is given
        // up, so the loop always ends and fewer than n may be placed.
        for (std::int32_t attempt = 0; attempt <= 1000; ++attempt) {
            std::int32_t x = _random.Next(0, _board.Width());
            std::int32_t y = _random.Next(0, _board.Height());
            Cell* c = _board.CellAt(x, y);
            BlockModule* block = simpleBlock(c);
            if (!block || c->IsLocked(ActionType::Swap, Direction::Center) || block->HasCoupon) continue;
            block->SetCoupon(true);
            break;
        }
    }
}

void CreateBehaviour::BoardViewShowComplete() {
    CreateHandPlacedBoosters();
    _board.AddInitialBoosters();
    _board.EnforceAllBoosterExclusiveOccupancy();
    if (_boardView) _boardView->ShowNextTutorial();
    // The callback is taken out and the member emptied before the call, so a callback that starts
    // CreateBoard again does not have its new one wiped.
    auto done = std::move(onCreateBoardFinished);
    onCreateBoardFinished = nullptr;
    if (done) done();
}

void CreateBehaviour::CreateHandPlacedBoosters() {
    for (std::int32_t x = 0; x < _board.Width(); ++x)
        for (std::int32_t y = 0; y < _board.Height(); ++y) {
            Cell* c = _board.CellAt(x, y);
            if (!c->IsVisible) continue;
            if (auto* block = c->GetModule<BlockModule>(); block && block->IsJumbo) block->SetJumbo();
            auto* booster = c->GetModule<BoosterModule>();
            if (!booster) continue;
            // Ask the cell as if the booster were not there yet.
            auto owned = std::static_pointer_cast<BoosterModule>(c->RemoveInstance(*booster));
            // A stored type that makes no booster is dropped like one on a refusing cell.
            const bool fits = BoosterModule::IsAssignable(owned->BoosterType) && c->CanReceiveBooster(true, true);
            // The booster is already out of the cell, so disposing of it is all a refusal needs; a
            // block in the same cell stays.
            if (!fits) {
                owned->Dispose();
                continue;
            }
            // The block goes only once the booster is known to fit, and before AddInstance, so
            // that the two do not share the cell.
            c->RemoveBlockForBoosterPlacement();
            c->AddInstance(owned);
            owned->SetBoard(&_board);
            owned->SetData(owned->BoosterType, c->position, false, c, false, true);
        }
}

}  // namespace Quillmoor::Match3
