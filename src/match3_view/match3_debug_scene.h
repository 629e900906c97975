#pragma once
// The developer scenes around levels, drawn with placeholder squares:
//   "Match3Debug": the level selector; type a level number, Return plays it, R restarts,
//                  Left/Right step the number, Tab slides the panel; drag on the board to swap.
//   "LevelEditor": one level painted on the editor's layers; Tab picks a layer, N/B a tile, a click
//                  paints, a right click erases; S saves both stored forms into
//                  the data folder, L loads it back, P plays it.

#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/util/event.h"

#include <optional>
#include <string>

namespace Quillmoor::Match3::View {

inline constexpr const char* kMatch3DebugScene = "Match3Debug";
inline constexpr const char* kLevelEditorScene = "LevelEditor";

void RegisterMatch3DebugScene(Platform::Engine& engine);
// `levelId` names a built-in level; `saveFolder` receives the edited record.
void RegisterLevelEditorScene(Platform::Engine& engine, const std::string& levelId, const std::string& saveFolder);

// Draws the running board (Board::Current) as coloured squares and turns a press on a cell
// into the board's press and swap input.
class PlaceholderBoardDrawer : public Platform::Component {
public:
    static constexpr float kCellSize = 64;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Platform::ScopedConnection _overlay;
    std::optional<std::pair<int, int>> _pressed;
};

}  // namespace Quillmoor::Match3::View
