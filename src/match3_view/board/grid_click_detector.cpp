/*
 * Polls input once per frame in LateUpdate and raises at most one click and one release from it.
 * _pointerDown links the two: it is set with the click and must still be set when the finger or
 * button lifts, and _pointerStart is the point the release offset is measured from. ScreenToCell
 * takes a screen point through the camera and the grid to a board cell.
 */
#include "match3_view/board/grid_click_detector.h"

#include "economy/purchase_input_overlay.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"
#include "platform/physics/pointer_over_ui.h"

namespace Quillmoor::Match3::View::Drawn {

using Platform::Input;
using Platform::TouchPhase;

Platform::Camera* GridClickDetector::BoardCamera() {
    if (Platform::Camera* shared = SharedCamera()) return shared;
    Platform::Camera* found = Platform::Camera::main();
    if (!found)
        if (auto* tagged = Platform::SceneObject::FindWithTag(kMatch3CameraTag))
            found = tagged->GetComponent<Platform::Camera>();
    // Stored as the shared camera, so later calls return at the first test and skip the tag
    // search.
    if (found) SetCamera(found);
    return found;
}

bool GridClickDetector::IsPointerOverUi() {
    // The UI event system installs the query while it runs; without one nothing is over the UI.
    if (!Platform::PointerOverUi::HasQuery()) return false;
    if (Platform::PointerOverUi::IsOverUi(Input::mousePosition())) return true;
    for (const auto& touch : Input::touches())
        if (Platform::PointerOverUi::IsOverUi(touch.position)) return true;
    return false;
}

Cells::Point GridClickDetector::ScreenToCell(Platform::Vector2 screen) const {
    Platform::Camera* camera = BoardCamera();
    auto* grid = _settings.grid ? _settings.grid->GetComponent<Platform::Grid>() : nullptr;
    if (!camera || !grid) return Cells::Point::None();
    const Platform::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    const Platform::Vector3Int cell = grid->WorldToCell(world);
    // The reverse of LayerStack::CellToWorld: with a boardOffset of (-4, -3), grid cell (-2, 0) is
    // board cell (2, 3).
    return Cells::Point(cell.x - _settings.boardOffset.x, cell.y - _settings.boardOffset.y);
}

void GridClickDetector::LateUpdate() {
    if (Economy::PurchaseInputOverlay::BlocksGameInput()) {
        _pointerDown = false;
        return;
    }
    const int touches = Input::touchCount();
    const Platform::Touch* first = touches > 0 ? &Input::GetTouch(0) : nullptr;
    bool pressed = false;
    Platform::Vector2 at;
    // The touch wins over the mouse, so a finger that also reports as button 0 raises one click.
    if (first && first->phase == TouchPhase::Began) {
        pressed = true;
        at = first->position;
    } else if (Input::GetMouseButtonDown(0)) {
        pressed = true;
        at = Input::mousePosition();
    }
    if (pressed) {
        if (IsPointerOverUi()) return;
        _pointerDown = true;
        _pointerStart = at;
        RaiseClick(ScreenToCell(at));
    }
    // Tested after the press, so a mouse press that starts and ends within one frame still gives
    // its release, with offset (0, 0).
    if (_pointerDown && (Input::GetMouseButtonUp(0) || (first && first->phase == TouchPhase::Ended))) {
        _pointerDown = false;
        const Platform::Vector2 end = first ? first->position : Input::mousePosition();
        RaisePointerReleased(end.x - _pointerStart.x, end.y - _pointerStart.y);
    }
    if (first && first->phase == TouchPhase::Canceled) _pointerDown = false;
}

}  // namespace Quillmoor::Match3::View::Drawn
