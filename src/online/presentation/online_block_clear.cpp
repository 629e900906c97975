#include "online/presentation/online_block_clear.h"

#include <memory>

namespace Quillmoor::Online {

using Match3::Cells::Modules::BaseModule;
using Match3::Cells::Modules::BlockModule;

void OnlineBlockClear::RemoveBlockImmediate(Cell& cell) {
    if (auto block = cell.RemoveBlock()) block->Dispose();
}

void OnlineBlockClear::ClearBlockAnimated(Cell& cell, std::function<void()> onDone) {
    auto* block = cell.GetModule<BlockModule>();
    if (!block) {
        if (onDone) onDone();
        return;
    }
    auto keep = std::static_pointer_cast<BlockModule>(block->shared_from_this());
    block->IgnoreQuestBySquareMatch = true;
    std::int32_t damage = 1;
    // The block's host link says whether it is still in this cell when the animation ends; the
    // cell itself is only touched then.
    Cell* host = &cell;
    block->Clear(cell, damage, Match3::HitType::Direct,
                 [keep, host, onDone = std::move(onDone)](BaseModule*) {
                     if (keep->HostCell == host && host->GetModule<BlockModule>() == keep.get())
                         host->RemoveBlock();
                     if (onDone) onDone();
                 });
}

}  // namespace Quillmoor::Online
