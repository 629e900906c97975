#include "match3/views/view_data.h"

namespace Quillmoor::Match3::View {

std::vector<BlockType> GetBlockTypes(const std::vector<std::shared_ptr<BlockViewData>>& entries) {
    std::vector<BlockType> out;
    for (auto& e : entries) {
        if (!e || e->blockType.IdIs(BlockIDs::None)) continue;
        out.push_back(e->blockType);
    }
    return out;
}

}  // namespace Quillmoor::Match3::View
