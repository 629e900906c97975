#pragma once
// A cell coordinate: x is the column from the left, y the row from the bottom.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Quillmoor::Match3::Cells {

// A 32-bit string hash that gives the same value on every compiler and run.
std::int32_t StableStringHash(std::string_view text);

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(std::int32_t px, std::int32_t py) : x(px), y(py) {}

    static constexpr Point None() { return Point(-1, -1); }

    friend constexpr bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const Point& a, const Point& b) { return !(a == b); }

    // Cached on first use; (1, 23) and (12, 3) share a hash and stay unequal.
    std::int32_t GetHashCode() const;
    std::string ToString() const;  // "(3,4)"

private:
    mutable std::int32_t hash_ = 0;
};

}  // namespace Quillmoor::Match3::Cells

template <>
struct std::hash<Quillmoor::Match3::Cells::Point> {
    std::size_t operator()(const Quillmoor::Match3::Cells::Point& p) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(p.GetHashCode()));
    }
};
