#pragma once
// The developer scenes around levels, the board drawn by the board view through the board camera:
//   "Match3Debug": the level selector; type a level number, Return plays it, R restarts,
//                  Left/Right step the number, Tab slides the panel; drag on the board to swap.
//   "LevelEditor": one level painted on the editor's layers (the keys shown at the top); Tab picks a layer, N/B a tile, a click
//                  paints, a right click erases; S saves both stored forms into
//                  the data folder, L loads it back, P saves and test-plays it, back in the editor when it ends.

#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

#include <optional>
#include <string>

namespace Quillmoor::Match3::View::Drawn {
class BoardView;
}

namespace Quillmoor::Match3::View {

inline constexpr const char* kMatch3DebugScene = "Match3Debug";
inline constexpr const char* kLevelEditorScene = "LevelEditor";

// `startLevel` (a level number, or empty) is typed into the selector and played at start.
void RegisterMatch3DebugScene(Platform::Engine& engine, const std::string& startLevel = {});
// `levelId` names a built-in level; `saveFolder` receives the edited record.
void RegisterLevelEditorScene(Platform::Engine& engine, const std::string& levelId, const std::string& saveFolder);


}  // namespace Quillmoor::Match3::View
