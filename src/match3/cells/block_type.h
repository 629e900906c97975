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

// A kind id packed in one word (see BlockType::Key).
namespace BlockIdKey {
inline constexpr std::uint64_t kKnown = 1ull << 63, kAbsent = 1ull << 62, kLong = 1ull << 61;
constexpr std::uint64_t Pack(std::string_view s) {
    const std::size_t n = s.size();
    std::uint64_t key = kKnown | (static_cast<std::uint64_t>(n < 15 ? n : 15) << 56);
    if (n > 7) key |= kLong;
    for (std::size_t i = 0; i < n && i < 7; ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return key;
}
}  // namespace BlockIdKey

struct BlockType {
    std::optional<std::string> id;  // absent when a record left it out
    BlockColor color = BlockColor::None;

    BlockType() = default;
    BlockType(std::string kind, BlockColor c) : id(std::move(kind)), color(c) { key_ = PackId(); }
    BlockType(const BlockType&) = default;
    BlockType& operator=(const BlockType&) = default;
    // A moved-from id is no longer the one packed.
    BlockType(BlockType&& other) noexcept
        : id(std::move(other.id)), color(other.color), hash_(other.hash_), key_(other.key_) {
        other.key_ = 0;
    }
    BlockType& operator=(BlockType&& other) noexcept {
        id = std::move(other.id);
        color = other.color;
        hash_ = other.hash_;
        key_ = other.key_;
        if (this != &other) other.key_ = 0;
        return *this;
    }

    // Inline: asked of nearly every cell a scan reads, the static's guard is read in place.
    [[gnu::always_inline]] static const BlockType& None() {
        static const BlockType none(BlockIDs::None, BlockColor::None);
        return none;
    }

    // The same as `*this = other`, without copying the id when it is already the same (most
    // kinds on a board share their id and differ in colour).
    [[gnu::always_inline]] void AssignFrom(const BlockType& other) {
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
    [[gnu::always_inline]] bool CanMatchWith(const BlockType& other) const {
        return color == other.color && KindsMatch(other);
    }

    // The first letter before the rest: most kinds asked about differ there.
    bool IdIs(std::string_view kind) const {
        return id && id->size() == kind.size() && (kind.empty() || ((*id)[0] == kind[0] && std::string_view(*id) == kind));
    }
    const std::string& IdOrEmpty() const;

    // `id == other.id`: the packed ids settle it, unless both are long.
    bool SameId(const BlockType& other) const {
        const std::uint64_t a = Key();
        return a == other.Key() && (!(a & kLongId) || *id == *other.id);
    }

private:
    // Flowers match nothing, a kind matches itself, a meter matches any kind.
    bool KindsMatch(const BlockType& other) const {
        const std::uint64_t a = Key(), b = other.Key();
        if (SameId(other)) return a != kFlowerKey;
        if (a == kFlowerKey || b == kFlowerKey) return false;
        return a == kMeterKey || b == kMeterKey;
    }

    // The id packed in one word, so the scans compare kinds without reading strings: a mark
    // that it is worked out, whether it is absent or longer than seven bytes, its length and its
    // first seven bytes. Two ids are the same only if their words are; long ones then compare
    // as strings. Worked out when first asked: the records fill `id` in place.
    static constexpr std::uint64_t kLongId = BlockIdKey::kLong;
    std::uint64_t PackId() const { return id ? BlockIdKey::Pack(*id) : BlockIdKey::kKnown | BlockIdKey::kAbsent; }
    std::uint64_t Key() const {
        if (!key_) key_ = PackId();
        return key_;
    }
    static constexpr std::uint64_t kFlowerKey = BlockIdKey::Pack(BlockIDs::flower);
    static constexpr std::uint64_t kMeterKey = BlockIdKey::Pack(BlockIDs::Meter);

    mutable std::int32_t hash_ = 0;
    mutable std::uint64_t key_ = 0;  // 0: not worked out yet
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
