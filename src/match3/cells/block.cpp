#include "match3/cells/block.h"

namespace Quillmoor::Match3 {

Block::Block(std::shared_ptr<View::IBlockView> view) : _blockView(std::move(view)) {
    Count = 1;
    if (_blockView) _blockView->SetCount(1);
}

void Block::SetBlockType(const Match3::BlockType& type) {
    _blockType = type;
    if (_blockView) _blockView->SetType(type);
}

void Block::SetCount(std::int32_t count) {
    Count = count;
    if (_blockView) _blockView->SetCount(count);
}

void Block::SetPath(const std::vector<std::pair<std::int32_t, std::int32_t>>& path) {
    _path.clear();
    _path.insert(_path.end(), path.begin(), path.end());
}

void Block::Clear(std::function<void()> onFinished, float) {
    if (_blockView) _blockView->Clear(std::move(onFinished));
}

void Block::SetJumbo(std::int32_t jumboCount) {
    Jumbo = true;
    SetCount(jumboCount);
    if (_blockView) _blockView->SetJumbo();
}

std::string Block::ToString() const {
    return "[" + std::to_string(Pos.x) + ", " + std::to_string(Pos.y) + "]" + _blockType.ToString();
}

}  // namespace Quillmoor::Match3
