/*
 * Runs the online board's presentation as an enter and an exit around one static State. TryEnter
 * finds the camera before it changes anything, then takes it over, remembers the board view,
 * clears the home screen's layers, makes the background once and clips the board. The board view
 * is held weakly, so the presentation does not keep it alive; Exit skips it when it is gone and
 * still undoes the remaining steps.
 */
#include "online/presentation/online_match3_gameplay_presentation.h"

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/online_router.h"
#include "online/online_log.h"
#include "online/presentation/online_board_framing.h"
#include "online/presentation/online_match3_camera_rig.h"
#include "online/presentation/online_visual_board_background.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Online {

using Platform::Camera;

namespace {
// Looked up on each call, so a home screen that comes or goes is noticed; null without a hub,
// which the callers test.
HomeDesign::Ui_Menus::OnlineRouter* HomeRouter() {
    auto* hub = Platform::SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::GameUiManager>();
    return hub ? &hub->Router<HomeDesign::Ui_Menus::OnlineRouter>() : nullptr;
}
}  // namespace

OnlineVisualBoardBackground* OnlineMatch3GameplayPresentation::Environment() { return S().environment.Get(); }

bool OnlineMatch3GameplayPresentation::TryEnter(const std::shared_ptr<IOnlineBoardView>& boardView,
                                                const Json* levelConfig, const Match3::BoardData* boardData,
                                                Camera*& match3Camera) {
    match3Camera = nullptr;
    if (!boardView || !levelConfig) return false;
    Camera* camera = nullptr;
    // Failing here leaves the camera, the board view and the home screen as they were.
    if (!OnlineMatch3CameraRig::TryResolveMatch3Camera(camera)) {
        OnlineLog::Error(NoCameraError);
        return false;
    }
    OnlineMatch3CameraRig::EnterMatch3View(camera, boardView.get(), levelConfig);
    S().activeBoardView = boardView;
    boardView->SetWaitForEffectVisualCompletion(true);
    if (auto* router = HomeRouter()) {
        // Showing closes the chat hub, the icons, the editor and the dark backdrops and takes
        // input from the home screen; the arena background takes the picture's place.
        router->ShowOnlineMatch3GameplayBackground(camera);
        router->HideOnlineMatch3GameplayBackground();
    }
    // A second entry keeps the background that is already there.
    if (!S().environment) S().environment = &OnlineVisualBoardBackground::Create(camera);
    RefreshClip(boardView.get(), levelConfig, boardData);
    match3Camera = camera;
    return true;
}

void OnlineMatch3GameplayPresentation::SetEnvironment(const Json* board) {
    if (auto* environment = S().environment.Get()) environment->Show(board);
}

void OnlineMatch3GameplayPresentation::RefreshClip(IOnlineBoardView* boardView, const Json* levelConfig,
                                                   const Match3::BoardData* boardData) {
    if (!boardView || !levelConfig) return;
    // ReadBoardSide gives no value for an unusable side as well as for a missing one, so both
    // become 8.
    const std::int32_t width = ReadBoardSide(levelConfig, "width").value_or(8);
    const std::int32_t height = ReadBoardSide(levelConfig, "height").value_or(8);
    const Json* mask = JsonRead::Array(*levelConfig, "playableMask");
    OnlineMatch3BoardViewClip::Apply(boardView, mask, width, height, boardData);
}

// Can be called without a prior entry: the view and the background are tested, and the rig returns
// when inactive. The waiting flag set on entry is cleared here.
void OnlineMatch3GameplayPresentation::Exit() {
    State& s = S();
    if (auto view = s.activeBoardView.lock()) {
        view->SetWaitForEffectVisualCompletion(false);
        view->ClearClipMask();
    }
    s.activeBoardView.reset();
    if (auto* environment = s.environment.Get()) {
        environment->sceneObject().SetActive(false);
        Platform::Destroy(environment->sceneObject());
    }
    s.environment.Reset();
    OnlineMatch3CameraRig::ExitMatch3View();
    if (auto* router = HomeRouter()) router->HideOnlineMatch3GameplayBackground();
}

}  // namespace Quillmoor::Online
