// The hub's side of the playing stage's calls: the icon layer, the coin animation and the
// own-profile window's save result.

#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/windows/leaderboard_menu.h"
#include "home_ui/windows/profile_menus.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

void GameUiManager::CloseSceneUiController() {
    if (auto* icons = SceneUiController.Get()) icons->Close();
}

void GameUiManager::StartRandomLevelTutorial() {
    if (auto* icons = SceneUiController.Get()) icons->StartRandomLevelTutorial();
}

void GameUiManager::RefreshConnectivityGatedButtons() {
    if (auto* icons = SceneUiController.Get()) icons->RefreshConnectivityGatedButtons();
}

void GameUiManager::SetIfItsAChallengeLevel(bool isChallenge) {
    if (auto* icons = SceneUiController.Get()) icons->SetIfItsAChallengeLevel(isChallenge);
}

void GameUiManager::OpenHomeEditorCanvas() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
}

void GameUiManager::CloseCoinsAnimator() {
    if (auto* animator = CoinsAnimator.Get(); animator && animator->sceneObject().activeSelf()) animator->Close();
}

void GameUiManager::MyProfileSaveFailed(const std::string& message) {
    if (auto* mine = MyProfileMenu.Get()) mine->NotifySaveFailed(message);
}

void GameUiManager::MyProfileSaveSucceeded(Profile::PlayerProfileV3* profile) {
    if (auto* mine = MyProfileMenu.Get()) {
        mine->NotifySaveSucceeded();
        mine->RefreshFromProfile(profile);
    }
    if (auto* board = LeaderBoardMenu.Get(); board && board->sceneObject().activeInHierarchy())
        board->RefreshLeaderboard();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
