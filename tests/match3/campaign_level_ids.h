#pragma once
// The campaign's own records among the built-in levels: the numbered ones (the online levels
// beside them are named, not numbered).

#include <algorithm>
#include <string>
#include <vector>

#include "match3/level/level_loader.h"

namespace Quillmoor::Match3::Testing {

inline std::vector<std::string> CampaignLevelIds() {
    std::vector<std::string> ids;
    for (auto& id : Level::LevelLibrary::Ids())
        if (!id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ids.push_back(id);
    return ids;
}

}  // namespace Quillmoor::Match3::Testing
