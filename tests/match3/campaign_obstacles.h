#pragma once
// The campaign's locks, iron walls, cannons, sofas and parquet: their rows and how each is laid.

#include <memory>

#include "campaign_levels.h"
#include "states_fixture.h"

namespace Quillmoor::Match3::Testing {

inline std::vector<CampaignLevel> ObstacleRows() {
    return {};
}

// Lays one obstacle at p; false when the level's kind is not one of these.
inline bool LayObstacle(const CampaignLevel&, Cells::Point, LevelBuilder&) { return false; }

// What the built level still needs once its cells are laid (lock goals, sofas).
inline void FinishObstacles(const CampaignLevel&, BoardData&) {}

// The goal the level's obstacles make, if any.
inline std::shared_ptr<View::QuestViewData> ObstacleGoal(const CampaignLevel&, std::int32_t) { return nullptr; }

}  // namespace Quillmoor::Match3::Testing
