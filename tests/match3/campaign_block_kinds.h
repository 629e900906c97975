#pragma once
// The campaign's flowers, boxes, gnomes, saucers, plants and jumbo blocks: their rows and how each is laid.

#include <memory>

#include "campaign_levels.h"
#include "states_fixture.h"

namespace Quillmoor::Match3::Testing {

inline std::vector<CampaignLevel> BlockKindRows() {
    return {};
}

// Lays one special block at p; false when the level's kind is not one of these.
inline bool LayBlockKind(const CampaignLevel&, Cells::Point, LevelBuilder&) { return false; }

// What the built level still needs once its cells are laid (nested box kinds, exits).
inline void FinishBlockKind(const CampaignLevel&, BoardData&) {}

// The goal the level's special blocks make, if any.
inline std::shared_ptr<View::QuestViewData> BlockKindGoal(const CampaignLevel&, std::int32_t) { return nullptr; }

}  // namespace Quillmoor::Match3::Testing
