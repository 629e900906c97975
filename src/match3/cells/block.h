#pragma once
// A stand-alone block model driven through its own view (the board itself uses BlockModule).

#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/views/i_block_view.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor::Match3 {

class Block {
public:
    explicit Block(std::shared_ptr<View::IBlockView> view);

    Cells::Point Pos;
    std::int32_t Count = 1;
    bool Jumbo = false;

    const Match3::BlockType& GetBlockType() const { return _blockType; }
    void SetBlockType(const Match3::BlockType& type);
    std::int32_t PathLenght() const { return static_cast<std::int32_t>(_path.size()); }
    void SetCount(std::int32_t count);
    void SetPath(const std::vector<std::pair<std::int32_t, std::int32_t>>& path);
    void SetPosition(std::int32_t x, std::int32_t y) { Pos = Cells::Point(x, y); }
    void MoveTo(std::pair<std::int32_t, std::int32_t>, std::function<void()>, bool) {}
    void Clear(std::function<void()> onFinished, float delay = 0.0f);
    void SetJumbo(std::int32_t jumboCount);
    std::string ToString() const;

private:
    std::shared_ptr<View::IBlockView> _blockView;
    Match3::BlockType _blockType;
    std::vector<std::pair<std::int32_t, std::int32_t>> _path;
};

}  // namespace Quillmoor::Match3
