#pragma once
// Makes blocks of the level's kinds. The full creation rules (goal-favoured kinds, coupons)
// come with gravity and spawning; the board's random kind is already drawn here.

#include "match3/cells/block_type.h"
#include "match3/views/view_data.h"
#include "platform/random/seeded_random.h"

#include <vector>

namespace Quillmoor::Match3 {

class BlockFactory {
public:
    BlockFactory(std::vector<BlockType> blockTypes, const View::BoardViewData* viewData, Platform::SeededRandom& random)
        : _blockTypes(std::move(blockTypes)), _viewData(viewData), _random(random) {}

    // A uniformly drawn kind of the level; BlockType::None for a level without kinds.
    BlockType GetRandomBlockType(bool checkQuest) {
        (void)checkQuest;
        if (_blockTypes.empty()) return BlockType::None();
        return _blockTypes[static_cast<std::size_t>(_random.Next(static_cast<std::int32_t>(_blockTypes.size())))];
    }
    const std::vector<BlockType>& BlockTypes() const { return _blockTypes; }

private:
    std::vector<BlockType> _blockTypes;
    [[maybe_unused]] const View::BoardViewData* _viewData;
    Platform::SeededRandom& _random;
};

}  // namespace Quillmoor::Match3
