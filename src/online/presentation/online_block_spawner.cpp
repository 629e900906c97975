/*
 * Fills a cell in a fixed order: keep or remove the old block, ask whether the cell takes one, set
 * the new block up, add it, then give it a view. Callers with a server id go through the registry
 * first.
 */
#include "online/presentation/online_block_spawner.h"

#include <memory>

#include "online/presentation/online_block_clear.h"
#include "online/presentation/online_block_type_registry.h"

namespace Quillmoor::Online {

OnlineBlockSpawner::BlockModule* OnlineBlockSpawner::CreateBlockFromTypeId(
    Cell& cell, std::int32_t typeId, const Match3::View::BoardViewData& viewData) {
    return CreateBlock(cell, OnlineBlockTypeRegistry::ResolveType(typeId), viewData);
}

OnlineBlockSpawner::BlockModule* OnlineBlockSpawner::CreateBlock(
    Cell& cell, const Match3::BlockType& type, const Match3::View::BoardViewData& viewData) {
    if (auto* existing = cell.GetModule<BlockModule>()) {
        // The same type compared whole, not by registry id: two types the registry does not
        // know share id 0 and must still replace each other.
        if (existing->view && existing->blockType == type) return existing;
        OnlineBlockClear::RemoveBlockImmediate(cell);
    }
    // The old block is already gone here, so a refusal leaves the cell without it.
    if (!cell.CanReceiveBlockModule()) return nullptr;
    auto block = std::make_shared<BlockModule>();
    block->Setup(type);
    // The first entry of the type decides; with none, the restriction type stays as Setup left it.
    for (const auto& entry : viewData.blockViewData.blockViewDatas) {
        if (entry && entry->blockType == type) {
            block->restrictionType = entry->restrictionType;
            break;
        }
    }
    BlockModule* raw = block.get();
    cell.AddBlock(std::move(block));
    // Only the address is compared, since the block may no longer exist if the cell did not keep
    // it.
    if (cell.GetModule<BlockModule>() != raw) return nullptr;
    if (cell.View) cell.View->AddModuleView(cell.position, raw);
    return raw;
}

}  // namespace Quillmoor::Online
