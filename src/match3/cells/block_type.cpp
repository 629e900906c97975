#include "match3/cells/block_type.h"

#include "match3/cells/point.h"

#include <cctype>
#include <iterator>

namespace Quillmoor::Match3 {

bool BlockIDs::IsBoosterReplaceable(const std::string& id) { return id == Simple || id == Box; }

std::int32_t BlockType::ComputeHash(const BlockType& t) {
    std::uint32_t idHash = t.id ? static_cast<std::uint32_t>(Cells::StableStringHash(*t.id)) : 0u;
    std::uint32_t h = (idHash * 397u) ^ static_cast<std::uint32_t>(t.color);
    return static_cast<std::int32_t>(h);
}

std::int32_t BlockType::GetHashCode() const {
    if (hash_ != 0) return hash_;
    hash_ = ComputeHash(*this);
    return hash_;
}

const std::string& BlockType::IdOrEmpty() const {
    static const std::string empty;
    return id ? *id : empty;
}

std::string BlockType::ToString() const {
    if (color == BlockColor::None) return IdOrEmpty();
    // Built in one string: every new block names itself with this.
    static const std::string kLower[] = {"none", "red", "green", "cyan", "purple", "yellow", "orange"};
    const auto c = static_cast<std::size_t>(color);
    std::string lower;
    const std::string* name = &lower;
    if (c < std::size(kLower)) {
        name = &kLower[c];
    } else {
        lower = Match3::ToString(color);
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    std::string text;
    text.reserve(IdOrEmpty().size() + 1 + name->size());
    text += IdOrEmpty();
    text += '-';
    text += *name;
    return text;
}



}  // namespace Quillmoor::Match3
