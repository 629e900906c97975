#include "match3/states/behaviour_bridge.h"

#include "match3/behaviours/block_factory.h"
#include "match3/board/board.h"
#include "match3/boosters/booster.h"
#include "match3/boosters/booster_activation_service.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"

namespace Quillmoor::Match3::BoardStates {

using Cells::Cell;

void BehaviourBridge::CreateBlock(Board& board, Cell& cell, const BlockType& type, bool falling) {
    board.GetBlockFactory().CreateBlock(cell, type, falling);
}

BlockType BehaviourBridge::BlockTypeByIdAndColor(Board& board, const std::string& id, BlockColor color) {
    return board.GetBlockFactory().GetBlockTypeByIdAndColor(id, color);
}

void BehaviourBridge::BeginResolutionPass(Board& board) {
    board.BoosterActivation().BeginResolutionPass();
}
void BehaviourBridge::EndResolutionPass(Board& board) {
    board.BoosterActivation().EndResolutionPass();
}
void BehaviourBridge::Deselect(Board& board) {
    board.BoosterActivation().DeselectBooster();
}
bool BehaviourBridge::QueueHasPending(Board& board) {
    return board.BoosterActivation().Queue().HasPending();
}

bool BehaviourBridge::ExecuteNextQueued(Board& board, std::function<void()> done) {
    auto request = board.BoosterActivation().DequeueNextValid();
    if (!request) return false;
    board.BoosterActivation().ExecuteQueuedActivation(std::move(request), [done = std::move(done)](Cell*) {
        if (done) done();
    });
    return true;
}

void BehaviourBridge::EnqueueSwapActivation(Board& board, Cell& cell) {
    board.BoosterActivation().EnqueueSwapActivation(&cell);
}
void BehaviourBridge::RegisterSwapActivation(Board& board, Cell& cell) {
    board.BoosterActivation().RegisterSwapActivation(&cell);
}
void BehaviourBridge::FlushPendingSwapActivation(Board& board) {
    board.BoosterActivation().FlushPendingSwapActivation();
}
void BehaviourBridge::ForgetPendingSwapActivation(Board& board) {
    board.BoosterActivation().ClearPendingSwapActivation();
}
void BehaviourBridge::ScanAndEnqueueChainBoosters(Board& board) {
    board.BoosterActivation().ScanAndEnqueueChainBoosters();
}
bool BehaviourBridge::HandleBoosterGridTap(Board& board, Cell& cell) {
    return board.BoosterActivation().HandleBoosterGridTap(&cell);
}
bool BehaviourBridge::HandleJumboGridTap(Board& board, Cell& cell) {
    return board.BoosterActivation().HandleJumboGridTap(&cell);
}

void BehaviourBridge::ActivateJumboBlast(Board& board, Cell& cell) {
    JumboBooster blast(&board, cell.position, 1);
    blast.Activate();
}

void BehaviourBridge::FireCannon(Board&, Cell&, Cells::Modules::CannonModule& cannon, std::function<void()> done) {
    cannon.Fire(std::move(done));
}
bool BehaviourBridge::SofaShouldClear(Board&, BoardModules::SofaModule& sofa) {
    return sofa.ShouldClear();
}
// A wall never damaged carries no restriction yet and so still stands.
bool BehaviourBridge::IronWallBroken(Cell&, Cells::Modules::IronWallModule& wall) {
    return wall.Restriction && wall.Restriction->health <= 0;
}

}  // namespace Quillmoor::Match3::BoardStates
