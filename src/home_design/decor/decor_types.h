/*
 * Pairs each enumeration with a table of its member names and converts between the two by
 * position. EnumFromName turns a text into a value and NameOf turns a value back into text. A
 * value serves directly as a table index, so members must count up from 0 without gaps and each
 * table must keep the order of its enumeration.
 */
#pragma once
// Enumerations of the decoration spots and their effects, with their member names (scene files
// and stage records spell them by name).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Quillmoor::HomeDesign {

enum class DecorType : std::int32_t { GameObjChanger = 0, GameObjChangerWithPrevModel = 1, MaterialChanger = 2, SceneCleaner = 3 };

enum class DecorSetIcon : std::int32_t {
    Carpet = 0, Loster = 1, Plant = 2, Sofa = 3, Table = 4, Wall = 5, Stuff = 6, Scissors = 7, WallHanger = 8
};
// A list with too few names still compiles and leaves empty ones at the end, so a new member needs
// both its name and a larger size.
inline constexpr std::array<std::string_view, 9> DecorSetIconNames{"Carpet", "Loster", "Plant",  "Sofa",      "Table",
                                                                   "Wall",   "Stuff",  "Scissors", "WallHanger"};

enum class ParticlesType : std::int32_t {
    Smoke = 0,
    LongBeams = 1,
    SmallStars = 2,
    PuffStars = 3,
    BigSparkleLight = 4,
    HorizontalBarStars = 5,
    SphereLight = 6,
    GreenSphereLight = 7,
    RisingWhiteStars = 8,
    CleanParticle = 9,
    UiSmallStars = 10,
    UiBigStars = 11,
    UiExpandingRing = 12,
    UiLight = 13,
};
inline constexpr std::array<std::string_view, 14> ParticlesTypeNames{
    "Smoke",       "LongBeams",        "SmallStars",       "PuffStars",     "BigSparkleLight",
    "HorizontalBarStars", "SphereLight", "GreenSphereLight", "RisingWhiteStars", "CleanParticle",
    "UiSmallStars", "UiBigStars",      "UiExpandingRing",  "UiLight"};
inline constexpr std::array<std::string_view, 4> DecorTypeNames{"GameObjChanger", "GameObjChangerWithPrevModel",
                                                                "MaterialChanger", "SceneCleaner"};

// The match is exact, including case. E must be given by the caller:
// EnumFromName<DecorType>(DecorTypeNames, "SceneCleaner") stops at i = 3 and returns SceneCleaner,
// while "sceneCleaner" gives nullopt.
template <typename E, std::size_t N>
std::optional<E> EnumFromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// A negative value becomes a huge size_t, so the one bounds check covers both ends and yields an
// empty name.
inline std::string_view NameOf(ParticlesType t) {
    const auto i = static_cast<std::size_t>(t);
    return i < ParticlesTypeNames.size() ? ParticlesTypeNames[i] : std::string_view{};
}
inline std::string_view NameOf(DecorSetIcon t) {
    const auto i = static_cast<std::size_t>(t);
    return i < DecorSetIconNames.size() ? DecorSetIconNames[i] : std::string_view{};
}
inline std::string_view NameOf(DecorType t) {
    const auto i = static_cast<std::size_t>(t);
    return i < DecorTypeNames.size() ? DecorTypeNames[i] : std::string_view{};
}

}  // namespace Quillmoor::HomeDesign
