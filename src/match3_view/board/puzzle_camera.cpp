/*
 * Zooms the board camera so that the board's width fills the screen, and hooks the drawn board
 * view into the factory. CreatePuzzleCamera sets a first size from the default width.
 * PuzzleCameraFit then works it out again in each LateUpdate, so a new board or a changed aspect
 * needs no call.
 */
#include "match3_view/board/puzzle_camera.h"

#include "match3/board/board.h"
#include "match3/views/board_view_factory.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/grid_click_detector.h"
#include "match3_view/effects/camera_shake.h"
#include "match3_view/look/look_prototypes.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"

#include <algorithm>

namespace Quillmoor::Match3::View::Drawn {

float PuzzleCameraFit::OrthographicSizeFor(int boardWidth, float aspect, float margin) {
    // A width below 1 counts as 1 and the aspect is held to at least 0.01, which keeps the
    // division finite. Width 9, margin 1 and aspect 0.5 give 10 / 0.5 / 2 = 10.
    const float across = static_cast<float>(std::max(boardWidth, 1)) + margin;
    return across / std::max(aspect, 0.01f) / 2;
}

void PuzzleCameraFit::LateUpdate() {
    auto* camera = GetComponent<Platform::Camera>();
    if (!camera) return;
    const Board* board = Board::Current();
    const int width = board ? board->Width() : kDefaultWidth;
    camera->orthographicSize = OrthographicSizeFor(width, camera->aspect(), margin);
}

Platform::Camera& CreatePuzzleCamera(Platform::SceneObject* parent) {
    auto& o = Platform::SceneObject::Create("Match3Camera", parent);
    o.SetTag(kMatch3CameraTag);
    o.SetLocalPosition({0, 0, -10});
    auto& camera = o.AddComponent<Platform::Camera>();
    camera.cullingMask = 1u << kBoardRenderLayer;
    camera.backgroundColor = Platform::Color::FromRGBA8(0x2E, 0x1F, 0x33);
    camera.orthographicSize = PuzzleCameraFit::OrthographicSizeFor(PuzzleCameraFit::kDefaultWidth, camera.aspect());
    o.AddComponent<PuzzleCameraFit>();
    o.AddComponent<CameraShake>();
    return camera;
}

void InstallDrawnBoardView() {
    BoardViewFactory::Install([](Platform::SceneObject& parent) -> Platform::Component* {
        auto& o = Platform::SceneObject::Create("BoardView", &parent);
        return &o.AddComponent<BoardView>();
    });
    BoardViewFactory::InstallCameraPreparer([](Platform::Camera& camera) {
        // A camera that is prepared again keeps its one shake instead of gaining a second.
        if (!camera.GetComponent<CameraShake>()) camera.sceneObject().AddComponent<CameraShake>();
    });
}

}  // namespace Quillmoor::Match3::View::Drawn
