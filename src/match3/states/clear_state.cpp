#include "match3/states/clear_state.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/views/i_board_view.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Modules::BlockModule;
using Cells::Modules::ParquetModule;

namespace {
bool CanTakeMerge(const Cell* c) {
    return c && c->Contains<BlockModule>() && !c->IsLocked(ActionType::HitBlock, Direction::Center);
}
bool IsMatchRecord(MatchType t) {
    return t == MatchType::Horizontal || t == MatchType::Vertical || t == MatchType::Square;
}
}  // namespace

Cell* MergeCells::GetFreeCellToMerge(Cell* origin, const std::vector<Cell*>& cells) {
    if (CanTakeMerge(origin)) return origin;
    for (Cell* c : cells)
        if (CanTakeMerge(c)) return c;
    return origin;
}

void MergeCells::MergeInto(Cell& target, Cell& cell) {
    auto* block = cell.GetModule<BlockModule>();
    if (!block) return;
    ++_mergeCounter;
    block->MergeIntoOthers();
    auto merged = Platform::Guarded(_visit, [this] {
        if (--_mergeCounter == 0) _finished = true;
    });
    block->MoveTo(target.position, merged, false);
}

void MergeCells::OnEnter() {
    FlagState::OnEnter();
    _mergeCounter = 0;
    _visit.DisconnectAll();
    // Held at one while the merges are being started, so an instant view cannot finish early.
    ++_mergeCounter;
    auto& infos = board().GetBoosterInfo();
    for (auto& info : infos) {
        info.OriginCell = GetFreeCellToMerge(info.OriginCell, info.cells);
        for (Cell* c : info.cells) {
            if (c == info.OriginCell || !info.OriginCell) continue;
            if (c->IsLocked(ActionType::HitBlock, Direction::Center)) continue;
            auto* block = c->GetModule<BlockModule>();
            if (!block || block->IsJumbo) continue;
            MergeInto(*info.OriginCell, *c);
        }
    }
    for (auto& m : board().MatchInfos()) {
        if (m.MatchedCells.size() != 3) continue;
        m.OriginCell = GetFreeCellToMerge(m.OriginCell, m.MatchedCells);
        Cell* origin = m.OriginCell;
        auto* ob = origin ? origin->GetModule<BlockModule>() : nullptr;
        if (!ob || ob->IdOrEmpty().find("box") == std::string::npos) continue;
        const bool isBoosterOrigin = std::any_of(
            infos.begin(), infos.end(), [&](const BoosterInfo& i) { return i.OriginCell == origin; });
        if (isBoosterOrigin) continue;
        for (Cell* c : m.MatchedCells)
            if (c != origin && !c->IsLocked(ActionType::HitBlock, Direction::Center)) MergeInto(*origin, *c);
    }
    if (--_mergeCounter == 0) _finished = true;
}

void ClearState::OnEnter() {
    BoardState::OnEnter();
    _cellClearCount = 0;
    EndVisit();
    _visitToken = std::make_shared<Visit>(Visit{this});
    // Every cleared cell holds a counted pointer to this one callback.
    const auto cleared = std::make_shared<const Cells::CellCallback>([visit = _visitToken](Cell*) {
        if (visit->state) --visit->state->_cellClearCount;
    });
    // Parquet spreads over every record that touches it.
    bool newParquet = false;
    for (auto& m : board().MatchInfos()) {
        if (m.matchType == MatchType::Booster || m.matchType == MatchType::ExittingPlant ||
            m.matchType == MatchType::Nalbaki)
            continue;
        const bool touches = std::any_of(m.MatchedCells.begin(), m.MatchedCells.end(),
                                         [](Cell* c) { return c->Contains<ParquetModule>(); });
        if (!touches) continue;
        for (Cell* c : m.MatchedCells) {
            if (!c->Contains<ParquetModule>()) newParquet = true;
            c->MarkForParquet();
        }
    }
    if (newParquet) View::BoardViewServices::PlayAudio("parquet");
    // Saucers break when a neighbour is matched.
    const auto& infos = board().MatchInfos();
    auto inMatchRecord = [&](Cell* c) {
        for (const auto& m : infos)
            if (IsMatchRecord(m.matchType) &&
                std::find(m.MatchedCells.begin(), m.MatchedCells.end(), c) != m.MatchedCells.end())
                return true;
        return false;
    };
    ForEachPlayable([&](Cell& cell) {
        // The kind first: nearly no cell holds a saucer.
        auto* block = cell.GetModule<BlockModule>();
        if (!block || !block->blockType.IdIs("nalbaki")) return;
        if (cell.IsLocked(ActionType::HitBlock, Direction::Center)) return;
        for (Cell* n : cell.Adjacents) {
            if (!n || !inMatchRecord(n)) continue;
            ++_cellClearCount;
            std::int32_t damage = 1;
            cell.ClearBlock(damage, HitType::Direct, [cleared](Cells::Modules::BaseModule*) { (*cleared)(nullptr); });
        }
    });
    ForEachPlayable([&](Cell& cell) {
        if (cell.HitType == HitType::None) return;
        ++_cellClearCount;
        cell.ClearShared(cleared);
    });
}

void ClearState::OnUpdate(float) {
    if (_cellClearCount == 0) Finished();
}

void ClearState::OnExit() {
    EndVisit();
    if (_boardView) _boardView->PlayCollectCounter();
}

}  // namespace Quillmoor::Match3::BoardStates
