#pragma once
// The view of the stand-alone Block model.

#include "match3/cells/block_type.h"

#include <cstdint>
#include <functional>

namespace Quillmoor::Match3::View {

class IBlockView {
public:
    virtual ~IBlockView() = default;
    virtual void SetType(const BlockType& type) = 0;
    virtual void MoveTo(float worldX, float worldY, std::function<void()> onFinished, bool bounce) = 0;
    virtual void Clear(std::function<void()> onFinished) = 0;
    virtual void SetCount(std::int32_t count) = 0;
    virtual void SetJumbo() = 0;
};

}  // namespace Quillmoor::Match3::View
