#include "match3/cells/point.h"

namespace Quillmoor::Match3::Cells {

std::int32_t StableStringHash(std::string_view text) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

std::int32_t Point::GetHashCode() const {
    if (hash_ != 0) return hash_;
    hash_ = StableStringHash(std::to_string(x) + std::to_string(y));
    return hash_;
}

std::string Point::ToString() const { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

}  // namespace Quillmoor::Match3::Cells
