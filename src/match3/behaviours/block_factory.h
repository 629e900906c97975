#pragma once
// Makes blocks: of random level kinds (goal-favoured when asked), of requested kinds, and the
// coupons of falling blocks during the challenge event.

#include "match3/cells/block_type.h"
#include "match3/views/view_data.h"
#include "platform/random/seeded_random.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor::Match3::Cells {
class Cell;
namespace Modules {
class BlockModule;
}
}  // namespace Quillmoor::Match3::Cells

namespace Quillmoor::Match3 {

class BlockFactory {
public:
    // `viewData` may be null (a board without presentation): blocks then refuse nothing.
    BlockFactory(std::vector<BlockType> levelBlockTypes, const View::BoardViewData* viewData,
                 Platform::SeededRandom& random);

    // Nothing when the cell is occupied; the new block otherwise.
    Cells::Modules::BlockModule* CreateBlock(Cells::Cell& cell, const BlockType& type, bool falling);
    Cells::Modules::BlockModule* CreateFallingBlock(Cells::Cell& cell);
    // With the quest check, a goal kind the board holds too few of comes first.
    BlockType GetRandomBlockType(bool checkQuest);
    void SetCoupon(Cells::Modules::BlockModule& block);
    // A coupon draw in 0..99 wins up to and including the chance (8 in 100).
    static bool CouponDrawWins(std::int32_t draw);

    BlockType GetBlockTypeByIdAndColor(const std::string& id, BlockColor color) const;
    BlockType GetBlockTypeById(const std::string& id) const;
    BlockType GetFlowerBlockWithHealth(const std::string& id) const { return GetBlockTypeById(id); }
    const std::vector<BlockType>& GetLevelBlockTypes() const { return _levelBlockTypes; }
    const std::vector<BlockType>& BlockTypes() const { return _levelBlockTypes; }

private:
    ActionType RestrictionOf(const BlockType& type) const;
    // The id a block of the kind takes (BlockType::ToString), kept per kind.
    const std::string& IdOf(const BlockType& type);
    // The kind a new block takes: the goal's kind when one is wanted, else a level kind drawn at
    // random (`index` tells which; -1 otherwise), None without level kinds.
    const BlockType& DrawKind(bool checkQuest, std::int32_t& index);
    // CreateBlock for a free cell, the kind's name at hand.
    Cells::Modules::BlockModule* MakeBlock(Cells::Cell& cell, const BlockType& type, const std::string& typeId,
                                           bool falling);

    std::vector<BlockType> _levelBlockTypes;
    std::vector<std::string> _levelIds;  // each level kind's name (ToString), made once
    std::vector<BlockType> _allBlockTypes;
    const View::BoardViewData* boardViewData;
    Platform::SeededRandom& _rand;
    std::vector<std::pair<BlockType, std::string>> _ids;
    std::array<std::size_t, 8> _idHint{};  // per colour: where in _ids its last kind is
    // Per colour: where in the view data's list the last kind asked was found (checked before use).
    mutable std::array<std::size_t, 8> _restrictionHint{};
    mutable const void* _restrictionList = nullptr;
    mutable std::size_t _restrictionListSize = 0;
};

}  // namespace Quillmoor::Match3
