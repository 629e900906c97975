/*
 * Switches the board camera on and off with the level's windows. AttachHomeLevelPlay finds or
 * makes the one lasting component and binds it to the current hub and puzzle controller; from then
 * on Update compares the windows' visibility with the camera's state.
 */
#include "main/home_level_play.h"

#include <string>

#include "core/startup/startup_scene_parts.h"
#include "home_ui/game_ui_manager.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3_view/board/puzzle_camera.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/profile_module.h"

namespace Quillmoor::Main {

using namespace Platform;

namespace {
constexpr std::string_view Category = "HomeLevelPlay";
}

HomeLevelPlay::HomeLevelPlay() = default;
HomeLevelPlay::~HomeLevelPlay() = default;

Match3::PuzzleController* HomeLevelPlay::controller() const {
    return _controller.Get();
}

// Can be called again for a new hub or controller, as it replaces the earlier references. A camera
// with the match-3 tag is preferred, and one is created on this object only when no tagged object
// exists.
void HomeLevelPlay::Bind(HomeDesign::Ui_Menus::GameUiManager& hub, Match3::PuzzleController& controller) {
    _connections.DisconnectAll();
    _hub = &hub;
    _controller = &controller;
    if (SceneObject* tagged = SceneObject::FindWithTag(Match3::PuzzleController::kMatch3CameraTag))
        _boardCamera = tagged->GetComponent<Camera>();
    else
        _boardCamera = &Match3::View::Drawn::CreatePuzzleCamera(&sceneObject());
    // Applied at once, so the camera does not keep a wrong state until the next frame.
    Update();
}

void HomeLevelPlay::Update() {
    Camera* camera = _boardCamera.Get();
    HomeDesign::Ui_Menus::GameUiManager* hub = _hub.Get();
    if (!camera) return;
    auto shown = [](const Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    // Either window is enough. If the hub has gone this is false, and the camera is switched off.
    const bool levelShown = hub && (shown(hub->Match3GameUi.Get()) || shown(hub->PreMatch3.Get()));
    if (camera->enabled() != levelShown) camera->SetEnabled(levelShown);
}

void HomeLevelPlay::OnDestroy() { _connections.DisconnectAll(); }

void AttachHomeLevelPlay(HomeDesign::Ui_Menus::GameUiManager& hub, Match3::PuzzleController& controller) {
    auto* play = SceneObject::FindObjectOfType<HomeLevelPlay>(true);
    if (!play) {
        SceneObject& owner = SceneObject::Create("HomeLevelPlay");
        DontDestroyOnLoad(owner);
        play = &owner.AddComponent<HomeLevelPlay>();
    }
    play->Bind(hub, controller);
}

}  // namespace Quillmoor::Main
