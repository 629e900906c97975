/*
 * Declares the hub router for an offline level: one group of methods takes the puzzle controller's
 * calls, and a second group handles window events. The other routers reach it through the hub's
 * Router<LevelRouter>(). When the settings, leaderboard or profile windows close while the hub's
 * _isMatch3Open is set, they call OpenPauseMenu here, so play goes back to the pause window and
 * not to the home screen. The state declared here belongs to the cover hand-over alone: two flags,
 * one camera reference and two watches. The hub's own fields tell the routers whether a level is
 * open.
 */
#pragma once
// LevelRouter: the hub's routing around an offline match-3 level and the stage selection: the
// level start window, the pre-level cover and its hand-over to the level, the head-up display,
// pause, leave, out-of-moves, power-up purchase, out-of-energy and level-won windows, and the
// gameplay background behind the board. The puzzle controller's calls on the hub come here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/hub_router.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class LevelRouter : public HubRouter {
public:
    using HubRouter::HubRouter;
    void Wire() override;
    void Unwire() override;

    // ---- the puzzle controller's view ----
    void OpenMach3StartMenu(const Match3::BoardData& board, bool isRandomLevel);
    void StartMatch3Game(const Match3::PuzzleQuestData& quest);
    void OpenMatch3Game(const Match3::BoardData& board, bool isRandomLevel, std::int32_t extraMoves);
    void OpenMatch3OutOfMoves();
    void OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                       bool isRandomLevel, std::uint32_t gemsForVideo,
                       Profile::PlayerProfileV3* profile);
    void OpenNoEnergy();
    void OpenExitConfirmation();
    void ConfirmCloseMatch3Game();
    void EndMatch3GameplayUi(bool closeHud);
    void PreloadVideoAd(Match3::View::EAdZone zone);
    void OpenLevelSelection(const std::string& menuOption);
    void HomeLevelCompleted(const std::string& option, const std::string& stageTitle);
    void ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone);
    std::shared_ptr<Platform::UI::UiSprite> CaptureGameplayBackgroundForTransition();
    std::shared_ptr<Platform::UI::UiSprite> ApplyRandomBackgroundSprite();

    // Besides the level's own use, this is the way back for windows opened over a running level.
    // MetaRouter and OnlineRouter take the closed window off the hub's window stack first and then
    // call this.
    void OpenPauseMenu();
    void OpenPowerUpPurchase(const Profile::PowerUpData& powerUp, bool inGame);
    Platform::Camera* ResolveMatch3GameplayCamera(Platform::Camera* camera) const;
    // Reads the hand-over flag and changes nothing, so it can be asked at any moment. It is false
    // until a deferred close has been set up.
    bool isPreMatch3CloseDeferred() const { return _deferPreMatch3CloseUntilRendered; }
    void OnPreMatch3Started();

    // ---- handlers ----
    void NoEnergy_Closed();
    void SceneUiController_LevelsBtnPressed();
    void SceneUiController_Mach3BtnPressed();
    void LevelSelection_CloseBtnClicked();
    void LevelSelection_EnterButtonClicked(const Profile::StageData& stage);
    void LevelSelection_CurrentLevelCompleted();
    void LevelSelection_DownloadChallenge(const std::string& eventName);
    void Match3StartMenu_PlayClicked();
    void Match3StartMenu_CloseBtnClicked();
    void Match3StartMenu_Closed();
    void PreGamePowerUpSelected(const Profile::PowerUpData& powerUp);
    void PreGamePowerUpReleased(const Profile::PowerUpData& powerUp);
    void PreMatch3_PreMatch3Finished();
    void Match3GameUi_PauseBtnClicked();
    void InGamePowerUpReleased(const Profile::PowerUpData& powerUp);
    void InGamePowerUpSelected(const Profile::PowerUpData& powerUp);
    void Match3GameUi_WinBtnClicked(std::int32_t amount);
    void Match3OutOfMoves_ConfirmedLooseGame();
    void Match3OutOfMoves_PurchaseBtnClicked();
    void Match3Win_WinNextBtnClicked();
    void HomeLevelWinning_OkClicked();
    void PauseMenu_SettingBtnPressed();
    void OnPauseMenu_ExitBtnClicked();
    void PauseMenu_CloseBtnClicked();
    void ExitConfirmAfterMove_ConfirmExit();
    void ExitConfirmAfterMove_ResumeGame();
    void PowerUpPurchase_CloseBtnClicked(Profile::PowerUpSituation situation);

private:
    void PowerUpSelectedFrom(const Profile::PowerUpData& powerUp, bool inGame);
    void SchedulePreMatch3CloseAfterGameplayRendered();
    void ClosePreMatch3AfterGameplayRendered();
    void LogFirstMatch3CameraRender(Platform::Camera& camera);
    void StopPreMatch3CloseWatch();
    bool InfiniteEnergyEnded() const;

    // The cover hand-over: the pre-level cover stays until the level has been drawn.
    bool _deferPreMatch3CloseUntilRendered = false;
    bool _gameplayCanvasRenderPassSeen = false;
    // Held as a Ref and not as a bare pointer, because the wait for a camera's render spans
    // frames.
    Platform::Ref<Platform::Camera> _match3CameraAwaitingRenderLog;
    // Members and not locals, because both watches have to outlast the call that sets them up and
    // go on listening in later frames.
    Platform::ScopedConnection _canvasPassWatch, _cameraRenderWatch;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
