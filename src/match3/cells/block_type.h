#pragma once
// A block's kind: a kind id and a colour, with the rule of which kinds match each other.

#include "match3/cells/enums.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Match3 {

// Kind ids the engine itself knows.
namespace BlockIDs {
inline constexpr const char* None = "None";
inline constexpr const char* Simple = "simple";
inline constexpr const char* Plant = "plant";
inline constexpr const char* Box = "box";
inline constexpr const char* Wood = "wood";
inline constexpr const char* Gnome = "gnome";
inline constexpr const char* Nalbaki = "nalbaki";
inline constexpr const char* Meter = "meter";
inline constexpr const char* flower = "flower";
// A booster may take the place of these kinds (case matters).
bool IsBoosterReplaceable(const std::string& id);
}  // namespace BlockIDs

namespace FlowerIDs {
inline constexpr const char* Flower1 = "flower1";
inline constexpr const char* Flower2 = "flower2";
inline constexpr const char* Flower3 = "flower3";
inline constexpr const char* QuestFlower = "flower";
}  // namespace FlowerIDs

struct BlockType {
    std::optional<std::string> id;  // absent when a record left it out
    BlockColor color = BlockColor::None;

    BlockType() = default;
    BlockType(std::string kind, BlockColor c) : id(std::move(kind)), color(c) {}

    // Inline: asked of nearly every cell a scan reads, the static's guard is read in place.
    static const BlockType& None() {
        static const BlockType none(BlockIDs::None, BlockColor::None);
        return none;
    }

    // The same as `*this = other`, without copying the id when it is already the same (most
    // kinds on a board share their id and differ in colour).
    void AssignFrom(const BlockType& other) {
        if (this == &other) return;
        if (id && other.id && SameId(other)) {
            color = other.color;
            hash_ = other.hash_;
            return;
        }
        *this = other;
    }

    friend bool operator==(const BlockType& a, const BlockType& b) { return a.color == b.color && a.SameId(b); }
    friend bool operator!=(const BlockType& a, const BlockType& b) { return !(a == b); }

    // (hash(id) * 397) ^ colour, computed once and cached.
    std::int32_t GetHashCode() const;
    // The same rule without touching the cache.
    static std::int32_t ComputeHash(const BlockType& t);

    // "simple-red"; the id alone for colour None; "" for an absent id without colour.
    std::string ToString() const;

    // The colour inline: the scans ask this of every neighbour, and most differ in colour.
    bool CanMatchWith(const BlockType& other) const { return color == other.color && KindsMatch(other); }

    // The first letter before the rest: most kinds asked about differ there.
    bool IdIs(std::string_view kind) const {
        return id && id->size() == kind.size() && (kind.empty() || ((*id)[0] == kind[0] && std::string_view(*id) == kind));
    }
    const std::string& IdOrEmpty() const;

    // `id == other.id`, compared in place: the ids are a few letters, shorter than a call.
    bool SameId(const BlockType& other) const {
        if (!id || !other.id) return !id && !other.id;
        const std::size_t n = id->size();
        if (n != other.id->size()) return false;
        const char* a = id->data();
        const char* b = other.id->data();
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    // Flowers match nothing, a kind matches itself, a meter matches any kind.
    bool KindsMatch(const BlockType& other) const {
        if (SameId(other)) return !IdIs(BlockIDs::flower);
        if (IdIs(BlockIDs::flower) || other.IdIs(BlockIDs::flower)) return false;
        return IdIs(BlockIDs::Meter) || other.IdIs(BlockIDs::Meter);
    }

    mutable std::int32_t hash_ = 0;
};

// Equality and hash for maps keyed by block type, leaving the cached hash alone.
struct BlockTypeIdColorComparer {
    bool operator()(const BlockType& a, const BlockType& b) const { return a == b; }
    std::size_t operator()(const BlockType& t) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(BlockType::ComputeHash(t)));
    }
};

}  // namespace Quillmoor::Match3

template <>
struct std::hash<Quillmoor::Match3::BlockType> {
    std::size_t operator()(const Quillmoor::Match3::BlockType& t) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(t.GetHashCode()));
    }
};
