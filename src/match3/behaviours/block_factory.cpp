#include "match3/behaviours/block_factory.h"

#include "core/logging/log.h"
#include "match3/behaviours/create_behaviour.h"
#include "match3/cells/cell.h"
#include "match3/modules/module_pool.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"

namespace Quillmoor::Match3 {

using Cells::Modules::BlockModule;

BlockFactory::BlockFactory(std::vector<BlockType> levelBlockTypes, const View::BoardViewData* viewData,
                           Platform::SeededRandom& random)
    : _levelBlockTypes(std::move(levelBlockTypes)), boardViewData(viewData), _rand(random) {
    if (boardViewData) _allBlockTypes = boardViewData->blockViewData.GetBlockTypes();
    _levelIds.reserve(_levelBlockTypes.size());
    for (const BlockType& type : _levelBlockTypes) _levelIds.push_back(type.ToString());
}

ActionType BlockFactory::RestrictionOf(const BlockType& type) const {
    if (!boardViewData) return NoAction;
    const auto& entries = boardViewData->blockViewData.blockViewDatas;
    // Asked for every new block: the entry found last for the colour is taken again while the
    // list is the one it was found in (the first entry of the kind stays the first).
    const auto colour = static_cast<std::size_t>(type.color);
    std::size_t* hint = colour < _restrictionHint.size() ? &_restrictionHint[colour] : nullptr;
    const bool sameList = entries.data() == _restrictionList && entries.size() == _restrictionListSize;
    if (hint && sameList && *hint < entries.size() && entries[*hint] && entries[*hint]->blockType == type)
        return entries[*hint]->restrictionType;
    if (!sameList) {
        _restrictionHint.fill(entries.size());
        _restrictionList = entries.data();
        _restrictionListSize = entries.size();
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] && entries[i]->blockType == type) {
            if (hint) *hint = i;
            return entries[i]->restrictionType;
        }
    // Level data must give every kind an entry; a missing one makes a block that refuses nothing
    // rather than stopping the fall.
    Logger::Log::Error("BlockFactory", "No view data for block type " + type.ToString());
    return NoAction;
}

const std::string& BlockFactory::IdOf(const BlockType& type) {
    // A level has a handful of kinds, their names made once; most differ in colour, so the last
    // kind named in the colour is asked first.
    const auto colour = static_cast<std::size_t>(type.color);
    std::size_t* hint = colour < _idHint.size() ? &_idHint[colour] : nullptr;
    if (hint && *hint < _ids.size() && _ids[*hint].first == type) return _ids[*hint].second;
    for (std::size_t i = 0; i < _ids.size(); ++i)
        if (_ids[i].first == type) {
            if (hint) *hint = i;
            return _ids[i].second;
        }
    _ids.emplace_back(type, type.ToString());
    if (hint) *hint = _ids.size() - 1;
    return _ids.back().second;
}

BlockModule* BlockFactory::CreateBlock(Cells::Cell& cell, const BlockType& type, bool falling) {
    if (cell.HasTileOccupant()) return nullptr;
    return MakeBlock(cell, type, IdOf(type), falling);
}

BlockModule* BlockFactory::MakeBlock(Cells::Cell& cell, const BlockType& type, const std::string& typeId,
                                     bool falling) {
    auto block = std::allocate_shared<BlockModule>(Cells::Modules::PoolAllocator<BlockModule>());
    block->Setup(type, typeId);
    block->restrictionType = RestrictionOf(type);
    BlockModule* raw = block.get();
    cell.AddBlock(block);
    if (cell.GetModule<BlockModule>() != raw) return nullptr;
    // The cell is the block's host now: without a cell view, asking makes no view.
    if (cell.View) cell.EnsureModuleView(raw);
    if (PuzzleController::IsCouponEvent && falling) SetCoupon(*raw);
    return raw;
}

BlockModule* BlockFactory::CreateFallingBlock(Cells::Cell& cell) {
    // CreateBlock(cell, GetRandomBlockType(true), true) with the same draws, without copying
    // the drawn level kind or looking up its name.
    std::int32_t index = -1;
    const BlockType& type = DrawKind(true, index);
    if (cell.HasTileOccupant()) return nullptr;
    return MakeBlock(cell, type, index < 0 ? IdOf(type) : _levelIds[static_cast<std::size_t>(index)], true);
}

BlockType BlockFactory::GetRandomBlockType(bool checkQuest) {
    std::int32_t index = -1;
    return DrawKind(checkQuest, index);
}

const BlockType& BlockFactory::DrawKind(bool checkQuest, std::int32_t& index) {
    if (checkQuest)
        if (const BlockType* required = QuestGiver::RequiredBlockTypeIfAny()) return *required;
    if (_levelBlockTypes.empty()) return BlockType::None();
    const auto count = static_cast<std::int32_t>(_levelBlockTypes.size());
    index = _rand.Next(0, count);
    return _levelBlockTypes[static_cast<std::size_t>(index)];
}

bool BlockFactory::CouponDrawWins(std::int32_t draw) { return draw <= CreateBehaviour::Setting::FallCouponChancePercent; }

void BlockFactory::SetCoupon(BlockModule& block) {
    if (block.IdOrEmpty().find(BlockIDs::Simple) == std::string::npos) return;
    if (CouponDrawWins(_rand.Next(0, 100))) block.SetCoupon(true);
}

BlockType BlockFactory::GetBlockTypeByIdAndColor(const std::string& id, BlockColor color) const {
    for (auto& t : _allBlockTypes)
        if (t.IdOrEmpty().find(id) != std::string::npos && t.color == color) return t;
    return BlockType::None();
}

BlockType BlockFactory::GetBlockTypeById(const std::string& id) const {
    for (auto& t : _allBlockTypes)
        if (t.IdOrEmpty().find(id) != std::string::npos) return t;
    return BlockType::None();
}

}  // namespace Quillmoor::Match3
