#pragma once
// The story videos: one video scene for each stage's StartingVideoScene and EndingVideoScene,
// each built from the record "Video/<scene name>" (see StartupScenes::BuildVideoScene).

#include <string>
#include <vector>

#include "platform/scene/scene_tree.h"

namespace Quillmoor::HomeDesign {

// The scene names the built-in stages use, in stage order, without repeats.
std::vector<std::string> StoryVideoScenes();
// Registers each of them that the tree does not have yet.
void RegisterStoryVideoScenes(Platform::SceneTree& tree);

}  // namespace Quillmoor::HomeDesign
