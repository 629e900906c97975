#include "match3/states/fall_state.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "match3/behaviours/fall_behaviour.h"
#include "match3/board/match_predictor.h"
#include "match3/cells/cell.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/states/swap_state.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Modules::BlockModule;

// ---- fall ----

void FallState::OnEnter() {
    BoardState::OnEnter();
    SwapState::DiscardActiveSuggest();
    BehaviourBridge::Deselect(board());
    board().RepairBoardTileIntegrity();
    board().RefreshBoardFlow();
    _fallBehaviour->Fall();
    Entered().Raise();
}

void FallState::OnUpdate(float) {
    if (_fallBehaviour->IsFinished()) Finished();
}

void FallState::OnExit() {
    board().RepairBoardTileIntegrity();
    FallComplete().Raise();
}

void FallResolveState::OnEnter() {
    BoardState::OnEnter();
    Finished();
}

// ---- reshuffle ----

namespace {
// `id.find("flower") != npos`, without a call for the short ids most blocks have.
bool HoldsFlower(const std::string& id) {
    constexpr std::string_view flower = "flower";
    for (std::size_t at = 0; at + flower.size() <= id.size(); ++at)
        if (id[at] == 'f' && std::string_view(id).substr(at, flower.size()) == flower) return true;
    return false;
}
}  // namespace

void ReshuffleState::OnEnter() {
    FlagState::OnEnter();
    reShuffleCells.clear();
    _eventDispatched = false;
    _finished = false;
    _reshuffled = false;
    _visit.DisconnectAll();
    CheckPossibleMatch();
    _reshuffled = false;
}

void ReshuffleState::CheckPossibleMatch() {
    // Attempts are bounded: a board that no arrangement gives a move is recoloured into one.
    for (std::int32_t attempt = 0;; ++attempt) {
        if (HasPossibleMatch()) {
            if (_reshuffled)
                MoveBlockPositions();
            else
                _finished = true;
            return;
        }
        if (attempt >= MaxShuffleAttempts) {
            if (!ForceAMove() || !HasPossibleMatch()) {
                // Nothing can make a move here (too few movable blocks): leave the board as it is.
                if (_reshuffled)
                    MoveBlockPositions();
                else
                    _finished = true;
                return;
            }
            MoveBlockPositions();
            return;
        }
        if (!HasEnoughColors()) ChangeColors();
        ReShuffle();
    }
}

bool ReshuffleState::HasPossibleMatch() {
    MatchPredictor::BoardScan scan(*_matchPredictor);
    // The walk meets each cell once: a list that starts empty cannot hold the cell yet.
    const bool fresh = reShuffleCells.empty();
    for (std::int32_t x = 0; x < Width(); ++x)
        for (std::int32_t y = 0; y < Height(); ++y) {
            Cell* cell = Playable(x, y);
            if (!cell) continue;
            auto* block = cell->GetModule<BlockModule>();
            if (!block || cell->IsLocked(ActionType::Move, Direction::Center)) continue;
            if ((block->id && HoldsFlower(*block->id)) ||
                block->blockType.color == BlockColor::None)
                continue;
            if (fresh || std::find(reShuffleCells.begin(), reShuffleCells.end(), cell) == reShuffleCells.end())
                reShuffleCells.push_back(cell);
            for (Cell* n : cell->Adjacents)
                if (n && _matchPredictor->WillMatchBySwap(*cell, *n)) return true;
        }
    return false;
}

bool ReshuffleState::HasEnoughColors() const {
    for (std::size_t i = 0; i < reShuffleCells.size(); ++i) {
        const BlockType& t = reShuffleCells[i]->BlockTypeRef();
        bool seen = false;
        for (std::size_t k = 0; k < i && !seen; ++k) seen = reShuffleCells[k]->BlockTypeRef() == t;
        if (seen) continue;
        std::int32_t count = 1;
        for (std::size_t j = i + 1; j < reShuffleCells.size(); ++j)
            if (reShuffleCells[j]->BlockTypeRef() == t && ++count >= 3) return true;
    }
    return false;
}

void ReshuffleState::ChangeColors() {
    if (reShuffleCells.size() < 3) return;  // three cells are needed to share a type
    const BlockType type = reShuffleCells[0]->GetBlockType();
    for (std::size_t i = 1; i <= 2; ++i)
        if (auto* block = reShuffleCells[i]->GetModule<BlockModule>()) {
            if (block->BlockView()) block->BlockView()->SetBlockType(type);
            block->Setup(type);
        }
}

void ReshuffleState::ReShuffle() {
    _reshuffled = true;
    if (!_eventDispatched) {
        _eventDispatched = true;
        board().InvokeReshuffle();
    }
    std::vector<Cell*> work = reShuffleCells;
    std::int32_t m = static_cast<std::int32_t>(work.size()) - 1;
    while (m != -1 && !work.empty()) {
        Cell* first = work.front();
        work.erase(work.begin());
        if (m < 1) break;  // an odd last cell keeps its block
        const std::int32_t j = _random->Next(0, m);
        Cell* second = work[static_cast<std::size_t>(j)];
        work.erase(work.begin() + j);
        first->ExchangeBlocks(*second);
        m -= 2;
    }
}

bool ReshuffleState::ForceAMove() {
    // Recolour through the block factory: put one colour on three cells that a single swap lines
    // up. Needs a row or column of three playable cells plus a movable neighbour.
    if (reShuffleCells.size() < 3) return false;
    auto movable = [&](Cell* c) {
        return c && std::find(reShuffleCells.begin(), reShuffleCells.end(), c) != reShuffleCells.end();
    };
    const BlockType type = reShuffleCells.front()->GetBlockType();
    for (Cell* a : reShuffleCells)
        for (Cell* n : a->Adjacents) {
            if (!movable(n)) continue;
            // After swapping a and n, n's old cell (a's position) must line up with two more cells.
            const std::int32_t dx = a->position.x - n->position.x, dy = a->position.y - n->position.y;
            Cell* line[2] = {CellAt(a->position.x + dx, a->position.y + dy),
                             CellAt(a->position.x + 2 * dx, a->position.y + 2 * dy)};
            if (!movable(line[0]) || !movable(line[1])) continue;
            for (Cell* c : {n, line[0], line[1]})
                if (auto* block = c->GetModule<BlockModule>()) {
                    if (block->BlockView()) block->BlockView()->SetBlockType(type);
                    block->Setup(type);
                }
            if (auto* block = a->GetModule<BlockModule>(); block && block->blockType == type) {
                // a must differ, or the line already stands; give it any other level type.
                for (const auto& t : board().GetBlockFactory().GetLevelBlockTypes())
                    if (!(t == type) && !(t == BlockType::None())) {
                        if (block->BlockView()) block->BlockView()->SetBlockType(t);
                        block->Setup(t);
                        break;
                    }
            }
            return true;
        }
    return false;
}

void ReshuffleState::MoveBlockPositions() {
    _blockMovedCount = 1;  // held while the animations start
    auto done = Platform::Guarded(_visit, [this] {
        if (_blockMovedCount-- == 1) _finished = true;
    });
    ForEachPlayable([&](Cell& c) {
        auto* block = c.GetModule<BlockModule>();
        if (!block || c.IsLocked(ActionType::Move, Direction::Center) ||
            block->blockType.color == BlockColor::None)
            return;
        ++_blockMovedCount;
        block->Reshuffle(c.position, done);
    });
    done();
}

}  // namespace Quillmoor::Match3::BoardStates
