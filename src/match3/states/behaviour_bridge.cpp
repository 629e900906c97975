#include "match3/states/behaviour_bridge.h"

#include "match3/behaviours/block_factory.h"
#include "match3/board/board.h"
#include "match3/boosters/booster_activation_service.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/views/board_view.h"

#include <memory>
#include <vector>

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Modules::BlockModule;
using Cells::Modules::BoosterModule;

namespace {

bool CanTakeFallingContent(const Cell& cell) {
    return cell.IsVisible && !cell.Contains<BlockModule>() && !cell.Contains<BoosterModule>() &&
           cell.CanReceiveBlockModule() && !cell.IsLocked(ActionType::Move, Direction::Center);
}

bool HasMovableContent(const Cell& cell) {
    if (cell.IsLocked(ActionType::Move, Direction::Center)) return false;
    if (cell.Contains<BoosterModule>()) return true;
    return cell.Contains<BlockModule>() && !cell.IsRestrictedBlock(ActionType::Move);
}

// Shared by the completions of one fall; the last landing reports.
struct FallRun {
    std::int32_t pending = 1;  // held at 1 while the fall is being laid out
    std::function<void()> done;
    void Land() {
        if (--pending == 0 && done) {
            auto d = std::move(done);
            done = nullptr;
            d();
        }
    }
};

bool WouldMatchOnCreate(Board& board, std::int32_t x, std::int32_t y, const BlockType& type) {
    auto same = [&](std::int32_t cx, std::int32_t cy) {
        Cell* c = board.CellAt(cx, cy);
        auto* b = c ? c->GetModule<BlockModule>() : nullptr;
        return b && b->blockType == type;
    };
    return (same(x - 1, y) && same(x - 2, y)) || (same(x, y - 1) && same(x, y - 2)) ||
           (same(x + 1, y) && same(x + 2, y)) || (same(x, y + 1) && same(x, y + 2)) ||
           (same(x - 1, y) && same(x + 1, y)) || (same(x, y - 1) && same(x, y + 1)) ||
           (same(x - 1, y) && same(x, y - 1) && same(x - 1, y - 1));
}

}  // namespace

void BehaviourBridge::CreateBoard(Board& board, std::function<void()> done) {
    View::IBoardView* view = board.BoardView();
    for (std::int32_t x = 0; x < board.Width(); ++x) {
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cell* cell = board.CellAt(x, y);
            if (!cell) continue;
            if (view && !cell->View) view->CreateCellView(*cell);
            if (!CanTakeFallingContent(*cell) || cell->IsLocked(ActionType::Spawn, Direction::Center)) continue;
            const auto& types = board.GetBlockFactory().BlockTypes();
            if (types.empty()) continue;
            // A fresh random order of the kinds; the first that makes no match is taken.
            std::vector<BlockType> order = types;
            for (std::size_t i = order.size(); i > 1; --i)
                std::swap(order[i - 1], order[static_cast<std::size_t>(board.Random().Next(static_cast<std::int32_t>(i)))]);
            BlockType chosen = order.front();
            for (const auto& t : order)
                if (!(t == BlockType::None()) && !WouldMatchOnCreate(board, x, y, t)) {
                    chosen = t;
                    break;
                }
            CreateBlock(board, *cell, chosen, false);
        }
    }
    if (view) view->Show(std::move(done));
    else if (done) done();
}

void BehaviourBridge::CreateBlock(Board& board, Cell& cell, const BlockType& type, bool falling) {
    (void)falling;
    if (cell.Contains<BlockModule>() || cell.Contains<BoosterModule>() || !cell.CanReceiveBlockModule()) return;
    auto block = std::make_shared<BlockModule>();
    block->Setup(type);
    if (View::IBoardView* view = board.BoardView())
        for (const auto& entry : view->GetBlockViewData().blockViewData.blockViewDatas)
            if (entry && entry->blockType == type) {
                block->restrictionType = entry->restrictionType;
                break;
            }
    BlockModule* raw = block.get();
    cell.AddBlock(std::move(block));
    if (cell.GetModule<BlockModule>() == raw) cell.EnsureModuleView(raw);
}

BlockType BehaviourBridge::BlockTypeByIdAndColor(Board& board, const std::string& id, BlockColor color) {
    for (const auto& t : board.GetBlockFactory().BlockTypes())
        if (t.id && t.id->find(id) != std::string::npos && t.color == color) return t;
    return BlockType::None();
}

void BehaviourBridge::Fall(Board& board, std::function<void()> done) {
    auto run = std::make_shared<FallRun>();
    run->done = std::move(done);
    auto land = [run] { run->Land(); };
    for (std::int32_t x = 0; x < board.Width(); ++x) {
        std::vector<Cell*> empties;  // free cells below the current one, lowest first
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cell* cell = board.CellAt(x, y);
            if (!cell || !cell->IsVisible) continue;  // holes let blocks pass
            if (CanTakeFallingContent(*cell)) {
                empties.push_back(cell);
                continue;
            }
            if (!HasMovableContent(*cell)) {
                empties.clear();  // nothing falls through a fixed piece
                continue;
            }
            if (empties.empty()) continue;
            Cell* target = empties.front();
            bool moved = false;
            if (auto* booster = cell->GetModule<BoosterModule>()) {
                if (cell->TryMoveBoosterTo(target)) {
                    ++run->pending;
                    booster->MoveTo(target->position, land, false);
                    moved = true;
                }
            } else if (auto* block = cell->GetModule<BlockModule>()) {
                if (cell->TryMoveBlockTo(target)) {
                    ++run->pending;
                    block->Fall(target->position, land);
                    moved = true;
                }
            }
            if (!moved) {
                empties.clear();
                continue;
            }
            empties.erase(empties.begin());
            empties.push_back(cell);
        }
        // What is still free at the top of the column is refilled.
        for (Cell* cell : empties) {
            if (cell->IsLocked(ActionType::Spawn, Direction::Center)) continue;
            CreateBlock(board, *cell, board.RandomBlockType(), true);
            if (auto* block = cell->GetModule<BlockModule>()) {
                ++run->pending;
                block->Fall(cell->position, land);
            }
        }
    }
    run->Land();
}

void BehaviourBridge::BeginResolutionPass(Board&) {}
void BehaviourBridge::EndResolutionPass(Board&) {}
void BehaviourBridge::Deselect(Board&) {}
bool BehaviourBridge::QueueHasPending(Board&) { return false; }
bool BehaviourBridge::ExecuteNextQueued(Board&, std::function<void()>) { return false; }
void BehaviourBridge::EnqueueSwapActivation(Board&, Cell&) {}
void BehaviourBridge::RegisterSwapActivation(Board&, Cell&) {}
void BehaviourBridge::FlushPendingSwapActivation(Board&) {}
void BehaviourBridge::ForgetPendingSwapActivation(Board&) {}
void BehaviourBridge::ScanAndEnqueueChainBoosters(Board&) {}
bool BehaviourBridge::HandleBoosterGridTap(Board&, Cell&) { return false; }
bool BehaviourBridge::HandleJumboGridTap(Board&, Cell&) { return false; }
void BehaviourBridge::ActivateJumboBlast(Board&, Cell&) {}

}  // namespace Quillmoor::Match3::BoardStates
