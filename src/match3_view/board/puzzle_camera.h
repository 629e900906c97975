#pragma once
// The board camera and the drawn view's boot wiring.
//   PuzzleCameraFit  - on the board camera: keeps the running board's width, with half a cell
//                      of margin each side, across the screen (9 cells before any board)
//   CreatePuzzleCamera - the camera tagged "match3_camera" that sees the board's render layer,
//                      at the board view's origin, with its fit and its shake
//   InstallDrawnBoardView - the puzzle controller and the level selector make a BoardView under
//                      their object from now on, and the controller's camera gets a CameraShake

#include "platform/scene/component.h"

namespace Quillmoor::Platform {
class Camera;
class SceneObject;
}  // namespace Quillmoor::Platform

namespace Quillmoor::Match3::View::Drawn {

class PuzzleCameraFit : public Platform::Component {
public:
    static constexpr int kDefaultWidth = 9;
    float margin = 1;  // cells, both sides together

    // The half height that shows `boardWidth` + margin cells across a screen of that aspect.
    static float OrthographicSizeFor(int boardWidth, float aspect, float margin = 1);

protected:
    void LateUpdate() override;
};

Platform::Camera& CreatePuzzleCamera(Platform::SceneObject* parent = nullptr);
void InstallDrawnBoardView();

}  // namespace Quillmoor::Match3::View::Drawn
