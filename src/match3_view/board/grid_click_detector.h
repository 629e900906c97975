#pragma once
// The board input: on the board's grid object, after every frame's updates, it turns the first
// touch (or the left mouse button) into OnClick with the board cell under the press and, at its
// end, OnPointerReleased with the screen offset. A press that starts over the UI is ignored
// (with its release); while the purchase overlay blocks game input a press in progress is
// dropped; a cancelled touch ends the press silently. The cell comes through the shared camera,
// else the main camera, else the one tagged "match3_camera"; it is not bounded by the board.

#include "match3/views/i_grid_click_detector.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Match3::View::Drawn {

inline constexpr const char* kMatch3CameraTag = "match3_camera";

class GridClickDetector : public View::IGridClickDetector {
public:
    bool PointerDown() const { return _pointerDown; }
    Platform::Vector2 PointerStart() const { return _pointerStart; }

    // The board cell under a screen point (pixels, origin bottom-left); None without a camera.
    Cells::Point ScreenToCell(Platform::Vector2 screen) const;
    // The camera the detector converts through, found and remembered as above.
    static Platform::Camera* BoardCamera();
    // Whether the pointer or any touch is over a UI element.
    static bool IsPointerOverUi();

protected:
    void LateUpdate() override;

private:
    bool _pointerDown = false;
    Platform::Vector2 _pointerStart;
};

}  // namespace Quillmoor::Match3::View::Drawn
