/*
 * Gathers the video scene names from the stage records and registers a scene for each name that
 * the tree lacks.
 */
#include "home_design/story_videos.h"

#include <algorithm>

#include "core/startup/startup_scenes.h"
#include "home_design/stage_records.h"

namespace Quillmoor::HomeDesign {

std::vector<std::string> StoryVideoScenes() {
    std::vector<std::string> names;
    auto add = [&](const Profile::Nullable<std::string>& name) {
        // Null and empty names are skipped. The linear search keeps first-use order: stages (A, B)
        // and (B, C) give A, B, C.
        if (name && !name->empty() && std::find(names.begin(), names.end(), *name) == names.end())
            names.push_back(*name);
    };
    for (const Profile::StageData& stage : StageRecords::All()) {
        add(stage.StartingVideoScene);
        add(stage.EndingVideoScene);
    }
    return names;
}

void RegisterStoryVideoScenes(Platform::SceneTree& tree) {
    for (const std::string& name : StoryVideoScenes())
        if (!tree.HasScene(name)) Controllers::StartupScenes::RegisterVideoScene(tree, name);
}

}  // namespace Quillmoor::HomeDesign
