#pragma once
// The home game's own windows as the home UI hub fetches and drives them: the stage dialogue
// window, the stage selection and the decoration editor. These carry the events and operations
// the hub uses; each window's content comes with its own feature.

#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/dialogue/dlg_views.h"
#include "home_design/editor/home_editor_canvas.h"
#include "home_design/stage_selection/level_selection_canvas.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

namespace Quillmoor::Core::AssetStreaming {
class AssetLoader;
}
namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
struct GameState;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign {

class ChallengeModule;

// The one dialogue window every dialogue manager plays on.
using DlgUiController = DialogueSystem::DlgUiController;


// The stage selection: career and challenge stages (home_design/stage_selection/).
using Ui_Menus::LevelSelectionCanvas;

// The decoration editor of the room: home_design/editor/home_editor_canvas.h.

}  // namespace Quillmoor::HomeDesign
