#include "match3/cells/enums.h"

#include <utility>
#include <vector>

namespace Quillmoor::Match3 {
namespace {

using NameTable = std::vector<std::pair<std::int32_t, const char*>>;

std::string ExactName(std::int32_t value, const NameTable& names) {
    for (auto& [v, n] : names)
        if (v == value) return n;
    return std::to_string(value);
}

// A flag set: its own member name when it has one, else its flags' names in ascending order
// joined by ", "; a value with bits no member names is written as its number.
std::string FlagNames(std::int32_t value, const NameTable& names) {
    for (auto& [v, n] : names)
        if (v == value) return n;
    if (value == 0) return "0";
    std::string out;
    std::int32_t rest = value;
    for (auto& [v, n] : names) {
        if (v == 0 || (v & (v - 1)) != 0) continue;  // single bits only
        if ((rest & v) == v) {
            if (!out.empty()) out += ", ";
            out += n;
            rest &= ~v;
        }
    }
    if (rest != 0) return std::to_string(value);
    return out;
}

const NameTable kColors = {{0, "None"}, {1, "Red"},    {2, "Green"},  {3, "Cyan"},
                           {4, "Purple"}, {5, "Yellow"}, {6, "Orange"}};
const NameTable kDirections = {{0, "None"},    {1, "Top"},     {4, "Left"}, {8, "Bottom"},
                               {16, "Right"}, {32, "Center"}, {61, "All"}};
const NameTable kActions = {{2, "Swap"},   {4, "Move"},      {8, "Match"},       {16, "Collect"},
                            {32, "Spawn"}, {64, "HitBlock"}, {128, "BlockCannon"}};
const NameTable kHits = {{0, "None"}, {2, "Indirect"}, {4, "Direct"}};
const NameTable kMatches = {{0, "None"},     {4, "Horizontal"}, {8, "Vertical"},  {16, "Rainbow"},
                            {32, "Cross"},   {64, "Square"},    {128, "Booster"}, {256, "ExittingPlant"},
                            {512, "Nalbaki"}};

}  // namespace

std::string ToString(BlockColor color) { return ExactName(static_cast<std::int32_t>(color), kColors); }
std::string ToString(Direction direction) { return FlagNames(static_cast<std::int32_t>(direction), kDirections); }
std::string ToString(ActionType action) { return FlagNames(static_cast<std::int32_t>(action), kActions); }
std::string ToString(HitType hit) { return FlagNames(static_cast<std::int32_t>(hit), kHits); }
std::string ToString(MatchType match) { return FlagNames(static_cast<std::int32_t>(match), kMatches); }
std::string ToString(WinStatus status) { return status == WinStatus::Win ? "Win" : "Lose"; }

}  // namespace Quillmoor::Match3

namespace Quillmoor::Match3::Cells::Modules {
namespace {
const char* const kBoosterNames[] = {"None",     "Horizontal", "Vertical", "Square", "Cross",
                                     "Rainbow",  "Explosion",  "Hammer",   "Bomb"};
const char* const kLifecycleNames[] = {"Idle",       "Selected",         "PendingActivation",
                                       "Activating", "ResolvingEffects", "Destroyed"};
}  // namespace

std::string ToString(BoosterType type) {
    auto v = static_cast<std::int32_t>(type);
    if (v < 0 || v > kMaxBoosterType) return std::to_string(v);
    return kBoosterNames[v];
}

std::string ToString(BoosterLifecycleState state) {
    auto v = static_cast<std::int32_t>(state);
    if (v < 0 || v > 5) return std::to_string(v);
    return kLifecycleNames[v];
}

}  // namespace Quillmoor::Match3::Cells::Modules
