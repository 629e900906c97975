/*
 * Lends the match-3 camera to the online board and takes it back, by way of one static State that
 * the methods share. EnterMatch3View records the old settings through CaptureAndSwitchCameras only
 * while the state is inactive; a later entry just raises the far plane, frames again and hands the
 * camera on again. ExitMatch3View writes the recorded values back and empties the state, so the
 * next entry records afresh. The cameras, the parent and the fit are held as refs that are tested
 * before use, since scene objects can go away in between.
 */
#include "online/presentation/online_match3_camera_rig.h"

#include "core/ui/clickable_object.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/views/i_grid_click_detector.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/pieces/booster_view.h"
#include "online/presentation/online_board_framing.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Online {

using Platform::Camera;
using Platform::SceneObject;

// The tag lookup serves two cases: no controller in the scene, and a controller whose camera is
// null. On failure the out parameter is null and not a leftover value.
bool OnlineMatch3CameraRig::TryResolveMatch3Camera(Camera*& camera) {
    camera = nullptr;
    if (auto* puzzle = SceneObject::FindObjectOfType<Match3::PuzzleController>(true))
        camera = puzzle->Match3Camera();
    if (!camera)
        if (auto* tagged = SceneObject::FindWithTag(Match3::PuzzleController::kMatch3CameraTag))
            camera = tagged->GetComponent<Camera>();
    return camera != nullptr;
}

void OnlineMatch3CameraRig::EnterMatch3View(Camera* targetCamera, const IOnlineBoardView* boardView,
                                            const Json* levelConfig) {
    if (!targetCamera || !boardView || !levelConfig) return;
    // A second capture while active would record the settings made here, such as the black
    // background, as the originals, and the exit would then restore those.
    if (!S().active) CaptureAndSwitchCameras(*targetCamera);
    if (targetCamera->farClipPlane < MinFarClipPlane) targetCamera->farClipPlane = MinFarClipPlane;
    OnlineMatch3BoardFramer::FramePlayableBoard(targetCamera, boardView, levelConfig);
    if (auto* clicks = Utilities::ClickableObjectSystem::InstanceIfExists()) clicks->SetCamera(targetCamera, true, true);
    Match3::View::IGridClickDetector::SetCamera(targetCamera);
}

void OnlineMatch3CameraRig::CaptureAndSwitchCameras(Camera& match3Camera) {
    State& s = S();
    s.match3Camera = &match3Camera;
    s.match3CameraWasEnabled = match3Camera.enabled();
    // Recorded before the raise below: a far plane of 100 is kept as 100 and becomes 250, and one
    // of 400 is left alone.
    s.match3FarClipWas = match3Camera.farClipPlane;
    s.match3OrthographicSizeWas = match3Camera.orthographicSize;
    s.match3ClearFlagsWas = match3Camera.clearFlags;
    s.match3BackgroundColorWas = match3Camera.backgroundColor;
    if (match3Camera.farClipPlane < MinFarClipPlane) match3Camera.farClipPlane = MinFarClipPlane;

    SceneObject& o = match3Camera.sceneObject();
    s.cameraOriginalParent = o.parent();
    s.cameraOriginalLocalPosition = o.localPosition();
    s.cameraOriginalLocalRotation = o.localRotation();
    s.cameraOriginalLocalScale = o.localScale();
    s.cameraGoWasActive = o.activeSelf();
    o.SetParent(nullptr, true);
    o.SetActive(true);
    // The board camera's width fit would undo the framing every frame.
    s.cameraFit.Reset();
    if (auto* fit = o.GetComponent<Match3::View::Drawn::PuzzleCameraFit>()) {
        s.cameraFit = fit;
        s.cameraFitWasEnabled = fit->enabled();
        fit->SetEnabled(false);
    }

    Camera* main = Camera::main();
    if (!main)
        if (auto* tagged = SceneObject::FindWithTag("MainCamera")) main = tagged->GetComponent<Camera>();
    // The ref stays empty when there is no main camera or it is the match-3 camera itself, so the
    // exit then has no second camera to switch back.
    s.mainCamera.Reset();
    if (main && main != &match3Camera) {
        s.mainCamera = main;
        s.mainCameraWasEnabled = main->enabled();
        main->SetEnabled(false);
    }

    match3Camera.clearFlags = Platform::CameraClearFlags::SolidColor;
    match3Camera.backgroundColor = Platform::Color{0, 0, 0, 1};
    match3Camera.SetEnabled(true);
    Match3::View::Drawn::OnlineBoardCamera::match3Camera = &match3Camera;
    s.active = true;
}

void OnlineMatch3CameraRig::ExitMatch3View() {
    State& s = S();
    if (!s.active) return;
    if (Camera* camera = s.match3Camera.Get()) {
        camera->clearFlags = s.match3ClearFlagsWas;
        camera->backgroundColor = s.match3BackgroundColorWas;
        camera->farClipPlane = s.match3FarClipWas;
        camera->orthographicSize = s.match3OrthographicSizeWas;
        camera->SetEnabled(s.match3CameraWasEnabled);
        SceneObject& o = camera->sceneObject();
        if (SceneObject* parent = s.cameraOriginalParent.Get()) {
            // The parent is set first because the recorded position, rotation and scale are local
            // to it.
            o.SetParent(parent, false);
            o.SetLocalPosition(s.cameraOriginalLocalPosition);
            o.SetLocalRotation(s.cameraOriginalLocalRotation);
            o.SetLocalScale(s.cameraOriginalLocalScale);
        }
        o.SetActive(s.cameraGoWasActive);
    }
    if (auto* fit = s.cameraFit.Get()) fit->SetEnabled(s.cameraFitWasEnabled);
    if (Camera* main = s.mainCamera.Get()) main->SetEnabled(s.mainCameraWasEnabled);
    // Another camera published in the meantime is left in place.
    if (Match3::View::Drawn::OnlineBoardCamera::match3Camera.Get() == s.match3Camera.Get())
        Match3::View::Drawn::OnlineBoardCamera::match3Camera.Reset();
    s = State{};
}

}  // namespace Quillmoor::Online
