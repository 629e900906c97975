#pragma once
// MetaRouter: the hub's side of the playing stage: the owners' state for the stage (challenge,
// energy, tutorial, social records), the icon layer and the editor, the home return, the coin
// animation, the blueprint and the settings window with its sound switches.

#include <memory>
#include <vector>

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/hub_router.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class MetaRouter : public HubRouter {
public:
    using HubRouter::HubRouter;
    void Wire() override;
    void Unwire() override;

    void SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                  Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                  const std::vector<SocialActionData>* socialData, bool randomMatch3Level);
    void SetBlueprintImage(std::shared_ptr<Platform::UI::UiSprite> sprite);
    void BindGameplayCamera(Platform::Camera* camera);

    // ---- home return ----
    void OpenSceneUiController();
    void OpenHomeEditorCanvas();
    void ReopenHomeScreen();
    // The home return: icon layer, home editor, "CloseMiniWindow", backdrop out.
    void HomeReturn();
    void CloseHomeLayers();
    // The home tutorial's canvas over a level (each frame).
    void PresentTutorialOverLevel();

    // ---- the playing stage's calls ----
    void CloseSceneUiController();
    void StartRandomLevelTutorial();
    void RefreshConnectivityGatedButtons();
    void SetIfItsAChallengeLevel(bool isChallenge);
    void CloseCoinsAnimator();
    void OpenSettingMenu();

    // ---- handlers ----
    void SettingMenu_Opened();
    void SettingMenu_Closed();
    void SceneUiController_EventSwitchBtnClicked();
    void HomeEditorCanvas_RayCastChanged(bool on);
    void BlueprintController_BluePrintClosing();

private:
    Platform::ScopedConnection _tutorialState;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
