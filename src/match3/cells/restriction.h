#pragma once
// What an obstacle refuses: actions in directions, the hits that reach it, health and stacking.

#include "match3/cells/enums.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Quillmoor::Match3 {

struct Lock {
    ActionType actionType = NoAction;
    Direction direction = Direction::None;

    bool Contains(ActionType act, Direction dir) const {
        return HasAll(actionType, act) && HasAll(direction, dir);
    }
    friend bool operator==(const Lock&, const Lock&) = default;
};

struct Restriction {
    std::optional<std::vector<Lock>> locks;  // absent: refuses nothing
    HitType hitType = HitType::None;
    std::int32_t health = 1;
    std::int32_t order = 0;

    bool Contains(ActionType act, Direction dir) const {
        if (!locks) return false;
        for (auto& l : *locks)
            if (l.Contains(act, dir)) return true;
        return false;
    }
    friend bool operator==(const Restriction&, const Restriction&) = default;
};

}  // namespace Quillmoor::Match3
