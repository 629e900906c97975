#include "match3/states/post_clear_state.h"

#include "match3/cells/cell.h"
#include "match3/states/behaviour_bridge.h"
#include "match3/views/i_board_view.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;
using Cells::Modules::BlockModule;

void PostClearState::OnEnter() {
    BoardState::OnEnter();
    _postClearCounter = 0;
    _finished = false;
    UpdateNeeded = false;
    _visit.DisconnectAll();

    for (auto& m : board().MatchInfos()) {
        if (m.matchType != MatchType::Horizontal && m.matchType != MatchType::Vertical &&
            m.matchType != MatchType::Square)
            continue;
        for (Cell* cell : m.MatchedCells) {
            if (!board().HasEmptyCell(cell->position) || cell->HitType == HitType::None) continue;
            const auto& removed = cell->ClearedBlock;
            if (!removed || !(removed->blockType.IdIs("simple") || removed->blockType.IdIs("box"))) continue;
            for (Cell* n : cell->Adjacents) {
                if (!n || !n->ClearedBlock || !n->ClearedBlock->blockType.IdIs("nalbaki")) continue;
                const BlockType simple =
                    BehaviourBridge::BlockTypeByIdAndColor(board(), "simple", removed->blockType.color);
                BehaviourBridge::CreateBlock(board(), *n, simple, false);
            }
        }
    }

    ForEachPlayable([&](Cell& cell) {
        if (cell.HitType == HitType::None) return;
        if (auto removed = cell.ClearedBlock) {
            if (removed->id && removed->id->find("box") != std::string::npos && !removed->_mergeIntoOther) {
                BehaviourBridge::CreateBlock(board(), cell, board().GetNestedBlockType(removed->blockType),
                                             false);
            } else if (removed->IsJumbo) {
                ++_postClearCounter;
                BehaviourBridge::ActivateJumboBlast(board(), cell);
                auto done = Platform::Guarded(_visit, [this] {
                    if (--_postClearCounter == 0) _finished = true;
                });
                if (_boardView)
                    _boardView->PlayEffect(cell.position, removed->IdOrEmpty() + "-jumbo", done);
                else
                    done();
                UpdateNeeded = true;
            }
            cell.ClearedBlock.reset();
        }
        if (auto* block = cell.GetModule<BlockModule>();
            block && block->id && std::string_view(*block->id) == "gnome" && !cell.GetTopRestriction()) {
            std::int32_t damage = 1;
            cell.ClearBlock(damage, HitType::Direct, nullptr);
        }
        // Most cells let go of their cleared block above.
        if (cell.ClearedBlock) cell.ClearedBlock.reset();
    });
    if (_postClearCounter == 0) _finished = true;
}

void PostClearState::OnUpdate(float) {
    if (!_finished) return;
    _finished = false;
    Finished();
}

void PostClearState::OnExit() {
    _visit.DisconnectAll();
    if (_boardView) _boardView->PlayCollectCounter();
}

}  // namespace Quillmoor::Match3::BoardStates
