#pragma once
// OnlineMatch3CameraRig: while an online board is shown it takes over the match-3 camera (moved
// to the scene root, clearing to black, its far plane raised, framed on the playable cells),
// switches the main camera off, and afterwards gives both back what they had. The camera it
// holds is also published to the board pieces (Drawn::OnlineBoardCamera) while it is entered.
// The board camera's own width fit is held off meanwhile, so it does not undo the framing.

#include "online/online_json.h"
#include "online/presentation/online_board_view.h"
#include "platform/render/camera.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Online {

class OnlineMatch3CameraRig {
public:
    static constexpr float MinFarClipPlane = 250;

    static bool IsActive() { return S().active; }
    static Platform::Camera* ActiveCamera() { return S().active ? S().match3Camera.Get() : nullptr; }

    // The first puzzle controller's camera (hidden controllers included), else the camera of the
    // object tagged "match3_camera".
    static bool TryResolveMatch3Camera(Platform::Camera*& camera);
    // Captures on first use, then frames and hands the camera to the scene's and the board's input.
    static void EnterMatch3View(Platform::Camera* targetCamera, const IOnlineBoardView* boardView,
                                const Json* levelConfig);
    static void CaptureAndSwitchCameras(Platform::Camera& match3Camera);
    // Only when entered: both cameras back as they were.
    static void ExitMatch3View();

    static void ResetStatics() { S() = State{}; }

private:
    struct State {
        bool active = false;
        Platform::Ref<Platform::Camera> match3Camera;
        Platform::Ref<Platform::Camera> mainCamera;
        bool match3CameraWasEnabled = true;
        float match3FarClipWas = 0;
        float match3OrthographicSizeWas = 5;
        Platform::CameraClearFlags match3ClearFlagsWas = Platform::CameraClearFlags::SolidColor;
        Platform::Color match3BackgroundColorWas;
        Platform::Ref<Platform::SceneObject> cameraOriginalParent;
        Platform::Vector3 cameraOriginalLocalPosition;
        Platform::Quaternion cameraOriginalLocalRotation;
        Platform::Vector3 cameraOriginalLocalScale{1, 1, 1};
        bool cameraGoWasActive = true;
        bool mainCameraWasEnabled = true;
        Platform::Ref<Platform::Component> cameraFit;
        bool cameraFitWasEnabled = false;
    };
    static State& S() {
        static State state;
        return state;
    }
};

}  // namespace Quillmoor::Online
